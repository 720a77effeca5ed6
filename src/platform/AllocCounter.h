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

    // Debug aid for hunting allocations: when the environment variable GF_ALLOC_TRACE names a file
    // at start-up, every allocation made while tracing is on appends one line to it: the return
    // addresses of its call stack (up to 32, innermost first) relative to the executable's load
    // address, ready for `addr2line -f -C -i -e <executable>`. Tracing is off until SetTracing(true);
    // Stats turns it on for every frame that starts in play and notes the frames that turn out not
    // to be steady (Stats.h), in the game and in the benchmarks alike. Without the variable this
    // does nothing and costs one relaxed load per allocation.
    static void SetTracing(bool on);
    // Writes "# <note>" to the trace file (when there is one), e.g. a frame number, so the stacks
    // that follow can be told apart. Allocates nothing.
    static void TraceNote(const char* note);
    static bool isTraceAvailable();
};

}  // namespace gf
