#pragma once
// Value tweens: a property moves from its value at the tween's start to a target over a duration,
// shaped by an ease.
//
//   Tween::MoveLocal(transform(), {0, 120, 0}, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f)
//       .OnComplete([this] { ... });
//   Tween::Value(gameObject(), 0.0f, 1.0f, 2.0f, [this](float v) { fill_ = v; }).SetName("Fill");
//   Tween::CancelByName("Fill");
//
// Stepping (frame step 7, after routines; once per frame for every live tween):
//   1. dt = Time::deltaTime(), or unscaledDeltaTime() with SetIgnoreTimeScale.
//   2. While the delay is positive: delay -= dt and nothing else (left-over time is not carried).
//      A paused tween does nothing at all (its delay is frozen too).
//   3. First step after the delay: `from` is read from the live property now (not at creation),
//      OnStart fires, and the same step goes on with its full dt.
//   4. The target is gone (object or component destroyed): the tween ends silently, no OnComplete.
//   5. passed += dt in the current direction, clamped to [0, duration]; the value for
//      r = passed / duration is applied; OnUpdate(eased progress) fires.
//   6. At an end: one loop is used up; ping-pong turns round, clamp restarts from the start next
//      step; the tween is finished when its loops are used up (or it plays once).
//   7. Finished tweens are removed first, then their OnComplete runs (a new tween started inside
//      it may reuse the slot).
// A tween created before this frame's tween pass is stepped in it; one created later (LateUpdate,
// end of frame) first steps next frame. A duration <= 0 applies the end value at creation and
// completes (OnComplete) at the next pass.
//
// Eases follow the published Penner curves with overshoot 1.70158 and elastic period 0.3, plus
// Spring, Punch and Shake (Punch and Shake start and end at 0, so the property returns exactly to
// its start value). InExpo/OutExpo/InOutExpo are pinned to exactly 0 and 1
// at their ends, as the published curve definitions do, so a tween with them lands on its target.
//
// Loops: SetLoops(n, LoopType::Clamp) plays n times; SetLoops(n, LoopType::PingPong) makes n round
// trips (ending back at `from`); n < 0 repeats forever (with Once it is ignored).
//
// Memory: all tweens live in one pool (grown only when more than its capacity run at once);
// callbacks are SmallFunction, so starting a tween with small captures allocates nothing.
//
// Lifetime: a tween belongs to its target's GameObject (Cancel(object) stops it, a destroyed target
// stops it). Value tweens and delayed calls with a null owner belong to nobody: they survive scene
// loads and are not cancelled by any object.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Math.h"
#include "platform/SmallFunction.h"

namespace gf {

class Component;
class GameObject;
class Transform;

enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Spring,
    Punch,
    Shake,
};

enum class LoopType : uint8_t { Once, Clamp, PingPong };

// f(r) for r in [0,1]: 0 at r = 0 and 1 at r = 1 for every ease except Punch and Shake (0 at both
// ends). overshoot scales Back (and the elastic amplitude above 1); period is the elastic period.
float EaseRatio(Ease ease, float r, float overshoot = 1.0f, float period = 0.3f);
// from + (to - from) * f(r), with the elastic eases in their own from/to form.
float EaseValue(Ease ease, float from, float to, float r, float overshoot = 1.0f, float period = 0.3f);
// Smoothstep interpolation of (time, value) keys with zero tangents; used for Punch and Shake.
float EvaluateFlatKeys(const float* times, const float* values, size_t count, float t);

// ---- hooks implemented by drawing and UI components ----
// Alpha of a sprite renderer (and its descendant sprites), an image, a text, or a widget group.
class ITweenAlphaTarget {
public:
    virtual ~ITweenAlphaTarget() = default;
    virtual float GetTweenAlpha() const = 0;
    virtual void SetTweenAlpha(float alpha) = 0;
};
// Colour (all four channels) of a sprite renderer or an image.
class ITweenColorTarget {
public:
    virtual ~ITweenColorTarget() = default;
    virtual Color GetTweenColor() const = 0;
    virtual void SetTweenColor(Color color) = 0;
};
// Anchored position of a UI rectangle (canvas units; z is the local z).
class ITweenAnchoredTarget {
public:
    virtual ~ITweenAnchoredTarget() = default;
    virtual Vector3 GetTweenAnchoredPosition() const = 0;
    virtual void SetTweenAnchoredPosition(Vector3 position) = 0;
};
// Size (size delta) of a UI rectangle, canvas units.
class ITweenSizeTarget {
public:
    virtual ~ITweenSizeTarget() = default;
    virtual Vector2 GetTweenSize() const = 0;
    virtual void SetTweenSize(Vector2 size) = 0;
};

// Names one tween; stale ids (finished, cancelled, slot reused) are ignored everywhere.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const TweenId& o) const { return index == o.index && generation == o.generation; }
};

using TweenCallback = SmallFunction<void()>;
using TweenProgressCallback = SmallFunction<void(float)>;
using TweenVectorCallback = SmallFunction<void(Vector3)>;
using TweenColorCallback = SmallFunction<void(Color)>;

// A handle to a live tween with chainable settings. Setters on a finished tween do nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : id_(id) {}

    // ---- factories (duration in seconds) ----
    static Tween Move(Transform* target, Vector3 to, float duration);       // world position
    static Tween MoveX(Transform* target, float to, float duration);
    static Tween MoveY(Transform* target, float to, float duration);
    static Tween MoveLocal(Transform* target, Vector3 to, float duration);
    static Tween MoveLocalX(Transform* target, float to, float duration);
    static Tween MoveLocalY(Transform* target, float to, float duration);
    static Tween MoveLocalZ(Transform* target, float to, float duration);
    static Tween Scale(Transform* target, Vector3 to, float duration);       // local scale
    static Tween ScaleX(Transform* target, float to, float duration);
    static Tween ScaleY(Transform* target, float to, float duration);
    // Every step: rotation = (local rotation at start) * rotate(angle, axis in local space), with
    // angle going 0 -> degrees. Position untouched; overrides other rotation writes meanwhile.
    static Tween RotateAroundLocal(Transform* target, Vector3 axis, float degrees, float duration);
    // Local z Euler angle from its current value to `toDegrees` (no wrap: 350 -> 10 turns back
    // through 180).
    static Tween RotateZ(Transform* target, float toDegrees, float duration);
    static Tween Value(GameObject* owner, float from, float to, float duration, TweenProgressCallback onValue);
    static Tween Value(GameObject* owner, Vector3 from, Vector3 to, float duration, TweenVectorCallback onValue);
    static Tween Value(GameObject* owner, Color from, Color to, float duration, TweenColorCallback onValue);
    // A property-less tween: onDone runs after `delay` seconds (as its OnComplete).
    static Tween DelayedCall(GameObject* owner, float delay, TweenCallback onDone);

    // T must be a Component implementing the matching hook interface.
    template <class T>
    static Tween Alpha(T* target, float to, float duration) {
        return AlphaOf(target, target, to, duration);
    }
    template <class T>
    static Tween ColorTo(T* target, Color to, float duration) {
        return ColorOf(target, target, to, duration);
    }
    template <class T>
    static Tween MoveAnchored(T* target, Vector3 to, float duration) {
        return AnchoredOf(target, target, to, duration);
    }
    template <class T>
    static Tween Size(T* target, Vector2 to, float duration) {
        return SizeOf(target, target, to, duration);
    }
    static Tween AlphaOf(Component* owner, ITweenAlphaTarget* target, float to, float duration);
    static Tween ColorOf(Component* owner, ITweenColorTarget* target, Color to, float duration);
    static Tween AnchoredOf(Component* owner, ITweenAnchoredTarget* target, Vector3 to, float duration);
    static Tween SizeOf(Component* owner, ITweenSizeTarget* target, Vector2 to, float duration);

    // ---- settings ----
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int count, LoopType type = LoopType::Clamp);
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& SetOvershoot(float overshoot);
    Tween& SetPeriod(float period);
    // Overrides the start value that would be read at the first step (single-axis and value
    // tweens: x; vector tweens: all of it).
    Tween& SetFrom(Vector3 from);
    Tween& SetFrom(float from) { return SetFrom(Vector3{from, from, from}); }
    Tween& SetTo(Vector3 to);  // may be changed while running (decaying shakes)
    Tween& SetTo(float to) { return SetTo(Vector3{to, to, to}); }
    Tween& OnStart(TweenCallback cb);
    // Called after each step with the eased progress (0 at from, 1 at to; beyond for overshoots).
    Tween& OnUpdate(TweenProgressCallback cb);
    Tween& OnComplete(TweenCallback cb);
    // Also fire OnComplete at the end of every loop, not only the last.
    Tween& SetOnCompleteOnRepeat(bool repeat = true);
    Tween& SetName(std::string_view name);

    TweenId id() const { return id_; }
    bool isAlive() const { return IsTweening(id_); }

    // ---- control ----
    // Removes every tween whose target or owner is exactly this object (children not included).
    static void Cancel(GameObject* object, bool callOnComplete = false);
    static void Cancel(TweenId id, bool callOnComplete = false);
    static void CancelByName(std::string_view name, bool callOnComplete = false);
    static void CancelAll(bool callOnComplete = false);
    // Delayed and paused tweens count.
    static bool IsTweening(GameObject* object);
    static bool IsTweening(TweenId id);
    static bool IsTweeningAny();
    static size_t activeCount();
    // Pause menu: every live tween stops where it is (delay included) until ResumeAll; tweens
    // started meanwhile run. ResumeAll only releases what PauseAll held: a running ping-pong keeps
    // its direction, and a tween paused by Pause(id) stays paused.
    static void PauseAll();
    static void ResumeAll();
    static void Pause(TweenId id);
    static void Resume(TweenId id);

    // ---- engine side ----
    static void StepAll();               // frame step 7
    static void Reserve(size_t capacity);
    static void Reset();                 // drops every tween without callbacks

private:
    TweenId id_;
};

}  // namespace gf
