/*
 * Repeats a timed cycle of down, rattle, extend, hold and retract while the spikes are on screen
 * in Gameplay. Loop decides when a cycle may begin and Cycle steps through it, asking Bail after
 * every wait whether play is still allowed. Animation, sound and the hit collider are switched
 * together at each step.
 */
#include "hazards/SpikesHazard.h"

#include "generation/DifficultyManager.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace gf {

namespace {
// The record's multiplier for spikes; 1 without a record (and for nonsense values, which would
// stop or reverse time).
float SpikesDifficulty() {
    const BDifficultyManager* manager = BDifficultyManager::Instance();
    if (!manager || !manager->HasDifficulty()) return 1.0f;
    const float d = manager->CurrentDifficulty().AllowedHazards.SpikesDifficulty;
    return d > 0.0f ? d : 1.0f;
}
}  // namespace

void BSpikesHazard::Awake() {
    anim = GetComponent<Animator>();
    col = GetComponent<BoxCollider2D>();
    rend = GetComponent<SpriteRenderer>();
    extendedLocalY = transform()->localPosition().y;
    SetHitArea(false);
}

void BSpikesHazard::Start() {
    const float d = SpikesDifficulty();
    // The times are scaled in place, so this must run just once: a difficulty of 2 halves them,
    // and a second pass would halve them again.
    DownTime /= d;
    RattleTime /= d;
    UpTime /= d;
}

void BSpikesHazard::OnEnable() { StartRoutine(Loop()); }

void BSpikesHazard::Update() {
    // Cycle notices a stop only at the end of its current wait; this takes the collider away
    // within a frame.
    if (!IsPlayAllowed()) SetHitArea(false);
}

Routine BSpikesHazard::Loop() {
    for (;;) {
        co_await Until([] { return IsGameplay(); });
        // Puts spikes that begin together out of step with each other.
        co_await Seconds(Random::Range(0.0f, 1.0f));
        if (Animator* a = anim.get()) {
            // The waits in Cycle use the clips' real lengths, so each step ends with its
            // animation.
            extendTime = a->GetClipLength("Extend");
            retractTime = a->GetClipLength("Retract");
        }
        while (IsGameplay()) {
            // Checked only between cycles: one that began on screen runs on after the spikes leave
            // it.
            if (IsOnScreen(rend.get())) {
                bool bailed = false;
                co_await Cycle(bailed);
                // Goes back to waiting for Gameplay, followed by a new random delay.
                if (bailed) break;
            }
            co_await NextFrame();
        }
    }
}

// The flag refers to a local of Loop, which stays valid because Loop awaits this routine. DownTime
// is split in half around the cycle, so back-to-back cycles rest for the full time between them.
Routine BSpikesHazard::Cycle(bool& bailed) {
    cycleStart = Time::time();
    co_await Seconds(0.5f * DownTime);
    if ((bailed = Bail())) co_return;
    Sound(RattleSound, RattleVolume);
    Play("Rattle");
    co_await Seconds(RattleTime);
    if ((bailed = Bail())) co_return;
    Sound(ExtendSound, ExtendVolume);
    Play("Extend");
    // Turning the collider on makes a new pair for a character already standing in it, so the
    // next physics step reports the hit at the very start of "Extend".
    SetHitArea(true);
    Tween::MoveLocalY(transform(), extendedLocalY, extendTime);
    co_await Seconds(extendTime);
    if ((bailed = Bail())) co_return;
    Play("UpHold");
    co_await Seconds(UpTime);
    if ((bailed = Bail())) co_return;
    Sound(RetractSound, RetractVolume);
    Play("Retract");
    // Off as the retraction starts, so spikes on their way down do not hit.
    SetHitArea(false);
    co_await Seconds(retractTime);
    if ((bailed = Bail())) co_return;
    Play("DownHold");
    co_await Seconds(0.5f * DownTime);
    bailed = Bail();
}

bool BSpikesHazard::Bail() {
    if (IsPlayAllowed()) return false;
    Animator* a = anim.get();
    // Only spikes that are out or coming out need the retract animation; from any other state they
    // go straight to the down pose.
    if (a && (a->IsInState("UpHold") || a->IsInState("Extend"))) {
        Sound(RetractSound, RetractVolume);
        Play("Retract");
    } else {
        Play("DownHold");
    }
    SetHitArea(false);
    return true;
}

void BSpikesHazard::Play(const char* clip) {
    if (Animator* a = anim.get()) a->Play(clip, 0.0f);
}

void BSpikesHazard::Sound(const std::shared_ptr<AudioClip>& clip, float volume) {
    if (IsOnScreen(rend.get())) PlaySound(clip, volume);
}

void BSpikesHazard::SetHitArea(bool on) {
    if (BoxCollider2D* c = col.get()) c->SetEnabled(on);
}

}  // namespace gf
