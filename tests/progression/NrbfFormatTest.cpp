// The save-file encoding: byte-identical output for the reference files, the numbering and layout
// rules behind them, and a reader that turns every malformed stream into a clean failure.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "progression/NrbfReader.h"
#include "progression/NrbfWriter.h"
#include "progression/SaveDump.h"
#include "progression/SaveRecord.h"

namespace gf {
namespace {

using Bytes = std::vector<uint8_t>;
using Json = nlohmann::json;

const std::string kFixtures = std::string(GF_SOURCE_DIR) + "/tests/progression/fixtures/";

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(kFixtures + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json ReadJson(const std::string& name) {
    std::ifstream in(kFixtures + name);
    return Json::parse(in);
}

NrbfDateTime DateFromJson(const Json& j) {
    const std::string kind = j.at("kind");
    const auto k = kind == "Utc" ? NrbfDateTime::Kind::Utc
                   : kind == "Local" ? NrbfDateTime::Kind::Local
                                     : NrbfDateTime::Kind::Unspecified;
    return NrbfDateTime::FromTicks(j.at("ticks").get<uint64_t>(), k);
}

// The values of a reference file, built without looking at its bytes.
SaveRecord SaveFromJson(const Json& j) {
    SaveRecord r;
    r.currentTrail = j.at("currentTrail");
    if (!j.at("currentBoostBadge").is_null()) r.currentBoostBadge = j.at("currentBoostBadge").get<int32_t>();
    r.currentSkin = j.at("currentSkin");
    auto ints = [&](const char* k) -> std::optional<std::vector<int32_t>> {
        if (j.at(k).is_null()) return std::nullopt;
        return j.at(k).get<std::vector<int32_t>>();
    };
    r.unlockedSkins = ints("unlockedSkins");
    r.unlockedTrails = ints("unlockedTrails");
    if (!j.at("unlockedBadges").is_null()) {
        r.unlockedBadges.emplace();
        for (const Json& b : j.at("unlockedBadges"))
            r.unlockedBadges->push_back(std::make_shared<BoostBadgeRecord>(
                BoostBadgeRecord{b.at("Type"), DateFromJson(b.at("timeStamp")), b.at("remainingUsesTillExpired")}));
    }
    r.coinCount = j.at("coinCount");
    r.bestScore = j.at("bestScore");
    r.musicMuted = j.at("musicMuted");
    r.sfxMuted = j.at("sfxMuted");
    r.allowPush = j.at("allowPush");
    r.timeSinceLastFreeGift = DateFromJson(j.at("timeSinceLastFreeGift"));
    r.roundsSinceLastEarnOpportunity = j.at("roundsSinceLastEarnOpportunity");
    r.roundsSinceLastReviveOpportunity = j.at("roundsSinceLastReviveOpportunity");
    r.freeGiftWaitTier = j.at("freeGiftWaitTier");
    r.generateTutorial = j.at("generateTutorial");
    r.hasSeenAgreement = j.at("hasSeenAgreement");
    r.hasSeenSponsorBadgeOverlay = j.at("hasSeenSponsorBadgeOverlay");
    r.hasSeenFirstReviveOpp = j.at("hasSeenFirstReviveOpp");
    r.hideBuyPrizeOverlay = j.at("hideBuyPrizeOverlay");
    return r;
}

GameCenterRecord GameCenterFromJson(const Json& j) {
    return {j.at("survivedGrass"), j.at("survivedIce"), j.at("survivedLava"), j.at("survivedSpace"),
            j.at("survivedAll")};
}

std::string Hex(const Bytes& b, size_t at) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "first difference at 0x%zx", at);
    return buf;
}

::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual) {
    const size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i)
        if (expected[i] != actual[i]) return ::testing::AssertionFailure() << Hex(expected, i);
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " vs " << actual.size();
    return ::testing::AssertionSuccess();
}

const char* const kSaveFixtures[] = {"default_save", "full_save"};
const char* const kGameCenterFixtures[] = {"default_gc", "gc_mixed"};

// ---- reference files --------------------------------------------------------------------

TEST(NrbfFormat, ValuesOfEachReferenceSaveEncodeToItsExactBytes) {
    for (const char* name : kSaveFixtures) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(std::string(name) + ".dat");
        EXPECT_TRUE(SameBytes(file, EncodeSaveRecord(SaveFromJson(ReadJson(std::string(name) + ".json")))));
    }
    for (const char* name : kGameCenterFixtures) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(std::string(name) + ".dat");
        EXPECT_TRUE(
            SameBytes(file, EncodeGameCenterRecord(GameCenterFromJson(ReadJson(std::string(name) + ".json")))));
    }
}

TEST(NrbfFormat, EachReferenceFileReadsToItsValuesAndWritesBackUnchanged) {
    for (const char* name : kSaveFixtures) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(std::string(name) + ".dat");
        SaveRecord r;
        std::string error;
        ASSERT_TRUE(DecodeSaveRecord(file, r, &error)) << error;
        EXPECT_TRUE(r == SaveFromJson(ReadJson(std::string(name) + ".json")));
        EXPECT_TRUE(SameBytes(file, EncodeSaveRecord(r)));
        // The generic layer alone also reproduces the stream.
        NrbfGraph g;
        ASSERT_TRUE(NrbfReader::Read(file, g, &error)) << error;
        Bytes again;
        ASSERT_TRUE(NrbfWriter::Write(g, again, &error)) << error;
        EXPECT_TRUE(SameBytes(file, again));
    }
    for (const char* name : kGameCenterFixtures) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(std::string(name) + ".dat");
        GameCenterRecord r;
        ASSERT_TRUE(DecodeGameCenterRecord(file, r));
        EXPECT_EQ(r, GameCenterFromJson(ReadJson(std::string(name) + ".json")));
        EXPECT_TRUE(SameBytes(file, EncodeGameCenterRecord(r)));
    }
}

TEST(NrbfFormat, DumpShowsEveryMemberAsTheReferenceValuesDo) {
    for (const char* name : {"default_save", "full_save", "default_gc", "gc_mixed"}) {
        SCOPED_TRACE(name);
        std::string json, error;
        ASSERT_TRUE(SaveFileToJson(ReadFixture(std::string(name) + ".dat"), json, error)) << error;
        EXPECT_EQ(Json::parse(json), ReadJson(std::string(name) + ".json"));
    }
}

TEST(NrbfFormat, EveryTruncationOfAReferenceFileFailsCleanly) {
    for (const char* name : {"default_save", "full_save", "default_gc", "gc_mixed"}) {
        const Bytes file = ReadFixture(std::string(name) + ".dat");
        for (size_t len = 0; len < file.size(); ++len) {
            const std::span<const uint8_t> cut(file.data(), len);
            NrbfGraph g;
            std::string error;
            EXPECT_FALSE(NrbfReader::Read(cut, g, &error)) << name << " cut to " << len;
            EXPECT_FALSE(error.empty());
            SaveRecord s;
            GameCenterRecord c;
            EXPECT_FALSE(DecodeSaveRecord(cut, s)) << name << " cut to " << len;
            EXPECT_FALSE(DecodeGameCenterRecord(cut, c)) << name << " cut to " << len;
        }
    }
}

// ---- the rules the bytes follow ---------------------------------------------------------

std::shared_ptr<BoostBadgeRecord> Badge(int32_t type, uint64_t ticks = 0, int32_t uses = 3) {
    return std::make_shared<BoostBadgeRecord>(BoostBadgeRecord{
        type, ticks ? NrbfDateTime::FromTicks(ticks, NrbfDateTime::Kind::Utc) : NrbfDateTime::MinValue(), uses});
}

// Sizes from the layout of the format: the root part, then each array, each badge object, and
// MessageEnd. Any slip in numbering, metadata reuse or record choice changes one of them.
size_t ExpectedSize(const SaveRecord& r) {
    size_t n = r.currentBoostBadge ? 718 : 764;
    if (r.unlockedSkins) n += 4 + 24 + 13 * r.unlockedSkins->size();
    if (r.unlockedTrails) n += 4 + 25 + 13 * r.unlockedTrails->size();
    if (r.unlockedBadges) {
        n += 4 + 39 + 5 * r.unlockedBadges->size();
        for (size_t i = 0; i < r.unlockedBadges->size(); ++i)
            n += i == 0 ? (r.currentBoostBadge ? 118 : 143) : 34;
    }
    return n + 1;
}

SaveRecord With(std::function<void(SaveRecord&)> change) {
    SaveRecord r = SaveRecord::New(false, false, NrbfDateTime::FromTicks(639335376000000000, NrbfDateTime::Kind::Utc));
    change(r);
    return r;
}

TEST(NrbfFormat, RecordsOfAnyShapeHaveTheSerializersSizesAndRoundTrip) {
    struct Case {
        const char* what;
        SaveRecord record;
    };
    const Case cases[] = {
        {"new record", With([](SaveRecord&) {})},
        {"boost equipped, set to 0", With([](SaveRecord& r) {
             r.currentBoostBadge = 0;
             r.unlockedBadges = {{Badge(0)}};
         })},
        {"boosts owned, none equipped",
         With([](SaveRecord& r) { r.unlockedBadges = {{Badge(2), Badge(4, 639335367301234567, 1), Badge(5)}}; })},
        {"empty arrays", With([](SaveRecord& r) {
             r.unlockedSkins = std::vector<int32_t>{};
             r.unlockedTrails = std::vector<int32_t>{};
             r.unlockedBadges = std::vector<std::shared_ptr<BoostBadgeRecord>>{};
         })},
        {"null arrays", With([](SaveRecord& r) {
             r.unlockedSkins.reset();
             r.unlockedTrails.reset();
         })},
        {"every item", With([](SaveRecord& r) {
             r.unlockedSkins.emplace();
             for (int i = 0; i < 30; ++i) r.unlockedSkins->push_back(i);
             r.unlockedTrails.emplace();
             for (int i = 0; i < 35; ++i) r.unlockedTrails->push_back(i);
             r.unlockedBadges.emplace();
             for (int i = 0; i < 6; ++i) r.unlockedBadges->push_back(Badge(i, 639335367301234567 + i, i));
             r.currentBoostBadge = 3;
         })},
        {"values outside the enumerations", With([](SaveRecord& r) {
             r.currentSkin = 99;
             r.currentTrail = -1;
             r.currentBoostBadge = 1000000;
             r.unlockedSkins = std::vector<int32_t>{99, -1};
             r.unlockedBadges = {{Badge(1000000)}};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = EncodeSaveRecord(c.record);
        EXPECT_EQ(bytes.size(), ExpectedSize(c.record));
        SaveRecord back;
        std::string error;
        ASSERT_TRUE(DecodeSaveRecord(bytes, back, &error)) << error;
        EXPECT_TRUE(back == c.record);
        EXPECT_TRUE(SameBytes(bytes, EncodeSaveRecord(back)));
    }
}

TEST(NrbfFormat, EnumValuesAreBoxedAndReuseTheFirstRecordOfTheirType) {
    // full_save: 1 root, 2 library, -3 Trail, -4 BoostBadge, -5 Skin, arrays 6 7 8, the skin
    // elements -9..-11 and trail elements -12..-14, badges 15 16, their types -17 -18.
    const Bytes b = EncodeSaveRecord(SaveFromJson(ReadJson("full_save.json")));
    auto i32 = [&](size_t at) { return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    EXPECT_EQ(b[0x240], 0x05);
    EXPECT_EQ(i32(0x241), -3);
    EXPECT_EQ(b[0x2f2], 0x01);  // first skin element: ClassWithId
    EXPECT_EQ(i32(0x2f3), -9);
    EXPECT_EQ(i32(0x2f7), -5);  // reuses the Skin record written for currentSkin
    EXPECT_EQ(b[0x38a], 0x05);  // the first badge carries its class
    EXPECT_EQ(i32(0x38b), 15);
    EXPECT_EQ(b[0x3e7], 0x01);  // its Type reuses the BoostBadge record of currentBoostBadge
    EXPECT_EQ(i32(0x3e8), -17);
    EXPECT_EQ(i32(0x3ec), -4);
    EXPECT_EQ(b[0x400], 0x01);  // the second badge reuses the first one's class
    EXPECT_EQ(i32(0x401), 16);
    EXPECT_EQ(i32(0x405), 15);
}

TEST(NrbfFormat, NullElementsAndSharedBadgesAreWrittenAsTheSerializerDoes) {
    struct Case {
        size_t nulls;
        std::vector<uint8_t> run;  // the bytes that stand for the run of nulls
    };
    const Case cases[] = {{1, {0x0a}}, {2, {0x0d, 0x02}}, {255, {0x0d, 0xff}}, {256, {0x0e, 0x00, 0x01, 0x00, 0x00}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nulls);
        SaveRecord r = With([&](SaveRecord& s) {
            s.unlockedBadges.emplace(c.nulls, nullptr);
            s.unlockedBadges->push_back(Badge(1));
        });
        const Bytes bytes = EncodeSaveRecord(r);
        // The badge array header is followed by the run, then the reference to the one badge.
        const Bytes header = {0x13, 'B', 'o', 'o', 's', 't', 'B', 'a', 'd', 'g', 'e', 'E', 'q', 'u', 'i', 'p', 'a', 'b', 'l', 'e'};
        auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
        ASSERT_NE(at, bytes.end());
        const size_t runAt = size_t(at - bytes.begin()) + header.size() + 4;
        EXPECT_TRUE(SameBytes(c.run, Bytes(bytes.begin() + long(runAt), bytes.begin() + long(runAt + c.run.size()))));
        EXPECT_EQ(bytes[runAt + c.run.size()], 0x09);
        SaveRecord back;
        ASSERT_TRUE(DecodeSaveRecord(bytes, back));
        EXPECT_TRUE(back == r);
        EXPECT_TRUE(SameBytes(bytes, EncodeSaveRecord(back)));
    }

    // The same object twice: two references, one object record; read back as one shared object.
    auto shared = Badge(5, 639335367301234567, 2);
    SaveRecord r = With([&](SaveRecord& s) { s.unlockedBadges = {{shared, shared}}; });
    const Bytes bytes = EncodeSaveRecord(r);
    EXPECT_EQ(bytes.size(), ExpectedSize(With([&](SaveRecord& s) { s.unlockedBadges = {{shared}}; })) + 5);
    SaveRecord back;
    ASSERT_TRUE(DecodeSaveRecord(bytes, back));
    ASSERT_EQ(back.unlockedBadges->size(), 2u);
    EXPECT_EQ((*back.unlockedBadges)[0], (*back.unlockedBadges)[1]);
    EXPECT_TRUE(SameBytes(bytes, EncodeSaveRecord(back)));
}

TEST(NrbfFormat, DateTimesKeepTheirKindBits) {
    const auto utc = NrbfDateTime::FromTicks(639335376000000000, NrbfDateTime::Kind::Utc);
    EXPECT_EQ(utc.raw, 0x48DF60231AD22000u);
    EXPECT_EQ(NrbfDateTime::MinValue().raw, 0u);
    EXPECT_EQ(NrbfDateTime::FromTicks(0, NrbfDateTime::Kind::Utc).raw, 0x4000000000000000u);
    // A Local value is kept verbatim, never converted.
    SaveRecord r = With([](SaveRecord& s) {
        s.timeSinceLastFreeGift = NrbfDateTime::FromTicks(639335376000000000, NrbfDateTime::Kind::Local);
    });
    SaveRecord back;
    ASSERT_TRUE(DecodeSaveRecord(EncodeSaveRecord(r), back));
    EXPECT_EQ(back.timeSinceLastFreeGift.raw, r.timeSinceLastFreeGift.raw);
    EXPECT_EQ(back.timeSinceLastFreeGift.kind(), NrbfDateTime::Kind::Local);

    const auto now = NrbfDateTime::UtcNow();
    EXPECT_EQ(now.kind(), NrbfDateTime::Kind::Utc);
    EXPECT_GT(now.ticks(), 639000000000000000u);  // after 2025
    EXPECT_LT(now.ticks(), NrbfDateTime::kMaxTicks);
}

TEST(NrbfFormat, AFileWrittenUnderAnotherLibraryNameStillLoads) {
    NrbfGraph g = SaveRecordGraph(SaveFromJson(ReadJson("default_save.json")));
    for (NrbfClass& c : g.classes) {
        if (!c.system) c.library = "OtherLib";
        for (NrbfTypeInfo& t : c.memberTypes) {
            if (t.binaryType == NrbfBinaryType::Class) t.library = "OtherLib";
            if (t.binaryType == NrbfBinaryType::SystemClass) t.className = "System.Nullable`1[[BoostBadge, OtherLib]]";
        }
    }
    for (NrbfNode& n : g.nodes)
        if (n.kind == NrbfNode::Kind::Array) n.elementType.library = "OtherLib";
    Bytes bytes;
    ASSERT_TRUE(NrbfWriter::Write(g, bytes));
    SaveRecord r;
    ASSERT_TRUE(DecodeSaveRecord(bytes, r));
    EXPECT_TRUE(r == SaveFromJson(ReadJson("default_save.json")));
}

// ---- hostile input ----------------------------------------------------------------------

// A stream of one record after the header and library, for hand-made cases.
Bytes Stream(std::initializer_list<Bytes> records, int32_t root = 1) {
    Bytes b = {0x00};
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(root) >> (8 * i)));
    const Bytes rest = {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 0x0c, 2, 0, 0, 0, 3, 'L', 'i', 'b'};
    b.insert(b.end(), rest.begin(), rest.end());
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}

// ClassWithMembersAndTypes id 1 "C" with one member "m" declared as `type` + `extra`, then `value`.
Bytes OneMemberClass(uint8_t type, Bytes extra, Bytes value) {
    Bytes b = {0x05, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'm', type};
    b.insert(b.end(), extra.begin(), extra.end());
    const Bytes lib = {2, 0, 0, 0};
    b.insert(b.end(), lib.begin(), lib.end());
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

TEST(NrbfFormat, MalformedStreamsAreRejectedWithAReason) {
    const Bytes objArray = {0x02};  // member declared Object
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a header", {0x0b}},
        {"wrong version", {0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 0, 0, 0, 0, 0x0b}},
        {"no root object", Stream({{0x0b}})},
        {"unknown record type", Stream({{0x63}})},
        {"reference to a missing object", Stream({OneMemberClass(0x02, {}, {0x09, 7, 0, 0, 0}), {0x0b}})},
        {"unknown library", Stream({{0x05, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 9, 0, 0, 0}, {0x0b}})},
        {"negative member count", Stream({{0x05, 1, 0, 0, 0, 1, 'C', 0xff, 0xff, 0xff, 0xff}, {0x0b}})},
        {"member count beyond the data", Stream({{0x05, 1, 0, 0, 0, 1, 'C', 0x00, 0x00, 0x00, 0x10}, {0x0b}})},
        {"string longer than the data", Stream({{0x06, 1, 0, 0, 0, 0xff, 0xff, 0x03}, {0x0b}})},
        {"string length of six bytes", Stream({{0x06, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}, {0x0b}})},
        {"array longer than the data",
         Stream({{0x0f, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x08}, {0x0b}})},
        {"object array longer than the limit", Stream({{0x10, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x0a}, {0x0b}})},
        {"object array longer than the data", Stream({{0x10, 1, 0, 0, 0, 0xe8, 0x03, 0, 0, 0x0a}})},
        {"huge run of nulls", Stream({{0x10, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0x0e, 0xfe, 0xff, 0xff, 0x7f}, {0x0b}})},
        {"null run longer than the array", Stream({{0x10, 1, 0, 0, 0, 2, 0, 0, 0, 0x0d, 3}, {0x0b}})},
        {"null run in a member", Stream({OneMemberClass(0x02, {}, {0x0d, 2}), {0x0b}})},
        {"negative array length", Stream({{0x10, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, {0x0b}})},
        {"rectangular array", Stream({{0x07, 1, 0, 0, 0, 2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x02, 0x0a}, {0x0b}})},
        {"bad primitive type", Stream({OneMemberClass(0x00, {0x12}, {}), {0x0b}})},
        {"bad member type", Stream({OneMemberClass(0x09, {}, {}), {0x0b}})},
        {"class id refers to no class", Stream({{0x01, 1, 0, 0, 0, 5, 0, 0, 0}, {0x0b}})},
        {"members without types", Stream({{0x03, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 2, 0, 0, 0}, {0x0b}})},
        {"duplicate object id",
         Stream({{0x06, 1, 0, 0, 0, 1, 'a'}, {0x06, 1, 0, 0, 0, 1, 'b'}, {0x0b}})},
        {"root id 0", Stream({{0x06, 1, 0, 0, 0, 1, 'a'}, {0x0b}}, 0)},
        {"object id 0", Stream({{0x06, 0, 0, 0, 0, 1, 'a'}, {0x0b}})},
        {"a value that refers to itself",
         Stream({OneMemberClass(0x02, {}, {0x05, 0xfd, 0xff, 0xff, 0xff, 1, 'E', 1, 0, 0, 0, 1, 'x', 0x02, 2, 0, 0, 0,
                                           0x09, 0xfd, 0xff, 0xff, 0xff}),
                 {0x0b}})},
        {"no message end", Stream({OneMemberClass(0x00, {0x08}, {1, 0, 0, 0})})},
    };
    // Records nested in place deeper than any save: each object holds the next in place.
    Bytes deep = {0x05, 1, 0, 0, 0, 1, 'N', 1, 0, 0, 0, 1, 'n', 0x02, 2, 0, 0, 0};
    for (int i = 0; i < 100; ++i) {
        const Bytes inner = {0x01, uint8_t(0xf0 - i), 0xff, 0xff, 0xff, 1, 0, 0, 0};
        deep.insert(deep.end(), inner.begin(), inner.end());
    }
    cases.push_back({"nested too deeply", Stream({deep, {0x0a, 0x0b}})});

    for (const Case& c : cases) {
        NrbfGraph g;
        std::string error;
        EXPECT_FALSE(NrbfReader::Read(c.bytes, g, &error)) << c.what;
        EXPECT_NE(error.find("offset"), std::string::npos) << c.what << ": " << error;
    }
}

TEST(NrbfFormat, WellFormedStreamsOfOtherShapesAreRead) {
    // Bytes after the message end are ignored; a reference may point forward or backward;
    // a library may come just before the record that uses it.
    NrbfGraph g;
    std::string error;
    Bytes s = Stream({OneMemberClass(0x00, {0x08}, {7, 0, 0, 0}), {0x0b, 0xde, 0xad}});
    ASSERT_TRUE(NrbfReader::Read(s, g, &error)) << error;
    ASSERT_NE(g.Member(g.root, "m"), nullptr);
    EXPECT_EQ(g.Member(g.root, "m")->bits, 7u);

    s = Stream({OneMemberClass(0x02, {}, {0x09, 3, 0, 0, 0}), {0x0c, 4, 0, 0, 0, 1, 'X'}, {0x06, 3, 0, 0, 0, 2, 'h', 'i'}, {0x0b}});
    ASSERT_TRUE(NrbfReader::Read(s, g, &error)) << error;
    EXPECT_EQ(g.Member(g.root, "m")->text, "hi");
}

TEST(NrbfFormat, RecordsThatAreNotTheExpectedClassAreRejected) {
    struct Case {
        const char* what;
        std::function<void(NrbfGraph&)> damage;
    };
    auto member = [](NrbfGraph& g, const char* name) -> NrbfValue& {
        NrbfNode& root = g.nodes[g.root];
        const NrbfClass& c = g.ClassOf(root);
        for (size_t i = 0; i < c.memberNames.size(); ++i)
            if (c.memberNames[i] == name) return root.values[i];
        throw std::runtime_error(name);
    };
    const Case cases[] = {
        {"other root class", [](NrbfGraph& g) { g.classes[g.nodes[g.root].classIndex].name = "Other"; }},
        {"missing member", [](NrbfGraph& g) { g.classes[g.nodes[g.root].classIndex].memberNames[7] = "worstScore"; }},
        {"enum of the wrong type",
         [&](NrbfGraph& g) { std::swap(member(g, "currentTrail"), member(g, "currentSkin")); }},
        {"array where an enum belongs",
         [&](NrbfGraph& g) { std::swap(member(g, "currentSkin"), member(g, "unlockedSkins")); }},
        {"enum where an array belongs",
         [&](NrbfGraph& g) { member(g, "unlockedTrails") = member(g, "currentTrail"); }},
        {"wrong primitive type", [&](NrbfGraph& g) {
             auto& c = g.classes[g.nodes[g.root].classIndex];
             c.memberTypes[6] = NrbfTypeInfo::Primitive(NrbfPrimitive::Int32);
             member(g, "coinCount") = NrbfValue::Int32(5);
         }},
    };
    for (const Case& c : cases) {
        NrbfGraph g = SaveRecordGraph(SaveFromJson(ReadJson("full_save.json")));
        c.damage(g);
        Bytes bytes;
        ASSERT_TRUE(NrbfWriter::Write(g, bytes)) << c.what;
        SaveRecord r;
        std::string error;
        EXPECT_FALSE(DecodeSaveRecord(bytes, r, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Neither file passes for the other.
    SaveRecord s;
    GameCenterRecord gc;
    EXPECT_FALSE(DecodeSaveRecord(ReadFixture("gc_mixed.dat"), s));
    EXPECT_FALSE(DecodeGameCenterRecord(ReadFixture("full_save.dat"), gc));
}

TEST(NrbfFormat, MembersAreFoundByNameAndExtraMembersIgnored) {
    NrbfGraph g = SaveRecordGraph(SaveFromJson(ReadJson("full_save.json")));
    NrbfNode& root = g.nodes[g.root];
    NrbfClass& c = g.classes[root.classIndex];
    std::reverse(c.memberNames.begin(), c.memberNames.end());
    std::reverse(c.memberTypes.begin(), c.memberTypes.end());
    std::reverse(root.values.begin(), root.values.end());
    c.memberNames.push_back("addedLater");
    c.memberTypes.push_back(NrbfTypeInfo::Primitive(NrbfPrimitive::Int32));
    root.values.push_back(NrbfValue::Int32(1));
    Bytes bytes;
    ASSERT_TRUE(NrbfWriter::Write(g, bytes));
    SaveRecord r;
    std::string error;
    ASSERT_TRUE(DecodeSaveRecord(bytes, r, &error)) << error;
    EXPECT_TRUE(r == SaveFromJson(ReadJson("full_save.json")));
}

}  // namespace
}  // namespace gf
