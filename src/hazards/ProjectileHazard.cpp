/*
 * Applies the common hazard hit, then destroys the ball's object.
 */
#include "hazards/ProjectileHazard.h"

#include "platform/GameObject.h"

namespace gf {

void BProjectileHazard::handleHitPlayer() {
    BHazard::handleHitPlayer();
    Destroy(gameObject());
}

}  // namespace gf
