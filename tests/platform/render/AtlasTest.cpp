// Atlas files and the sprite registry: good entries load, bad ones are rejected with a line that
// names the file and the entry; PNG decoding refuses broken or oversized pictures.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Atlas.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"

#include <filesystem>

namespace gf {
namespace {

// Feeds JSON text and small pictures to the atlas parser, the sprite registry and the PNG codec,
// then checks both the results and the logged lines. The parser tests pass the fixture's 128 x 64
// white texture to Atlas::Parse, so rectangles are judged against that size and no picture file is
// needed. The registry test instead writes real files under the data directory and reaches them
// through the resource roots. Where messages matter, a LogCapture is created before the call that
// should log.
class AtlasTest : public EngineTest {
protected:
    std::shared_ptr<Texture> texture = Texture::FromImage(Image(128, 64, 0xFFFFFFFF), "t");
};

// Sizes in world units are pixels times unitsPerPixel, while texture coordinates are pixels
// divided by the texture size. The crate is 64 x 32 pixels at 2 units each, hence 128 x 64.
TEST_F(AtlasTest, ParsesSpritesClipsAndWorldSize) {
    const char* json = R"({"texture": "Grass.png", "unitsPerPixel": 2.0,
        "sprites": [{"name": "Sprites/Crate", "x": 0, "y": 0, "w": 64, "h": 32, "pivot": [0.5, 0.0]},
                    {"name": "Sprites/Idle_0", "x": 64, "y": 0, "w": 32, "h": 32},
                    {"name": "Sprites/Idle_1", "x": 96, "y": 32, "w": 32, "h": 32}],
        "clips": [{"name": "Sprites/Idle", "fps": 8, "loop": false,
                   "frames": ["Sprites/Idle_0", "Sprites/Idle_1"]}]})";
    auto atlas = Atlas::Parse(json, "Atlases/Grass.json", texture);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->sprites().size(), 3u);
    auto crate = atlas->FindSprite("Sprites/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(crate->worldWidth(), 128.0f);
    EXPECT_FLOAT_EQ(crate->worldHeight(), 64.0f);
    EXPECT_FLOAT_EQ(crate->localMinY(), 0.0f);  // pivot at the bottom
    // The right edge is (0 + 64) / 128 = 0.5.
    EXPECT_FLOAT_EQ(crate->u1(), 0.5f);
    // Idle_1 starts at y = 32 of 64, so v0 is 0.5: v grows with the JSON's y.
    EXPECT_FLOAT_EQ(atlas->FindSprite("Sprites/Idle_1")->v0(), 0.5f);
    auto clip = atlas->FindClip("Sprites/Idle");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameCount(), 2);
    EXPECT_FLOAT_EQ(clip->frameRate, 8.0f);
    EXPECT_FALSE(clip->loop);
    // Two frames at 8 per second last 2 / 8 = 0.25 s.
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
}

// A bad entry costs only itself: the atlas still loads, keeps "Good" and logs exactly one line.
// "Out" fails because 100 + 64 = 164 exceeds the width of 128, and "Below" because 40 + 32 = 72
// exceeds the height of 64. A coordinate given as text is refused rather than converted.
TEST_F(AtlasTest, BadEntriesAreSkippedWithTheFileAndEntryNamed) {
    struct Case {
        const char* sprite;
        const char* logged;
    } cases[] = {
        {R"({"name": "Out", "x": 100, "y": 0, "w": 64, "h": 32})", "\"Out\" rectangle (100, 0, 64 x 32) is outside the 128 x 64"},
        {R"({"name": "Below", "x": 0, "y": 40, "w": 8, "h": 32})", "\"Below\" rectangle"},
        {R"({"name": "Negative", "x": -1, "y": 0, "w": 8, "h": 8})", "\"Negative\" rectangle"},
        {R"({"name": "Empty", "x": 0, "y": 0, "w": 0, "h": 8})", "\"Empty\" rectangle"},
        {R"({"name": "Text", "x": "0", "y": 0, "w": 8, "h": 8})", "\"Text\" needs integer"},
        {R"({"x": 0, "y": 0, "w": 8, "h": 8})", "sprite #1 has no \"name\""},
        {R"({"name": "Good", "x": 0, "y": 0, "w": 8, "h": 8})", "appears twice"},
    };
    // The entry under test always follows a valid "Good" sprite. That makes it number 1 counting
    // from zero, which is the "#1" expected for the nameless entry, and it gives the last case a
    // name to collide with.
    for (const Case& c : cases) {
        test::LogCapture log;
        const std::string json = std::string(R"({"texture": "x.png", "sprites": [{"name": "Good", "x": 0, "y": 0, "w": 8, "h": 8}, )") +
                                 c.sprite + "]}";
        auto atlas = Atlas::Parse(json, "Atlases/Bad.json", texture);
        ASSERT_NE(atlas, nullptr) << c.sprite;
        EXPECT_EQ(atlas->sprites().size(), 1u) << c.sprite;
        // This has to be fatal, because the next checks index lines[0].
        ASSERT_EQ(log.lines.size(), 1u) << c.sprite;
        EXPECT_NE(log.lines[0].find("Atlases/Bad.json"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    }
}

// Broken syntax rejects the whole file, unlike a bad entry. The reported position counts from one:
// the second comma, where parsing fails, has offset 26 and so is byte 27.
TEST_F(AtlasTest, MalformedJsonNamesTheBytePosition) {
    test::LogCapture log;
    EXPECT_EQ(Atlas::Parse(R"({"sprites": [{"name": "A",, }]})", "Atlases/Broken.json", texture), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Atlases/Broken.json"), std::string::npos);
    EXPECT_NE(log.lines[0].find("at byte 27"), std::string::npos) << log.lines[0];
    // Valid JSON is still refused when its top level is an array instead of an object.
    EXPECT_EQ(Atlas::Parse(R"([1, 2])", "Atlases/Array.json", texture), nullptr);
}

// Unusable frames are dropped from a clip one by one, and a clip left with none is dropped itself.
// "Walk" loses the unknown name and the number 7 but survives with F0; "Ghost" has nothing left,
// so one clip remains.
TEST_F(AtlasTest, ClipFramesMustBeSpritesOfTheAtlas) {
    test::LogCapture log;
    auto atlas = Atlas::Parse(R"({"sprites": [{"name": "F0", "x": 0, "y": 0, "w": 8, "h": 8}],
        "clips": [{"name": "Walk", "fps": 12, "frames": ["F0", "Missing", 7]},
                  {"name": "Ghost", "frames": ["Nope"]}]})",
                              "Atlases/Clips.json", texture);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->clips().size(), 1u);
    EXPECT_EQ(atlas->clips()[0]->frameCount(), 1);
    EXPECT_EQ(log.Count("\"Missing\""), 1);
    EXPECT_EQ(log.Count("\"Ghost\" has no usable frames"), 1);
}

// Three atlas files share one folder: A and C are good, B is not. The first half looks names up
// without an index, the second repeats lookups with one. The atlas count after each step shows how
// much has been loaded so far.
TEST_F(AtlasTest, RegistryFindsNamesInEveryAtlasAndLoadsOnlyWhatIsUsed) {
    const std::string root = dataDir() + "/assets";
    std::filesystem::create_directories(root + "/Atlases");
    Image sheet(32, 16, 0xFF0000FF);
    ASSERT_TRUE(sheet.SavePng(root + "/Atlases/A.png"));
    ASSERT_TRUE(sheet.SavePng(root + "/Atlases/C.png"));
    Files::WriteAtomic(root + "/Atlases/A.json", R"({"texture": "A.png", "unitsPerPixel": 2,
        "sprites": [{"name": "Sprites/Red", "x": 0, "y": 0, "w": 16, "h": 16}],
        "clips": [{"name": "Sprites/Blink", "frames": ["Sprites/Red"]}]})");
    Files::WriteAtomic(root + "/Atlases/B.json", R"({"texture": "../A.png",
        "sprites": [{"name": "Sprites/FromB", "x": 0, "y": 0, "w": 16, "h": 16}]})");
    Files::WriteAtomic(root + "/Atlases/C.json", R"({"texture": "C.png",
        "sprites": [{"name": "Sprites/FromC", "x": 0, "y": 0, "w": 16, "h": 16}]})");
    Resources::SetRootsForTests({root});
    test::LogCapture log;
    auto red = SpriteRegistry::FindSprite("Sprites/Red");
    ASSERT_NE(red, nullptr);
    // 16 pixels at 2 units per pixel.
    EXPECT_FLOAT_EQ(red->worldWidth(), 32.0f);
    EXPECT_EQ(red->texture()->image().GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(SpriteRegistry::atlasCount(), 1u);  // C is not decoded until one of its names is used
    EXPECT_NE(SpriteRegistry::FindSprite("Sprites/FromC"), nullptr);
    EXPECT_EQ(SpriteRegistry::atlasCount(), 2u);
    EXPECT_EQ(SpriteRegistry::FindSprite("Sprites/FromB"), nullptr);  // its texture leaves the folder
    // The lookups before and after B's rejection add up to a single line about it, so the failure
    // is not reported again for each name searched.
    EXPECT_EQ(log.Count("B.json"), 1);
    // Comparing pointers shows that Resources hands out the registry's own sprite, not a second
    // copy.
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Red"), red);
    EXPECT_NE(Resources::Load<AnimationClip>("Sprites/Blink"), nullptr);
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Nothing"), nullptr);
    EXPECT_EQ(log.Count("\"Sprites/Nothing\" not found"), 1);

    // With an index, only the atlases it lists exist.
    Engine::Reset();
    // The roots are set again after the reset. The index is written after that but still takes
    // effect, so the folder must not be read before the first lookup below.
    Resources::SetRootsForTests({root});
    Files::WriteAtomic(root + "/Atlases/index.json", R"({"atlases": ["C.json", "../A.json"]})");
    test::LogCapture indexLog;
    EXPECT_NE(SpriteRegistry::FindSprite("Sprites/FromC"), nullptr);
    // A.json still lies in the folder, yet its sprite is unknown because the index does not list
    // it under a usable name. The "../A.json" entry is refused with one line.
    EXPECT_EQ(SpriteRegistry::FindSprite("Sprites/Red"), nullptr);
    EXPECT_EQ(indexLog.Count("../A.json"), 1);
    // Leaves no root pointing at this test's folder for whatever runs next.
    Resources::SetRootsForTests({});
}

// Checks the real baked assets, so it depends on the build having produced them and skips itself
// when the folder is absent. The failure message prints the first captured line, guarded because
// the list may be empty.
TEST_F(AtlasTest, BakedAtlasesLoadWithoutComplaint) {
    if (!std::filesystem::is_directory(std::string(GF_BUILD_DIR) + "/assets/Atlases")) GTEST_SKIP() << "assets not baked";
    test::LogCapture log;
    SpriteRegistry::LoadAtlases();
    EXPECT_GT(SpriteRegistry::atlasCount(), 0u);
    EXPECT_EQ(log.Count("Atlas"), 0) << (log.lines.empty() ? "" : log.lines[0]);
    auto idle = SpriteRegistry::FindClip("Sprites/Characters/Gloop/Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_GT(idle->frameCount(), 1);
}

// Pixels are packed as 0xRRGGBBAA. The second one has zero alpha but white colour, so the round
// trip also shows that colour under full transparency is kept and not premultiplied away.
TEST_F(AtlasTest, PngRoundTripAndRejections) {
    Image img(3, 2);
    img.SetPixel(0, 0, 0x11223344);
    img.SetPixel(2, 1, 0xFFFFFF00);
    const auto bytes = img.EncodePng();
    auto back = Image::DecodePng(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->GetPixel(0, 0), 0x11223344u);
    EXPECT_EQ(back->GetPixel(2, 1), 0xFFFFFF00u);

    std::string error;
    auto truncated = bytes;
    truncated.resize(bytes.size() / 2);
    // The error text is an optional output: it is requested here and omitted for the junk bytes
    // below.
    EXPECT_FALSE(Image::DecodePng(truncated, &error).has_value());
    EXPECT_FALSE(error.empty());
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(Image::DecodePng(junk).has_value());

    // A header claiming a 100000 pixel wide picture is refused.
    auto huge = Image(1, 1).EncodePng();
    // The width sits at offset 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type. It is big-endian, so the bytes 00 01 86 A0 read as 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;  // IHDR width = 100000
    EXPECT_FALSE(Image::DecodePng(huge, &error).has_value());
}

} // namespace
} // namespace gf
