#pragma once
// A pool of scene objects that come and go many times a second (block visuals first of all).
//
// A released object is deactivated and parked under the scene object "Pool" (found by name,
// created when missing) and handed out again, reactivated and unparented, on the next Acquire.
// The creator makes a new object when the pool is empty; the optional initializer makes a reused
// object look like the template the requester asked for ("mimic"). Idle objects are kept in
// first-in first-out order; an idle object destroyed meanwhile (a scene load) is skipped.
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/Ref.h"

namespace gf {

class GameObject;

class ObjectPool {
public:
    using Creator = std::function<GameObject*()>;
    using Initializer = std::function<void(GameObject& instance, GameObject& mimic)>;

    // A pool needs a creator: without one the error "ObjectPool needs a creator" is logged and
    // every Acquire gives nullptr.
    ObjectPool(Creator creator, Initializer initializer = {});

    // An idle object (made by the creator if none is idle), active and unparented; the
    // initializer runs with mimic when both are there. nullptr only when the creator fails.
    GameObject* Acquire(GameObject* mimic = nullptr);
    // Deactivates the object and parks it under "Pool".
    void Release(GameObject* item);
    // Creates count objects at once and releases them into the pool.
    void Fill(int count);
    // Idle objects (including ones destroyed since they were parked).
    size_t Count() const { return pool.size(); }

private:
    Creator creator;
    Initializer initializer;
    std::deque<Ref<GameObject>> pool;
};

}  // namespace gf
