/*
 * Builds keyframe curves and samples them. A whole set of keys is sorted on entry and a single key
 * is inserted at its sorted place, because Evaluate relies on time order for its clamping and its
 * binary search.
 */
#include "platform/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
bool KeyTimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::span<const Keyframe>(keys.begin(), keys.size())) {}

AnimationCurve::AnimationCurve(std::span<const Keyframe> keys) { SetKeys(keys); }

void AnimationCurve::SetKeys(std::span<const Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    // Stable, so keys given at the same time keep the order they were given in.
    std::stable_sort(keys_.begin(), keys_.end(), KeyTimeLess);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope, so the curve becomes a constant v0 and v1 is
    // dropped.
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;

    // First key strictly after t; the segment is (it - 1, it). Exists because t < back().time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    // t is past the first key here, so it - 1 exists. With keys at 0, 1, 1, 2 and t = 1, k0 is the
    // second key at 1.
    const Keyframe& k0 = *(it - 1);
    const Keyframe& k1 = *it;
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // Must come before the blend: at u = 0 an infinite slope times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float u = (t - k0.time) / dt;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    // Slopes are per unit of time while u runs from 0 to 1, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key, KeyTimeLess);
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    // Erasing first makes the returned index count without the old key: with keys at 0, 1, 2,
    // moving index 0 to 1.5 returns 1.
    keys_.erase(keys_.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

}  // namespace gf
