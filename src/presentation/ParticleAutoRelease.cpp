/*
 * Polls the particles from a routine started on each activation and, once none are alive, gives
 * the object up in one of three ways, a pool taking precedence over OnlyDeactivate.
 */
#include "presentation/ParticleAutoRelease.h"

#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "presentation/ObjectPool.h"

namespace gf {

void BParticleAutoRelease::OnEnable() { StartRoutine(WatchParticles()); }

Routine BParticleAutoRelease::WatchParticles() {
    co_await NextFrame();
    for (;;) {
        co_await Seconds(kCheckInterval);
        auto* particles = GetComponentInChildren<ParticleSystem>(true);
        // An object without a particle system counts as finished and goes at the first check.
        if (particles && particles->IsAlive(true)) continue;
        break;
    }
    if (ObjectPool* pool = PoolHandle) {
        PoolHandle = nullptr;
        // Deactivates the object, which ends this routine: nothing may follow.
        pool->Release(gameObject());
        co_return;
    }
    if (OnlyDeactivate) {
        gameObject()->SetActive(false);
        co_return;
    }
    Destroy(gameObject());
}

}  // namespace gf
