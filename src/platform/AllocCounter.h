#pragma once
// Counts heap allocations of the whole process through replaced global operator new/delete (linked
// into every program that uses the engine). Used by --stats and the benchmarks to prove that a
// steady-state frame allocates nothing. The counters are relaxed atomics: cheap, and safe for the
// audio thread.
#include <cstdint>

namespace gf {

class AllocCounter {
public:
    // operator new calls since start-up (all forms, including arrays and aligned ones).
    static uint64_t count();
    static uint64_t bytes();
};

}  // namespace gf
