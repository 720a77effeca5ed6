// Replaces the global allocation functions to count heap allocations (see AllocCounter.h). Every
// form forwards to malloc/free (aligned forms to aligned_alloc), so sanitizers still see the memory.
#include "platform/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace gf {
namespace {
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_bytes{0};

void* Allocate(std::size_t size) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    std::size_t rounded = (size + a - 1) / a * a;
    if (rounded == 0) rounded = a;
    void* p = std::aligned_alloc(a, rounded);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

uint64_t AllocCounter::count() { return g_count.load(std::memory_order_relaxed); }
uint64_t AllocCounter::bytes() { return g_bytes.load(std::memory_order_relaxed); }

}  // namespace gf

void* operator new(std::size_t size) { return gf::Allocate(size); }
void* operator new[](std::size_t size) { return gf::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return gf::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return gf::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return gf::AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return gf::AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
