#include "platform/Recycler.h"

#include <array>

namespace gf {

namespace {
constexpr size_t kGranule = 16;
constexpr size_t kLargest = Recycler::kLargest;
constexpr size_t kClasses = kLargest / kGranule;

struct FreeNode {
    FreeNode* next;
};

struct FreeLists {
    std::array<FreeNode*, kClasses> heads{};
    std::array<size_t, kClasses> counts{};
};

// Blocks of every class put on the free lists when the recycler is first used (start-up), so
// that the first objects made while playing, before any has been given back, find one too:
// about 280 KiB.
constexpr size_t kInitialPerClass = 128;

FreeLists& lists() {
    static FreeLists l = [] {
        FreeLists made;
        for (size_t c = 0; c < kClasses; ++c) {
            for (size_t i = 0; i < kInitialPerClass; ++i) {
                auto* n = static_cast<FreeNode*>(::operator new((c + 1) * kGranule));
                n->next = made.heads[c];
                made.heads[c] = n;
            }
            made.counts[c] = kInitialPerClass;
        }
        return made;
    }();
    return l;
}

// Class index for a size, or kClasses when it is too large to recycle.
size_t ClassOf(size_t bytes) {
    if (bytes == 0) bytes = 1;
    return bytes > kLargest ? kClasses : (bytes + kGranule - 1) / kGranule - 1;
}
}  // namespace

namespace detail {

void* RecyclerAllocate(size_t bytes) {
    const size_t c = ClassOf(bytes);
    if (c == kClasses) return ::operator new(bytes);
    FreeLists& l = lists();
    if (FreeNode* n = l.heads[c]) {
        l.heads[c] = n->next;
        --l.counts[c];
        return n;
    }
    // Every block of a class has the class's full size, so any block of it serves any request.
    return ::operator new((c + 1) * kGranule);
}

void RecyclerFree(void* p, size_t bytes) {
    if (!p) return;
    const size_t c = ClassOf(bytes);
    if (c == kClasses) {
        ::operator delete(p);
        return;
    }
    FreeLists& l = lists();
    auto* n = static_cast<FreeNode*>(p);
    n->next = l.heads[c];
    l.heads[c] = n;
    ++l.counts[c];
}

}  // namespace detail

size_t Recycler::FreeCount(size_t bytes) {
    const size_t c = ClassOf(bytes);
    return c == kClasses ? 0 : lists().counts[c];
}

void Recycler::Reserve(size_t bytes, size_t count) {
    const size_t c = ClassOf(bytes);
    if (c == kClasses) return;
    for (size_t have = lists().counts[c]; have < count; ++have) detail::RecyclerFree(::operator new((c + 1) * kGranule), bytes);
}

}  // namespace gf
