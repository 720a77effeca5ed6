/*
 * Gives each object a registry slot and resolves ids back to pointers. Take hands out a slot,
 * reusing freed ones first, and Give frees it and raises its generation so that older ids stop
 * matching. For a hierarchy copy, a CloneMap reserves ids through Add, must be sorted before Find,
 * and is reached through g_cloneMap while the copy constructor claims the reserved slots.
 */
#include "platform/Object.h"

#include <algorithm>
#include <vector>

#include "platform/SceneRuntime.h"

namespace gf {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // free-list link (0: end)
    bool inUse = false;     // live or reserved
};

struct Registry {
    std::vector<Slot> slots{1};  // slot 0 is never handed out
    uint32_t freeHead = 0;
    size_t live = 0;

    ObjectId Take(Object* object) {
        uint32_t index;
        if (freeHead != 0) {
            index = freeHead;
            freeHead = slots[index].nextFree;
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        // Bound after emplace_back, which may move the slots in memory.
        Slot& s = slots[index];
        s.object = object;
        s.inUse = true;
        s.nextFree = 0;
        ++live;
        return ObjectId{index, s.generation};
    }
    void Give(ObjectId id) {
        if (id.index == 0 || id.index >= slots.size()) return;
        Slot& s = slots[id.index];
        // Ignores stale ids, so a second release of the same id cannot free a slot that has since
        // been reused.
        if (!s.inUse || s.generation != id.generation) return;
        s.object = nullptr;
        s.inUse = false;
        ++s.generation;
        // Skips 0 on wrap-around, the generation of an empty ObjectId.
        if (s.generation == 0) s.generation = 1;
        s.nextFree = freeHead;
        freeHead = id.index;
        --live;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

namespace detail {

CloneMap* g_cloneMap = nullptr;

ObjectId CloneRemap::Remap(ObjectId id) noexcept {
    if (!g_cloneMap || !id) return id;
    return g_cloneMap->Find(id).value_or(id);
}

bool CloneRemap::active() { return g_cloneMap != nullptr; }

std::optional<ObjectId> CloneMap::Find(ObjectId source) const {
    // Binary search, so entries must be in packed() order; Sort has to run after the last Add.
    auto it = std::lower_bound(entries.begin(), entries.end(), source.packed(),
                               [](const Entry& e, uint64_t key) { return e.source.packed() < key; });
    if (it != entries.end() && it->source == source) return it->copy;
    return std::nullopt;
}

void CloneMap::Add(ObjectId source) { entries.push_back({source, ReserveObjectId()}); }

void CloneMap::Sort() {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.source.packed() < b.source.packed(); });
}

// Holds a slot without an object: FromId reads null for it until a constructor claims it, though
// liveCount already includes it.
ObjectId ReserveObjectId() { return registry().Take(nullptr); }

void ReleaseObjectId(ObjectId id) { registry().Give(id); }

}  // namespace detail

Object::Object() : id_(registry().Take(this)) {}

Object::Object(ObjectId reserved) : id_(reserved) {
    Registry& r = registry();
    // A reservation whose generation no longer matches has been released, so a new slot is taken
    // instead.
    if (reserved.index != 0 && reserved.index < r.slots.size() && r.slots[reserved.index].generation == reserved.generation)
        r.slots[reserved.index].object = this;
    else
        id_ = r.Take(this);
}

Object::Object(const Object& other) {
    if (detail::g_cloneMap) {
        if (auto reserved = detail::g_cloneMap->Find(other.id_)) {
            Registry& r = registry();
            Slot& s = r.slots[reserved->index];
            // The slot's object must still be null: a second copy of the same source falls through
            // and gets its own slot.
            if (s.inUse && s.generation == reserved->generation && s.object == nullptr) {
                s.object = this;
                id_ = *reserved;
                return;
            }
        }
    }
    id_ = registry().Take(this);
}

Object::~Object() { ReleaseId(); }

void Object::ReleaseId() {
    if (id_) {
        registry().Give(id_);
        id_ = ObjectId{};
    }
}

Object* Object::FromId(ObjectId id) {
    const Registry& r = registry();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::liveCount() { return registry().live; }

}  // namespace gf
