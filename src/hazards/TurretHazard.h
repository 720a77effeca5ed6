#pragma once
// BTurretHazard: the laser of a turret block's visual (on the visual's root, with the beam's box
// trigger collider and the block's sprite renderer; the children Beam and Cloud are shown by
// scaling them in y from 0 to 1).
//
// Cycle, while the game state is Gameplay and the turret is on screen (seconds of game time):
//   0.5 downTime all off | telegraph: the cloud grows (scaleTime), cloudTime
//   | fire: the beam grows (scaleTime; the cloud goes when it is full), 0.125 s, collider on,
//     beamTime | cool down: the beam shrinks and goes, collider off, 0.5 downTime, one frame
// The beam can hit for beamTime. Before the telegraph, the fire, the cool-down and the last
// frame wait the cycle bails out when play is no longer allowed (cloud and beam fade out over
// 0.5 s, the collider goes off) and starts over from the top.
//
// The three times are divided by the current record's TurretDifficulty 0.1 s after the visual
// first becomes active (once per visual; a pooled visual keeps them).
#include <cstdint>
#include <memory>

#include "hazards/Hazard.h"
#include "platform/Ref.h"

namespace gf {

class BoxCollider2D;
class SpriteRenderer;
class Transform;

class BTurretHazard : public BHazard {
public:
    static constexpr float scaleTime = 0.5f;      // seconds the cloud and the beam take to grow
    static constexpr float fireDelay = 0.125f;    // seconds from the beam's start to its hit area
    static constexpr float bailScaleTime = 0.5f;  // seconds of the fade-out when play stops
    static constexpr float TelegraphVolume = 1.0f;
    static constexpr float ActiveVolume = 0.7f;
    static constexpr float CooldownVolume = 0.7f;

    // ---- settings (set on the template) ----
    Ref<GameObject> Beam, Cloud;
    std::shared_ptr<AudioClip> TelegraphSound, ActiveSound, CooldownSound;
    float downTime = 3.0f;   // seconds, split in two halves around the rest of the cycle
    float cloudTime = 1.0f;  // seconds of warning
    float beamTime = 1.5f;   // seconds the beam can hit

    BTurretHazard() = default;
    BTurretHazard(const BTurretHazard&) = default;

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    // Stops the cycle; next frame the turret fades its cloud and beam out (on the shared routine
    // runner); one frame time plus 0.5 s after the call the turret's object is deactivated.
    // Used when the turret's block hides its visual.
    void InterruptAndDisable();

    // Installs TurretBlock::HazardDisabler (kept across engine resets; repeated calls are
    // harmless).
    static void RegisterBlockHook();

    // Read-only view of the cycle for observers (the autoplay bot): the step under way and the
    // game time (Time::time) it began. Idle while the loop waits for Gameplay or the screen.
    enum class CyclePhase : uint8_t { Idle, Down, Telegraph, Fire, Cooldown };
    CyclePhase Phase() const { return phase; }
    float PhaseStartTime() const { return phaseStart; }

private:
    Routine DivideTimes();
    Routine Loop();
    // Play is no longer allowed: BailOut and true.
    bool Bail();
    void BailOut();
    static Routine DeferredBail(Ref<BTurretHazard> turret);
    void TurnOff(GameObject* part);
    void Grow(GameObject* part, bool turnCloudOffAfter);
    // Scales the part's y to toY over `seconds`, then turns it off.
    void ShrinkAndTurnOff(GameObject* part, float toY, float seconds);
    void Sound(const std::shared_ptr<AudioClip>& clip, float volume);
    void SetHitArea(bool on);

    void EnterPhase(CyclePhase next);

    Ref<BoxCollider2D> col;
    Ref<SpriteRenderer> rend;
    CyclePhase phase = CyclePhase::Idle;
    float phaseStart = 0.0f;
};

}  // namespace gf
