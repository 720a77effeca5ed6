#pragma once
// Component: the base of everything attached to a GameObject (behaviours, renderers, colliders,
// the Transform itself).
//
// Lifecycle (driven by the engine, in this order):
//   Awake        once, when the component is added to an object that is active in the hierarchy,
//                or on the first activation of an object that was inactive when it was added.
//   OnEnable     right after Awake and whenever the component becomes enabled while its object is
//                active in the hierarchy (SetEnabled(true), SetActive(true) on it or a parent).
//   Start        once, before the first Update; run at the next start flush (start of the frame,
//                after Update, and before LateUpdate), so a component added during Update gets its
//                Start - and LateUpdate - in that same frame, and its first Update next frame.
//   Update       every frame while active and enabled, in order of creation.
//   LateUpdate   every frame, after routines, tweens and animation.
//   OnDisable    when it stops being active-and-enabled, and before OnDestroy.
//   OnDestroy    when a Destroy takes effect (end of frame, or after its delay), on scene loads
//                and on Engine::Reset / quit. Only for components that were awoken.
// Within one object the calls are interleaved per component: A.Awake, A.OnEnable, B.Awake, ...
// OnApplicationPause / OnApplicationFocus reach every awoken component (active or not is not
// checked: a paused app pauses everything) when the backend reports them; OnApplicationQuit reaches
// all of them when the app quits, before the final OnDisable/OnDestroy. There is no
// OnApplicationPause(false) at start-up. Pause and focus arrive at the start of the frame, in the
// order the backend reported them; game code must not rely on one coming before the other.
//
// Routines: StartRoutine runs the routine at once up to its first wait and returns a handle. A
// component's routines stop for good when the component is destroyed or its object is
// deactivated; disabling only the component does not stop them. Starting a routine while the
// object is inactive logs an error and runs nothing (the handle reads as not running).
//
// Copying: Instantiate copies components with their copy constructor (captured when the component
// was added with AddComponent<T>, if T is copy-constructible). A component type that is not
// copy-constructible is left out of copies, with one error line per type. Standard containers of
// move-only types (std::vector<std::unique_ptr<X>>) claim to be copyable but do not compile when
// copied: a component holding one must say `Foo(const Foo&) = delete;`. Subscription members copy
// as empty subscriptions, so copies never share their original's event handlers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace gf {

class GameObject;
class Transform;
class Collider2D;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // The owner; never null for a component that was added with AddComponent.
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // enabled() and the object is active in the hierarchy (and the component is not a template part).
    bool isActiveAndEnabled() const;

    // Conveniences forwarding to the owner (defined in GameObject.h).
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // ---- hooks (override what you need; the defaults do nothing) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The default body only tells the engine the type has no Update, so it stops calling it.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Engine state, read-only for game code.
    bool hasAwoken() const { return (flags_ & kAwoken) != 0; }
    bool hasStarted() const { return (flags_ & kStarted) != 0; }
    bool isDestroyPending() const { return (flags_ & kDestroyPending) != 0; }

    using CloneFn = Component* (*)(const Component&);

private:
    friend class GameObject;
    friend class Transform;
    friend struct SceneRuntime;
    friend class RoutineRunner;

    enum Flag : uint32_t {
        kAwoken = 1u << 0,
        kStarted = 1u << 1,
        kEnabledCalled = 1u << 2,   // OnEnable ran and OnDisable has not since
        kStartQueued = 1u << 3,
        kNoUpdate = 1u << 4,        // the default Update ran: the type has none
        kNoLateUpdate = 1u << 5,
        kDestroyPending = 1u << 6,
        kDestroyed = 1u << 7,       // OnDestroy ran
        kInUpdateList = 1u << 8,
    };

    GameObject* gameObject_ = nullptr;   // set by AddComponent / Instantiate
    CloneFn clone_ = nullptr;            // set by AddComponent<T> when T is copy-constructible
    const char* typeName_ = "";          // for the "cannot be copied" log line
    uint32_t flags_ = 0;
    uint32_t routineCount_ = 0;          // running routines owned by this component
    uint32_t listIndex_ = 0;             // slot in the engine's update list (kInUpdateList)
    bool enabled_ = true;
};

}  // namespace gf

// Transform.h, then GameObject.h (which hold the template bodies above) always come along.
#include "platform/Transform.h"
