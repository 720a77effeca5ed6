/*
 * Drives an item from idle spin and bob to its arrival at the HUD counter. The first valid touch
 * marks it collected, shuts off whatever else could move or hit it, takes its block out of the
 * grid and leaves the rest to CollectAnimation, which keeps the block alive until the visual is
 * released or destroyed. The sparkle pool and the counter handle are static and shared by the
 * pickups; Reset drops both. Collecting works without the pool, just without a sparkle.
 */
#include "hazards/Pickup.h"

#include <algorithm>
#include <vector>

#include "app/ReverseLookUp.h"
#include "hazards/CoinsFromCrates.h"
#include "hazards/Invulnerable.h"
#include "hazards/Magnet.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Stats.h"
#include "platform/Time.h"
#include "presentation/AudioManager.h"
#include "presentation/ObjectPool.h"
#include "presentation/ParticleAutoRelease.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf {

namespace {
// The constant exists for its initializer, which registers the reset hook during static
// initialization.
const bool kResetRegistered = [] {
    Engine::AddResetHook([] { BPickup::Reset(); });
    return true;
}();
}  // namespace

// Copies the settings only. The collected and started flags and the tween ids keep their defaults,
// so a copy can be collected itself and never cancels the source's tweens.
BPickup::BPickup(const BPickup& other)
    : Component(other),
      pickupSound(other.pickupSound),
      childObjToRotate(other.childObjToRotate),
      rotateTime(other.rotateTime),
      rotateTimeFast(other.rotateTimeFast) {}

void BPickup::LoadResources() {
    if (Pool) return;
    Pool = std::make_unique<ObjectPool>([] { return Instantiate(Resources::LoadPrefab(PfxPath)); });
}

void BPickup::InstallRunHooks() {
    BGameplayLoading::Preloads.CoinsFromCrates = [] { return BCoinsFromCrates::Preload(); };
    BGameplayLoading::Preloads.Pickups = [] {
        // Must come before Fill, since Pool is null until the first load and again after Reset.
        LoadResources();
        Pool->Fill(15);
    };
    BInputManager::Hooks.IsInvulnerable = [] {
        // The player block is looked up at each call, so the hook follows a replaced character and
        // answers false while there is none.
        const auto& player = Player::PlayerBlock;
        return player && BInvulnerable::IsOn(player->TransformHandle.get());
    };
    BGameStateManager::Services.MakeInvulnerable = [] {
        if (const auto& player = Player::PlayerBlock) BInvulnerable::Attach(player->TransformHandle.get());
    };
}

Routine BPickup::MakeVisualsAhead(Ref<Transform> parent, int perFrame) {
    const Stats::WorkScope making(UnsteadyWork::PoolFill);
    // The candidates are gathered first because the set may change while the routine is suspended,
    // which could invalidate an iterator into it. Weak pointers keep removed blocks from being
    // held alive.
    std::vector<std::weak_ptr<Block>> pending;
    for (const std::shared_ptr<Block>& block : World::Instance().AllBlocksSet())
        if (block->Is<PickupBlock>() && !block->TransformHandle) pending.push_back(block);
    // Keeps the modulo below from dividing by zero: a perFrame of 0 or less makes one visual per
    // frame.
    const int batch = std::max(1, perFrame);
    int made = 0;
    for (const std::weak_ptr<Block>& weak : pending) {
        const std::shared_ptr<Block> block = weak.lock();
        // A block can stay alive through another owner after leaving the grid, so a successful
        // lock is not enough and membership is checked too.
        if (!block || block->TransformHandle || !World::Instance().AllBlocksSet().Contains(block.get())) continue;
        GameObject* visual = block->CreateVisual();
        if (!visual) continue;
        visual->SetActive(false);
        if (Transform* p = parent.get()) visual->transform()->SetParent(p, true);
        // Only visuals really made count towards the batch: with perFrame 4 the routine yields
        // after the 4th, 8th and so on, however many blocks were skipped between.
        if (++made % batch == 0) co_await NextFrame();
    }
}

Transform* BPickup::spinTarget() const {
    GameObject* child = childObjToRotate.get();
    return child ? child->transform() : transform();
}

void BPickup::Awake() {
    if (GameObject* hud = GameObject::FindWithTag(CoinHudTag)) coinHud = hud;
}

void BPickup::Start() {
    started = true;
    // The id is kept so that CollectAnimation can end this turn before its fast spin drives the
    // same transform.
    idleRotate = Tween::RotateAroundLocal(spinTarget(), Vector3(0.0f, 1.0f, 0.0f), 360.0f, rotateTime)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Clamp)
                     .SetName("pickupIdleRotate")
                     .id();
    StartRoutine(StartBobNextFrame());
}

Routine BPickup::StartBobNextFrame() {
    co_await NextFrame();
    if (!collected) StartBobAnimation();
}

void BPickup::StopBobAnimation() {
    Tween::Cancel(idleBob);
    idleBob = {};
}

void BPickup::StartBobAnimation() {
    StopBobAnimation();
    // A call before Start is dropped, and StartBobNextFrame starts the bob later. After collection
    // a call still cancels the bob but starts none.
    if (collected || !started) return;
    Transform* self = transform();
    // Anchored to the height now: a drop tween started after this one must not become its start.
    const float y = self->position().y;
    idleBob = Tween::MoveY(self, y + BobHeight, BobTime)
                  .SetFrom(y)
                  .SetEase(Ease::InOutSine)
                  .SetLoops(-1, LoopType::PingPong)
                  .SetName("pickupIdleBob")
                  .id();
}

void BPickup::OnTriggerEnter2D(Collider2D& other) {
    if (collected || !other.CompareTag("Player")) return;
    // Tested before collected is set, so a touch outside Gameplay leaves the item collectable by a
    // later one.
    if (BGameStateManager::CurrentGameState() != GameState::Gameplay) return;
    Collect();
}

void BPickup::Collect() {
    // Set first: from here on another trigger is ignored and StartBobAnimation refuses to start.
    collected = true;
    // Held here for the whole animation: once out of the grid nothing else owns the block.
    std::shared_ptr<Block> block;
    if (BReverseLookUp* lookUp = GetComponent<BReverseLookUp>()) block = lookUp->BlockRef.lock();

    if (Collider2D* hit = GetComponent<Collider2D>()) hit->SetEnabled(false);
    PlayPickupSound();
    SpawnSparkle();
    StopBobAnimation();
    StartRoutine(CollectAnimation(block));

    // Ends any homing, which would otherwise keep moving the pickup during the collect animation.
    if (BMagnet* magnet = GetComponentInChildren<BMagnet>(true)) magnet->TurnMagnetOff();
    // A lookup that leads to the character's own block must not take the character out of the
    // grid.
    if (block && block != Player::PlayerBlock) World::Instance().RemoveBlock(block.get(), false, 0.0f);
}

void BPickup::PlayPickupSound() {
    if (!pickupSound) return;
    if (BAudioManager* audio = BAudioManager::Instance())
        audio->CreateAndPlayAudio(pickupSound, false, PickupVolume, AudioType::Sfx);
}

void BPickup::SpawnSparkle() {
    if (!Pool) return;
    GameObject* sparkle = Pool->Acquire();
    if (!sparkle) return;
    sparkle->transform()->SetPosition(transform()->position());
    // The sparkle watches its own particles and goes back to Pool once they are gone.
    BParticleAutoRelease* release = sparkle->GetComponent<BParticleAutoRelease>();
    // Added on a sparkle's first use only; a reused one already has it.
    if (!release) release = sparkle->AddComponent<BParticleAutoRelease>();
    release->PoolHandle = Pool.get();
}

// With the default rotateTimeFast the item is counted 0.5 + 0.51 = 1.01 s after the touch. A null
// block means there is no pool to ask, so the visual is destroyed.
Routine BPickup::CollectAnimation(std::shared_ptr<Block> block) {
    onPickupAnimStarted();
    Transform* item = spinTarget();
    Tween::Cancel(idleRotate);
    idleRotate = {};
    Tween::RotateAroundLocal(item, Vector3(0.0f, 1.0f, 0.0f), 3.0f * 360.0f, rotateTimeFast).SetEase(Ease::OutSine);
    Tween::MoveLocalY(item, item->localPosition().y + CollectRise, rotateTimeFast).SetEase(Ease::OutBack);
    co_await Seconds(rotateTimeFast);

    Tween::Scale(item, Vector3(FlyScale, FlyScale, FlyScale), 0.5f).SetEase(Ease::InQuad);
    StartRoutine(FlyToCounter(Ref<Transform>(item)));
    co_await Seconds(FlyWait);

    onPickupAnimComplete();
    // Coins and keys have no pool: their visuals end here.
    if (!block || !block->ReleaseInPool()) Destroy(gameObject());
}

Vector3 BPickup::CounterWorldPoint(Vector3 fallback) {
    GameObject* hud = coinHud.get();
    if (!hud) {
        hud = GameObject::FindWithTag(CoinHudTag);
        // A failed search stores null, so the next call searches again until a counter exists.
        coinHud = hud;
    }
    Camera* camera = Camera::main();
    if (!hud || !camera) return fallback;
    // Elements of screen-space canvases sit at screen pixels.
    Vector3 screen = hud->transform()->position();
    screen.z = 0.0f;
    Vector3 world = camera->ScreenToWorldPoint(screen);
    world.z = fallback.z;
    return world;
}

Routine BPickup::FlyToCounter(Ref<Transform> item) {
    Transform* start = item.get();
    if (!start) co_return;
    const Vector3 from = start->position();
    float t = 0.0f;
    while (t <= FlyTime) {
        // Resolved again every frame, because the item may be destroyed between two frames.
        Transform* moving = item.get();
        if (!moving) co_return;
        const Vector3 to = CounterWorldPoint(from);
        // At t = 0.25 k is 0.25, a quarter of the way; at t = 0.5 it is 1. The loop condition
        // keeps k from passing 1, so the item cannot overshoot.
        const float k = (2.0f * t) * (2.0f * t);
        moving->SetPosition(Vector3(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z));
        co_await NextFrame();
        t += Time::deltaTime();
    }
}

void BPickup::Reset() {
    // LoadResources returns early while Pool is set, so clearing it here is what lets the next
    // load build a new one.
    Pool.reset();
    coinHud = nullptr;
}

}  // namespace gf
