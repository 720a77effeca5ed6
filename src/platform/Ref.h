#pragma once
// Ref<T>: weak handle to a GameObject or Component (any T derived from Object).
//
// Store Ref<T> across frames instead of raw pointers. It reads null once the object is destroyed
// for real (a deferred Destroy only takes effect at the end of the frame; until then the object is
// still there). Each access is a registry lookup (an index and a generation compare), so fetch
// get() once per call when using it many times.
//
// Copying a Ref while Instantiate copies a hierarchy re-targets it: a Ref inside a copied
// component that named an object of the copied tree names the copy of that object afterwards
// (references between parts of a template stay inside each instance). Refs to objects outside
// the tree are copied unchanged.
#include <type_traits>

#include "platform/Object.h"

namespace gf {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    // noexcept: a callable holding a Ref then counts as nothrow-movable, so SmallFunction (tween
    // callbacks) keeps it inline instead of on the heap.
    Ref(const Ref& o) noexcept : id_(detail::CloneRemap::Remap(o.id_)) {}
    Ref& operator=(const Ref& o) noexcept {
        id_ = detail::CloneRemap::Remap(o.id_);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : id_(detail::CloneRemap::Remap(o.id())) {}
    Ref& operator=(T* object) {
        id_ = object ? static_cast<const Object*>(object)->id() : ObjectId{};
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        id_ = ObjectId{};
        return *this;
    }

    // nullptr once destroyed (or when never set).
    T* get() const { return static_cast<T*>(Object::FromId(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    ObjectId id() const { return id_; }
    void Reset() { id_ = ObjectId{}; }

    // Identity comparison (two Refs to the same destroyed object still compare equal; compare
    // get() to ask about liveness).
    template <class U>
    bool operator==(const Ref<U>& o) const { return id_ == o.id(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    ObjectId id_;
};

}  // namespace gf
