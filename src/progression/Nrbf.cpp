/*
 * Holds the out-of-line helpers of the object graph: primitive sizes, the current time in ticks,
 * kind names and member lookup.
 */
#include "progression/Nrbf.h"

#include <chrono>

namespace gf {

int NrbfPrimitiveSize(NrbfPrimitive p) {
    switch (p) {
        case NrbfPrimitive::Boolean:
        case NrbfPrimitive::Byte:
        case NrbfPrimitive::SByte: return 1;
        case NrbfPrimitive::Int16:
        case NrbfPrimitive::UInt16: return 2;
        case NrbfPrimitive::Int32:
        case NrbfPrimitive::UInt32:
        case NrbfPrimitive::Single: return 4;
        case NrbfPrimitive::Int64:
        case NrbfPrimitive::UInt64:
        case NrbfPrimitive::Double:
        case NrbfPrimitive::TimeSpan:
        case NrbfPrimitive::DateTime: return 8;
        default: return 0;
    }
}

NrbfDateTime NrbfDateTime::UtcNow() {
    using namespace std::chrono;
    // system_clock counts from the Unix epoch; one tick is 100 ns.
    const auto sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(
        system_clock::now().time_since_epoch());
    // Moves the origin from 1970 to year 1: one second after the Unix epoch gives
    // 621355968000000000 + 10000000 ticks. A clock set before year 1 would go negative and is
    // clamped to 0.
    const int64_t ticks = int64_t(kUnixEpochTicks) + sinceEpoch.count();
    return FromTicks(ticks < 0 ? 0 : uint64_t(ticks), Kind::Utc);
}

const char* NrbfDateTime::KindName(Kind k) {
    switch (k) {
        case Kind::Unspecified: return "Unspecified";
        case Kind::Utc: return "Utc";
        case Kind::Local: return "Local";
        case Kind::LocalAmbiguous: return "LocalAmbiguous";
    }
    return "Unspecified";
}

// Finds the name in the class layout and returns the value at the same index; the first match
// wins. A bad index, an array node or an unknown name gives nullptr. The pointer leads into the
// node's own vector, so it holds only until the nodes or their values change.
const NrbfValue* NrbfGraph::Member(uint32_t node, std::string_view name) const {
    if (node >= nodes.size()) return nullptr;
    const NrbfNode& n = nodes[node];
    if (n.kind != NrbfNode::Kind::Object || n.classIndex >= classes.size()) return nullptr;
    const NrbfClass& c = classes[n.classIndex];
    for (size_t i = 0; i < c.memberNames.size() && i < n.values.size(); ++i)
        if (c.memberNames[i] == name) return &n.values[i];
    return nullptr;
}

}  // namespace gf
