#pragma once
// Writes an NrbfGraph as a binary remoting stream, numbering and ordering the records exactly as
// the platform's standard serializer does, so the same values always give the same bytes:
//   - one counter numbers everything: the root is 1, each library takes the next number when it
//     is first needed, then each non-null value takes the next number when it is visited;
//   - a boxed value type (an enum value) is negated and written in place, every time;
//   - a reference-type node (array, class instance) is written once: a MemberReference in place,
//     the node itself queued and written after the current record (first in, first out);
//   - the first record of a class carries its layout; later ones are ClassWithId records that
//     point at the id of that first record;
//   - runs of null array elements are ObjectNull (1), ObjectNullMultiple256 (2-255) or
//     ObjectNullMultiple (256 and more).

#include <cstdint>
#include <string>
#include <vector>

#include "progression/Nrbf.h"

namespace gf {

class NrbfWriter {
public:
    // Appends the whole stream (header to MessageEnd) to `out`. Returns false, with a reason in
    // `error` when given, if the graph is inconsistent (an index out of range, a value that does
    // not match its declared type); `out` is then unspecified.
    static bool Write(const NrbfGraph& graph, std::vector<uint8_t>& out, std::string* error = nullptr);
};

}  // namespace gf
