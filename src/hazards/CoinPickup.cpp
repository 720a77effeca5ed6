#include "hazards/CoinPickup.h"

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "world/Player.h"

namespace gf {

void BCoinPickup::Awake() {
    BPickup::Awake();
    animator = GetComponentInChildren<Animator>(true);
}

void BCoinPickup::OnEnable() {
    // Routines end by themselves when the coin is deactivated; each activation starts afresh.
    StartRoutine(Sheen());
}

Routine BCoinPickup::Sheen() {
    co_await Seconds(0.49f * rotateTime);
    for (bool back = true;; back = !back) {
        if (Animator* a = animator.get()) a->SetTrigger(back ? "SheenBackTrigger" : "SheenTrigger");
        co_await Seconds(0.5f * rotateTime);
    }
}

void BCoinPickup::onPickupAnimComplete() { Player::SetCoinCount(Player::CoinCount() + 1); }

}  // namespace gf
