#pragma once
// BAutoPlay: the built-in bot (--autoplay). It plays the gameplay scene the way a player would:
// it waits until the character is free (no move, break or ride under way), takes a human
// reaction time, reads the grid around the character and where the camera's bottom edge is
// heading (and where spikes, beams and flying-in blocks are about to strike), asks the
// RoutePlanner for the next taps, and taps the left or right half of the screen through Input, so
// the tap travels the same path as a finger (tap areas, Player.MoveLeft / MoveRight, the input
// queue). It carries out up to CommitTaps taps of a plan while the plan comes true, then looks
// again. When a run ends the game restarts it; the bot simply plays on.
//
// Taps are fed at the start of the next frame (an Input frame hook, before the UI routes
// pointers), like a device event arriving at the poll. The reaction time is drawn from the bot's
// own generator so the game's random sequence is the same whether or not the bot plays.
//
// Keys and doors: the planner values a key, and with one a door of the climb (it leads into a
// secret room); inside a room the way out (the room's other door) is the goal, so the bot plays
// the room through and comes back out to the climb.
//
// Hazards are read with their timing: the spikes' and turrets' cycles (through the grid capture),
// the slime-ball trains of the projectile spawner (each a row of balls at a known speed), and the
// reticles of blocks flying in, each deadly from when its block lands (counted from the frame the
// reticle appeared).
//
// Lives on its own object "AutoPlay", kept through scene loads. One live instance (Instance).
// A decision reads a look-ahead window (~900 cells) and a wide window (~3400 cells, for the reach
// map) and simulates 2^8 tap sequences, and 2^7 more after a moment's wait: under a millisecond
// (bench_AutoPlayBench), no allocation. Reticles are watched every frame (a few dozen lookups).
#include <array>
#include <cstdint>

#include "app/RoutePlanner.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class BIncomingBlockSpawner;
class BProjectileSpawner;

class BAutoPlay : public Component {
public:
    // Seconds between the character becoming free and the tap (uniform in this range).
    static constexpr float MinReaction = 0.14f;
    static constexpr float MaxReaction = 0.30f;
    // Taps of a plan the bot carries out before it looks again (while the plan comes true).
    static constexpr int CommitTaps = 4;
    // Seconds before the bot looks again after deciding to stand still.
    static constexpr float StandStillRecheck = 0.25f;
    // Where the bot taps, in design units: the middle of each screen half.
    static constexpr float TapY = 1024.0f;
    static constexpr float LeftTapX = 288.0f;
    static constexpr float RightTapX = 864.0f;

    // Creates the bot's object (kept through scene loads) unless one exists; returns the bot.
    static BAutoPlay* Launch(uint32_t seed);
    static BAutoPlay* Instance() { return instance; }

    // While set the bot watches but never taps (tests hand the run back to the camera).
    bool HandsOff = false;
    uint32_t seed = 1;

    uint32_t TapsMade() const { return tapsMade; }
    // The last plan made (a tap may come from an earlier step of it).
    const PlanResult& LastPlan() const { return lastPlan; }

    // What the planner is told about the run right now (public for tests).
    static PlannerView ReadView();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reset() { instance = nullptr; }

private:
    void FeedPendingTap();
    float DrawReaction();
    // Notes, every frame, the reticles near the character and when their blocks land.
    void TrackReticles(int32_t x, int32_t y);
    // Marks the cells near the character where a block is flying in, with the time it lands.
    void MarkIncoming();
    // Adds the slime-ball trains near the character's row to the look-ahead window.
    void AddTrains(int32_t y);

    // A reticle cell and when its block lands (game seconds). One that appears on the
    // character's own cell is the hazard stream's (the long blink); one beside it may be a
    // quick assist drop, and is taken to be one.
    struct SeenReticle {
        int32_t x = 0;
        int32_t y = 0;
        float lands = 0.0f;
    };
    static constexpr int kReticlesKept = 16;
    // Columns each way and rows below and above the character watched for reticles.
    static constexpr int32_t kReticleColumns = 3;
    static constexpr int32_t kReticleRowsBelow = 10;
    static constexpr int32_t kReticleRowsAbove = 3;

    static inline BAutoPlay* instance = nullptr;
    FrameHookId inputHook;
    uint64_t rng = 0;
    float wait = -1.0f;  // reaction time left; < 0 when not waiting
    TapSide pending = TapSide::None;
    uint32_t tapsMade = 0;
    PlanResult lastPlan;
    int planStep = 0;  // taps of lastPlan already made
    GridSnapshot snapshot;
    WideGrid wide;
    ReachMap reach;
    Ref<BIncomingBlockSpawner> incoming;
    Ref<BProjectileSpawner> trains;
    std::array<SeenReticle, kReticlesKept> reticles{};
    int reticleCount = 0;
};

}  // namespace gf
