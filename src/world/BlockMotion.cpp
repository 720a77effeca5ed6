/*
 * Moves a visual through one jump at a time, frame by frame. SetBlockInJumpMotion finds or adds
 * the component and hands the packet to Begin, which records the start point and resets the timer;
 * Update then turns elapsed time into a fraction and asks HeightAt for y. While running_ is set,
 * new jumps are ignored; Update clears it at the end.
 */
#include "world/BlockMotion.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "world/GameplayCameraSettings.h"
#include "world/JumpMotion.h"
#include "world/PlayGate.h"

namespace gf {

void BBlockMotion::SetBlockInJumpMotion(GameObject* visual, JumpMotionPacket&& packet) {
    if (!visual) return;
    BBlockMotion* motion = visual->GetComponent<BBlockMotion>();
    if (motion && motion->running_) return;
    if (!motion) motion = visual->AddComponent<BBlockMotion>();
    motion->Begin(std::move(packet));
}

const AnimationCurve& BBlockMotion::DefaultCurve() {
    static const AnimationCurve curve = BJumpMotion().MotionPath;
    return curve;
}

void BBlockMotion::Begin(JumpMotionPacket&& packet) {
    const AnimationCurve& defaultCurve = DefaultCurve();
    destination_ = packet.Destination;
    duration_ = packet.Time;
    curve_ = packet.Curve ? *packet.Curve : defaultCurve;  // reuses the key storage
    onStarted_ = std::move(packet.OnMotionStarted);
    onEnded_ = std::move(packet.OnMotionEnded);
    start_ = transform()->position();
    timer_ = 0.0f;
    started_ = false;
    running_ = true;
}

float BBlockMotion::HeightAt(float a, float startY, float endY, const AnimationCurve& curve) {
    const float hop = 0.3f * static_cast<float>(GameplayCameraSettings::BlockSize);
    if (Mathf::Approximately(startY, endY)) {
        if (a <= 0.5f) return startY + a * (endY + hop - startY);
        return (startY + hop) + a * (endY - startY - hop);
    }
    const bool climb = endY > startY;
    const float h = climb ? 0.5f : 0.0f;
    // A climb reads the curve from 0.5 to 1 and a drop from 0 to 0.5; c stretches that half to
    // 0..1, provided the curve passes 0.5 at its middle. Climbing from 0 to 10 with value 0.9
    // gives c = 0.8 and y = 8.
    const float value = curve.Evaluate(h + a / 2.0f);
    const float c = climb ? 2.0f * (value - 0.5f) : 2.0f * value;
    return startY + c * (endY - startY);
}

void BBlockMotion::Update() {
    if (!running_) return;
    // Returning before the timer advances is what freezes the jump; it also holds back
    // OnMotionStarted until the first frame that may move.
    if (!PlayGate::Allowed() && !PlayGate::Transition()) return;
    if (!started_) {
        started_ = true;
        if (onStarted_) onStarted_();
    }
    const float a = duration_ > 0.0f ? Mathf::Clamp01(timer_ / duration_) : 1.0f;
    const float y = HeightAt(a, start_.y, destination_.y, curve_);
    const float x = start_.x + a * (destination_.x - start_.x);
    transform()->SetPosition(Vector3(x, y, start_.z));

    timer_ += Time::deltaTime();
    if (timer_ >= duration_) {
        transform()->SetPosition(destination_);
        // Cleared before the callback runs, or a jump started from there would be ignored as
        // already running.
        running_ = false;
        // The end callback may start the next jump on this very component.
        std::function<void()> ended = std::move(onEnded_);
        onEnded_ = nullptr;
        if (ended) ended();
    }
}

}  // namespace gf
