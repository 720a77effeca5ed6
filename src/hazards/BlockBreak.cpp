/*
 * Plays one timed break: a routine waits half the animation, strikes the block, waits out the rest
 * and reports the end. The strike either shakes a surviving block or removes a broken one and lets
 * the blocks above fall. The running flag admits one break at a time on a visual, and the packet
 * keeps the target alive until the routine ends.
 */
#include "hazards/BlockBreak.h"

#include "hazards/CoinsFromCrates.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "presentation/AudioManager.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/GameplayCameraSettings.h"
#include "world/PickupBlock.h"
#include "world/PlayGate.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BBlockBreak::Reset(); });
    return true;
}();
constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);
}  // namespace

// A packet dropped because a break is running gets neither of its callbacks.
void BBlockBreak::SetBlockToBreak(GameObject* target, BreakPacket&& packet) {
    if (!target) return;
    BBlockBreak* b = target->GetComponent<BBlockBreak>();
    if (b && b->running) return;
    if (!b) b = target->AddComponent<BBlockBreak>();
    b->breakPacket = std::move(packet);
    b->interrupt = false;
    // Set before the start, because a routine that ends without waiting, as with a Time of 0,
    // clears the flag itself.
    b->running = true;
    b->StartRoutine(b->BreakRoutine());
}

Routine BBlockBreak::BreakRoutine() {
    const float T = breakPacket.Time;
    float timer = 0.0f;
    if (breakPacket.OnMotionStarted) breakPacket.OnMotionStarted();
    bool strike = true;
    while (timer < 0.5f * T) {
        if (interrupt || !PlayGate::Allowed()) {
            strike = false;
            break;
        }
        co_await NextFrame();
        timer += Time::deltaTime();
    }
    // Catches an interrupt made during the last awaited frame, which the loop no longer tests.
    // After the blow an interrupt has no effect.
    if (strike && !interrupt) {
        Strike();
        while (timer < T && PlayGate::Allowed()) {
            co_await NextFrame();
            timer += Time::deltaTime();
        }
    }
    // The flag and packet are cleared before the callback, so it can start the next break at once.
    // Moving the callback to a local keeps it alive while a new packet overwrites the old one.
    running = false;
    breakPacket.Target.reset();
    std::function<void()> ended = std::move(breakPacket.OnMotionEnded);
    breakPacket.OnMotionEnded = nullptr;
    if (ended) ended();
}

void BBlockBreak::Strike() {
    BreakableBlock* target = breakPacket.Target.get();
    if (!target) return;
    target->Break();
    GameObject* visual = target->TransformHandle.get();
    const Vector3 at = visual ? visual->transform()->position() : Block::BlockSpaceToWorldSpace(target->x, target->y);
    const Vector3 raised = at + Vector3(0.0f, 0.6f * kBlock, 0.0f);
    const float T = breakPacket.Time;

    if (!target->IsBroken()) {
        BAudioManager::Instance()->PlayRandomCrystalBreakSFX();
        if (Hooks.CrystalHit) Hooks.CrystalHit(at);
        if (visual) {
            Tween::Move(visual->transform(), at + Vector3(0.2f * kBlock, 0.0f, 0.0f), 0.5f * T)
                .SetEase(Ease::Shake);
            Tween::RotateZ(visual->transform(), 20.0f, 0.5f * T).SetEase(Ease::Shake);
        }
        return;
    }

    if (target->Is<CrateBlock>()) {
        BAudioManager::Instance()->PlayCrateBreakSFX();
        if (Hooks.CrateBroken) Hooks.CrateBroken(raised);
        BCoinsFromCrates::SpawnAt(at);
    } else {
        BAudioManager::Instance()->PlayRandomBlockBreakSFX();
        if (Hooks.BlockBroken) Hooks.BlockBroken(raised);
    }
    if (Hooks.CameraShake) Hooks.CameraShake();

    World& world = World::Instance();
    // Collected while the target still holds its place in the grid.
    world.GetAllBlocksAbove(*target, above);
    world.RemoveBlock(target, true, 0.0f);

    // Drop the run up to the first walkable block, plus one pickup / enterable / elevator on it.
    int index = 0;
    // The grid changes at once and only the picture lags: the visual is put back where it was and
    // slides to its new place. Delays grow by 0.05 seconds, so the third block starts after 0.10.
    auto drop = [&](Block* b) {
        GameObject* v = b->TransformHandle.get();
        const Vector3 from = v ? v->transform()->position() : Vector3();
        world.MoveBlockDown(b);
        if (v) {
            const Vector3 to = v->transform()->position();
            v->transform()->SetPosition(from);
            Tween::Move(v->transform(), to, 0.25f * T).SetDelay(static_cast<float>(index) * 0.05f).SetEase(Ease::InQuad);
        }
        ++index;
    };
    // With two crystals, a walkable block, a pickup and another crystal above, the first four drop
    // and the last stays. Without a walkable block the whole list drops.
    for (size_t i = 0; i < above.size(); ++i) {
        Block* b = above[i];
        drop(b);
        if (!b->Is<TraversableBlock>()) continue;
        if (i + 1 < above.size()) {
            Block* next = above[i + 1];
            if (next->Is<PickupBlock>() || next->Is<EnterableBlock>() || next->Is<ElevatorBlock>()) drop(next);
        }
        break;
    }
}

}  // namespace gf
