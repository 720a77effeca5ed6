#include "platform/Renderer.h"

#include "platform/Transform.h"

#include <algorithm>
#include <vector>

namespace gf {

namespace {
// Enabled renderers in enable order; a disabled one leaves a null hole that the next call to
// all() closes, so disabling is O(1) and the order stays stable.
struct Registry {
    // Room for a busy scene up front: enabling a renderer while playing does not grow the list.
    Registry() { list.reserve(16384); }
    std::vector<Renderer*> list;
    bool holes = false;
};
Registry& Reg() {
    static Registry r;
    return r;
}
} // namespace

Renderer::Renderer(const Renderer& other)
    : Component(other), isVisible(other.isVisible), sortingLayerName_(other.sortingLayerName_),
      sortingLayer_(other.sortingLayer_), sortingOrder_(other.sortingOrder_) {}

void Renderer::SetSortingLayerName(std::string_view name) {
    sortingLayerName_ = std::string(name);
    sortingLayer_ = SortingLayer::IndexOf(name);
}

void Renderer::SetSortingOrder(int order) { sortingOrder_ = std::clamp(order, -32768, 32767); }

SortKey Renderer::MakeSortKey() const {
    SortKey key;
    key.layer = int16_t(sortingLayer_);
    key.order = int16_t(sortingOrder_);
    key.depth = transform()->position().z;
    return key;
}

void Renderer::OnEnable() {
    if (registryIndex_ >= 0) return;
    Registry& r = Reg();
    registryIndex_ = int(r.list.size());
    r.list.push_back(this);
}

void Renderer::OnDisable() {
    if (registryIndex_ < 0) return;
    Registry& r = Reg();
    if (size_t(registryIndex_) < r.list.size() && r.list[size_t(registryIndex_)] == this) {
        r.list[size_t(registryIndex_)] = nullptr;
        r.holes = true;
    }
    registryIndex_ = -1;
}

std::span<Renderer* const> Renderer::all() {
    Registry& r = Reg();
    if (r.holes) {
        size_t out = 0;
        for (Renderer* x : r.list) {
            if (!x) continue;
            x->registryIndex_ = int(out);
            r.list[out++] = x;
        }
        r.list.resize(out);
        r.holes = false;
    }
    return r.list;
}

void Renderer::Reset() {
    Registry& r = Reg();
    for (Renderer* x : r.list)
        if (x) x->registryIndex_ = -1;
    r.list.clear();
    r.holes = false;
}

} // namespace gf
