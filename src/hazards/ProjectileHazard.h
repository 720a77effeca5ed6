#pragma once
// BProjectileHazard: one slime ball of a projectile train. A hit is the common hazard hit, after
// which the ball is destroyed (it splatted on the character; its train simply has one fewer).
#include "hazards/Hazard.h"

namespace gf {

class BProjectileHazard : public BHazard {
public:
    BProjectileHazard() = default;
    BProjectileHazard(const BProjectileHazard&) = default;

    void handleHitPlayer() override;
};

}  // namespace gf
