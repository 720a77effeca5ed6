#pragma once
// PfxPoolManager: the pools of the three break effects of the current environment, plus the
// crate-effect pool of the secret rooms (class-wide, for the whole program).
//
// Pools are made on their first fill; their creators read the asset catalogue when they run, so
// FillPoolForCurrent after a catalogue change holds the new environment's effects. A requested
// effect belongs to the requester until it returns itself (BFadeOutOverAnim or
// BParticleAutoRelease, whose PoolHandle the Get calls set); the requester places it.
#include <cstddef>
#include <memory>

#include "presentation/ObjectPool.h"

namespace gf {

class GameObject;

class PfxPoolManager {
public:
    static inline std::unique_ptr<ObjectPool> currentBreakPool;
    static inline std::unique_ptr<ObjectPool> currentCratePool;
    static inline std::unique_ptr<ObjectPool> currentCrystalPool;
    static inline std::unique_ptr<ObjectPool> specialCratePool;

    // Creates the three current pools if missing, then fills each with 5 effects, and points
    // the block break's effect hooks at them (InstallBreakHooks).
    static void FillPoolForCurrent();
    // Breaking a block, a crate or a crystal shows the matching effect at the break.
    static void InstallBreakHooks();
    // Creates the secret rooms' crate pool if missing, then fills it with 6 effects.
    static void FillPoolForSpcial();

    // A break effect from currentBreakPool, looking like the catalogue's BreakPfx; nullptr when
    // the pool was never filled or there is no template.
    static GameObject* GetBreakPfx();
    // A crate effect looking like CratePfx: from specialCratePool while in the secret room
    // (World::InSpecial), else from currentCratePool.
    static GameObject* GetCratePfx();
    // A crystal-hit effect from currentCrystalPool (no mimic).
    static GameObject* GetCrystalPfx();
    // Idle effects in currentBreakPool, 0 when it does not exist.
    static size_t BreakPoolCount();

    // The initializer of the break and crate pools: restarts the "Poof" animation and takes the
    // mimic's sprite colour (a returned effect has faded to its end colour).
    static void init(GameObject& instance, GameObject& mimic);

    // Engine reset: the pools are dropped (their idle objects went with the scene).
    static void Reset();
};

}  // namespace gf
