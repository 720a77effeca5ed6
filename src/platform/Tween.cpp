// The tween pool and its per-frame pass (behaviour described in Tween.h).
#include "platform/Tween.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace gf {
namespace {

// Runs property animations out of one shared pool of reusable slots. The factories claim a slot,
// record the owner, target and end value, and return a handle holding only an index and a
// generation, so the setters look the slot up again on each call. StepAll walks the active ids
// once per frame, and Step handles delay, first-step reading, easing, writing and loops for one
// tween. Finished tweens are freed before their queued completions run. Callbacks may therefore
// start or cancel tweens, and code that continues after one must look its id up again.
enum class Kind : uint8_t {
    Move, MoveX, MoveY, MoveLocal, MoveLocalX, MoveLocalY, MoveLocalZ,
    Scale, ScaleX, ScaleY, RotateAroundLocal, RotateZ,
    ValueFloat, ValueVector, ValueColor, DelayedCall,
    Alpha, Tint, Anchored, Size,
};

// One tween's whole state. Allocate rebuilds it to these defaults on every reuse, so a new field
// needs a sensible initializer here and no reset code. Only the generation and the name's buffer
// outlive a reuse.
struct Slot {
    uint32_t generation = 1;
    bool inUse = false;
    Kind kind = Kind::ValueFloat;
    Ease ease = Ease::Linear;
    LoopType loop = LoopType::Once;
    int loopsLeft = 0;            // legs (ping-pong) or plays (clamp) still to finish; < 0 forever
    bool ignoreTimeScale = false;
    // Set once the start value is settled, by the first step after the delay or by ApplyIfInstant.
    // It keeps the start value from being read again and OnStart from firing twice.
    bool initialized = false;
    bool paused = false;          // Pause(id)
    bool pausedByAll = false;     // PauseAll
    bool completeOnRepeat = false;
    // True when the start value was supplied by a value factory, DelayedCall or SetFrom, in which
    // case the first step must not overwrite it with the live property.
    bool hasFrom = false;
    float duration = 0.0f;
    float delay = 0.0f;
    float passed = 0.0f;
    // Either 1 or -1. Step multiplies dt by it, so a returning ping-pong leg counts passed down
    // from duration to 0 with the same easing code.
    float direction = 1.0f;
    float overshoot = 1.0f;
    float period = 0.3f;
    // Four lanes shared by all kinds: x, y, z for vectors, r, g, b, a for colours, lane 0 for
    // scalars and angles. Single-axis kinds keep their axis's own lane, so MoveY uses lane 1 and
    // MoveLocalZ lane 2.
    float from[4] = {};
    float to[4] = {};
    Vector3 axis;
    Quaternion startRotation;
    ObjectId owner;               // GameObject for Cancel(object) and the liveness of value tweens
    ObjectId target;              // component written to (Transform or a hook component)
    // The four hook pointers are plain and not owned. They may only be used while the component in
    // target is alive, which Step checks before it reads or writes through them.
    ITweenAlphaTarget* alpha = nullptr;
    ITweenColorTarget* color = nullptr;
    ITweenAnchoredTarget* anchored = nullptr;
    ITweenSizeTarget* size = nullptr;
    TweenCallback onStart, onComplete;
    TweenProgressCallback onUpdate, onFloat;
    TweenVectorCallback onVector;
    TweenColorCallback onColor;
    std::string name;
};

constexpr size_t kChunk = 256;
constexpr size_t kNameCapacity = 32;  // bytes reserved for every slot's name

// A completion callback moved out of its slot, so the slot can be freed before the call. The owner
// travels along because the slot can no longer be asked for it.
struct PendingComplete {
    ObjectId owner;
    TweenCallback fn;
};

// A used slot is either inUse or listed in freeSlots, and live counts the first group. Free does
// not search active; it sets dirty, and stale ids stay in the list until StepAll compacts it.
struct Pool {
    std::vector<std::unique_ptr<Slot[]>> chunks;  // slots never move (callbacks run from inside them)
    size_t slotCount = 1;                          // slot 0 unused
    std::vector<uint32_t> freeSlots;
    std::vector<TweenId> active;                   // creation order
    std::vector<PendingComplete> completions;
    size_t live = 0;
    bool dirty = false;
    bool stepping = false;

    // Index 300 lands in chunk 1 at offset 44. There is no range or liveness check, so ids from
    // callers go through Get instead.
    Slot& at(uint32_t index) { return chunks[index / kChunk][index % kChunk]; }

    void Grow() {
        chunks.push_back(std::make_unique<Slot[]>(kChunk));
        // Names are short tags ("pickupIdleRotate"): room for one in every slot up front, so that
        // naming a tween during play never allocates (a slot keeps its name's capacity on reuse).
        Slot* fresh = chunks.back().get();
        for (size_t i = 0; i < kChunk; ++i) fresh[i].name.reserve(kNameCapacity);
        // Reserve the bookkeeping too, so steady state never grows them.
        active.reserve(chunks.size() * kChunk);
        freeSlots.reserve(chunks.size() * kChunk);
        completions.reserve(chunks.size() * kChunk);
    }

    // Turns an id into a slot, or null for the default id, an index not handed out yet, or a slot
    // freed or reused since. Slot addresses are stable but their tenants are not, so a pointer
    // from here must be fetched again after a callback.
    Slot* Get(TweenId id) {
        if (id.index == 0 || id.index >= slotCount) return nullptr;
        Slot& s = at(id.index);
        return s.inUse && s.generation == id.generation ? &s : nullptr;
    }
};

// Built on first use, so a tween created during another file's static initialization still finds a
// constructed pool.
Pool& pool() {
    static Pool p;
    return p;
}

// Takes the most recently freed slot if there is one, otherwise the next unused index, growing by
// a chunk when that index would fall outside. With one chunk, indices 1 to 255 are available and
// the next one triggers Grow.
TweenId Allocate(Kind kind, float duration) {
    Pool& p = pool();
    uint32_t index;
    if (!p.freeSlots.empty()) {
        index = p.freeSlots.back();
        p.freeSlots.pop_back();
    } else {
        if (p.slotCount >= p.chunks.size() * kChunk) p.Grow();
        index = static_cast<uint32_t>(p.slotCount++);
    }
    Slot& s = p.at(index);
    // The generation has to survive the rebuild below: starting again at 1 could make an old id
    // for this slot match the new tween.
    const uint32_t gen = s.generation;
    std::string name = std::move(s.name);  // keep its capacity
    name.clear();
    s.~Slot();
    new (&s) Slot();
    s.generation = gen;
    s.name = std::move(name);
    s.inUse = true;
    s.kind = kind;
    s.duration = duration;
    ++p.live;
    const TweenId id{index, gen};
    p.active.push_back(id);
    return id;
}

// Returns a slot to the pool and makes outstanding ids for it stale. The inUse test makes a second
// call harmless; without it the index would enter freeSlots twice and two tweens would share one
// slot.
void Free(uint32_t index) {
    Pool& p = pool();
    Slot& s = p.at(index);
    if (!s.inUse) return;
    s.inUse = false;
    ++s.generation;
    // After wrapping round, 0 is skipped because it is the generation of a default TweenId.
    if (s.generation == 0) s.generation = 1;
    // Release captured state now (a lambda may hold shared_ptrs).
    s.onStart = nullptr;
    s.onComplete = nullptr;
    s.onUpdate = nullptr;
    s.onFloat = nullptr;
    s.onVector = nullptr;
    s.onColor = nullptr;
    p.freeSlots.push_back(index);
    --p.live;
    p.dirty = true;
}

// Relies on the order of Kind: every kind up to RotateZ writes to a Transform, the later ones do
// not. A new transform kind must be placed before ValueFloat, or TargetTransform will return null
// for it.
bool IsTransformKind(Kind k) { return k <= Kind::RotateZ; }

// Looks the Transform up by id on each call instead of keeping a pointer. The cast is valid only
// because the kind check comes first: for hook tweens the same field holds some other component's
// id.
Transform* TargetTransform(const Slot& s) {
    return IsTransformKind(s.kind) ? static_cast<Transform*>(Object::FromId(s.target)) : nullptr;
}

// A set target decides alone; the owner is consulted only for value tweens and delayed calls,
// which have no target.
bool TargetAlive(const Slot& s) {
    if (s.target) return Object::IsAlive(s.target);
    if (s.owner) return Object::IsAlive(s.owner);
    return true;  // ownerless value tween / delayed call
}

// Captures the live property as the start value. The caller must know that the target is alive,
// since the Transform and hook pointers are used without a check. It leaves hasFrom unchanged.
void ReadFrom(Slot& s) {
    Transform* t = TargetTransform(s);
    float v[4] = {};
    switch (s.kind) {
        case Kind::Move:
        case Kind::MoveX:
        case Kind::MoveY: {
            const Vector3 p = t->position();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            break;
        }
        case Kind::MoveLocal:
        case Kind::MoveLocalX:
        case Kind::MoveLocalY:
        case Kind::MoveLocalZ: {
            const Vector3 p = t->localPosition();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            break;
        }
        case Kind::Scale:
        case Kind::ScaleX:
        case Kind::ScaleY: {
            const Vector3 p = t->localScale();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            break;
        }
        case Kind::RotateAroundLocal: s.startRotation = t->localRotation(); return;  // from stays 0
        case Kind::RotateZ: v[0] = t->localEulerAngles().z; break;
        case Kind::Alpha: v[0] = s.alpha->GetTweenAlpha(); break;
        case Kind::Tint: {
            const Color c = s.color->GetTweenColor();
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
            break;
        }
        case Kind::Anchored: {
            const Vector3 p = s.anchored->GetTweenAnchoredPosition();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            break;
        }
        case Kind::Size: {
            const Vector2 p = s.size->GetTweenSize();
            v[0] = p.x, v[1] = p.y;
            break;
        }
        case Kind::ValueFloat:
        case Kind::ValueVector:
        case Kind::ValueColor:
        case Kind::DelayedCall: return;  // from given at creation
    }
    // Single-axis tweens keep the other axes live; the full from is still useful for them.
    for (int i = 0; i < 4; ++i) s.from[i] = v[i];
}

// Writes the value for progress r, where r is 0 at from and 1 at to. All four lanes are eased,
// then each kind uses only its own and the rest are dropped.
void Apply(Slot& s, float r) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = EaseValue(s.ease, s.from[i], s.to[i], r, s.overshoot, s.period);
    Transform* t = TargetTransform(s);
    switch (s.kind) {
        case Kind::Move: t->SetPosition({v[0], v[1], v[2]}); break;
        case Kind::MoveX: {
            // The position is read again on every step and only one axis replaced, so a MoveX and
            // a MoveY can run on the same object and other code can move the remaining axes. The
            // other single-axis kinds work the same way.
            Vector3 p = t->position();
            p.x = v[0];
            t->SetPosition(p);
            break;
        }
        case Kind::MoveY: {
            Vector3 p = t->position();
            p.y = v[1];
            t->SetPosition(p);
            break;
        }
        case Kind::MoveLocal: t->SetLocalPosition({v[0], v[1], v[2]}); break;
        case Kind::MoveLocalX: {
            Vector3 p = t->localPosition();
            p.x = v[0];
            t->SetLocalPosition(p);
            break;
        }
        case Kind::MoveLocalY: {
            Vector3 p = t->localPosition();
            p.y = v[1];
            t->SetLocalPosition(p);
            break;
        }
        case Kind::MoveLocalZ: {
            Vector3 p = t->localPosition();
            p.z = v[2];
            t->SetLocalPosition(p);
            break;
        }
        case Kind::Scale: t->SetLocalScale({v[0], v[1], v[2]}); break;
        case Kind::ScaleX: {
            Vector3 p = t->localScale();
            p.x = v[0];
            t->SetLocalScale(p);
            break;
        }
        case Kind::ScaleY: {
            Vector3 p = t->localScale();
            p.y = v[1];
            t->SetLocalScale(p);
            break;
        }
        case Kind::RotateAroundLocal:
            // Each step starts again from startRotation instead of adding to the current rotation,
            // so rounding does not build up. With a linear ease to 360 degrees, r = 0.25 gives the
            // start rotation turned by 90.
            t->SetLocalRotation((s.startRotation * Quaternion::AngleAxis(v[0], s.axis)).normalized());
            break;
        case Kind::RotateZ: {
            Vector3 e = t->localEulerAngles();
            e.z = v[0];
            t->SetLocalEulerAngles(e);
            break;
        }
        case Kind::ValueFloat:
            if (s.onFloat) s.onFloat(v[0]);
            break;
        case Kind::ValueVector:
            if (s.onVector) s.onVector({v[0], v[1], v[2]});
            break;
        case Kind::ValueColor:
            if (s.onColor) s.onColor({v[0], v[1], v[2], v[3]});
            break;
        case Kind::DelayedCall: break;
        case Kind::Alpha: s.alpha->SetTweenAlpha(v[0]); break;
        case Kind::Tint: s.color->SetTweenColor({v[0], v[1], v[2], v[3]}); break;
        case Kind::Anchored: s.anchored->SetTweenAnchoredPosition({v[0], v[1], v[2]}); break;
        case Kind::Size: s.size->SetTweenSize({v[0], v[1]}); break;
    }
}

// One step of one tween. Returns true when it finished (the caller queues its completion).
// Callbacks may cancel this very tween: every use after one re-checks the generation.
bool Step(TweenId id, float dtScaled, float dtUnscaled) {
    Pool& p = pool();
    Slot* s = p.Get(id);
    if (!s) return false;
    // Tested before the pause flags, so a paused tween whose target was destroyed still gives its
    // slot back, and before ReadFrom and Apply, which need a living target.
    if (!TargetAlive(*s)) {
        Free(id.index);  // silently: no OnComplete
        return false;
    }
    if (s->paused || s->pausedByAll) return false;
    const float dt = s->ignoreTimeScale ? dtUnscaled : dtScaled;
    // Delays and durations are sums of float frame steps: snap within rounding (1e-6 s, or a
    // 1e-5 fraction of the duration) so a 10-frame tween takes 10 frames, not 11.
    if (s->delay > 1e-6f) {
        // The step that uses up the delay does not start the tween. A 0.2 s delay with 0.15 s
        // frames goes 0.2, 0.05, -0.1, and the third step begins with its own full dt. A delay set
        // on a running tween holds it in place the same way.
        s->delay -= dt;
        return false;
    }
    if (!s->initialized) {
        s->initialized = true;
        if (!s->hasFrom) ReadFrom(*s);
        // Keeps the division by duration below valid.
        if (s->duration <= 0.0f) s->duration = 1e-6f;
        if (s->onStart) {
            s->onStart();
            s = p.Get(id);
            if (!s) return false;
        }
    }
    s->passed += dt * s->direction;
    const float snap = s->duration * 1e-5f;
    // Clamping drops time past the end: with a duration of 1, passed at 0.98 and dt 0.05 gives
    // exactly 1, so r stays within 0 to 1. The surplus is not carried into the next loop.
    if (s->passed >= s->duration - snap) s->passed = s->duration;
    if (s->passed <= snap) s->passed = 0.0f;
    const float r = s->passed / s->duration;
    Apply(*s, r);
    s = p.Get(id);
    if (!s) return false;
    if (s->onUpdate) {
        // The ratio is computed from the ease itself, not from the written value, so it also works
        // for delayed calls and for tweens whose from equals to.
        s->onUpdate(EaseRatio(s->ease, r, s->overshoot, s->period));
        s = p.Get(id);
        if (!s) return false;
    }
    // The end depends on the direction. Without that, a forward tween still at 0, as when dt is 0,
    // would count as finished.
    const bool atEnd = s->direction > 0.0f ? s->passed >= s->duration : s->passed <= 0.0f;
    if (!atEnd) return false;
    if (s->loop == LoopType::Once) return true;
    // Negative counts are never decremented and so never reach 0. Two ping-pong round trips are
    // stored as 4: the first three ends lower it to 1 and turn round, the fourth lowers it to 0
    // and finishes back at from.
    if (s->loopsLeft > 0) --s->loopsLeft;
    if (s->loopsLeft == 0) return true;
    if (s->loop == LoopType::PingPong)
        s->direction = -s->direction;
    else
        s->passed = 0.0f;
    // Comes last because the callback may cancel this tween, and the slot is not touched
    // afterwards. The final end has already returned true above and gets its callback from
    // StepAll, so it is not called twice. For ping-pong this fires at each turn, not once per
    // round trip.
    if (s->completeOnRepeat && s->onComplete) s->onComplete();
    return false;
}

Slot* Live(TweenId id) { return pool().Get(id); }

Tween Make(Kind kind, ObjectId owner, ObjectId target, float duration) {
    const TweenId id = Allocate(kind, duration);
    Slot& s = pool().at(id.index);
    s.owner = owner;
    s.target = target;
    return Tween(id);
}

// A duration <= 0 lands on the end value at once; the completion follows at the next pass.
void ApplyIfInstant(Tween t) {
    Slot* s = Live(t.id());
    if (!s || s->duration > 0.0f) return;
    // Also makes the next pass skip its first-step block, so the start value is not read back
    // after the end value was written, and OnStart does not fire for such a tween.
    s->initialized = true;
    if (!s->hasFrom) ReadFrom(*s);
    s->duration = 1e-6f;
    s->passed = 0.0f;
    Apply(*s, 1.0f);
}

// Shared by all Transform factories except RotateAroundLocal. A null target yields a default
// handle with index 0, on which chained setters do nothing, so callers need no check of their own.
// The end value must be stored before ApplyIfInstant, which may write it at once.
Tween MakeTransformTween(Kind kind, Transform* target, Vector3 to, float duration) {
    if (!target) {
        Log::Warning("Tween: null transform target");
        return Tween();
    }
    Tween t = Make(kind, target->gameObject()->id(), target->id(), duration);
    Slot& s = pool().at(t.id().index);
    s.to[0] = to.x, s.to[1] = to.y, s.to[2] = to.z;
    ApplyIfInstant(t);
    return t;
}

void Complete(PendingComplete& c) {
    if (!c.fn) return;
    if (c.owner && !Object::IsAlive(c.owner)) return;  // its object is gone: skipped
    c.fn();
}

// Frees every live tween that match accepts, then runs the collected completions in slot order,
// which need not be creation order. The matchers capture nothing and so convert to plain function
// pointers; their data comes in through ctx.
void RemoveMatching(bool (*match)(const Slot&, const void*), const void* ctx, bool callOnComplete) {
    Pool& p = pool();
    // Collect first: completion callbacks may start or cancel tweens.
    std::vector<PendingComplete> done;
    for (uint32_t i = 1; i < p.slotCount; ++i) {
        Slot& s = p.at(i);
        if (!s.inUse || !match(s, ctx)) continue;
        // Must precede Free, which clears the callback.
        if (callOnComplete) done.push_back({s.owner, std::move(s.onComplete)});
        Free(i);
    }
    for (auto& c : done) Complete(c);
}

}  // namespace

// ---- factories -------------------------------------------------------------------------------
Tween Tween::Move(Transform* t, Vector3 to, float d) { return MakeTransformTween(Kind::Move, t, to, d); }
Tween Tween::MoveX(Transform* t, float to, float d) { return MakeTransformTween(Kind::MoveX, t, {to, 0, 0}, d); }
Tween Tween::MoveY(Transform* t, float to, float d) { return MakeTransformTween(Kind::MoveY, t, {0, to, 0}, d); }
Tween Tween::MoveLocal(Transform* t, Vector3 to, float d) { return MakeTransformTween(Kind::MoveLocal, t, to, d); }
Tween Tween::MoveLocalX(Transform* t, float to, float d) { return MakeTransformTween(Kind::MoveLocalX, t, {to, 0, 0}, d); }
Tween Tween::MoveLocalY(Transform* t, float to, float d) { return MakeTransformTween(Kind::MoveLocalY, t, {0, to, 0}, d); }
Tween Tween::MoveLocalZ(Transform* t, float to, float d) { return MakeTransformTween(Kind::MoveLocalZ, t, {0, 0, to}, d); }
Tween Tween::Scale(Transform* t, Vector3 to, float d) { return MakeTransformTween(Kind::Scale, t, to, d); }
Tween Tween::ScaleX(Transform* t, float to, float d) { return MakeTransformTween(Kind::ScaleX, t, {to, 0, 0}, d); }
Tween Tween::ScaleY(Transform* t, float to, float d) { return MakeTransformTween(Kind::ScaleY, t, {0, to, 0}, d); }

// The end angle goes in lane 0 while from stays 0, so the ease runs over the angle and not over
// quaternion components.
Tween Tween::RotateAroundLocal(Transform* target, Vector3 axis, float degrees, float d) {
    if (!target) return Tween();
    Tween t = Make(Kind::RotateAroundLocal, target->gameObject()->id(), target->id(), d);
    Slot& s = pool().at(t.id().index);
    s.axis = axis;
    s.to[0] = degrees;
    ApplyIfInstant(t);
    return t;
}

Tween Tween::RotateZ(Transform* target, float toDegrees, float d) {
    return MakeTransformTween(Kind::RotateZ, target, {toDegrees, 0, 0}, d);
}

// A null owner leaves both ids empty, so only finishing, a cancel by id or name, CancelAll or
// Reset ends the tween. The callback is stored before ApplyIfInstant because a duration of 0 or
// less calls it right there, before the caller has the handle.
Tween Tween::Value(GameObject* owner, float from, float to, float d, TweenProgressCallback onValue) {
    Tween t = Make(Kind::ValueFloat, owner ? owner->id() : ObjectId{}, ObjectId{}, d);
    Slot& s = pool().at(t.id().index);
    s.from[0] = from;
    s.to[0] = to;
    s.hasFrom = true;
    s.onFloat = std::move(onValue);
    ApplyIfInstant(t);
    return t;
}

Tween Tween::Value(GameObject* owner, Vector3 from, Vector3 to, float d, TweenVectorCallback onValue) {
    Tween t = Make(Kind::ValueVector, owner ? owner->id() : ObjectId{}, ObjectId{}, d);
    Slot& s = pool().at(t.id().index);
    s.from[0] = from.x, s.from[1] = from.y, s.from[2] = from.z;
    s.to[0] = to.x, s.to[1] = to.y, s.to[2] = to.z;
    s.hasFrom = true;
    s.onVector = std::move(onValue);
    ApplyIfInstant(t);
    return t;
}

Tween Tween::Value(GameObject* owner, Color from, Color to, float d, TweenColorCallback onValue) {
    Tween t = Make(Kind::ValueColor, owner ? owner->id() : ObjectId{}, ObjectId{}, d);
    Slot& s = pool().at(t.id().index);
    s.from[0] = from.r, s.from[1] = from.g, s.from[2] = from.b, s.from[3] = from.a;
    s.to[0] = to.r, s.to[1] = to.g, s.to[2] = to.b, s.to[3] = to.a;
    s.hasFrom = true;
    s.onColor = std::move(onValue);
    ApplyIfInstant(t);
    return t;
}

// The wait is stored as the duration, not as the slot's delay, so SetDelay adds to it: DelayedCall
// with 2 s and SetDelay(1) fires after about 3 s. Since onDone occupies the onComplete field,
// chaining OnComplete replaces it.
Tween Tween::DelayedCall(GameObject* owner, float delay, TweenCallback onDone) {
    Tween t = Make(Kind::DelayedCall, owner ? owner->id() : ObjectId{}, ObjectId{}, delay);
    Slot& s = pool().at(t.id().index);
    s.hasFrom = true;
    s.onComplete = std::move(onDone);
    ApplyIfInstant(t);
    return t;
}

namespace {
// Creates a tween that writes through a hook interface; member selects which hook pointer of the
// slot to fill. The owner component's id becomes the target, so the component's lifetime guards
// that pointer. Only n end values are copied, and the other lanes stay 0.
template <class Hook>
Tween MakeHookTween(Kind kind, Component* owner, Hook* target, const float* to, int n, float d, Hook* Slot::*member) {
    if (!owner || !target || !owner->gameObject()) {
        Log::Warning("Tween: null target");
        return Tween();
    }
    Tween t = Make(kind, owner->gameObject()->id(), owner->id(), d);
    Slot& s = pool().at(t.id().index);
    s.*member = target;
    for (int i = 0; i < n; ++i) s.to[i] = to[i];
    ApplyIfInstant(t);
    return t;
}
}  // namespace

Tween Tween::AlphaOf(Component* owner, ITweenAlphaTarget* target, float to, float d) {
    return MakeHookTween(Kind::Alpha, owner, target, &to, 1, d, &Slot::alpha);
}
Tween Tween::ColorOf(Component* owner, ITweenColorTarget* target, Color to, float d) {
    const float v[4] = {to.r, to.g, to.b, to.a};
    return MakeHookTween(Kind::Tint, owner, target, v, 4, d, &Slot::color);
}
Tween Tween::AnchoredOf(Component* owner, ITweenAnchoredTarget* target, Vector3 to, float d) {
    const float v[3] = {to.x, to.y, to.z};
    return MakeHookTween(Kind::Anchored, owner, target, v, 3, d, &Slot::anchored);
}
Tween Tween::SizeOf(Component* owner, ITweenSizeTarget* target, Vector2 to, float d) {
    const float v[2] = {to.x, to.y};
    return MakeHookTween(Kind::Size, owner, target, v, 2, d, &Slot::size);
}

// ---- settings ----------------------------------------------------------------------------------
Tween& Tween::SetEase(Ease ease) {
    if (Slot* s = Live(id_)) s->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (Slot* s = Live(id_)) s->delay = seconds;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (Slot* s = Live(id_)) {
        s->loop = type;
        if (count == 0) count = 1;
        // The counter holds legs for ping-pong and plays for the rest: 3 becomes 6 with PingPong
        // and stays 3 with Clamp. A count of 0 is treated as 1, any negative count as endless.
        if (type == LoopType::PingPong)
            s->loopsLeft = count < 0 ? -1 : count * 2;
        else
            s->loopsLeft = count < 0 ? -1 : count;
    }
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (Slot* s = Live(id_)) s->ignoreTimeScale = ignore;
    return *this;
}
Tween& Tween::SetOvershoot(float overshoot) {
    if (Slot* s = Live(id_)) s->overshoot = overshoot;
    return *this;
}
Tween& Tween::SetPeriod(float period) {
    // Zero or negative periods fall back to the default.
    if (Slot* s = Live(id_)) s->period = period > 0.0f ? period : 0.3f;
    return *this;
}
Tween& Tween::SetFrom(Vector3 from) {
    if (Slot* s = Live(id_)) {
        if (s->kind == Kind::RotateAroundLocal) return *this;  // always starts at angle 0
        const bool singleAxis = s->kind == Kind::MoveY || s->kind == Kind::MoveLocalY || s->kind == Kind::ScaleY;
        const bool zAxis = s->kind == Kind::MoveLocalZ;
        // Fills every lane from the live property first, because the argument may not cover them
        // all: a tint keeps its current alpha as the start of lane 3. The x-only kinds take the
        // last branch below, where the extra lanes are stored but Apply ignores them.
        if (!s->hasFrom && s->target && Object::IsAlive(s->target)) ReadFrom(*s);
        if (singleAxis)
            s->from[1] = from.y;
        else if (zAxis)
            s->from[2] = from.z;
        else
            s->from[0] = from.x, s->from[1] = from.y, s->from[2] = from.z;
        s->hasFrom = true;
    }
    return *this;
}
Tween& Tween::SetTo(Vector3 to) {
    // Lane 3 is left alone, so a colour tween keeps its alpha target. The new end value takes
    // effect at the next step without restarting the tween.
    if (Slot* s = Live(id_)) s->to[0] = to.x, s->to[1] = to.y, s->to[2] = to.z;
    return *this;
}
Tween& Tween::OnStart(TweenCallback cb) {
    if (Slot* s = Live(id_)) s->onStart = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(TweenProgressCallback cb) {
    if (Slot* s = Live(id_)) s->onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(TweenCallback cb) {
    if (Slot* s = Live(id_)) s->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::SetOnCompleteOnRepeat(bool repeat) {
    if (Slot* s = Live(id_)) s->completeOnRepeat = repeat;
    return *this;
}
Tween& Tween::SetName(std::string_view name) {
    if (Slot* s = Live(id_)) s->name.assign(name.data(), name.size());
    return *this;
}

// ---- control -----------------------------------------------------------------------------------
void Tween::Cancel(GameObject* object, bool callOnComplete) {
    if (!object) return;
    const ObjectId id = object->id();
    RemoveMatching([](const Slot& s, const void* c) { return s.owner == *static_cast<const ObjectId*>(c); }, &id,
                   callOnComplete);
}

void Tween::Cancel(TweenId id, bool callOnComplete) {
    Slot* s = Live(id);
    if (!s) return;
    // The callback is moved out and the slot freed before it runs, so inside it this id is already
    // dead and the slot may be taken by a new tween.
    PendingComplete c{s->owner, callOnComplete ? std::move(s->onComplete) : TweenCallback()};
    Free(id.index);
    Complete(c);
}

void Tween::CancelByName(std::string_view name, bool callOnComplete) {
    // Compares the whole name exactly, and every live tween carrying it is removed, whichever
    // object owns it.
    RemoveMatching([](const Slot& s, const void* c) { return s.name == *static_cast<const std::string_view*>(c); },
                   &name, callOnComplete);
}

void Tween::CancelAll(bool callOnComplete) {
    RemoveMatching([](const Slot&, const void*) { return true; }, nullptr, callOnComplete);
}

bool Tween::IsTweening(GameObject* object) {
    if (!object) return false;
    Pool& p = pool();
    // Scans every slot handed out so far, so the cost follows the pool's peak use and not the
    // number of live tweens.
    for (uint32_t i = 1; i < p.slotCount; ++i) {
        const Slot& s = p.at(i);
        if (s.inUse && s.owner == object->id()) return true;
    }
    return false;
}

bool Tween::IsTweening(TweenId id) { return Live(id) != nullptr; }
bool Tween::IsTweeningAny() { return pool().live > 0; }
size_t Tween::activeCount() { return pool().live; }

// Marks only slots in use. A tween started later gets a fresh slot with the flag clear and
// therefore runs.
void Tween::PauseAll() {
    Pool& p = pool();
    for (uint32_t i = 1; i < p.slotCount; ++i)
        if (p.at(i).inUse) p.at(i).pausedByAll = true;
}

void Tween::ResumeAll() {
    Pool& p = pool();
    // Free slots are cleared too, which has no effect because Allocate rebuilds them. The separate
    // paused flag is not touched.
    for (uint32_t i = 1; i < p.slotCount; ++i) p.at(i).pausedByAll = false;
}

void Tween::Pause(TweenId id) {
    if (Slot* s = Live(id)) s->paused = true;
}

void Tween::Resume(TweenId id) {
    if (Slot* s = Live(id)) s->paused = false;
}

// ---- engine side -------------------------------------------------------------------------------
void Tween::StepAll() {
    Pool& p = pool();
    const float dt = Time::deltaTime();
    const float udt = Time::unscaledDeltaTime();
    // Iteration is by index because callbacks may append to active and move its storage. Nothing
    // may be removed from the list during the loop, or later entries would shift and be skipped.
    const size_t count = p.active.size();  // tweens started during the pass first step next frame
    p.completions.clear();
    for (size_t i = 0; i < count; ++i) {
        const TweenId id = p.active[i];
        if (!Step(id, dt, udt)) continue;
        Slot* s = p.Get(id);
        if (!s) continue;
        // The callback leaves the slot before Free clears it. An empty one is queued as well, and
        // Complete ignores it.
        p.completions.push_back({s->owner, std::move(s->onComplete)});
        Free(id.index);
    }
    // Removed first, then completed: a completion may start a tween in the freed slot.
    for (size_t i = 0; i < p.completions.size(); ++i) Complete(p.completions[i]);
    p.completions.clear();
    if (p.dirty) {
        // Keeps the surviving ids in creation order. When a slot was freed and reused, the list
        // holds an old and a new id for the same index, and the generation check in Get drops only
        // the old one.
        size_t w = 0;
        for (const TweenId& id : p.active)
            if (p.Get(id)) p.active[w++] = id;
        p.active.resize(w);
        p.dirty = false;
    }
}

// Grows in whole chunks, with one extra for the unused slot 0: a capacity of 255 fits in one
// chunk, 256 needs two.
void Tween::Reserve(size_t capacity) {
    Pool& p = pool();
    while (p.chunks.size() * kChunk < capacity + 1) p.Grow();
}

void Tween::Reset() {
    Pool& p = pool();
    // Goes through Free so that generations advance and handles kept from before stay stale.
    // Chunks and slotCount remain, and the slots are handed out again from freeSlots.
    for (uint32_t i = 1; i < p.slotCount; ++i) Free(i);
    p.active.clear();
    p.completions.clear();
    p.dirty = false;
}

}  // namespace gf
