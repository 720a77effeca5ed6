#pragma once
// BMagnet: the reach of the Magnet boost, on a child of a coin's visual that carries a circular
// trigger collider (the reach's radius).
//
// When it first becomes active: without the Magnet boost usable (Player::IsBadgeUsable) it turns
// itself off at once; otherwise its collider stays off until play is allowed (Tutorial or
// Gameplay). Once the character's collider (tag "Player") enters the reach, the collider goes off
// for good, the pickup's bob stops and the pickup homes in: every frame while play is allowed it
// moves toward the character's feet by speed * frame time, and speed, starting at one block size
// per second, grows by one block size per second every frame (so it closes in fast). The homing
// ends when the pickup is collected, which turns the magnet off.
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class Collider2D;

class BMagnet : public Component {
public:
    // The pickup's object (the magnet's parent when unset).
    Ref<GameObject> Parent;

    // Stops the magnet's routines, switches its reach off and removes the behaviour (at the end
    // of the frame).
    void TurnMagnetOff();
    bool isHoming() const { return homing; }

    BMagnet() = default;
    BMagnet(const BMagnet&) = default;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    Routine WaitForPlay();
    Routine Homing();

    bool homing = false;
    bool turnedOff = false;
};

}  // namespace gf
