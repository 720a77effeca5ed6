#pragma once
// BBlockElevator: moves one visual straight up (or down) for an elevator ride.
//
// Attached to the visual by SetBlockInMotion; idle between rides (a later ride reuses it). Runs in
// every game state (a ride never freezes, unlike a jump). Only the height changes: x and z stay
// where the visual was when the ride began. The height follows the ride curve, the curve of the
// BInspectorAnimationCurve on "Static Behaviours" whose Context contains "Elevator" (made on
// first use with the game's own ease when the scene has none).
#include <functional>

#include "platform/AnimationCurve.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

class GameObject;

struct ElevatorPacket {
    Vector3 Destination;  // world point; only its y is used
    float Time = 0.0f;    // seconds
    std::function<void()> OnMotionStarted;
    std::function<void()> OnMotionEnded;
};

class BBlockElevator : public Component {
public:
    // Starts a ride of `visual` unless it already rides (then the packet is dropped).
    // Returns whether a ride was started.
    static bool SetBlockInMotion(GameObject* visual, ElevatorPacket packet);
    // The ride curve (time and value in [0, 1]); ensures "Static Behaviours" holds it.
    static const AnimationCurve& RideCurve();

    void Update() override;

private:
    Vector3 startPosition;
    Vector3 endPosition;
    float duration = 0.0f;
    float timer = 0.0f;
    // Idle until SetBlockInMotion: a component added ahead of a first ride does nothing.
    bool done = true;
    std::function<void()> onStarted;
    std::function<void()> onEnded;
};

}  // namespace gf
