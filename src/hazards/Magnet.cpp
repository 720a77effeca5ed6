/*
 * Pulls a pickup towards the character once the character comes within reach of the magnet's
 * trigger collider. WaitForPlay keeps the collider off until play is allowed, the first contact
 * starts Homing, and Homing moves the parent object rather than the magnet itself. If the badge is
 * not usable, the magnet removes itself at the start.
 */
#include "hazards/Magnet.h"

#include <cmath>

#include "hazards/Pickup.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "run/GameStateManager.h"
#include "world/GameplayCameraSettings.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {

void BMagnet::Awake() {
    // A Parent that is already set is kept; otherwise the direct parent is the object to be moved.
    if (!Parent) {
        if (Transform* up = transform()->parent()) Parent = up->gameObject();
    }
}

void BMagnet::Start() { StartRoutine(WaitForPlay()); }

Routine BMagnet::WaitForPlay() {
    Collider2D* reach = GetComponent<Collider2D>();
    if (reach) reach->SetEnabled(false);
    if (!Player::IsBadgeUsable(BoostBadge::Magnet)) {
        TurnMagnetOff();
        co_return;
    }
    co_await Until([] { return BGameStateManager::PlayerAllowedToPlay(); });
    // Looked up again because the collider may have gone during the wait.
    if (Collider2D* c = GetComponent<Collider2D>()) c->SetEnabled(true);
}

void BMagnet::OnTriggerEnter2D(Collider2D& other) {
    if (homing || turnedOff || !other.CompareTag("Player")) return;
    // Set before the routine starts, so a further contact cannot start a second Homing.
    homing = true;
    StartRoutine(Homing());
    if (Collider2D* reach = GetComponent<Collider2D>()) reach->SetEnabled(false);
    if (GameObject* parent = Parent.get()) {
        if (BPickup* pickup = parent->GetComponent<BPickup>()) pickup->StopBobAnimation();
    }
}

Routine BMagnet::Homing() {
    const float block = static_cast<float>(GameplayCameraSettings::BlockSize);
    float speed = block;  // world units per second
    for (;;) {
        GameObject* parent = Parent.get();
        if (!parent) co_return;
        const PlayerBlock* player = Player::PlayerBlock.get();
        GameObject* character = player ? player->TransformHandle.get() : nullptr;
        if (character && BGameStateManager::PlayerAllowedToPlay()) {
            Transform* moving = parent->transform();
            const Vector3 from = moving->position();
            const Vector3 target = character->transform()->position();
            const float dx = target.x - from.x;
            const float dy = target.y - from.y;
            const float dz = target.z - from.z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            // At zero distance there is no direction, and the step would divide by zero.
            if (length > 0.0f) {
                // The step is a fraction of the remaining way: speed 300, a frame of 0.02 s and a
                // distance of 60 give 0.1, a move of 6 units.
                const float step = speed * Time::deltaTime() / length;
                moving->SetPosition(Vector3(from.x + dx * step, from.y + dy * step, from.z + dz * step));
            }
            // Speed grows by one block size per frame of allowed play, not per second; while play
            // is halted it neither moves the pickup nor grows.
            speed += block;
        }
        co_await NextFrame();
    }
}

void BMagnet::TurnMagnetOff() {
    if (turnedOff) return;
    turnedOff = true;
    homing = false;
    StopAllRoutines();
    // Destroy removes just this behaviour, so the collider left on the object is switched off
    // separately.
    if (Collider2D* reach = GetComponent<Collider2D>()) reach->SetEnabled(false);
    Destroy(this);
}

}  // namespace gf
