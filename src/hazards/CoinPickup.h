#pragma once
// BCoinPickup: a coin's pickup. While the coin is active its picture sheens now and then (the
// animator triggers "SheenBackTrigger" and "SheenTrigger" in turn, half an idle turn apart, the
// first just before the first half turn); the coin adds one to the player's coins when its
// collect animation ends, i.e. when it reaches the counter.
#include "hazards/Pickup.h"

namespace gf {

class Animator;

class BCoinPickup : public BPickup {
public:
    static constexpr const char* SoundPath = "Audio/sfx_coinpickup";

    // The coin's animator, found among its children when the coin is created.
    Ref<Animator> animator;

    BCoinPickup() = default;
    BCoinPickup(const BCoinPickup&) = default;

    void Awake() override;
    void OnEnable() override;

protected:
    void onPickupAnimComplete() override;

private:
    Routine Sheen();
};

}  // namespace gf
