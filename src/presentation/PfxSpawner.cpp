/*
 * Prepares the Space catalogue and the effect pools in a routine, then turns the public switches
 * into effect requests; Update ignores the switches until that routine has set ready.
 */
#include "presentation/PfxSpawner.h"

#include "generation/EnvironmentManager.h"
#include "platform/GameObject.h"
#include "presentation/PfxPoolManager.h"
#include "presentation/PrefabCache.h"

namespace gf {

void BPfxSpawner::Start() { StartRoutine(Prepare()); }

Routine BPfxSpawner::Prepare() {
    // Set first because FillCache reads the environment as it starts; the pools come last because
    // their creators copy templates from the finished catalogue.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Space;
    co_await PrefabCache::FillCache();
    PfxPoolManager::FillPoolForCurrent();
    ready = true;
}

void BPfxSpawner::Place(GameObject* pfx) const {
    if (pfx) pfx->transform()->SetPosition(transform()->position());
}

void BPfxSpawner::Update() {
    if (!ready) return;
    if (SpawnBreak) {
        SpawnBreak = false;
        Place(PfxPoolManager::GetBreakPfx());
    }
    if (SpawnCrate) {
        SpawnCrate = false;
        Place(PfxPoolManager::GetCratePfx());
    }
    if (SpawnCrystal) {
        SpawnCrystal = false;
        Place(PfxPoolManager::GetCrystalPfx());
    }
}

}  // namespace gf
