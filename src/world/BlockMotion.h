#pragma once
// BBlockMotion: the jump of a visual along the character's curve.
//
// Every frame while play is allowed (or during a transition) the visual moves: x linearly from
// start to end; y along the curve (its first half for drops, its second half for climbs), or for
// a level move a hop that peaks 0.15 of a block above the line at half time. At the end the visual
// is put exactly on the destination, the motion goes idle and OnMotionEnded runs. In any other
// game state the jump is frozen where it is. The component stays on the visual between jumps and
// is reused by the next one, so a jump allocates nothing once the first has run.
#include <functional>

#include "platform/AnimationCurve.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

struct JumpMotionPacket {
    Vector3 Destination;  // world point
    float Time = 0.0f;    // seconds
    // Copied when the jump starts; none means the default jump curve.
    const AnimationCurve* Curve = nullptr;
    std::function<void()> OnMotionStarted;
    std::function<void()> OnMotionEnded;
};

class BBlockMotion : public Component {
public:
    // Room for the jump curve copied in by every jump (character curves have a few keys); the
    // default curve is made with the first motion component, not at its first jump.
    BBlockMotion() {
        curve_.Reserve(8);
        DefaultCurve();
    }
    BBlockMotion(const BBlockMotion&) = default;

    // Starts a jump of `visual`; ignored while it already has one in progress.
    static void SetBlockInJumpMotion(GameObject* visual, JumpMotionPacket&& packet);
    // The visual's y at fraction a of the jump (exposed for tests of the curve use).
    static float HeightAt(float a, float startY, float endY, const AnimationCurve& curve);

    bool IsRunning() const { return running_; }
    void Update() override;

private:
    // The curve of a jump given none: the jump settings' default path.
    static const AnimationCurve& DefaultCurve();
    void Begin(JumpMotionPacket&& packet);

    Vector3 destination_;
    float duration_ = 0.0f;
    AnimationCurve curve_;
    std::function<void()> onStarted_;
    std::function<void()> onEnded_;
    Vector3 start_;
    float timer_ = 0.0f;
    bool started_ = false;
    bool running_ = false;
};

}  // namespace gf
