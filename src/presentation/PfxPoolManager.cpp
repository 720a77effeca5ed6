/*
 * Lends out pooled break effects and places them where a block, crate or crystal breaks. Filling
 * the current pools also installs the hooks; a break then runs its hook, which takes an effect
 * from a pool, hands it that pool as PoolHandle and moves it to the spot. Null is passed along the
 * whole way, so a break without a pool shows nothing.
 */
#include "presentation/PfxPoolManager.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "hazards/BlockBreak.h"
#include "presentation/FadeOutOverAnim.h"
#include "presentation/ObjectPool.h"
#include "presentation/ParticleAutoRelease.h"
#include "presentation/PrefabCache.h"
#include "world/World.h"

namespace gf {

namespace {
// Runs during static initialization, so an engine reset drops the pools without any setup call.
const bool registered = [] {
    Engine::AddResetHook([] { PfxPoolManager::Reset(); });
    return true;
}();

using Entry = Ref<GameObject> PrefabCache::PrefabChunk::*;

GameObject* Template(Entry entry) {
    const auto& cache = PrefabCache::CurrentCache;
    return cache ? (cache.get()->*entry).get() : nullptr;
}

std::unique_ptr<ObjectPool> MakePool(Entry entry, bool withInit) {
    // Captures which catalogue field to read, not the template in it, because a pool outlives the
    // catalogue it was first filled from.
    ObjectPool::Creator creator = [entry]() -> GameObject* { return Instantiate(Template(entry)); };
    if (withInit) return std::make_unique<ObjectPool>(std::move(creator), &PfxPoolManager::init);
    return std::make_unique<ObjectPool>(std::move(creator));
}

GameObject* FromFadingPool(ObjectPool* pool, Entry entry) {
    if (!pool) return nullptr;
    GameObject* pfx = pool->Acquire(Template(entry));
    if (!pfx) return nullptr;
    // The effect needs to know its pool to return itself, so the handle is set before the
    // requester sees the object.
    if (auto* fade = pfx->GetComponent<BFadeOutOverAnim>()) fade->PoolHandle = pool;
    return pfx;
}

void PlaceAt(GameObject* pfx, Vector3 at) {
    if (pfx) pfx->transform()->SetPosition(at);
}
}  // namespace

void PfxPoolManager::InstallBreakHooks() {
    // No hook holds a pool: the Get call looks it up at the moment of the break. The hooks
    // therefore stay valid when Reset drops the pools or a later fill makes new ones.
    BBlockBreak::Hooks.BlockBroken = [](Vector3 at) { PlaceAt(GetBreakPfx(), at); };
    BBlockBreak::Hooks.CrateBroken = [](Vector3 at) { PlaceAt(GetCratePfx(), at); };
    BBlockBreak::Hooks.CrystalHit = [](Vector3 at) { PlaceAt(GetCrystalPfx(), at); };
}

void PfxPoolManager::FillPoolForCurrent() {
    InstallBreakHooks();
    if (!currentBreakPool) currentBreakPool = MakePool(&PrefabCache::PrefabChunk::BreakPfx, true);
    if (!currentCratePool) currentCratePool = MakePool(&PrefabCache::PrefabChunk::CratePfx, true);
    if (!currentCrystalPool) currentCrystalPool = MakePool(&PrefabCache::PrefabChunk::CrystalPfx, false);
    currentBreakPool->Fill(5);
    currentCratePool->Fill(5);
    currentCrystalPool->Fill(5);
}

void PfxPoolManager::FillPoolForSpcial() {
    if (!specialCratePool) specialCratePool = MakePool(&PrefabCache::PrefabChunk::CratePfx, true);
    specialCratePool->Fill(6);
}

GameObject* PfxPoolManager::GetBreakPfx() {
    return FromFadingPool(currentBreakPool.get(), &PrefabCache::PrefabChunk::BreakPfx);
}

GameObject* PfxPoolManager::GetCratePfx() {
    // There is no fallback between the two: in the secret room, crates show no effect until
    // FillPoolForSpcial has run, even if the current crate pool is full.
    ObjectPool* pool = World::InSpecial ? specialCratePool.get() : currentCratePool.get();
    return FromFadingPool(pool, &PrefabCache::PrefabChunk::CratePfx);
}

GameObject* PfxPoolManager::GetCrystalPfx() {
    ObjectPool* pool = currentCrystalPool.get();
    if (!pool) return nullptr;
    // This pool was made without init, so there is no colour to copy and no mimic to pass.
    GameObject* pfx = pool->Acquire(nullptr);
    if (!pfx) return nullptr;
    // Needed on every request, because BParticleAutoRelease clears its handle when it gives the
    // object back; without one it would deactivate or destroy the effect.
    if (auto* release = pfx->GetComponent<BParticleAutoRelease>()) release->PoolHandle = pool;
    return pfx;
}

size_t PfxPoolManager::BreakPoolCount() { return currentBreakPool ? currentBreakPool->Count() : 0; }

void PfxPoolManager::init(GameObject& instance, GameObject& mimic) {
    if (auto* animator = instance.GetComponent<Animator>()) animator->Play("Poof", 0.0f);
    auto* sprite = instance.GetComponent<SpriteRenderer>();
    auto* source = mimic.GetComponent<SpriteRenderer>();
    if (sprite && source) sprite->color = source->color;
}

void PfxPoolManager::Reset() {
    currentBreakPool.reset();
    currentCratePool.reset();
    currentCrystalPool.reset();
    specialCratePool.reset();
}

}  // namespace gf
