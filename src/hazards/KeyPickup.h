#pragma once
// BKeyPickup: a key's pickup. Its ray burst turns behind it (one turn about z every 2 s). When
// the collect starts, every other key of the world becomes a locked door in its cell (a player
// holds one key at a time, and each key opens one door), and the ray burst is let go, shrinks
// away and is destroyed; the key is added to the player's keys when it reaches the counter.
#include "hazards/Pickup.h"

namespace gf {

class BKeyPickup : public BPickup {
public:
    static constexpr const char* SoundPath = "Audio/sfx_keypickup";
    // Seconds of one turn of the ray burst.
    static constexpr float RayburstTurnTime = 2.0f;
    // Seconds the released ray burst takes to shrink to nothing (then it is destroyed).
    static constexpr float RayburstShrinkTime = 0.5f;

    // The ray sprite behind the key (a child of the key's visual).
    Ref<GameObject> Rayburst;

    BKeyPickup() = default;
    BKeyPickup(const BKeyPickup&) = default;

    void Start() override;

    // Replaces every KeyBlock of the world whose visual is not `keep` by a locked door in its
    // cell. A key that was on screen gets its door's visual at once, beside the key's; the
    // others get theirs when the world renderer next shows them. Returns the doors made.
    static int TurnOtherKeysIntoDoors(const GameObject* keep);

protected:
    void onPickupAnimStarted() override;
    void onPickupAnimComplete() override;
};

}  // namespace gf
