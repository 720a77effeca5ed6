#pragma once
// ComponentList<T>: the enabled components of one kind, in the order they were enabled, for the
// systems that drive them each frame (animators, particles, colliders).
//
// Add in OnEnable, Remove in OnDisable. Remove leaves a hole (O(1), order kept); Compact(), called
// by the system at the start of its pass, closes the holes. Iterate by index and skip nulls: a
// component may be removed (or added, at the end) while the system walks the list.

#include <cstddef>
#include <vector>

namespace gf {

template <class T>
class ComponentList {
public:
    void Add(T* c) {
        if (Contains(c)) return;
        items_.push_back(c);
    }
    void Remove(T* c) {
        for (T*& x : items_)
            if (x == c) {
                x = nullptr;
                holes_ = true;
                return;
            }
    }
    bool Contains(const T* c) const {
        for (T* x : items_)
            if (x == c) return true;
        return false;
    }
    void Compact() {
        if (!holes_) return;
        size_t out = 0;
        for (T* x : items_)
            if (x) items_[out++] = x;
        items_.resize(out);
        holes_ = false;
    }
    size_t size() const { return items_.size(); }
    T* operator[](size_t i) const { return items_[i]; }
    void Clear() {
        items_.clear();
        holes_ = false;
    }

private:
    std::vector<T*> items_;
    bool holes_ = false;
};

} // namespace gf
