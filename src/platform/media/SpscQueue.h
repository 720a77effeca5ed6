#pragma once
// SpscQueue: a fixed-capacity lock-free ring for exactly one producer thread and one consumer
// thread (the game thread sends mixer commands, the audio thread applies them).
//
// Wait-free on both sides, no allocation after construction. The counters are 64-bit and
// never wrap in practice; `pushed()`/`popped()` expose them so the producer can tell when the
// consumer has applied a given item (the mixer frees a replaced clip only then).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace gf {

template <typename T, size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer only. False when full (nothing is written).
    bool TryPush(const T& item) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= Capacity) return false;
        items_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. False when empty.
    bool TryPop(T& out) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    uint64_t pushed() const { return tail_.load(std::memory_order_acquire); }
    uint64_t popped() const { return head_.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<uint64_t> tail_{0};
};

} // namespace gf
