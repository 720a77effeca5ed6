#pragma once
// BSpikesHazard: the spikes on a spike block's visual (the "Spikes" strip: its animator with the
// clips "DownHold", "Rattle", "Extend", "UpHold", "Retract", its box trigger collider and its
// sprite renderer, all on the same object).
//
// Cycle, while the game state is Gameplay and the strip is on screen (seconds of game time):
//   0.5 DownTime down | RattleTime "Rattle" | extendTime "Extend", collider on | UpTime "UpHold"
//   | retractTime "Retract", collider off | 0.5 DownTime "DownHold"
// extendTime and retractTime are the clips' lengths (frame count / frame rate). The spikes can
// hit from the start of "Extend" to the start of "Retract": extendTime + UpTime. Before each step
// the cycle bails out when play is no longer allowed: the spikes retract (or drop to "DownHold"),
// the collider goes off, and the loop waits for Gameplay again. Each spike starts its first
// cycle after a random 0..1 s so that neighbours do not fire together.
//
// The three times are divided once per visual by the current record's SpikesDifficulty when it
// first becomes active; a pooled visual keeps its divided times. Sounds play only on screen.
#include <memory>

#include "hazards/Hazard.h"
#include "platform/Ref.h"

namespace gf {

class Animator;
class BoxCollider2D;
class SpriteRenderer;

class BSpikesHazard : public BHazard {
public:
    static constexpr float RattleVolume = 0.7f;
    static constexpr float ExtendVolume = 0.5f;
    static constexpr float RetractVolume = 0.5f;

    // ---- settings (set on the template) ----
    std::shared_ptr<AudioClip> RattleSound, ExtendSound, RetractSound;
    float DownTime = 2.0f;    // seconds, split in two halves around the rest of the cycle
    float RattleTime = 1.0f;  // seconds of warning
    float UpTime = 0.5f;      // seconds the spikes stay out

    BSpikesHazard() = default;
    BSpikesHazard(const BSpikesHazard&) = default;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Seconds of the "Extend" and "Retract" clips, as measured when the loop first saw Gameplay.
    float extendTime = 0.0f;
    float retractTime = 0.0f;

    // Read-only, for observers (the autoplay bot): the game time (Time::time) the latest cycle
    // began with its first half of DownTime; < 0 before the first.
    float CycleStartTime() const { return cycleStart; }

private:
    Routine Loop();
    // One cycle; false when it bailed out.
    Routine Cycle(bool& bailed);
    // Play is no longer allowed: true after putting the spikes down.
    bool Bail();
    void Play(const char* clip);
    void Sound(const std::shared_ptr<AudioClip>& clip, float volume);
    void SetHitArea(bool on);

    Ref<Animator> anim;
    Ref<BoxCollider2D> col;
    Ref<SpriteRenderer> rend;
    // The strip's local y when out; it rests there (the template places it on the block's top).
    float extendedLocalY = 0.0f;
    bool timesDivided = false;
    float cycleStart = -1.0f;
};

}  // namespace gf
