#pragma once
// Reads a binary remoting stream into an NrbfGraph.
//
// The input is untrusted (a save file anyone can edit). The reader never reads past the bytes it
// was given, never sizes anything from a length or count it has not checked against the bytes
// that remain and against the limits below, and answers every malformed stream with false and a
// one-line reason (record and byte offset). It does not recurse except into records written in
// place, and that nesting is capped.
//
// Accepted: the stream header (version 1.0), libraries, classes with members and types (also
// system classes), ClassWithId reuse, strings, BinaryArray of rank 1 (single or jagged),
// the ArraySingle* shortcuts, boxed primitives, references (forward or backward), nulls and
// runs of nulls, message end. Bytes after the message end are ignored, as the platform's reader
// stops there. ClassWithMembers records (no member types) cannot be decoded and are rejected.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "progression/Nrbf.h"

namespace gf {

struct NrbfLimits {
    int maxDepth = 32;                  // records nested in place inside one another
    size_t maxNodes = size_t{1} << 16;  // objects and arrays in one stream
    size_t maxValues = size_t{1} << 18; // members and array elements in one stream, nulls included
    size_t maxMembers = 1024;           // members of one class
};

class NrbfReader {
public:
    // Parses `bytes` into `out` (replaced). On failure returns false, `out` is unspecified and
    // `error` (when given) says what was wrong and where.
    static bool Read(std::span<const uint8_t> bytes, NrbfGraph& out, std::string* error = nullptr,
                     const NrbfLimits& limits = {});
};

}  // namespace gf
