#pragma once
// Base of everything that lives in a scene (GameObject, Component) and of the weak handles to it.
//
// Every Object owns one slot of a process-wide registry: a slot index plus a generation counter
// (the same idea as handle ids in physics engines). The slot points at the live object until the
// object is destroyed for real (after a deferred Destroy ran at the end of the frame, or on
// Engine::Reset); then the generation moves on and every ObjectId / Ref<T> that named it reads
// null. Slot 0 is never used, so a zero ObjectId is "no object".
#include <cstdint>
#include <functional>

namespace gf {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const ObjectId& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const ObjectId& o) const { return !(*this == o); }
    // Packs into 64 bits (for maps and logs).
    uint64_t packed() const { return (uint64_t(generation) << 32) | index; }
};

class Object {
public:
    Object();
    // A copy is a different object with its own id. While Instantiate copies a hierarchy the new
    // id is the one reserved for the copy of `other`, so weak handles inside copied components
    // can be pointed at the copy (see Ref.h).
    Object(const Object& other);
    // Assignment never copies identity.
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return id_; }

    // The live object with this id, or nullptr once it is destroyed.
    static Object* FromId(ObjectId id);
    static bool IsAlive(ObjectId id) { return FromId(id) != nullptr; }
    // Live registry slots (for leak checks in tests).
    static size_t liveCount();

protected:
    // Engine side: takes over a slot reserved by Instantiate for this object.
    explicit Object(ObjectId reserved);
    // Engine side: forget the registry slot ahead of the C++ destructor, so Refs read null while
    // the derived destructors run. Idempotent.
    void ReleaseId();

private:
    ObjectId id_;
};

namespace detail {
// Active only inside Instantiate: maps ids of the original hierarchy to the ids reserved for the
// copies. Object's copy constructor and Ref's copy constructor consult it.
class CloneRemap {
public:
    // Returns the mapped id, or `id` unchanged outside a copy or for objects outside the copied tree.
    static ObjectId Remap(ObjectId id) noexcept;
    static bool active();
};
}  // namespace detail

}  // namespace gf

template <>
struct std::hash<gf::ObjectId> {
    size_t operator()(const gf::ObjectId& id) const noexcept { return std::hash<uint64_t>()(id.packed()); }
};
