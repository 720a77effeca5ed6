#pragma once
// The object graph of a binary remoting stream (the format the platform's standard binary
// object serializer writes), shared by NrbfWriter and NrbfReader.
//
// A graph is a flat table of nodes (class instances and arrays) plus a table of class layouts.
// Values refer to nodes by index, never by pointer, so a hostile stream that makes an array
// contain itself is just a cycle of indices: nothing owns anything and nothing recurses.
//
// Only the standard library is used here so that the fuzz target can build these files alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

// RecordTypeEnumeration: the first byte of every record.
enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// BinaryTypeEnumeration: how a member or array element is declared.
enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// PrimitiveTypeEnumeration. 4 is unused by the format; 17 (Null) and 18 (String) never
// describe a member value.
enum class NrbfPrimitive : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// Size in bytes of a fixed-size primitive; 0 for Char and Decimal (variable) and for values
// that are not primitives of a member.
int NrbfPrimitiveSize(NrbfPrimitive p);

// The 64-bit date-time of the runtime: bits 0-61 ticks (100 ns since 0001-01-01 00:00:00),
// bits 62-63 the kind. Stored as the raw value, so Local values are kept verbatim (the game never
// writes one; a file that holds one reads back the same bits).
struct NrbfDateTime {
    enum class Kind : uint8_t { Unspecified = 0, Utc = 1, Local = 2, LocalAmbiguous = 3 };

    static constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
    static constexpr uint64_t kTicksPerSecond = 10'000'000;
    static constexpr uint64_t kUnixEpochTicks = 621'355'968'000'000'000;
    static constexpr uint64_t kMaxTicks = 3'155'378'975'999'999'999;

    uint64_t raw = 0;

    static constexpr NrbfDateTime FromTicks(uint64_t ticks, Kind kind) {
        return NrbfDateTime{(ticks & kTicksMask) | (uint64_t(kind) << 62)};
    }
    // The current wall-clock time as a Utc date-time.
    static NrbfDateTime UtcNow();
    // The smallest date-time value (ticks 0, kind Unspecified): eight zero bytes.
    static constexpr NrbfDateTime MinValue() { return NrbfDateTime{0}; }

    constexpr uint64_t ticks() const { return raw & kTicksMask; }
    constexpr Kind kind() const { return Kind(raw >> 62); }
    // Equality is on ticks only, as the runtime compares date-times.
    friend constexpr bool operator==(NrbfDateTime a, NrbfDateTime b) { return a.ticks() == b.ticks(); }
    static const char* KindName(Kind k);
};

// How a member or array element is declared.
struct NrbfTypeInfo {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitive primitive = NrbfPrimitive::None;  // Primitive and PrimitiveArray only
    std::string className;                          // SystemClass and Class only
    std::string library;                            // Class only: the library's full name

    static NrbfTypeInfo Primitive(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, {}}; }
    static NrbfTypeInfo Class(std::string name, std::string lib) {
        return {NrbfBinaryType::Class, NrbfPrimitive::None, std::move(name), std::move(lib)};
    }
    static NrbfTypeInfo SystemClass(std::string name) {
        return {NrbfBinaryType::SystemClass, NrbfPrimitive::None, std::move(name), {}};
    }
    friend bool operator==(const NrbfTypeInfo&, const NrbfTypeInfo&) = default;
};

// One member value or array element.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Primitive, String, Node };
    Kind kind = Kind::Null;
    NrbfPrimitive primitive = NrbfPrimitive::None;  // Primitive
    uint64_t bits = 0;                              // Primitive of fixed size: little-endian value bits
    std::string text;                               // String, and Char/Decimal primitives
    uint32_t node = 0;                              // Node: index into NrbfGraph::nodes

    static NrbfValue Null() { return {}; }
    static NrbfValue Bool(bool b) { return {Kind::Primitive, NrbfPrimitive::Boolean, b ? 1u : 0u, {}, 0}; }
    static NrbfValue Int32(int32_t v) { return {Kind::Primitive, NrbfPrimitive::Int32, uint32_t(v), {}, 0}; }
    static NrbfValue UInt32(uint32_t v) { return {Kind::Primitive, NrbfPrimitive::UInt32, v, {}, 0}; }
    static NrbfValue DateTime(NrbfDateTime d) { return {Kind::Primitive, NrbfPrimitive::DateTime, d.raw, {}, 0}; }
    static NrbfValue Str(std::string s) { return {Kind::String, NrbfPrimitive::None, 0, std::move(s), 0}; }
    static NrbfValue Ref(uint32_t node) { return {Kind::Node, NrbfPrimitive::None, 0, {}, node}; }

    bool IsPrimitive(NrbfPrimitive p) const { return kind == Kind::Primitive && primitive == p; }
};

// A class layout: name, library and declared members, as carried by the first record of a class.
struct NrbfClass {
    std::string name;
    std::string library;  // empty for a system class
    bool system = false;
    std::vector<std::string> memberNames;
    std::vector<NrbfTypeInfo> memberTypes;  // same length as memberNames
};

// How an array record is laid out on the wire. The serializer uses BinaryArray for arrays of
// classes; the single-dimension shortcuts are read so that any well-formed stream loads.
enum class NrbfArrayForm : uint8_t { Binary, SinglePrimitive, SingleObject, SingleString };

struct NrbfNode {
    enum class Kind : uint8_t { Object, Array };
    Kind kind = Kind::Object;
    // Objects: a boxed value type (an enum value) is written in place with a negative id and is
    // never shared; a reference type is written once, after its referrer, and shared by id.
    bool valueType = false;
    uint32_t classIndex = 0;  // Object: index into NrbfGraph::classes
    NrbfArrayForm arrayForm = NrbfArrayForm::Binary;
    NrbfTypeInfo elementType;   // Array
    std::vector<NrbfValue> values;  // Object: one per member, in member order; Array: elements
};

struct NrbfGraph {
    std::vector<NrbfClass> classes;
    std::vector<NrbfNode> nodes;
    uint32_t root = 0;

    uint32_t AddClass(NrbfClass c) {
        classes.push_back(std::move(c));
        return uint32_t(classes.size() - 1);
    }
    uint32_t AddNode(NrbfNode n) {
        nodes.push_back(std::move(n));
        return uint32_t(nodes.size() - 1);
    }
    const NrbfClass& ClassOf(const NrbfNode& n) const { return classes[n.classIndex]; }
    // The value of the member called `name` of object node `node`, or nullptr.
    const NrbfValue* Member(uint32_t node, std::string_view name) const;
};

}  // namespace gf
