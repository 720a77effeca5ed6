#pragma once
// BBlockMotion: one jump of a visual along the character's curve, attached for that jump only.
//
// Every frame while play is allowed (or during a transition) the visual moves: x linearly from
// start to end; y along MotionPath (its first half for drops, its second half for climbs), or for
// a level move a hop that peaks 0.15 of a block above the line at half time. At the end the visual
// is put exactly on the destination, OnMotionEnded runs and the component removes itself. In any
// other game state the jump is frozen where it is.
#include <functional>

#include "platform/AnimationCurve.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

struct JumpMotionPacket {
    Vector3 Destination;  // world point
    float Time = 0.0f;    // seconds
    AnimationCurve Curve;
    std::function<void()> OnMotionStarted;
    std::function<void()> OnMotionEnded;
};

class BBlockMotion : public Component {
public:
    explicit BBlockMotion(JumpMotionPacket packet) : packet_(std::move(packet)) {}

    // Starts a jump of `visual`; ignored while it already has one in progress.
    static void SetBlockInJumpMotion(GameObject* visual, JumpMotionPacket packet);
    // The visual's y at fraction a of the jump (exposed for tests of the curve use).
    static float HeightAt(float a, float startY, float endY, const AnimationCurve& curve);

    void Awake() override;
    void Update() override;

private:
    JumpMotionPacket packet_;
    Vector3 start_;
    float timer_ = 0.0f;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace gf
