#pragma once
// Recycler: memory for small model objects that come and go while playing (grid cells, blocks
// made during play), kept on free lists by size once given back, so that making the next one
// allocates nothing. The game-object side of the same idea is ObjectPool.
//
// RecyclingAllocator<T> is a standard allocator over it: use it with std::allocate_shared or as
// a node container's allocator (std::unordered_map nodes, and the bucket arrays of small maps,
// such as a column of the grid made while playing, are recycled). Requests up to
// Recycler::kLargest bytes are recycled, rounded up to 16; larger ones go to the heap.
//
// Main thread only (no locking). Memory on the free lists is never handed back to the system;
// it is bounded by the most objects alive at once. Each size starts with 128 blocks on its list
// (made at the first use, at start-up), so play does not wait for a first give-back.
#include <cstddef>
#include <new>

namespace gf {

namespace detail {
void* RecyclerAllocate(size_t bytes);
void RecyclerFree(void* p, size_t bytes);
}  // namespace detail

class Recycler {
public:
    static constexpr size_t kLargest = 256;
    // Blocks of this size waiting on the free lists (tests and benchmarks).
    static size_t FreeCount(size_t bytes);
    // Puts `count` blocks of `bytes` on the free lists now (loading time), so that the first
    // `count` requests of that size while playing find one.
    static void Reserve(size_t bytes, size_t count);
};

template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(detail::RecyclerAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { detail::RecyclerFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }
};

}  // namespace gf
