// The baker's own machinery: packing, loop wrapping, song timing and reproducible output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Bake.h"
#include "Music.h"
#include "Png.h"
#include "Source.h"
#include "Synth.h"

namespace gf::bake {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder, under GF_TEST_TMP when that is set and /tmp otherwise. A second
// call with the same name deletes what the first one left.
fs::path TempDir(const std::string& name) {
    fs::path p = fs::path(std::getenv("GF_TEST_TMP") ? std::getenv("GF_TEST_TMP") : "/tmp") / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

TEST(BakePipeline, PackingKeepsSpritesApartAndInside) {
    Atlas a;
    a.name = "T";
    // Mixed sizes in an order that defeats naive packing (tall after wide).
    for (int i = 0; i < 60; ++i) a.AddSprite("s" + std::to_string(i), "", Canvas(8 + (i * 37) % 90, 8 + (i * 53) % 120));
    int w = 0, h = 0;
    // The checks pair at[i] with a.sprites[i], so the positions must come back in the order the
    // sprites were added; w and h receive the atlas size.
    std::vector<PlacedSprite> at = PackAtlas(a, w, h);
    for (size_t i = 0; i < at.size(); ++i) {
        const Canvas& c = a.sprites[i].image;
        // The atlas edge needs the gutter too: sprite 0 is 8 by 8, so even at x = 2 it needs an
        // atlas at least 12 wide.
        ASSERT_TRUE(at[i].x >= 2 && at[i].y >= 2 && at[i].x + c.W() + 2 <= w && at[i].y + c.H() + 2 <= h) << i;
        for (size_t j = 0; j < i; ++j) {
            const Canvas& d = a.sprites[j].image;
            // Rectangles grown by the 2-pixel gutter on one side never meet the other.
            bool apart = at[i].x + c.W() + 2 <= at[j].x || at[j].x + d.W() + 2 <= at[i].x || at[i].y + c.H() + 2 <= at[j].y ||
                         at[j].y + d.H() + 2 <= at[i].y;
            EXPECT_TRUE(apart) << i << " vs " << j;
        }
    }
}

TEST(BakePipeline, AtlasThatCannotFitFailsInsteadOfOverflowing) {
    Atlas a;
    a.name = "Huge";
    for (int i = 0; i < 5; ++i) a.AddSprite("big" + std::to_string(i), "", Canvas(1000, 1000));
    int w, h;
    // Relies on five 1000 by 1000 sprites being more than the largest atlas PackAtlas will make;
    // if that limit grows, the sprites here must grow with it.
    EXPECT_THROW(PackAtlas(a, w, h), BakeError);
    Atlas dup;
    dup.name = "Dup";
    dup.AddSprite("same", "", Canvas(4, 4));
    dup.AddSprite("same", "", Canvas(4, 4));
    // Two 4 by 4 sprites need hardly any room, so the error has to come from the repeated name.
    EXPECT_THROW(WriteAtlas(dup, TempDir("atlas-dup").string()), BakeError);
}

TEST(BakePipeline, LoopWrapCarriesARingingNoteOverToTheStart) {
    std::vector<float> buf(100, 0.f);
    buf.resize(130, 0.f);
    for (size_t i = 90; i < 130; ++i) buf[i] = 1.f;  // a note from sample 90 ringing past the end at 100
    // The 30 samples past the loop length, 100 to 129, belong at 0 to 29, and the buffer is cut
    // back to 100.
    WrapLoop(buf, 100);
    ASSERT_EQ(buf.size(), 100u);
    EXPECT_FLOAT_EQ(buf[99], 1.f);
    EXPECT_FLOAT_EQ(buf[0], 1.f);   // continues at the start ...
    EXPECT_FLOAT_EQ(buf[29], 1.f);
    EXPECT_FLOAT_EQ(buf[30], 0.f);  // ... for exactly the part that ran over
}

TEST(BakePipeline, LoopingSoundIsExactlyItsLengthAndSeamless) {
    SourceFile f = ParseSource("s.txt", "[sound x]\nloop = true\nlength = 0.5\nvoice = wave=noise freq=48000 dur=0 attack=0.1 release=0.1 gain=0.5 lp=2000 trem=3.3\n");
    std::vector<float> pcm = RenderSound(ParseSound(f.sections[0]));
    // Half a second at 48000 samples per second. The check is fatal because the loop below indexes
    // up to 1999.
    ASSERT_EQ(pcm.size(), 24000u);
    double typical = 0;
    for (size_t i = 1; i < 2000; ++i) typical += std::fabs(pcm[i] - pcm[i - 1]);
    typical /= 1999;
    // On repeat the first sample follows the last, so that jump is held to four times the mean
    // step between neighbouring samples; the small constant keeps the limit above zero.
    EXPECT_LT(std::fabs(pcm[0] - pcm.back()), 4 * typical + 1e-4);
}

TEST(BakePipeline, SongIntroLastsItsBarsOverTheShare) {
    const char* score =
        "[song]\ntempo = 120\nloop = C G\nintro = C\nshare = 0.8\n"
        "[instrument i]\nvoice = wave=sine gain=0.3 release=0.05\n"
        "[track t]\ninstrument = i\nloop = C5 - - - . . . . E5 - - - . . . .\n";
    RenderedSong s = RenderSong(ParseSource("art/music/T.txt", score));
    EXPECT_EQ(s.loop.size(), size_t(2 * 2.0 * 48000));          // two bars of 2 s
    // The bars fill 0.8 of the intro: 2 s / 0.8 = 2.5 s, or 120000 samples, of which the last
    // 24000 are tail.
    EXPECT_EQ(s.intro.size(), size_t(std::llround(2.0 / 0.8 * 48000)));  // one bar, then the tail
    EXPECT_DOUBLE_EQ(s.barSeconds, 2.0);
    // Notes sound where the pattern puts them: step 0 of bar 1 is loud, step 4 silent.
    auto level = [&](double t) { return std::fabs(s.loop[size_t(t * 48000)]); };
    float loud = 0, quiet = 0;
    // Sixteen steps in 2 s make 0.125 s each, so C5 held for four steps ends at 0.5 s and E5
    // starts at 1 s: 0.2 s falls inside C5 and 0.9 s in the gap. The peak over 200 samples, about
    // two periods of C5, avoids reading a lone zero crossing.
    for (int i = 0; i < 200; ++i) loud = std::max(loud, level(0.2 + i / 48000.0)), quiet = std::max(quiet, level(0.9 + i / 48000.0));
    EXPECT_GT(loud, 0.1f);
    EXPECT_LT(quiet, 0.01f);
}

// Same sources, different thread counts, two folders: byte-identical files.
TEST(BakePipeline, BakeIsDeterministic) {
    const std::string art = std::string(GF_SOURCE_DIR) + "/art";
    std::vector<std::string> only = {"atlas Env_Lava", "atlas Character_BlipKnight", "sound Ice/ambience", "song Grass",
                                     "sound sfx_coinpickup"};
    fs::path a = TempDir("bake-det-a"), b = TempDir("bake-det-b");
    BakeResult ra = RunBake({art, a.string(), 1, only});
    BakeResult rb = RunBake({art, b.string(), 4, only});
    // The names are relative to the output folder, so both lists can be compared directly, order
    // included.
    ASSERT_EQ(ra.files, rb.files);
    ASSERT_GE(ra.files.size(), 6u);
    for (const std::string& f : ra.files) {
        std::string x = ReadFileText((a / f).string()), y = ReadFileText((b / f).string());
        // Two empty files would otherwise count as equal.
        EXPECT_FALSE(x.empty()) << f;
        EXPECT_TRUE(x == y) << f << " differs between two bakes";
    }
}

TEST(BakePipeline, ContactSheetShowsTheSetOnAnOpaqueSheet) {
    const std::string art = std::string(GF_SOURCE_DIR) + "/art";
    fs::path out = TempDir("contact") / "secret.png";
    WriteContactSheet(art, "Secret", out.string());
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string err;
    ASSERT_TRUE(ReadPng(out.string(), w, h, px, err)) << err;
    EXPECT_EQ(w, 2320);
    EXPECT_GT(h, 1024);  // the mock screen and at least the set below it
    // Pixels are four bytes with alpha last, hence the start at 3 and i / 4 as the pixel index.
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << "transparent pixel " << i / 4;
    // TempDir empties the contact folder again here, so this has to stay after the sheet has been
    // read.
    EXPECT_THROW(WriteContactSheet(art, "Desert", (TempDir("contact") / "x.png").string()), BakeError);
}

TEST(BakePipeline, UnknownJobIsAnError) {
    EXPECT_THROW(RunBake({std::string(GF_SOURCE_DIR) + "/art", TempDir("bake-nojob").string(), 1, {"atlas Nope"}}), BakeError);
}

}  // namespace
}  // namespace gf::bake
