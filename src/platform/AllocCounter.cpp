// Replaces the global allocation functions to count heap allocations (see AllocCounter.h). Every
// form forwards to malloc/free (aligned forms to aligned_alloc), so sanitizers still see the memory.
#include "platform/AllocCounter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace gf {
namespace {
std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_bytes{0};

// Trace file descriptor (-1: unavailable) and switch. The writer never allocates: backtrace() is
// primed once when the file opens (its first call loads the unwinder, which mallocs), and lines
// are formatted into a stack buffer. A thread-local guard keeps the unwinder's own allocations out.
int g_traceFd = -1;
std::atomic<bool> g_tracing{false};
uintptr_t g_loadBase = 0;
thread_local bool t_inTrace = false;

void TraceAllocation() {
    if (t_inTrace) return;
    t_inTrace = true;
    void* frames[34];
    const int n = backtrace(frames, 34);
    char line[34 * 20 + 2];
    size_t len = 0;
    // Skip this function and Allocate.
    for (int i = 2; i < n; ++i) {
        const uintptr_t pc = reinterpret_cast<uintptr_t>(frames[i]) - g_loadBase - 1;
        len += static_cast<size_t>(std::snprintf(line + len, sizeof(line) - len, "%s%lx", i > 2 ? " " : "",
                                                 static_cast<unsigned long>(pc)));
    }
    line[len++] = '\n';
    [[maybe_unused]] const ssize_t w = write(g_traceFd, line, len);
    t_inTrace = false;
}

void Count(std::size_t size) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(size, std::memory_order_relaxed);
    if (g_tracing.load(std::memory_order_relaxed)) TraceAllocation();
}

// Opens the trace file at start-up, before any game code runs.
struct TraceSetup {
    TraceSetup() {
        const char* path = std::getenv("GF_ALLOC_TRACE");
        if (!path || !*path) return;
        void* probe[1];
        backtrace(probe, 1);
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&TraceAllocation), &info) && info.dli_fbase)
            g_loadBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
        g_traceFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
} g_traceSetup;

void* Allocate(std::size_t size) {
    Count(size);
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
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
void AllocCounter::SetTracing(bool on) { g_tracing.store(on && g_traceFd >= 0, std::memory_order_relaxed); }
bool AllocCounter::isTraceAvailable() { return g_traceFd >= 0; }
void AllocCounter::TraceNote(const char* note) {
    if (g_traceFd < 0 || !note) return;
    char line[128];
    const int len = std::snprintf(line, sizeof(line), "# %s\n", note);
    if (len <= 0) return;
    [[maybe_unused]] const ssize_t w = write(g_traceFd, line, std::min(size_t(len), sizeof(line) - 1));
}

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
