#pragma once
// A value curve over time made of keyframes joined by cubic Hermite segments.
//
// Used by the character jump paths (time and value both in [0, 1]), the save file's inspector
// curve wrapper and tween eases built from keys. Keys are kept sorted by time; two keys at the
// same time are allowed (the later one wins from that time on, which makes a jump in value).
//
// Evaluation of the segment k -> k+1 with d = t1 - t0, u = (t - t0) / d, m0 = outTangent of k,
// m1 = inTangent of k+1:
//     v = (2u^3 - 3u^2 + 1) v0 + (u^3 - 2u^2 + u) d m0 + (-2u^3 + 3u^2) v1 + (u^3 - u^2) d m1
// An infinite tangent on either side turns the segment into a step that holds v0.
// Outside the key range the curve is clamped: it holds the first key's value before it and the
// last key's value after it. An empty curve evaluates to 0; a one-key curve to that key's value.
#include <initializer_list>
#include <span>
#include <vector>

namespace gf {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per unit time) arriving at this key
    float outTangent = 0.0f;  // slope leaving this key

    Keyframe() = default;
    // Both tangents 0: a key made from a plain (time, value) pair is flat on both sides.
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float inSlope, float outSlope)
        : time(t), value(v), inTangent(inSlope), outTangent(outSlope) {}

    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::span<const Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1): both tangents set to the line's slope.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped ease from (t0, v0) to (t1, v1): flat tangents at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Value at time t (see the file comment for the rule and the clamping outside the keys).
    float Evaluate(float t) const;

    // Inserts a key at its place by time (after any key with the same time); returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces the key at index (re-sorting if its time moved); returns its new index, or -1
    // when index is out of range.
    int MoveKey(int index, const Keyframe& key);
    // Removes the key at index; out-of-range indexes are ignored.
    void RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keys_; }
    // Room for `count` keys: copying a curve into this one then allocates nothing.
    void Reserve(size_t count) { keys_.reserve(count); }
    void SetKeys(std::span<const Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace gf
