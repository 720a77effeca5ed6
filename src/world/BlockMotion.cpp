#include "world/BlockMotion.h"

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "world/GameplayCameraSettings.h"
#include "world/PlayGate.h"

namespace gf {

void BBlockMotion::SetBlockInJumpMotion(GameObject* visual, JumpMotionPacket packet) {
    if (!visual) return;
    if (BBlockMotion* running = visual->GetComponent<BBlockMotion>(); running && !running->done_) return;
    visual->AddComponent<BBlockMotion>(std::move(packet));
}

void BBlockMotion::Awake() { start_ = transform()->position(); }

float BBlockMotion::HeightAt(float a, float startY, float endY, const AnimationCurve& curve) {
    const float hop = 0.3f * static_cast<float>(GameplayCameraSettings::BlockSize);
    if (Mathf::Approximately(startY, endY)) {
        if (a <= 0.5f) return startY + a * (endY + hop - startY);
        return (startY + hop) + a * (endY - startY - hop);
    }
    const bool climb = endY > startY;
    const float h = climb ? 0.5f : 0.0f;
    const float value = curve.Evaluate(h + a / 2.0f);
    const float c = climb ? 2.0f * (value - 0.5f) : 2.0f * value;
    return startY + c * (endY - startY);
}

void BBlockMotion::Update() {
    if (done_) return;
    if (!PlayGate::Allowed() && !PlayGate::Transition()) return;
    if (!started_) {
        started_ = true;
        if (packet_.OnMotionStarted) packet_.OnMotionStarted();
    }
    const Vector3 end = packet_.Destination;
    const float a = packet_.Time > 0.0f ? Mathf::Clamp01(timer_ / packet_.Time) : 1.0f;
    const float y = HeightAt(a, start_.y, end.y, packet_.Curve);
    const float x = start_.x + a * (end.x - start_.x);
    transform()->SetPosition(Vector3(x, y, start_.z));

    timer_ += Time::deltaTime();
    if (timer_ >= packet_.Time) {
        done_ = true;
        transform()->SetPosition(end);
        if (packet_.OnMotionEnded) packet_.OnMotionEnded();
        Destroy(this);
    }
}

}  // namespace gf
