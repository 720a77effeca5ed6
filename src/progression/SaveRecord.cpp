/*
 * Converts save and achievement records to stream bytes and back, with an NrbfGraph as the middle
 * step. Encoding builds a graph that mirrors the serialized classes and passes it to NrbfWriter;
 * decoding lets NrbfReader build the graph, then a Decoder looks up members by name and checks
 * their types. The two directions share no table, so member and class names spelled out in the
 * graph builders must match those in the decoding functions. Unset lists, null elements and badges
 * listed twice survive the round trip.
 */
#include "progression/SaveRecord.h"

#include <map>
#include <type_traits>

#include "progression/NrbfReader.h"
#include "progression/NrbfWriter.h"

namespace gf {

// Fields not set here keep the defaults declared in SaveRecord. `now` starts the free-gift wait.
SaveRecord SaveRecord::New(bool music, bool sfx, NrbfDateTime now) {
    SaveRecord r;
    r.musicMuted = music;
    r.sfxMuted = sfx;
    r.timeSinceLastFreeGift = now;
    return r;
}

// Compares by content. Whether two list entries share one badge object is not compared.
bool operator==(const SaveRecord& a, const SaveRecord& b) {
    // The elements are shared pointers, whose own == would compare addresses, so two equal records
    // decoded separately would differ.
    auto badgesEqual = [](const auto& x, const auto& y) {
        // An unset list and an empty one are not equal.
        if (x.has_value() != y.has_value()) return false;
        if (!x) return true;
        if (x->size() != y->size()) return false;
        for (size_t i = 0; i < x->size(); ++i) {
            const auto& p = (*x)[i];
            const auto& q = (*y)[i];
            // Two nulls match, a null and a badge do not, and two badges compare by value.
            if (bool(p) != bool(q) || (p && !(*p == *q))) return false;
        }
        return true;
    };
    // Date-times compare with their kind here: a Utc stamp and an Unspecified one are different files.
    return a.currentTrail == b.currentTrail && a.currentBoostBadge == b.currentBoostBadge &&
           a.currentSkin == b.currentSkin && a.unlockedSkins == b.unlockedSkins &&
           a.unlockedTrails == b.unlockedTrails && badgesEqual(a.unlockedBadges, b.unlockedBadges) &&
           a.coinCount == b.coinCount && a.bestScore == b.bestScore && a.musicMuted == b.musicMuted &&
           a.sfxMuted == b.sfxMuted && a.allowPush == b.allowPush &&
           a.timeSinceLastFreeGift.raw == b.timeSinceLastFreeGift.raw &&
           a.roundsSinceLastEarnOpportunity == b.roundsSinceLastEarnOpportunity &&
           a.roundsSinceLastReviveOpportunity == b.roundsSinceLastReviveOpportunity &&
           a.freeGiftWaitTier == b.freeGiftWaitTier && a.generateTutorial == b.generateTutorial &&
           a.hasSeenAgreement == b.hasSeenAgreement && a.hasSeenSponsorBadgeOverlay == b.hasSeenSponsorBadgeOverlay &&
           a.hasSeenFirstReviveOpp == b.hasSeenFirstReviveOpp && a.hideBuyPrizeOverlay == b.hideBuyPrizeOverlay;
}

// ---- building graphs ------------------------------------------------------------------------

namespace {

const std::string kLib = kSaveLibraryName;

// All types made here name the same library, so the stream needs just one library record.
NrbfTypeInfo LibClass(const char* name) { return NrbfTypeInfo::Class(name, kLib); }

// Builds a graph, sharing one class layout per enum type; each enum value is its own boxed node,
// as the serializer boxes every value separately.
class GraphBuilder {
public:
    // Public so that the finished graph can be moved out. Nodes and classes are referred to by
    // index, which stays right while more are added.
    NrbfGraph g;

    // Returns the index of a new node holding `value`. Two calls with "Skin" give two nodes but
    // one class entry; the writer then spells out the layout once and points back to it the second
    // time, as it tells layouts apart by class index.
    uint32_t Enum(const char* type, int32_t value) {
        auto it = enumClasses_.find(type);
        if (it == enumClasses_.end()) {
            NrbfClass c;
            c.name = type;
            c.library = kLib;
            c.memberNames = {"value__"};
            c.memberTypes = {NrbfTypeInfo::Primitive(NrbfPrimitive::Int32)};
            it = enumClasses_.emplace(type, g.AddClass(std::move(c))).first;
        }
        NrbfNode n;
        n.kind = NrbfNode::Kind::Object;
        // Makes the writer put the value in place under a negative id instead of queueing it.
        n.valueType = true;
        n.classIndex = it->second;
        n.values = {NrbfValue::Int32(value)};
        return g.AddNode(std::move(n));
    }

    // `elementType` is the name of one element, such as "Skin"; the member that holds the array is
    // declared with the array name "Skin[]".
    uint32_t Array(const char* elementType, std::vector<NrbfValue> values) {
        NrbfNode n;
        n.kind = NrbfNode::Kind::Array;
        n.arrayForm = NrbfArrayForm::Binary;
        n.elementType = LibClass(elementType);
        n.values = std::move(values);
        return g.AddNode(std::move(n));
    }

    NrbfValue EnumArray(const char* elementType, const std::optional<std::vector<int32_t>>& values) {
        // An unset list becomes a null member, while an empty one becomes a real array of length
        // 0, so decoding can tell them apart.
        if (!values) return NrbfValue::Null();
        std::vector<NrbfValue> elements;
        elements.reserve(values->size());
        for (int32_t v : *values) elements.push_back(NrbfValue::Ref(Enum(elementType, v)));
        return NrbfValue::Ref(Array(elementType, std::move(elements)));
    }

private:
    // Enum type name -> index of its layout in g.classes.
    std::map<std::string, uint32_t> enumClasses_;
};

}  // namespace

// Builds the root class from parallel lists of names, types and values, then adds a node for each
// enum, array and badge.
NrbfGraph SaveRecordGraph(const SaveRecord& r) {
    GraphBuilder b;
    using P = NrbfPrimitive;

    NrbfClass root;
    root.name = "SaveLoadManager";
    root.library = kLib;
    // Names, types and the values pushed below go by position. A new member needs the same place
    // in all three lists, plus a line in SaveRecordFromGraph. Unequal counts, or a primitive of
    // another type than declared, make the writer fail.
    root.memberNames = {"currentTrail",
                        "currentBoostBadge",
                        "currentSkin",
                        "unlockedSkins",
                        "unlockedTrails",
                        "unlockedBadges",
                        "coinCount",
                        "bestScore",
                        "musicMuted",
                        "sfxMuted",
                        "allowPush",
                        "timeSinceLastFreeGift",
                        "roundsSinceLastEarnOpportunity",
                        "roundsSinceLastReviveOpportunity",
                        "freeGiftWaitTier",
                        "generateTutorial",
                        "hasSeenAgreement",
                        "hasSeenSponsorBadgeOverlay",
                        "hasSeenFirstReviveOpp",
                        "hideBuyPrizeOverlay"};
    // The nullable member is declared by the type of what it holds: the boxed enum when set,
    // the Nullable system type when empty.
    const NrbfTypeInfo boostType =
        r.currentBoostBadge ? LibClass("BoostBadge")
                            : NrbfTypeInfo::SystemClass("System.Nullable`1[[BoostBadge, " + kLib + "]]");
    // One entry per name above, in the same order. Enums and arrays are classes of the library;
    // plain numbers, flags and the date-time are primitives and are written without a record byte.
    root.memberTypes = {LibClass("Trail"),
                        boostType,
                        LibClass("Skin"),
                        LibClass("Skin[]"),
                        LibClass("Trail[]"),
                        LibClass("BoostBadgeEquipable[]"),
                        NrbfTypeInfo::Primitive(P::UInt32),
                        NrbfTypeInfo::Primitive(P::UInt32),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::DateTime),
                        NrbfTypeInfo::Primitive(P::Int32),
                        NrbfTypeInfo::Primitive(P::Int32),
                        NrbfTypeInfo::Primitive(P::Int32),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean),
                        NrbfTypeInfo::Primitive(P::Boolean)};
    const uint32_t rootClass = b.g.AddClass(std::move(root));
    NrbfNode rootNode;
    rootNode.classIndex = rootClass;
    // Added while still without values, so the root's index is known; the values are filled in at
    // the end, once the nodes they refer to exist.
    b.g.root = b.g.AddNode(std::move(rootNode));

    // Nodes are created in any order; the writer numbers them as it visits them.
    std::vector<NrbfValue> v;
    // With no boost set and all three lists present, the writer numbers the root 1, the library 2,
    // this enum -3, the skin -4 and the lists 5, 6 and 7. With a boost set, the boost takes -4 and
    // the later ones move up by one.
    v.push_back(NrbfValue::Ref(b.Enum("Trail", r.currentTrail)));
    v.push_back(r.currentBoostBadge ? NrbfValue::Ref(b.Enum("BoostBadge", *r.currentBoostBadge)) : NrbfValue::Null());
    v.push_back(NrbfValue::Ref(b.Enum("Skin", r.currentSkin)));
    v.push_back(b.EnumArray("Skin", r.unlockedSkins));
    v.push_back(b.EnumArray("Trail", r.unlockedTrails));
    if (r.unlockedBadges) {
        NrbfClass badge;
        badge.name = "BoostBadgeEquipable";
        badge.library = kLib;
        badge.memberNames = {"Type", "timeStamp", "remainingUsesTillExpired"};
        badge.memberTypes = {LibClass("BoostBadge"), NrbfTypeInfo::Primitive(P::DateTime),
                             NrbfTypeInfo::Primitive(P::Int32)};
        // Added even if the list turns out empty. The writer emits a layout only together with an
        // object, so an unused one leaves no trace in the stream.
        const uint32_t badgeClass = b.g.AddClass(std::move(badge));
        // Badge object -> its node, so that a badge listed twice stays one object. A list A, A, B
        // gives three elements but two nodes, and the first two elements refer to the same id.
        std::map<const BoostBadgeRecord*, uint32_t> shared;
        std::vector<NrbfValue> elements;
        for (const auto& p : *r.unlockedBadges) {
            // A null keeps its position in the list and never enters the map.
            if (!p) {
                elements.push_back(NrbfValue::Null());
                continue;
            }
            auto it = shared.find(p.get());
            if (it == shared.end()) {
                NrbfNode n;
                n.classIndex = badgeClass;
                // Same order as badge.memberNames. The type is a boxed enum node of its own, made
                // anew for each badge.
                n.values = {NrbfValue::Ref(b.Enum("BoostBadge", p->Type)), NrbfValue::DateTime(p->timeStamp),
                            NrbfValue::Int32(p->remainingUsesTillExpired)};
                it = shared.emplace(p.get(), b.g.AddNode(std::move(n))).first;
            }
            elements.push_back(NrbfValue::Ref(it->second));
        }
        v.push_back(NrbfValue::Ref(b.Array("BoostBadgeEquipable", std::move(elements))));
    } else {
        // No list at all: the member is null and the badge class is not added.
        v.push_back(NrbfValue::Null());
    }
    v.push_back(NrbfValue::UInt32(r.coinCount));
    v.push_back(NrbfValue::UInt32(r.bestScore));
    v.push_back(NrbfValue::Bool(r.musicMuted));
    v.push_back(NrbfValue::Bool(r.sfxMuted));
    v.push_back(NrbfValue::Bool(r.allowPush));
    v.push_back(NrbfValue::DateTime(r.timeSinceLastFreeGift));
    v.push_back(NrbfValue::Int32(r.roundsSinceLastEarnOpportunity));
    v.push_back(NrbfValue::Int32(r.roundsSinceLastReviveOpportunity));
    v.push_back(NrbfValue::Int32(r.freeGiftWaitTier));
    v.push_back(NrbfValue::Bool(r.generateTutorial));
    v.push_back(NrbfValue::Bool(r.hasSeenAgreement));
    v.push_back(NrbfValue::Bool(r.hasSeenSponsorBadgeOverlay));
    v.push_back(NrbfValue::Bool(r.hasSeenFirstReviveOpp));
    v.push_back(NrbfValue::Bool(r.hideBuyPrizeOverlay));
    // Reached by index, because adding nodes since then may have moved the root node in memory.
    b.g.nodes[b.g.root].values = std::move(v);
    // `g` is a member of a local object, which a plain return would copy; the move avoids that.
    return std::move(b.g);
}

// One object with five flags and no further nodes, so its graph holds a single class and a single
// node.
NrbfGraph GameCenterRecordGraph(const GameCenterRecord& r) {
    NrbfGraph g;
    NrbfClass c;
    c.name = "GameCenterSaveLoadManager";
    c.library = kLib;
    c.memberNames = {"survivedGrass", "survivedIce", "survivedLava", "survivedSpace", "survivedAll"};
    // The count has to equal the number of names above, or the writer refuses the graph.
    c.memberTypes.assign(5, NrbfTypeInfo::Primitive(NrbfPrimitive::Boolean));
    const uint32_t cls = g.AddClass(std::move(c));
    NrbfNode n;
    n.classIndex = cls;
    n.values = {NrbfValue::Bool(r.survivedGrass), NrbfValue::Bool(r.survivedIce), NrbfValue::Bool(r.survivedLava),
                NrbfValue::Bool(r.survivedSpace), NrbfValue::Bool(r.survivedAll)};
    g.root = g.AddNode(std::move(n));
    return g;
}

namespace {
std::vector<uint8_t> WriteGraph(const NrbfGraph& g) {
    std::vector<uint8_t> out;
    // Only a starting capacity; the buffer grows if the stream is longer.
    out.reserve(1536);
    // The graphs built above are consistent by construction; a failure here is a bug in them.
    NrbfWriter::Write(g, out);
    return out;
}
}  // namespace

std::vector<uint8_t> EncodeSaveRecord(const SaveRecord& r) { return WriteGraph(SaveRecordGraph(r)); }
std::vector<uint8_t> EncodeGameCenterRecord(const GameCenterRecord& r) { return WriteGraph(GameCenterRecordGraph(r)); }

// ---- reading graphs -------------------------------------------------------------------------

namespace {

// Reads typed values out of a graph. Members are found by name, so their order in the file does
// not matter and extra ones are ignored. Failing checks leave the first reason in `error` and
// return false or null, which lets callers chain them with &&. Returned pointers point into the
// graph, which must outlive their use.
class Decoder {
public:
    explicit Decoder(const NrbfGraph& g) : g_(g) {}
    std::string error;

    bool Fail(const std::string& why) {
        // A later, vaguer message does not replace the first one, which is closest to the cause.
        if (error.empty()) error = why;
        return false;
    }

    // Gives null for a value that is no node, an index out of range or a node of the other kind.
    // It sets no error; the caller words that, since it knows what was expected.
    const NrbfNode* Node(const NrbfValue& v, NrbfNode::Kind kind) const {
        if (v.kind != NrbfValue::Kind::Node || v.node >= g_.nodes.size()) return nullptr;
        const NrbfNode& n = g_.nodes[v.node];
        return n.kind == kind ? &n : nullptr;
    }

    // Checks index and kind before asking for the class, since an array has none. This has to pass
    // before members of the root are read.
    bool Root(const char* className) {
        if (g_.root >= g_.nodes.size() || g_.nodes[g_.root].kind != NrbfNode::Kind::Object)
            return Fail("the root is not an object");
        const std::string& name = g_.ClassOf(g_.nodes[g_.root]).name;
        if (name != className) return Fail("the root is a " + name + ", not a " + className);
        return true;
    }

    // A missing member is an error, not a default. A member added to the format therefore makes
    // files written without it fail to decode, unless its absence is handled where it is read.
    const NrbfValue* Member(uint32_t node, const char* name) {
        const NrbfValue* v = g_.Member(node, name);
        if (!v) Fail(std::string("member ") + name + " is missing");
        return v;
    }

    bool Primitive(uint32_t node, const char* name, NrbfPrimitive p, uint64_t& bits) {
        const NrbfValue* v = Member(node, name);
        if (!v) return false;
        // The stored type must be exactly `p`: an Int32 in place of a UInt32 is refused, not
        // converted.
        if (!v->IsPrimitive(p)) return Fail(std::string("member ") + name + " has the wrong type");
        bits = v->bits;
        return true;
    }
    // Turns the raw 64 bits into T. A bool is true for any nonzero bits, a date-time keeps all 64
    // bits and so its kind, and a number keeps the low bits that fit T. `out` is written only on
    // success.
    template <class T>
    bool Get(uint32_t node, const char* name, NrbfPrimitive p, T& out) {
        uint64_t bits;
        if (!Primitive(node, name, p, bits)) return false;
        if constexpr (std::is_same_v<T, bool>)
            out = bits != 0;
        else if constexpr (std::is_same_v<T, NrbfDateTime>)
            out = NrbfDateTime{bits};
        else
            out = T(bits);
        return true;
    }

    // A boxed enum value of type `enumName`.
    bool Enum(const NrbfValue& v, const char* enumName, const std::string& what, int32_t& out) {
        const NrbfNode* n = Node(v, NrbfNode::Kind::Object);
        // The class name must match, so a Trail value in a Skin slot is refused even though both
        // are stored as one Int32.
        if (!n || g_.ClassOf(*n).name != enumName) return Fail(what + " is not a " + enumName);
        const NrbfClass& c = g_.ClassOf(*n);
        // The layout comes from the file, so it is checked as well: exactly one Int32 member named
        // value__, the shape GraphBuilder::Enum writes.
        if (c.memberNames.size() != 1 || c.memberNames[0] != "value__" || n->values.size() != 1 ||
            !n->values[0].IsPrimitive(NrbfPrimitive::Int32))
            return Fail(what + " is not an enumeration value");
        // Takes the low 32 bits and reads them as signed: FFFFFFFF becomes -1.
        out = int32_t(uint32_t(n->values[0].bits));
        return true;
    }

    bool EnumMember(uint32_t node, const char* name, const char* enumName, int32_t& out) {
        const NrbfValue* v = Member(node, name);
        // If the member is missing, Member has already recorded why.
        return v && Enum(*v, enumName, std::string("member ") + name, out);
    }

    // A null result has two meanings. With `isNull` true the member holds null, which is valid;
    // with it false something failed and `error` is set. Callers test `isNull` first and start it
    // at false, because it is not written when the member is missing.
    const NrbfNode* ArrayMember(uint32_t node, const char* name, bool& isNull) {
        const NrbfValue* v = Member(node, name);
        if (!v) return nullptr;
        isNull = v->kind == NrbfValue::Kind::Null;
        if (isNull) return nullptr;
        const NrbfNode* a = Node(*v, NrbfNode::Kind::Array);
        if (!a) Fail(std::string("member ") + name + " is not an array");
        return a;
    }

    bool EnumArray(uint32_t node, const char* name, const char* enumName, std::optional<std::vector<int32_t>>& out) {
        bool isNull = false;
        const NrbfNode* a = ArrayMember(node, name, isNull);
        if (isNull) {
            // The counterpart of the null that GraphBuilder::EnumArray writes for an unset list.
            out.reset();
            return true;
        }
        if (!a) return false;
        // Makes the list present even when the array has no elements.
        out.emplace();
        out->reserve(a->values.size());
        for (const NrbfValue& e : a->values) {
            int32_t x;
            // A null element fails here too, since Enum needs a node. The partly filled list stays
            // in `out`, which the caller drops.
            if (!Enum(e, enumName, std::string("an element of ") + name, x)) return false;
            out->push_back(x);
        }
        return true;
    }

    bool Badges(uint32_t node, std::optional<std::vector<std::shared_ptr<BoostBadgeRecord>>>& out) {
        bool isNull = false;
        const NrbfNode* a = ArrayMember(node, "unlockedBadges", isNull);
        if (isNull) {
            out.reset();
            return true;
        }
        if (!a) return false;
        out.emplace();
        // Node index -> decoded badge, the reverse of the map in SaveRecordGraph. Elements that
        // refer to nodes 9, 9 and 12 give two records, with the first two entries pointing to the
        // same one.
        std::map<uint32_t, std::shared_ptr<BoostBadgeRecord>> shared;
        for (const NrbfValue& e : a->values) {
            if (e.kind == NrbfValue::Kind::Null) {
                out->push_back(nullptr);
                continue;
            }
            const NrbfNode* b = Node(e, NrbfNode::Kind::Object);
            // Node has checked the index, so e.node can be used as a key and for member lookups
            // below.
            if (!b || g_.ClassOf(*b).name != "BoostBadgeEquipable")
                return Fail("an element of unlockedBadges is not a BoostBadgeEquipable");
            auto it = shared.find(e.node);
            if (it == shared.end()) {
                auto rec = std::make_shared<BoostBadgeRecord>();
                // A badge enters the map only when its three members have been read, so a failed
                // one is never shared.
                if (!EnumMember(e.node, "Type", "BoostBadge", rec->Type) ||
                    !Get(e.node, "timeStamp", NrbfPrimitive::DateTime, rec->timeStamp) ||
                    !Get(e.node, "remainingUsesTillExpired", NrbfPrimitive::Int32, rec->remainingUsesTillExpired))
                    return false;
                it = shared.emplace(e.node, std::move(rec)).first;
            }
            out->push_back(it->second);
        }
        return true;
    }

private:
    const NrbfGraph& g_;
};

}  // namespace

// Decodes into a local record and hands it over at the end, so a failure halfway leaves `out` as
// it was.
bool SaveRecordFromGraph(const NrbfGraph& g, SaveRecord& out, std::string* error) {
    Decoder d(g);
    SaveRecord r;
    using P = NrbfPrimitive;
    const uint32_t root = g.root;
    // The root check comes first, because the member lookups that follow assume the root is an
    // object of this class.
    bool ok = d.Root("SaveLoadManager") && d.EnumMember(root, "currentTrail", "Trail", r.currentTrail);
    if (ok) {
        const NrbfValue* boost = d.Member(root, "currentBoostBadge");
        ok = boost != nullptr;
        // Decided by the value alone: the type declared for this member differs between a set and
        // an empty boost and is not looked at.
        if (ok && boost->kind == NrbfValue::Kind::Null) {
            r.currentBoostBadge.reset();
        } else if (ok) {
            int32_t b = 0;
            ok = d.Enum(*boost, "BoostBadge", "member currentBoostBadge", b);
            // If Enum failed, this stores 0 in a record that is about to be dropped.
            r.currentBoostBadge = b;
        }
    }
    // Stops at the first failure, so the reported reason is for the first bad member in this
    // order. The type given for each primitive must be the one declared in SaveRecordGraph.
    ok = ok && d.EnumMember(root, "currentSkin", "Skin", r.currentSkin) &&
         d.EnumArray(root, "unlockedSkins", "Skin", r.unlockedSkins) &&
         d.EnumArray(root, "unlockedTrails", "Trail", r.unlockedTrails) && d.Badges(root, r.unlockedBadges) &&
         d.Get(root, "coinCount", P::UInt32, r.coinCount) && d.Get(root, "bestScore", P::UInt32, r.bestScore) &&
         d.Get(root, "musicMuted", P::Boolean, r.musicMuted) && d.Get(root, "sfxMuted", P::Boolean, r.sfxMuted) &&
         d.Get(root, "allowPush", P::Boolean, r.allowPush) &&
         d.Get(root, "timeSinceLastFreeGift", P::DateTime, r.timeSinceLastFreeGift) &&
         d.Get(root, "roundsSinceLastEarnOpportunity", P::Int32, r.roundsSinceLastEarnOpportunity) &&
         d.Get(root, "roundsSinceLastReviveOpportunity", P::Int32, r.roundsSinceLastReviveOpportunity) &&
         d.Get(root, "freeGiftWaitTier", P::Int32, r.freeGiftWaitTier) &&
         d.Get(root, "generateTutorial", P::Boolean, r.generateTutorial) &&
         d.Get(root, "hasSeenAgreement", P::Boolean, r.hasSeenAgreement) &&
         d.Get(root, "hasSeenSponsorBadgeOverlay", P::Boolean, r.hasSeenSponsorBadgeOverlay) &&
         d.Get(root, "hasSeenFirstReviveOpp", P::Boolean, r.hasSeenFirstReviveOpp) &&
         d.Get(root, "hideBuyPrizeOverlay", P::Boolean, r.hideBuyPrizeOverlay);
    if (!ok) {
        if (error) *error = d.error;
        return false;
    }
    // Reached only when all members were read.
    out = std::move(r);
    return true;
}

// Same scheme as SaveRecordFromGraph: five flags read by name into a local record, copied out only
// if all are there.
bool GameCenterRecordFromGraph(const NrbfGraph& g, GameCenterRecord& out, std::string* error) {
    Decoder d(g);
    GameCenterRecord r;
    using P = NrbfPrimitive;
    const uint32_t root = g.root;
    const bool ok = d.Root("GameCenterSaveLoadManager") && d.Get(root, "survivedGrass", P::Boolean, r.survivedGrass) &&
                    d.Get(root, "survivedIce", P::Boolean, r.survivedIce) &&
                    d.Get(root, "survivedLava", P::Boolean, r.survivedLava) &&
                    d.Get(root, "survivedSpace", P::Boolean, r.survivedSpace) &&
                    d.Get(root, "survivedAll", P::Boolean, r.survivedAll);
    if (!ok) {
        if (error) *error = d.error;
        return false;
    }
    out = r;
    return true;
}

// The second step runs only if the stream parsed, so `error` comes from the step that failed. The
// record holds its own copies, so the graph can go when this returns.
bool DecodeSaveRecord(std::span<const uint8_t> bytes, SaveRecord& out, std::string* error) {
    NrbfGraph g;
    return NrbfReader::Read(bytes, g, error) && SaveRecordFromGraph(g, out, error);
}

// A regular save given here parses as a stream but is refused at the root check, and the reason
// names both classes.
bool DecodeGameCenterRecord(std::span<const uint8_t> bytes, GameCenterRecord& out, std::string* error) {
    NrbfGraph g;
    return NrbfReader::Read(bytes, g, error) && GameCenterRecordFromGraph(g, out, error);
}

}  // namespace gf
