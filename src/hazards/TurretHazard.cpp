/*
 * Runs a turret's laser as an endless routine that scales the cloud and beam, switches the hit
 * collider and records the current phase. Awake caches the components and closes the hit area,
 * OnEnable starts the loop, and Start launches a second routine that divides the durations a
 * moment later. Between phases the loop asks whether play is still allowed; if not, it fades both
 * parts and begins again. When the block hides its visual, the installed hook stops these routines
 * and leaves the fade to the shared runner.
 */
#include "hazards/TurretHazard.h"

#include "generation/DifficultyManager.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "world/TraversableBlock.h"

namespace gf {

namespace {
// Returns 1, which leaves the durations unchanged, when there is no manager or difficulty yet or
// the value is not positive. A difficulty of 2 turns a cloudTime of 1 s into 0.5 s.
float TurretDifficulty() {
    const BDifficultyManager* manager = BDifficultyManager::Instance();
    if (!manager || !manager->HasDifficulty()) return 1.0f;
    const float d = manager->CurrentDifficulty().AllowedHazards.TurretDifficulty;
    return d > 0.0f ? d : 1.0f;
}
}  // namespace

void BTurretHazard::RegisterBlockHook() {
    TurretBlock::HazardDisabler = [](GameObject& visual) {
        if (BTurretHazard* turret = visual.GetComponent<BTurretHazard>()) turret->InterruptAndDisable();
    };
}

void BTurretHazard::Awake() {
    RegisterBlockHook();
    col = GetComponent<BoxCollider2D>();
    rend = GetComponent<SpriteRenderer>();
    SetHitArea(false);
}

void BTurretHazard::Start() { StartRoutine(DivideTimes()); }

void BTurretHazard::OnEnable() { StartRoutine(Loop()); }

Routine BTurretHazard::DivideTimes() {
    TurnOff(Beam.get());
    TurnOff(Cloud.get());
    co_await Seconds(0.1f);
    const float d = TurretDifficulty();
    downTime /= d;
    cloudTime /= d;
    beamTime /= d;
}

Routine BTurretHazard::Loop() {
    co_await Seconds(Random::Range(0.0f, 0.3f));
    for (;;) {
        if (!IsGameplay() || !IsOnScreen(rend.get())) {
            EnterPhase(CyclePhase::Idle);
            co_await NextFrame();
            continue;
        }
        TurnOff(Beam.get());
        TurnOff(Cloud.get());
        SetHitArea(false);
        EnterPhase(CyclePhase::Down);
        co_await Seconds(0.5f * downTime);

        if (Bail()) continue;
        EnterPhase(CyclePhase::Telegraph);
        Sound(TelegraphSound, TelegraphVolume);
        Grow(Cloud.get(), false);
        // The growth runs inside this wait: with cloudTime at 1 s the cloud grows for 0.5 s and
        // stands full for another 0.5 s.
        co_await Seconds(cloudTime);

        if (Bail()) continue;
        EnterPhase(CyclePhase::Fire);
        Sound(ActiveSound, ActiveVolume);
        Grow(Beam.get(), true);
        co_await Seconds(fireDelay);
        // Turning the collider on makes a new pair for a character already in the beam's path,
        // so the next physics step reports it.
        SetHitArea(true);
        co_await Seconds(beamTime);

        if (Bail()) continue;
        EnterPhase(CyclePhase::Cooldown);
        Sound(CooldownSound, CooldownVolume);
        ShrinkAndTurnOff(Beam.get(), 0.0f, scaleTime);
        SetHitArea(false);
        co_await Seconds(0.5f * downTime);

        if (Bail()) continue;
        co_await NextFrame();
    }
}

// Entering the same phase again keeps phaseStart, so the per-frame Idle calls in Loop do not move
// the time the idling began.
void BTurretHazard::EnterPhase(CyclePhase next) {
    if (phase == next) return;
    phase = next;
    phaseStart = Time::time();
}

bool BTurretHazard::Bail() {
    if (IsPlayAllowed()) return false;
    BailOut();
    return true;
}

void BTurretHazard::BailOut() {
    // The cloud puffs out to full size as it goes; the beam shrinks away.
    ShrinkAndTurnOff(Cloud.get(), 1.0f, bailScaleTime);
    ShrinkAndTurnOff(Beam.get(), 0.0f, bailScaleTime);
    SetHitArea(false);
}

void BTurretHazard::InterruptAndDisable() {
    // Loop has to end first, or it could switch the parts on again during the fade.
    StopAllRoutines();
    EnterPhase(CyclePhase::Idle);
    RoutineRunner::Instance().StartRoutine(DeferredBail(this));
}

Routine BTurretHazard::DeferredBail(Ref<BTurretHazard> turret) {
    // With a 0.02 s frame this gives 0.52 s: one frame until BailOut starts the fade, then 0.5 s
    // for it to finish. The turret may be destroyed during either wait, so the Ref is asked again
    // after each.
    const float hideDelay = Time::deltaTime() + bailScaleTime;
    const float start = Time::time();
    co_await NextFrame();
    if (BTurretHazard* t = turret.get()) t->BailOut();
    const float left = hideDelay - (Time::time() - start);
    if (left > 0.0f) co_await Seconds(left);
    if (BTurretHazard* t = turret.get()) t->gameObject()->SetActive(false);
}

void BTurretHazard::TurnOff(GameObject* part) {
    if (!part) return;
    part->SetActive(false);
    // The zero y scale is where the next Grow starts from.
    part->transform()->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
}

void BTurretHazard::Grow(GameObject* part, bool turnCloudOffAfter) {
    if (!part) return;
    part->SetActive(true);
    Tween grow = Tween::ScaleY(part->transform(), 1.0f, scaleTime);
    // The tween belongs to a child of the turret's object, so it never outlives this component.
    if (turnCloudOffAfter) grow.OnComplete([this] { TurnOff(Cloud.get()); });
}

void BTurretHazard::ShrinkAndTurnOff(GameObject* part, float toY, float seconds) {
    if (!part) return;
    // The tween stops with `part` (a child of the turret's object): the callback never sees it
    // destroyed. Captures stay plain pointers so the callback fits the tween without allocating.
    Tween::ScaleY(part->transform(), toY, seconds).OnComplete([this, part] { TurnOff(part); });
}

void BTurretHazard::Sound(const std::shared_ptr<AudioClip>& clip, float volume) {
    if (IsOnScreen(rend.get())) PlaySound(clip, volume);
}

void BTurretHazard::SetHitArea(bool on) {
    if (BoxCollider2D* c = col.get()) c->SetEnabled(on);
}

}  // namespace gf
