#include "generation/IncomingBlockSpawner.h"

#include <algorithm>

#include "generation/DifficultyManager.h"
#include "hazards/Hazard.h"
#include "hazards/Invulnerable.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Recycler.h"
#include "platform/Renderer.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "presentation/ObjectPool.h"
#include "presentation/PfxPoolManager.h"
#include "presentation/WorldRenderer.h"
#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/GameplayCameraSettings.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] {
        BIncomingBlockSpawner::reticulePool.reset();
        BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Clear();
    });
    return true;
}();

const AllowedHazards* CurrentHazards() {
    const BDifficultyManager* manager = BDifficultyManager::Instance();
    return manager && manager->HasDifficulty() ? &manager->CurrentDifficulty().AllowedHazards : nullptr;
}

Transform* BlockParent() {
    const BWorldRenderer* renderer = BWorldRenderer::Instance();
    GameObject* parent = renderer ? renderer->BlockParent.get() : nullptr;
    return parent ? parent->transform() : nullptr;
}

void DestroyVisual(Block& block) {
    if (GameObject* visual = block.TransformHandle.get()) Destroy(visual);
    block.TransformHandle = nullptr;
}
}  // namespace

void BIncomingBlockSpawner::LoadDefaultAssets() {
    ReticlePrefab = Resources::LoadPrefab(ReticlePath);
    ReticuleAppearSound = Resources::Load<AudioClip>(ReticleAppearSoundPath);
    ReticuleWarningSound = Resources::Load<AudioClip>(ReticleWarningSoundPath);
    LandingSound = Resources::Load<AudioClip>(LandingSoundPath);
    LaunchSounds.clear();
    for (const char* path : LaunchSoundPaths)
        if (auto clip = Resources::Load<AudioClip>(path)) LaunchSounds.push_back(std::move(clip));
}

void BIncomingBlockSpawner::Start() {
    // Drops in flight at once stay well under this; the lists never grow while playing.
    constexpr size_t kDropsInFlight = 32;
    currentlyBeingAdded.reserve(kDropsInFlight);
    allBlinkCoroutines.reserve(kDropsInFlight);
    helperAssets.reserve(kDropsInFlight);
    renderers.reserve(kDropsInFlight);
    StartStreams();
    if (!reticulePool) {
        Ref<GameObject> prefab = ReticlePrefab;
        reticulePool = std::make_unique<ObjectPool>([prefab]() -> GameObject* {
            const GameObject* reticle = prefab.get();
            return reticle ? Instantiate(reticle) : nullptr;
        });
    }
    StartRoutine(reticulePool->Fill(ReticlePoolFill, ReticlePoolFillPerFrame));
}

void BIncomingBlockSpawner::RestartSpawning() {
    // StopHazardAndCleanUp destroyed the reticles and stopped the drops without forgetting them;
    // left as they were, their cells would stay blocked for the rest of the run.
    doCancel(0);
    StopAllRoutines();
    StartStreams();
}

void BIncomingBlockSpawner::StartStreams() {
    StartRoutine(waitDelayAndSpawn());
    StartRoutine(helperSpawner());
}

// ---- the two streams ---------------------------------------------------------------------------
Routine BIncomingBlockSpawner::waitDelayAndSpawn() {
    co_await Seconds(0.1f);
    for (;;) {
        const AllowedHazards* hazards = CurrentHazards();
        if (BHazard::IsPlayOn() && hazards && hazards->Incoming) {
            const PlayerBlock* player = Player::PlayerBlock.get();
            spawnSingleBlock(player->x, player->y, false);
        }
        hazards = CurrentHazards();
        // A multiplier of 0 (or a missing record) falls back to the plain interval rather than
        // dividing by zero.
        const float d = hazards && hazards->IncomingDifficulty > 0.0f ? hazards->IncomingDifficulty : 1.0f;
        co_await Seconds(Random::Range(MinSpawnTime / d, MaxSpawnTime / d));
    }
}

Routine BIncomingBlockSpawner::helperSpawner() {
    for (;;) {
        if (BHazard::IsPlayOn()) {
            const PlayerBlock* player = Player::PlayerBlock.get();
            const int32_t x = player->x;
            const uint32_t y = player->y;
            StartRoutine(checkForConnectionAndSpawn(x, y, +1, Random::Range(0.0f, 0.5f)));
            StartRoutine(checkForConnectionAndSpawn(x, y, -1, Random::Range(0.0f, 0.5f)));
        }
        co_await Seconds(Random::Range(0.5f, 1.0f));
    }
}

bool BIncomingBlockSpawner::Occupied(int32_t x, int64_t y) {
    if (y < 0 || y > static_cast<int64_t>(UINT32_MAX)) return false;
    return World::Instance().Exists(x, static_cast<uint32_t>(y));
}

Routine BIncomingBlockSpawner::checkForConnectionAndSpawn(int32_t _x, uint32_t _y, int32_t _delX, float _delay) {
    co_await Seconds(_delay);
    const int32_t d = _delX;
    const int64_t y = _y;
    // Only at the edge of a drop: nothing beside the character at its own level or one below.
    if (Occupied(_x + d, y) || Occupied(_x + d, y - 1)) co_return;
    // Ground one or two rows up within three columns, or a block hanging right above the gap.
    if (Occupied(_x + 2 * d, y + 2) || Occupied(_x + 3 * d, y + 1) || Occupied(_x + 2 * d, y + 3) ||
        Occupied(_x + d, y + 1))
        spawnSingleBlock(_x + d, _y, true);
}

// ---- one pending block -------------------------------------------------------------------------
bool BIncomingBlockSpawner::IsBeingAdded(int32_t x, uint32_t y) const {
    return std::any_of(currentlyBeingAdded.begin(), currentlyBeingAdded.end(),
                       [x, y](const std::shared_ptr<Block>& b) { return b->x == x && b->y == y; });
}

void BIncomingBlockSpawner::spawnSingleBlock(int32_t _x, uint32_t _y, bool _quick) {
    const World& world = World::Instance();
    if (IsBeingAdded(_x, _y)) return;
    const Block* occupant = world.Item(_x, _y);
    if (occupant && occupant != Player::PlayerBlock.get()) return;
    // Lands only on plain walkable ground (or on nothing): never on spikes, turrets, elevators,
    // floating blocks, fill or pickups.
    if (_y > 0) {
        const Block* below = world.Item(_x, _y - 1);
        if (below && !below->isBase<TraversableBlock>()) return;
    }

    // Something right above: the new block is fill under it, not a surface.
    const bool covered = world.Exists(_x, _y + 1) || IsBeingAdded(_x, _y + 1);
    std::shared_ptr<Block> block;
    // Recycled memory: a block made here replaces one pruned a little earlier.
    if (covered)
        block = std::allocate_shared<BreakableBlock>(RecyclingAllocator<BreakableBlock>(), _x, _y, 1u);
    else
        block = std::allocate_shared<TraversableBlock>(RecyclingAllocator<TraversableBlock>(), _x, _y);
    currentlyBeingAdded.push_back(block);

    Ref<SpriteRenderer> tint;
    if (GameObject* reticle = reticulePool ? reticulePool->Acquire() : nullptr) {
        reticle->transform()->SetPosition(Block::BlockSpaceToWorldSpace(_x, _y));
        helperAssets.emplace_back(reticle);
        SpriteRenderer* sprite = reticle->GetComponent<SpriteRenderer>();
        tint = sprite ? sprite : reticle->GetComponentInChildren<SpriteRenderer>();
    }

    const uint32_t token = ++nextToken;
    // Listed before it starts: a drop that cancels on its very first step must find itself.
    allBlinkCoroutines.push_back({token, RoutineHandle{}});
    const RoutineHandle handle = StartRoutine(blinkReticleAndBringInBlock(token, tint, block, _quick));
    for (PendingDrop& drop : allBlinkCoroutines)
        if (drop.token == token) drop.handle = handle;
}

Routine BIncomingBlockSpawner::blinkReticleAndBringInBlock(uint32_t token, Ref<SpriteRenderer> _reticule,
                                                            std::shared_ptr<Block> _block, bool _quick) {
    // 1-2. The reticle blinks between white and red; late in a long blink it speeds up and warns.
    BHazard::PlaySound(ReticuleAppearSound, ReticleVolume);
    float timer = 0.0f;
    float alphaVal = 0.0f;
    bool warned = false;
    const float blinkLength = _quick ? QuickBlinkTime : ReticuleBlinkTime;
    while (timer < blinkLength && BHazard::IsPlayAllowed()) {
        const float p = Mathf::PingPong(alphaVal, 1.0f);
        if (SpriteRenderer* sprite = _reticule.get()) sprite->color = Color(1.0f, p, p, 1.0f);
        const float dt = Time::deltaTime();
        if (timer >= WarningShare * ReticuleBlinkTime) {
            alphaVal += dt * WarningBlinkRate;
            if (!warned) {
                warned = true;
                BHazard::PlaySound(ReticuleWarningSound, ReticleVolume);
            }
        } else {
            alphaVal += dt * BlinkRate;
        }
        timer += dt;
        co_await NextFrame();
    }

    // 3. The reticle is done whatever happens next.
    if (SpriteRenderer* sprite = _reticule.get()) ReturnReticle(sprite->gameObject());

    // 4.
    if (!BHazard::IsPlayAllowed()) {
        doCancel(token);
        ForgetDrop(token);
        co_return;
    }

    // 5. Fly in from one side, rising to hang enlarged above the cell.
    GameObject* visual = _block->CreateVisual(false);
    if (visual) {
        if (Transform* parent = BlockParent()) visual->transform()->SetParent(parent, true);
        renderers.clear();
        visual->GetComponentsInChildren<Renderer>(renderers, true);
        for (Renderer* r : renderers) r->SetSortingLayerName("IncomingBlocks");
    }
    if (!LaunchSounds.empty()) {
        const int pick = Random::Range(0, static_cast<int>(LaunchSounds.size()));
        BHazard::PlaySound(LaunchSounds[static_cast<size_t>(pick)], LaunchVolume);
    }
    const Vector3 P = visual ? visual->transform()->position() : Block::BlockSpaceToWorldSpace(_block->x, _block->y);
    const float s = Random::value() <= 0.5f ? -1.0f : 1.0f;
    const float half = 0.5f * IncomeTime;
    if (visual) {
        Transform* t = visual->transform();
        t->SetPosition(P + Vector3(LaunchOffsetX * s, 0.0f, 0.0f));
        Tween::RotateZ(t, HangTilt * s, half).SetEase(Ease::OutSine);
        Tween::Move(t, Vector3(P.x, P.y + HangHeight, P.z), half).SetEase(Ease::OutQuad);
        Tween::Scale(t, Vector3(HangScale, HangScale, HangScale), half).SetEase(Ease::OutQuad);
    }
    Ref<GameObject> visualRef = visual;
    co_await Seconds(half);

    // 6. Drop into the cell with a bounce.
    visual = visualRef.get();
    if (!BHazard::IsPlayAllowed() || !visual) {
        DestroyVisual(*_block);
        doCancel(token);
        ForgetDrop(token);
        co_return;
    }
    {
        Transform* t = visual->transform();
        // The fly-in has ended by now; make sure none of it fights the drop.
        Tween::Cancel(visual);
        Tween::MoveY(t, P.y, half).SetEase(Ease::OutBounce);
        Tween::Scale(t, Vector3(1.0f, 1.0f, 1.0f), 0.25f * IncomeTime).SetEase(Ease::OutQuad);
        Tween::RotateZ(t, LandTilt * s, half).SetEase(Ease::OutExpo);
    }
    co_await Seconds(0.4f * IncomeTime);

    // 7. Landing.
    visual = visualRef.get();
    const Vector3 landedAt = visual ? visual->transform()->position() : P;
    if (visual) {
        renderers.clear();
        visual->GetComponentsInChildren<Renderer>(renderers, true);
        for (Renderer* r : renderers) r->SetSortingLayerName("Terrain");
    }
    if (GameObject* pfx = PfxPoolManager::GetBreakPfx())
        pfx->transform()->SetPosition(landedAt + Vector3(0.0f, 0.3f * float(GameplayCameraSettings::BlockSize), 0.0f));
    BHazard::PlaySound(LandingSound, LandingVolume);
    ForgetPending(_block.get());

    // 8. On the character: a hit (unless the shield or invulnerability saves it); the block is
    // spent either way and never enters the grid.
    const PlayerBlock* player = Player::PlayerBlock.get();
    if (player && player->x == _block->x && player->y == _block->y) {
        // Flying blocks do not count as losing the shield this run (hazards do).
        if (BInvulnerable::TryShieldAndInvulnerability(false) == HitOutcome::Counts) HandleIncomingBlockHitPlayer.Invoke();
        DestroyVisual(*_block);
        ForgetDrop(token);
        co_return;
    }

    // 9. Settle: the block becomes the new surface and the ground it landed on plain fill.
    World& world = World::Instance();
    world.AddBlock(_block);
    if (_block->y > 0) {
        const Block* below = world.Item(_block->x, _block->y - 1);
        if (below && below->Is<TraversableBlock>()) {
            auto fill = std::allocate_shared<BreakableBlock>(RecyclingAllocator<BreakableBlock>(), below->x, below->y, 1u);
            fill->ChunkHandle = below->ChunkHandle;
            world.AddBlock(fill);
            if (GameObject* fillVisual = fill->CreateVisual(false))
                if (Transform* parent = BlockParent()) fillVisual->transform()->SetParent(parent, true);
        }
    }
    co_await Seconds(0.1f * IncomeTime);

    // 10. Snap to rest.
    if (GameObject* rest = visualRef.get()) {
        Tween::Cancel(rest);
        Transform* t = rest->transform();
        t->SetPosition(P);
        t->SetRotation(Quaternion::identity());
        t->SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    ForgetDrop(token);
}

// ---- bookkeeping -------------------------------------------------------------------------------
void BIncomingBlockSpawner::ReturnReticle(GameObject* reticle) {
    if (!reticle) return;
    for (size_t i = 0; i < helperAssets.size(); ++i) {
        if (helperAssets[i].get() == reticle) {
            helperAssets.erase(helperAssets.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (reticulePool) reticulePool->Release(reticle);
}

void BIncomingBlockSpawner::ForgetDrop(uint32_t token) {
    std::erase_if(allBlinkCoroutines, [token](const PendingDrop& d) { return d.token == token; });
}

void BIncomingBlockSpawner::ForgetPending(const Block* block) {
    std::erase_if(currentlyBeingAdded, [block](const std::shared_ptr<Block>& b) { return b.get() == block; });
}

void BIncomingBlockSpawner::doCancel(uint32_t callerToken) {
    for (const PendingDrop& drop : allBlinkCoroutines)
        if (drop.token != callerToken) StopRoutine(drop.handle);
    for (Ref<GameObject>& asset : helperAssets)
        if (GameObject* reticle = asset.get(); reticle && reticulePool) reticulePool->Release(reticle);
    for (const std::shared_ptr<Block>& block : currentlyBeingAdded) DestroyVisual(*block);
    helperAssets.clear();
    currentlyBeingAdded.clear();
    allBlinkCoroutines.clear();
}

}  // namespace gf
