/*
 * Turns a serialized byte stream into an NrbfGraph in one forward pass, followed by a pass that
 * fills in references. Run reads the header and then the top-level records; ObjectRecord picks the
 * parser for each, and Values and Value call back into it for records nested in members or
 * elements. Object ids, class layouts and libraries are collected in maps on the way, because
 * later records name them by id. Counts, lengths and nesting are checked against the limits or the
 * bytes left, and the first failure ends the parse.
 */
#include "progression/NrbfReader.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace gf {
namespace {

class Parser {
public:
    Parser(std::span<const uint8_t> in, NrbfGraph& g, const NrbfLimits& limits) : in_(in), g_(g), lim_(limits) {}

    std::string error;

    // The graph is cleared first and filled as records arrive, so after a failure it may hold a
    // partial result; use it only when this returns true.
    bool Run() {
        g_ = NrbfGraph{};
        uint8_t type = 0;
        if (!U8(type)) return false;
        if (type != uint8_t(NrbfRecordType::SerializedStreamHeader)) return Fail("not a stream header");
        int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
        if (!I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
        if (major != 1 || minor != 0) return Fail("unsupported stream version");
        if (rootId == 0) return Fail("root id is 0");

        for (;;) {
            const size_t at = pos_;
            if (!U8(type)) return false;
            if (type == uint8_t(NrbfRecordType::MessageEnd)) break;
            if (type == uint8_t(NrbfRecordType::BinaryLibrary)) {
                if (!Library()) return false;
                continue;
            }
            // The value itself is dropped here: a top-level object stays reachable through its id
            // in ids_, which is how references and the root find it.
            NrbfValue v;
            if (!ObjectRecord(type, at, v, 0)) return false;
        }
        // References can point forward, so they are resolved only after MessageEnd, when each id
        // has been seen.
        if (!Resolve()) return false;
        auto root = ids_.find(rootId);
        // The root must be an object or array; a string registered under the root id is refused
        // too.
        if (root == ids_.end() || root->second.kind != NrbfValue::Kind::Node) return Fail("root object missing");
        g_.root = root->second.node;
        return true;
    }

private:
    // A reference waiting for its target: the node and value slot to fill, the object id wanted,
    // and the record's offset for the error message.
    struct Pending {
        uint32_t node;
        uint32_t slot;
        int32_t id;
        size_t at;
    };

    std::span<const uint8_t> in_;
    NrbfGraph& g_;
    const NrbfLimits& lim_;
    size_t pos_ = 0;
    // Running total of members and elements over the whole stream, held to maxValues by
    // CountValues.
    size_t values_ = 0;
    std::map<int32_t, NrbfValue> ids_;       // object id -> the node or string it names
    std::map<int32_t, uint32_t> classById_;  // id of a record that carried a layout -> class
    std::map<int32_t, std::string> libraries_;
    std::vector<Pending> pending_;

    // Returns false so that callers can fail in one statement. Only the first reason is kept, and
    // SIZE_MAX stands for the current position.
    bool Fail(std::string why, size_t at = SIZE_MAX) {
        if (error.empty()) error = why + " at offset " + std::to_string(at == SIZE_MAX ? pos_ : at);
        return false;
    }
    // Cannot wrap below zero: each reader checks the bytes left before it moves pos_, so pos_
    // never passes the end.
    size_t Left() const { return in_.size() - pos_; }

    // Reads n bytes, at most 8, lowest byte first: 01 02 gives 0x0201. When too few are left,
    // nothing is consumed.
    bool Bytes(size_t n, uint64_t& v) {
        if (Left() < n) return Fail("truncated");
        v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(in_[pos_ + i]) << (8 * i);
        pos_ += n;
        return true;
    }
    bool U8(uint8_t& b) {
        uint64_t v = 0;
        if (!Bytes(1, v)) return false;
        b = uint8_t(v);
        return true;
    }
    // Goes through uint32_t to keep the sign bits: FF FF FF FF gives -1. Negative ids are
    // meaningful, see ObjectNode.
    bool I32(int32_t& i) {
        uint64_t v = 0;
        if (!Bytes(4, v)) return false;
        i = int32_t(uint32_t(v));
        return true;
    }
    // The length comes in groups of 7 bits, lowest first, with the high bit meaning that another
    // byte follows: AC 02 is 44 + (2 << 7) = 300.
    bool String(std::string& s) {
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b;
            if (!U8(b)) return false;
            // The fifth byte may add only 3 bits (28 + 3 = 31) and may not continue. This ends the
            // loop and keeps the shift below 32.
            if (shift == 28 && (b & 0xf8)) return Fail("string length out of range");
            len |= uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the copy, so a huge length can neither read past the input nor allocate
        // for it.
        if (len > Left()) return Fail("string longer than the data left");
        s.assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
        pos_ += len;
        return true;
    }

    bool Library() {
        // The type byte is already consumed, so the record began one byte back.
        const size_t at = pos_ - 1;
        int32_t id;
        std::string name;
        if (!I32(id) || !String(name)) return false;
        if (!libraries_.emplace(id, std::move(name)).second) return Fail("library id used twice", at);
        return true;
    }

    // Strings, objects and arrays share one id space. A duplicate is refused rather than replaced,
    // since references would otherwise depend on which record came last.
    bool Register(int32_t id, NrbfValue v, size_t at) {
        if (id == 0) return Fail("object id 0", at);
        if (!ids_.emplace(id, std::move(v)).second) return Fail("object id used twice", at);
        return true;
    }

    bool CountValues(size_t n, size_t at) {
        // Written as a subtraction so that a large n cannot overflow a sum. With a limit of 100
        // and 90 used, 10 more pass and 11 fail. values_ never exceeds the limit, so the
        // difference does not wrap.
        if (n > lim_.maxValues - values_) return Fail("too many values", at);
        values_ += n;
        return true;
    }

    // Gives out an index, not a pointer: nested records add nodes, which can move the table.
    bool NewNode(NrbfNode::Kind kind, size_t at, uint32_t& index) {
        if (g_.nodes.size() >= lim_.maxNodes) return Fail("too many objects", at);
        NrbfNode n;
        n.kind = kind;
        index = g_.AddNode(std::move(n));
        return true;
    }

    bool Primitive(NrbfPrimitive p, NrbfValue& v) {
        v = NrbfValue{};
        v.kind = NrbfValue::Kind::Primitive;
        v.primitive = p;
        const int size = NrbfPrimitiveSize(p);
        if (size > 0) return Bytes(size_t(size), v.bits);
        if (p == NrbfPrimitive::Decimal) return String(v.text);
        if (p == NrbfPrimitive::Char) {
            uint8_t lead;
            if (!U8(lead)) return false;
            // The lead byte tells how many bytes follow in UTF-8: E2 shifted right by 4 is 14, so
            // two follow and the character takes three. A byte that cannot lead, such as 80, falls
            // through to 4 and is refused below.
            const size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 4;
            if (extra > 3) return Fail("bad character");
            if (Left() < extra) return Fail("truncated");
            // Starts one byte back because the lead byte has already been consumed.
            v.text.assign(reinterpret_cast<const char*>(in_.data() + pos_ - 1), extra + 1);
            pos_ += extra;
            return true;
        }
        return Fail("bad primitive type " + std::to_string(int(p)));
    }

    bool PrimitiveType(NrbfPrimitive& p) {
        uint8_t b;
        if (!U8(b)) return false;
        p = NrbfPrimitive(b);
        // Accepts exactly the types Primitive can read: those with a fixed size, plus Char and
        // Decimal. Values such as 0 or 4 stop here.
        const bool known = NrbfPrimitiveSize(p) > 0 || p == NrbfPrimitive::Char || p == NrbfPrimitive::Decimal;
        if (!known) return Fail("bad primitive type " + std::to_string(int(b)), pos_ - 1);
        return true;
    }

    // Reads the detail that some declared types carry: a primitive type, a class name, or a class
    // name with a library id. The library must have been read earlier, as its name is copied at
    // once. The remaining types carry nothing, so no bytes are consumed.
    bool TypeExtra(NrbfTypeInfo& t) {
        switch (t.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray: return PrimitiveType(t.primitive);
            case NrbfBinaryType::SystemClass: return String(t.className);
            case NrbfBinaryType::Class: {
                int32_t lib;
                if (!String(t.className) || !I32(lib)) return false;
                auto it = libraries_.find(lib);
                if (it == libraries_.end()) return Fail("unknown library id", pos_ - 4);
                t.library = it->second;
                return true;
            }
            case NrbfBinaryType::String:
            case NrbfBinaryType::Object:
            case NrbfBinaryType::ObjectArray:
            case NrbfBinaryType::StringArray: return true;
        }
        return Fail("bad member type");
    }

    bool BinaryType(NrbfBinaryType& t) {
        uint8_t b;
        if (!U8(b)) return false;
        // The range is checked before the cast, so the switch in TypeExtra sees only declared
        // enumerators.
        if (b > uint8_t(NrbfBinaryType::PrimitiveArray)) return Fail("bad member type", pos_ - 1);
        t = NrbfBinaryType(b);
        return true;
    }

    // One value in a slot declared as `declared`, stored into node `owner` at `slot`.
    bool Value(const NrbfTypeInfo& declared, uint32_t owner, uint32_t slot, NrbfValue& v, int depth) {
        // A declared primitive is stored bare, without a record type byte, so it must be handled
        // before that byte is read.
        if (declared.binaryType == NrbfBinaryType::Primitive) return Primitive(declared.primitive, v);
        for (;;) {
            const size_t at = pos_;
            uint8_t type;
            if (!U8(type)) return false;
            switch (NrbfRecordType(type)) {
                case NrbfRecordType::BinaryLibrary:
                    if (!Library()) return false;
                    continue;  // a library may precede the record written in place
                case NrbfRecordType::ObjectNull: v = NrbfValue::Null(); return true;
                case NrbfRecordType::MemberReference: {
                    int32_t id;
                    if (!I32(id)) return false;
                    // The slot stays null until Resolve fills it. The owner and slot are noted
                    // instead of an address because the value still sits in a local vector in
                    // Values.
                    v = NrbfValue::Null();
                    pending_.push_back({owner, slot, id, at});
                    return true;
                }
                case NrbfRecordType::MemberPrimitiveTyped: {
                    NrbfPrimitive p;
                    return PrimitiveType(p) && Primitive(p, v);
                }
                // Only a record nested in a value goes one level deeper, so depth measures nesting
                // and not the number of records.
                default: return ObjectRecord(type, at, v, depth + 1);
            }
        }
    }

    // Reads `count` values of an array or class into node `index`. Arrays may hold runs of nulls.
    bool Values(uint32_t index, const std::vector<NrbfTypeInfo>* memberTypes, const NrbfTypeInfo* element,
                size_t count, int depth) {
        // Counted before anything is read, because a run of nulls can claim many elements with a
        // few bytes.
        if (!CountValues(count, pos_)) return false;
        // Collected locally and stored at the end: nested records can grow g_.nodes, which would
        // invalidate a reference to this node's vector.
        std::vector<NrbfValue> values;
        while (values.size() < count) {
            const NrbfTypeInfo& t = memberTypes ? (*memberTypes)[values.size()] : *element;
            // Runs are looked for only in arrays of non-primitive elements; in a primitive array
            // the same byte would be plain data.
            if (element && t.binaryType != NrbfBinaryType::Primitive && Left() > 0 &&
                (in_[pos_] == uint8_t(NrbfRecordType::ObjectNullMultiple256) ||
                 in_[pos_] == uint8_t(NrbfRecordType::ObjectNullMultiple))) {
                const size_t at = pos_;
                uint8_t type;
                uint64_t run = 0;
                if (!U8(type) || !Bytes(type == uint8_t(NrbfRecordType::ObjectNullMultiple256) ? 1 : 4, run))
                    return false;
                // With 5 elements declared and 2 read, a run may cover at most 3. A run of 0 is
                // refused because it would make no progress.
                if (run == 0 || run > count - values.size()) return Fail("null run longer than the array", at);
                values.resize(values.size() + run);
                continue;
            }
            NrbfValue v;
            // The next free position is the slot a reference must fill later, so a value is read
            // before it is appended.
            if (!Value(t, index, uint32_t(values.size()), v, depth)) return false;
            values.push_back(std::move(v));
        }
        g_.nodes[index].values = std::move(values);
        return true;
    }

    bool ObjectRecord(uint8_t type, size_t at, NrbfValue& v, int depth) {
        // Nested records recurse through Value and Values, so this limit also bounds the call
        // stack.
        if (depth > lim_.maxDepth) return Fail("records nested too deeply", at);
        switch (NrbfRecordType(type)) {
            case NrbfRecordType::ClassWithId: return ClassWithId(at, v, depth);
            case NrbfRecordType::ClassWithMembersAndTypes: return ClassWithTypes(at, false, v, depth);
            case NrbfRecordType::SystemClassWithMembersAndTypes: return ClassWithTypes(at, true, v, depth);
            case NrbfRecordType::BinaryObjectString: {
                int32_t id;
                std::string s;
                if (!I32(id) || !String(s)) return false;
                v = NrbfValue::Str(std::move(s));
                // Registered as well as returned, so that later references can name the same
                // string by its id.
                return Register(id, v, at);
            }
            case NrbfRecordType::BinaryArray: return BinaryArray(at, v, depth);
            case NrbfRecordType::ArraySinglePrimitive:
            case NrbfRecordType::ArraySingleObject:
            case NrbfRecordType::ArraySingleString: return ArraySingle(NrbfRecordType(type), at, v, depth);
            case NrbfRecordType::ClassWithMembers:
            // Without member types there is no telling how many bytes each member takes, so the
            // rest of the stream could not be followed.
            case NrbfRecordType::SystemClassWithMembers: return Fail("class record without member types", at);
            default: return Fail("unexpected record type " + std::to_string(int(type)), at);
        }
    }

    bool ObjectNode(int32_t id, uint32_t classIndex, size_t at, NrbfValue& v, int depth) {
        uint32_t index;
        if (!NewNode(NrbfNode::Kind::Object, at, index)) return false;
        g_.nodes[index].classIndex = classIndex;
        // A negative id marks a boxed value written in place; Resolve uses the flag to refuse
        // references to it.
        g_.nodes[index].valueType = id < 0;
        v = NrbfValue::Ref(index);
        // The id is taken before the members are read, so a nested record that reuses it is
        // refused.
        if (!Register(id, v, at)) return false;
        // Copy: reading members may add classes and so move the table.
        const std::vector<NrbfTypeInfo> types = g_.classes[classIndex].memberTypes;
        return Values(index, &types, nullptr, types.size(), depth);
    }

    // An instance whose layout came with an earlier record: metadataId names that record, and only
    // the members' values follow. Only ids of records that carried a layout are found here, not
    // those of other ClassWithId records.
    bool ClassWithId(size_t at, NrbfValue& v, int depth) {
        int32_t id, metadataId;
        if (!I32(id) || !I32(metadataId)) return false;
        auto it = classById_.find(metadataId);
        if (it == classById_.end()) return Fail("class id refers to no class", at);
        return ObjectNode(id, it->second, at, v, depth);
    }

    bool ClassWithTypes(size_t at, bool system, NrbfValue& v, int depth) {
        int32_t id, count;
        NrbfClass c;
        c.system = system;
        if (!I32(id) || !String(c.name) || !I32(count)) return false;
        // Each member needs at least one byte for its name's length, so a count above the bytes
        // left cannot be genuine. The negative test comes first because the cast would turn -1
        // into a huge size.
        if (count < 0 || size_t(count) > lim_.maxMembers || size_t(count) > Left())
            return Fail("bad member count", at);
        c.memberNames.resize(size_t(count));
        c.memberTypes.resize(size_t(count));
        for (auto& name : c.memberNames)
            if (!String(name)) return false;
        for (auto& t : c.memberTypes)
            if (!BinaryType(t.binaryType)) return false;
        // The stream holds all names, then all type bytes, then all details, so these loops cannot
        // be merged: for an Int32 and a class member, both type bytes precede the first detail.
        for (auto& t : c.memberTypes)
            if (!TypeExtra(t)) return false;
        if (!system) {
            int32_t lib;
            if (!I32(lib)) return false;
            auto it = libraries_.find(lib);
            if (it == libraries_.end()) return Fail("unknown library id", pos_ - 4);
            c.library = it->second;
        }
        if (classById_.count(id)) return Fail("object id used twice", at);
        const uint32_t classIndex = g_.AddClass(std::move(c));
        // Entered before the members are read, because a member may hold another instance of the
        // same class that refers to this layout by id.
        classById_.emplace(id, classIndex);
        return ObjectNode(id, classIndex, at, v, depth);
    }

    bool ArrayNode(int32_t id, NrbfArrayForm form, const NrbfTypeInfo& element, int32_t length, size_t at,
                   NrbfValue& v, int depth) {
        if (length < 0) return Fail("negative array length", at);
        // Every element but a run of nulls takes at least one byte; runs are capped by maxValues.
        if (element.binaryType == NrbfBinaryType::Primitive &&
            size_t(length) > Left() / size_t(std::max(1, NrbfPrimitiveSize(element.primitive))))
            return Fail("array longer than the data left", at);
        uint32_t index;
        if (!NewNode(NrbfNode::Kind::Array, at, index)) return false;
        g_.nodes[index].arrayForm = form;
        g_.nodes[index].elementType = element;
        v = NrbfValue::Ref(index);
        if (!Register(id, v, at)) return false;
        return Values(index, nullptr, &element, size_t(length), depth);
    }

    bool BinaryArray(size_t at, NrbfValue& v, int depth) {
        int32_t id, rank, length;
        uint8_t arrayType;
        if (!I32(id) || !U8(arrayType) || !I32(rank)) return false;
        // Single (0) and Jagged (1) with one dimension and no lower bounds: all a save holds.
        if (arrayType > 1 || rank != 1) return Fail("multi-dimensional or offset array", at);
        if (!I32(length)) return false;
        NrbfTypeInfo element;
        if (!BinaryType(element.binaryType) || !TypeExtra(element)) return false;
        return ArrayNode(id, NrbfArrayForm::Binary, element, length, at, v, depth);
    }

    bool ArraySingle(NrbfRecordType type, size_t at, NrbfValue& v, int depth) {
        int32_t id, length;
        if (!I32(id) || !I32(length)) return false;
        // Only the primitive form carries a type byte. The string form implies its element type,
        // and the object form uses the default of NrbfTypeInfo, which is Object.
        NrbfTypeInfo element;
        NrbfArrayForm form = NrbfArrayForm::SingleObject;
        if (type == NrbfRecordType::ArraySinglePrimitive) {
            form = NrbfArrayForm::SinglePrimitive;
            element.binaryType = NrbfBinaryType::Primitive;
            if (!PrimitiveType(element.primitive)) return false;
        } else if (type == NrbfRecordType::ArraySingleString) {
            form = NrbfArrayForm::SingleString;
            element.binaryType = NrbfBinaryType::String;
        }
        return ArrayNode(id, form, element, length, at, v, depth);
    }

    // Runs after all records were read, so each owner's values are in place and p.slot is in
    // range. A node target is copied as an index, which lets objects share it or form cycles; a
    // string target is copied with its text.
    bool Resolve() {
        for (const Pending& p : pending_) {
            auto it = ids_.find(p.id);
            if (it == ids_.end()) return Fail("reference to a missing object", p.at);
            // A boxed value (negative id) is written in place and never shared; a reference to
            // one could only make a value contain itself.
            if (it->second.kind == NrbfValue::Kind::Node && g_.nodes[it->second.node].valueType)
                return Fail("reference to a value written in place", p.at);
            g_.nodes[p.node].values[p.slot] = it->second;
        }
        return true;
    }
};

}  // namespace

// The parser only views the bytes, so they must stay alive during the call. error is written only
// on failure and may be null.
bool NrbfReader::Read(std::span<const uint8_t> bytes, NrbfGraph& out, std::string* error, const NrbfLimits& limits) {
    Parser p(bytes, out, limits);
    const bool ok = p.Run();
    if (!ok && error) *error = p.error;
    return ok;
}

}  // namespace gf
