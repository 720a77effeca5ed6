#pragma once
// BParticleAutoRelease: on particle-effect templates (the crystal-hit effect, the coin/key collect
// sparkle), gives the object back once its particles are gone.
//
// Whenever its object becomes active: wait one frame, then every 0.5 s ask whether the particle
// system on the object (children included) is still alive. Once it is not: with PoolHandle set
// the object is released to that pool and PoolHandle cleared; otherwise the object is
// deactivated when OnlyDeactivate, else destroyed.
#include "platform/Component.h"

namespace gf {

class ObjectPool;

class BParticleAutoRelease : public Component {
public:
    bool OnlyDeactivate = false;
    // Set by the requester; pools live for the whole program.
    ObjectPool* PoolHandle = nullptr;

    void OnEnable() override;

    // Seconds between two looks at the particles.
    static constexpr float kCheckInterval = 0.5f;

private:
    Routine WatchParticles();
};

}  // namespace gf
