#pragma once
// ObjectPool: scene objects that come and go many times a second (block visuals, effects, slime
// balls) are handed out and taken back instead of being made and destroyed.
//
// A released object is deactivated and parked under the scene object "Pool" (found by name,
// created when missing; one parent for every pool) and handed out again, reactivated and
// unparented, on the next Acquire. Idle objects are kept first in, first out in a ring buffer,
// so hand-out and return are constant time and allocate nothing once the buffer has grown to
// the pool's working size. An idle object destroyed meanwhile (a scene load) is skipped.
//
// Pools are class-wide and live for the whole program; the creator reads the current asset
// catalogue when it runs, so a refill after an environment change makes the new environment's
// objects. Fill is a reset (it throws the idle objects away); TopUp adds to what is there.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class GameObject;
class Transform;

class ObjectPool {
public:
    using Creator = std::function<GameObject*()>;
    using Initializer = std::function<void(GameObject& instance, GameObject& mimic)>;

    // A pool needs a creator: without one the error "ObjectPool needs a creator" is logged, every
    // Acquire gives nullptr and fills make nothing.
    explicit ObjectPool(Creator creator, Initializer initializer = {});
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // The oldest idle object (one is made by the creator when none is idle), active and without a
    // parent; the initializer runs with mimic when both are there. nullptr only when the creator
    // gives nothing (no creator, or a missing template).
    GameObject* Acquire(GameObject* mimic = nullptr);
    // Deactivates the object and parks it under "Pool". A null item, or one this pool already
    // holds idle, changes nothing.
    void Release(GameObject* item);
    // Destroys every idle object, empties the pool, then creates count objects at once and
    // releases them into it. A count of 0 (or less) just empties the pool.
    void Fill(int count);
    // The same spread over frames: the idle objects are dropped and the first yieldEvery objects
    // made when the routine starts, then yieldEvery more each following frame.
    Routine Fill(int count, int yieldEvery);
    // Adds count objects to what the pool holds, perFrame of them per frame (the first batch when
    // the routine starts). A count of 0 or less adds nothing.
    Routine TopUp(int count, int perFrame);

    // Idle objects (including ones destroyed since they were parked, until Acquire skips them).
    size_t Count() const { return count; }

    // The shared parking object "Pool" (found by name, created when missing).
    static Transform* poolParent();

    // Characters of name every pooled object has room for (made with it).
    static constexpr size_t kNameRoom = 48;
    // Children "Pool" has room for when it is made.
    static constexpr size_t kParkingRoom = 8192;

private:
    bool MakeOne();
    void Push(GameObject* item);
    GameObject* PopFront();
    bool HoldsIdle(const GameObject* item) const;
    void ReserveRing(size_t idle);
    void DropAll();

    Creator creator;
    Initializer initializer;
    // Ring buffer of idle objects: `count` entries from `head`, wrapping at ring.size().
    std::vector<Ref<GameObject>> ring;
    size_t head = 0;
    size_t count = 0;
};

}  // namespace gf
