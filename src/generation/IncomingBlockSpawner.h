#pragma once
// BIncomingBlockSpawner: blocks that fly into the world while the character climbs. One component
// in the gameplay scene; a hazard spawner, so it takes part in the spawners' common stop
// (StopHazardAndCleanUp), restart (RestartSpawning) and class-wide Reset.
//
// Two independent streams, both started when the component first becomes active:
// - the hazard stream drops a block onto the character's own cell every
//   [MinSpawnTime, MaxSpawnTime] / IncomingDifficulty seconds while play is on and the current
//   difficulty record allows incoming blocks; a character still in the cell when it lands is hit;
// - the assist stream looks beside the character every 0.5..1 s (each side after its own
//   0..0.5 s delay) and, where the character stands at the edge of a drop with ground one or two
//   rows up within three columns (or a block right above the gap), quickly drops a block into
//   the gap beside it. It runs in every world, whatever the record says.
//
// A pending block: a reticle blinks white/red over its cell (ReticuleBlinkTime, or 0.25 s for an
// assist drop), the block flies in from one side of the screen, hangs enlarged 300 units above
// the cell and drops into it with a bounce (IncomeTime for fly-in and drop together). On landing
// it either hits the character (shield and invulnerability tried first; the block then never
// enters the grid) or becomes part of the grid, turning the walkable block it lands on into plain
// one-hit fill. At most one block is pending per cell.
//
// As soon as a pending drop sees that play is no longer allowed (the state left Tutorial and
// Gameplay: a hit, the end of the run, a pause, a portal), every pending drop of the spawner is
// cancelled at once: reticles back to the pool, visuals in flight destroyed.
#include <cstdint>
#include <memory>
#include <vector>

#include "hazards/HazardSpawner.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "presentation/ObjectPool.h"

namespace gf {

class AudioClip;
class Block;
class Renderer;
class SpriteRenderer;

class BIncomingBlockSpawner : public BHazardSpawner {
public:
    // The reticle template and the sounds the gameplay scene gives the spawner.
    static constexpr const char* ReticlePath = "Prefabs/Effects/IncomingReticle";
    static constexpr const char* ReticleAppearSoundPath = "Audio/sfx_reticle_appear";
    static constexpr const char* ReticleWarningSoundPath = "Audio/sfx_reticle_warning";
    static constexpr const char* LandingSoundPath = "Audio/sfx_block_landing";
    static constexpr const char* LaunchSoundPaths[3] = {"Audio/sfx_launch_01", "Audio/sfx_launch_02",
                                                        "Audio/sfx_launch_03"};

    // Blink of an assist drop (game seconds), and where the blink speeds up and warns: a share of
    // ReticuleBlinkTime even for an assist drop, so with the defaults a quick blink never warns.
    static constexpr float QuickBlinkTime = 0.25f;
    static constexpr float WarningShare = 0.66f;
    // Rate of the white/red blink (triangle wave of period 2 in alphaVal): per second, before
    // and after the warning.
    static constexpr float BlinkRate = 3.0f;
    static constexpr float WarningBlinkRate = 9.0f;
    // The fly-in: start this far to one side (world units), hang this high above the cell,
    // this much enlarged, tilted this much (degrees, signed by the side it came from).
    static constexpr float LaunchOffsetX = 1000.0f;
    static constexpr float HangHeight = 300.0f;
    static constexpr float HangScale = 2.5f;
    static constexpr float HangTilt = 15.0f;
    static constexpr float LandTilt = -5.0f;
    // Volumes (0..1).
    static constexpr float ReticleVolume = 0.7f;
    static constexpr float LaunchVolume = 0.65f;
    static constexpr float LandingVolume = 0.6f;
    // Reticles made up front when the first spawner wakes, and how many per frame.
    static constexpr int ReticlePoolFill = 10;
    static constexpr int ReticlePoolFillPerFrame = 2;

    // ---- settings (set on the scene object) ----
    // The reticle: a template whose SpriteRenderer (on its root or a child) is tinted to blink.
    Ref<GameObject> ReticlePrefab;
    // Game seconds of a hazard drop's blink.
    float ReticuleBlinkTime = 3.0f;
    // Game seconds of the fly-in and the drop together.
    float IncomeTime = 0.75f;
    std::shared_ptr<AudioClip> ReticuleAppearSound, ReticuleWarningSound, LandingSound;
    // One drawn uniformly per fly-in; an empty list plays nothing.
    std::vector<std::shared_ptr<AudioClip>> LaunchSounds;

    // Reticles of every spawner; made by the first spawner that wakes, its creator instantiates
    // that spawner's ReticlePrefab. Dropped by Engine::Reset.
    static inline std::unique_ptr<ObjectPool> reticulePool;
    // A landed block hit the character (after the shield and invulnerability were tried). The
    // game state manager listens. Cleared by Engine::Reset.
    static inline Event<> HandleIncomingBlockHitPlayer;

    BIncomingBlockSpawner() = default;
    BIncomingBlockSpawner(const BIncomingBlockSpawner&) = default;

    // Loads the reticle template and the sounds from their resource paths above.
    void LoadDefaultAssets();

    // Starts both streams and fills the reticle pool (created when missing).
    void Start() override;
    // Starts both streams again after StopHazardAndCleanUp. Drops left half-way by the stop are
    // cancelled first, so their cells can be targeted again.
    void RestartSpawning() override;

    // Puts a pending block in (x, y) with its reticle and starts its blink and drop. Does nothing
    // when a block is already on its way there, when the cell holds a block other than the
    // character, or when the cell below holds anything but a plain TraversableBlock (an empty
    // cell below is fine). The block is one-hit fill when (x, y + 1) is taken or awaited, else a
    // walkable block. quick: the assist stream's short blink.
    void spawnSingleBlock(int32_t _x, uint32_t _y, bool _quick);
    // After `delay` game seconds: a quick drop into (x + delX, y) when that is a gap worth
    // filling beside a character that stood at (x, y) when the check began.
    Routine checkForConnectionAndSpawn(int32_t _x, uint32_t _y, int32_t _delX, float _delay);

    // A block is on its way to the cell.
    bool IsBeingAdded(int32_t x, uint32_t y) const;
    // Blocks on their way in.
    size_t PendingCount() const { return currentlyBeingAdded.size(); }

private:
    // A running reticle-and-drop routine and the token it knows itself by (so a drop that
    // cancels everything never stops itself mid-step).
    struct PendingDrop {
        uint32_t token = 0;
        RoutineHandle handle;
    };

    Routine waitDelayAndSpawn() override;
    Routine helperSpawner();
    Routine blinkReticleAndBringInBlock(uint32_t token, Ref<SpriteRenderer> _reticule, std::shared_ptr<Block> _block,
                                        bool _quick);
    void StartStreams();
    // Cancels every pending drop except the caller's own (token 0: none is the caller).
    void doCancel(uint32_t callerToken);
    void ReturnReticle(GameObject* reticle);
    void ForgetDrop(uint32_t token);
    void ForgetPending(const Block* block);
    static bool Occupied(int32_t x, int64_t y);

    std::vector<std::shared_ptr<Block>> currentlyBeingAdded;
    std::vector<PendingDrop> allBlinkCoroutines;
    uint32_t nextToken = 0;
    // Scratch list for re-layering a visual's renderers (kept to avoid a per-drop allocation).
    std::vector<Renderer*> renderers;
};

}  // namespace gf
