/*
 * Serializes a graph by walking it from the root: Run writes the header, then drains a queue of
 * nodes, and WriteNode hands each one to the object or the array form. Both pass their values to
 * WriteValue, which writes a value in place or writes a reference and queues its target. Ids,
 * library records and class layouts are handed out on first use from tables shared by the whole
 * walk, so the order of calls decides the bytes: moving a call that takes an id changes the
 * output.
 */
#include "progression/NrbfWriter.h"

#include <deque>
#include <map>
#include <utility>

namespace gf {
namespace {

class Emitter {
public:
    Emitter(const NrbfGraph& g, std::vector<uint8_t>& out) : g_(g), out_(out), nodeIds_(g.nodes.size(), 0) {}

    bool Run() {
        if (g_.root >= g_.nodes.size()) return Fail("root index out of range");
        // The header carries the root's id, so the root is numbered before anything is written.
        nodeIds_[g_.root] = Next();
        Byte(uint8_t(NrbfRecordType::SerializedStreamHeader));
        I32(nodeIds_[g_.root]);
        I32(-1);  // header id
        I32(1);   // major version
        I32(0);   // minor version
        queue_.push_back(g_.root);
        while (!queue_.empty()) {
            const uint32_t n = queue_.front();
            queue_.pop_front();
            // A node gets its number when it is queued, so the id is already set here.
            if (!WriteNode(n, nodeIds_[n])) return false;
        }
        Byte(uint8_t(NrbfRecordType::MessageEnd));
        return true;
    }

    std::string error;

private:
    const NrbfGraph& g_;
    std::vector<uint8_t>& out_;
    std::vector<int32_t> nodeIds_;  // 0 = not numbered yet; reference-type nodes only
    std::deque<uint32_t> queue_;
    // Library name -> id of the BinaryLibrary record written for it.
    std::map<std::string, int32_t> libraryIds_;
    std::map<uint32_t, int32_t> classIds_;  // class index -> id of the record that carried it
    int32_t counter_ = 0;
    // Value-type objects now being written inside one another.
    int depth_ = 0;

    // Counts up before returning, so the first id is 1 and 0 stays free to mean "not numbered
    // yet".
    int32_t Next() { return ++counter_; }
    // Keeps the first reason and returns false, so callers can write `return Fail(...)`.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    void Byte(uint8_t b) { out_.push_back(b); }
    // Writes the low `bytes` bytes of v, lowest first: 300 in four bytes is 2C 01 00 00.
    void U64(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out_.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U64(uint32_t(v), 4); }
    void String(const std::string& s) {
        // The length in bytes goes first, seven bits at a time from the low end, with the high bit
        // set while more follow: 300 gives AC 02. The loop body runs once even for an empty
        // string, which is the single byte 00.
        uint64_t len = s.size();
        do {
            uint8_t b = len & 0x7f;
            len >>= 7;
            if (len) b |= 0x80;
            out_.push_back(b);
        } while (len);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Writes a BinaryLibrary record the first time a name is seen, so a first call must not fall
    // in the middle of another record.
    int32_t LibraryId(const std::string& lib) {
        auto it = libraryIds_.find(lib);
        if (it != libraryIds_.end()) return it->second;
        const int32_t id = Next();
        libraryIds_.emplace(lib, id);
        Byte(uint8_t(NrbfRecordType::BinaryLibrary));
        I32(id);
        String(lib);
        return id;
    }

    // Libraries are written before the record that first names them.
    void EnsureLibrary(const NrbfTypeInfo& t) {
        if (t.binaryType == NrbfBinaryType::Class) LibraryId(t.library);
    }

    void TypeInfoExtra(const NrbfTypeInfo& t) {
        switch (t.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray: Byte(uint8_t(t.primitive)); break;
            case NrbfBinaryType::SystemClass: String(t.className); break;
            case NrbfBinaryType::Class:
                String(t.className);
                // EnsureLibrary has run for this type before the record began, so this is only a
                // lookup; otherwise a library record would land inside the current one.
                I32(LibraryId(t.library));
                break;
            default: break;
        }
    }

    // Writes the bare value with no record byte or id. The kind and type must match exactly,
    // because a reader takes the width from the declared type alone.
    bool Primitive(const NrbfValue& v, NrbfPrimitive declared) {
        if (v.kind != NrbfValue::Kind::Primitive || v.primitive != declared)
            return Fail("value does not match its declared primitive type");
        const int size = NrbfPrimitiveSize(declared);
        if (size > 0) {
            U64(v.bits, size);
        } else if (declared == NrbfPrimitive::Char) {
            // A Char goes out as its text bytes with no length in front.
            out_.insert(out_.end(), v.text.begin(), v.text.end());
        } else if (declared == NrbfPrimitive::Decimal) {
            // A Decimal goes out as length-prefixed text.
            String(v.text);
        } else {
            return Fail("unsupported primitive type");
        }
        return true;
    }

    bool WriteValue(const NrbfValue& v, const NrbfTypeInfo& declared) {
        // A slot declared primitive holds only the value; in other slots a record byte chosen by
        // the value's own kind comes first.
        if (declared.binaryType == NrbfBinaryType::Primitive) return Primitive(v, declared.primitive);
        switch (v.kind) {
            case NrbfValue::Kind::Null: Byte(uint8_t(NrbfRecordType::ObjectNull)); return true;
            case NrbfValue::Kind::Primitive:
                // A boxed primitive in an object-typed slot.
                Byte(uint8_t(NrbfRecordType::MemberPrimitiveTyped));
                Byte(uint8_t(v.primitive));
                return Primitive(v, v.primitive);
            case NrbfValue::Kind::String:
                Byte(uint8_t(NrbfRecordType::BinaryObjectString));
                // Equal strings are not shared: each occurrence takes a new id and repeats its
                // text.
                I32(Next());
                String(v.text);
                return true;
            case NrbfValue::Kind::Node: break;
        }
        if (v.node >= g_.nodes.size()) return Fail("node index out of range");
        const NrbfNode& n = g_.nodes[v.node];
        if (n.kind == NrbfNode::Kind::Object && n.valueType) {
            // Value types are written by recursion, so one that contains itself would never end.
            // 64 levels pass and the 65th fails.
            if (++depth_ > 64) return Fail("value types nested too deeply");
            // If the last id was 6, this object becomes -7. The id is not kept in nodeIds_, so a
            // second use of the node gets another one.
            const bool ok = WriteNode(v.node, -Next());
            --depth_;
            return ok;
        }
        // Numbered before it is written, so a cycle or a second reference finds the id and does
        // not queue the node again.
        if (nodeIds_[v.node] == 0) {
            nodeIds_[v.node] = Next();
            queue_.push_back(v.node);
        }
        Byte(uint8_t(NrbfRecordType::MemberReference));
        I32(nodeIds_[v.node]);
        return true;
    }

    bool WriteNode(uint32_t index, int32_t id) {
        const NrbfNode& n = g_.nodes[index];
        return n.kind == NrbfNode::Kind::Object ? WriteObject(n, id) : WriteArray(n, id);
    }

    bool WriteObject(const NrbfNode& n, int32_t id) {
        if (n.classIndex >= g_.classes.size()) return Fail("class index out of range");
        const NrbfClass& c = g_.classes[n.classIndex];
        // The value loop below indexes memberTypes by value position, so the counts have to agree.
        if (c.memberNames.size() != c.memberTypes.size() || n.values.size() != c.memberNames.size())
            return Fail("member count mismatch in class " + c.name);
        // A layout is identified by its class-table entry: graphs share one entry per type.
        const uint32_t key = n.classIndex;
        auto seen = classIds_.find(key);
        if (seen != classIds_.end()) {
            Byte(uint8_t(NrbfRecordType::ClassWithId));
            I32(id);
            I32(seen->second);
        } else {
            // Library records go out before the class record starts. The object already has its
            // id, so a root numbered 1 is followed by library 2.
            int32_t libId = 0;
            if (!c.system) libId = LibraryId(c.library);
            for (const NrbfTypeInfo& t : c.memberTypes) EnsureLibrary(t);
            // Recorded before the members are written, so an instance of the same class nested in
            // them already becomes a ClassWithId. The id may be negative when a boxed value
            // carried the layout.
            classIds_.emplace(key, id);
            Byte(uint8_t(c.system ? NrbfRecordType::SystemClassWithMembersAndTypes
                                  : NrbfRecordType::ClassWithMembersAndTypes));
            I32(id);
            String(c.name);
            I32(int32_t(c.memberNames.size()));
            for (const std::string& m : c.memberNames) String(m);
            // Two passes: first one type byte per member, then the extra details of those types
            // that have them.
            for (const NrbfTypeInfo& t : c.memberTypes) Byte(uint8_t(t.binaryType));
            for (const NrbfTypeInfo& t : c.memberTypes) TypeInfoExtra(t);
            if (!c.system) I32(libId);
        }
        // Null members are written one by one; only arrays gather them into runs.
        for (size_t i = 0; i < n.values.size(); ++i)
            if (!WriteValue(n.values[i], c.memberTypes[i])) return false;
        return true;
    }

    bool WriteArray(const NrbfNode& n, int32_t id) {
        // Counts elements, not records: an array of five nulls has length 5 but one record of
        // contents.
        const int32_t length = int32_t(n.values.size());
        // A copy, because the object and string forms below replace it.
        NrbfTypeInfo element = n.elementType;
        switch (n.arrayForm) {
            case NrbfArrayForm::Binary:
                EnsureLibrary(element);
                Byte(uint8_t(NrbfRecordType::BinaryArray));
                I32(id);
                Byte(0);  // BinaryArrayTypeEnumeration Single: no lower bounds follow
                I32(1);   // rank
                I32(length);
                Byte(uint8_t(element.binaryType));
                TypeInfoExtra(element);
                break;
            case NrbfArrayForm::SinglePrimitive:
                if (element.binaryType != NrbfBinaryType::Primitive) return Fail("primitive array without primitive type");
                Byte(uint8_t(NrbfRecordType::ArraySinglePrimitive));
                I32(id);
                I32(length);
                Byte(uint8_t(element.primitive));
                break;
            case NrbfArrayForm::SingleObject:
            case NrbfArrayForm::SingleString:
                Byte(uint8_t(n.arrayForm == NrbfArrayForm::SingleObject ? NrbfRecordType::ArraySingleObject
                                                                       : NrbfRecordType::ArraySingleString));
                I32(id);
                I32(length);
                // These two records carry no element type; the form alone fixes it, and
                // n.elementType is not consulted.
                element = NrbfTypeInfo{n.arrayForm == NrbfArrayForm::SingleObject ? NrbfBinaryType::Object
                                                                                 : NrbfBinaryType::String,
                                       NrbfPrimitive::None, {}, {}};
                break;
        }
        for (size_t i = 0; i < n.values.size();) {
            // Runs exist only for non-primitive elements. A null in a primitive array goes on to
            // WriteValue, which refuses it.
            if (element.binaryType != NrbfBinaryType::Primitive && n.values[i].kind == NrbfValue::Kind::Null) {
                size_t run = 1;
                while (i + run < n.values.size() && n.values[i + run].kind == NrbfValue::Kind::Null) ++run;
                if (run == 1) {
                    Byte(uint8_t(NrbfRecordType::ObjectNull));
                } else if (run < 256) {
                    Byte(uint8_t(NrbfRecordType::ObjectNullMultiple256));
                    Byte(uint8_t(run));
                } else {
                    Byte(uint8_t(NrbfRecordType::ObjectNullMultiple));
                    I32(int32_t(run));
                }
                i += run;
                continue;
            }
            if (!WriteValue(n.values[i], element)) return false;
            ++i;
        }
        return true;
    }
};

}  // namespace

bool NrbfWriter::Write(const NrbfGraph& graph, std::vector<uint8_t>& out, std::string* error) {
    Emitter e(graph, out);
    const bool ok = e.Run();
    if (!ok && error) *error = e.error;
    return ok;
}

}  // namespace gf
