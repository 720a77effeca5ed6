// Malformed art sources must stop the bake with the file and line of the problem, never bake a
// silently wrong asset.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Art.h"
#include "Bake.h"
#include "Music.h"
#include "Source.h"
#include "Synth.h"

namespace gf::bake {
namespace {

namespace fs = std::filesystem;

// Runs f and returns the message of the BakeError it throws, or an empty string when it finishes
// normally. Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const BakeError& e) {
        return e.what();
    }
    return "";
}

// Replaces the first occurrence only. A missing text is recorded as a test failure and the source
// comes back unchanged, so a case whose text no longer occurs in the art files shows up here.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

int LineOf(const std::string& text, const std::string& needle) {
    size_t at = text.find(needle);
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

const std::string kArt = std::string(GF_SOURCE_DIR) + "/art";

// One edit to a real source and the error it must cause. The edit hits the first match of from,
// and the expected line is found by searching for to, so to must not occur earlier in the file.
struct BadSource {
    // Also becomes the test's name, so it must stay unique once punctuation and spaces turn into
    // underscores.
    const char* what;
    const char* file;  // under art/
    const char* from;  // text replaced ...
    const char* to;    // ... by this, on the line the error must name
    const char* message;
};

class MalformedSource : public ::testing::TestWithParam<BadSource> {};

// Every case breaks one real source file in memory and runs the builder that reads it.
TEST_P(MalformedSource, FailsNamingTheFileAndLine) {
    const BadSource& c = GetParam();
    // The parser gets this relative path as the file's name while the text is read through kArt,
    // so the expected messages do not depend on where the source tree lies.
    std::string path = std::string("art/") + c.file;
    std::string text = Replace(ReadFileText(kArt + "/" + c.file), c.from, c.to);
    SourceFile src;
    // Parsing and building share one ErrorOf call, so an error counts whichever of the two steps
    // raises it.
    std::string err = ErrorOf([&] {
        src = ParseSource(path, text);
        std::string f = c.file;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (f.rfind("environments/", 0) == 0) {
            BuildEnvironmentAtlas(src, "Grass");
        } else if (f == "characters.txt") {
            BuildCharacterAtlas(src, "Gloop");
        } else if (f == "trails.txt") {
            BuildTrailAtlas(src);
        } else if (f == "sounds.txt") {
            // Parsing is enough for sounds; nothing is rendered, and the first bad section ends
            // the loop by throwing.
            for (const Section& s : src.sections) ParseSound(s);
        } else {
            // Whatever matched no branch above is taken as a song, so a case for a new kind of
            // source needs its own branch.
            RenderSong(src);
        }
    });
    std::string where = path + ":" + std::to_string(LineOf(text, c.to)) + ":";
    EXPECT_EQ(err.rfind(where, 0), 0u) << c.what << ": got '" << err << "', want it to start with " << where;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
}

// The from texts must match the art files character for character, spacing included, so editing
// those lines there means updating the case here.
INSTANTIATE_TEST_SUITE_P(
    Bake, MalformedSource,
    ::testing::Values(
        BadSource{"bad colour", "environments/Grass.txt", "fill       = #a8683e", "fill       = #a8683", "not a colour"},
        BadSource{"unknown cap style", "environments/Grass.txt", "cap      = grass", "cap      = moss", "not one of"},
        BadSource{"radius out of range", "environments/Grass.txt", "blockRadius = 18", "blockRadius = 90", "blockRadius"},
        BadSource{"line that is not an entry", "environments/Grass.txt", "blockRadius = 18", "blockRadius 18", "expected 'key = value'"},
        BadSource{"unknown feature", "characters.txt", "feature = none", "feature = wings", "not one of"},
        BadSource{"skin colour typo", "characters.txt", "body = #5fd85a", "body = grene", "neither a colour"},
        BadSource{"unknown trail icon", "trails.txt", "icon = boombox", "icon = radio", "unknown icon"},
        BadSource{"voice token without =", "sounds.txt", "voice = wave=square freq=988 dur=0.05", "voice = wave=square freq 988 dur=0.05", "not key=value"},
        BadSource{"voice number typo", "sounds.txt", "freq=1319 at=0.06", "freq=13l9 at=0.06", "not a number"},
        BadSource{"unknown wave", "sounds.txt", "wave=triangle freq=330>660", "wave=organ freq=330>660", "unknown wave"},
        BadSource{"short bar", "music/Grass.txt", "loop  = x . . . x . . . x . . . x . . .", "loop  = x . . . x . . . x . . . x . .", "has 15 steps"},
        BadSource{"unknown chord", "music/Grass.txt", "loop  = C G Am F | C G F G", "loop  = C G Am F | C G F H", "unknown chord"},
        BadSource{"bad note", "music/Grass.txt", "E5 - G5 - C6", "E5 - G5 - Q6", "bad note"},
        BadSource{"share outside 0.5..1", "music/Grass.txt", "share = 0.85", "share = 1.85", "share"}),
    [](const ::testing::TestParamInfo<BadSource>& i) {
        std::string n = i.param.what;
        // GoogleTest allows only letters, digits and underscores in these names: "share outside
        // 0.5..1" becomes "share_outside_0_5__1".
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The unknown-instrument case names the track's header line, not the edited line.
TEST(BakeSource, UnknownInstrumentNamesTheTrack) {
    std::string text = "[song]\ntempo = 120\nloop = C\n[instrument a]\nvoice = wave=sine\n[track t]\ninstrument = b\nloop = x . . . . . . . . . . . . . . .\nmode = hit\n";
    std::string err = ErrorOf([&] { RenderSong(ParseSource("art/music/T.txt", text)); });
    // The [track t] header is the sixth line of the text and the bad instrument entry the seventh.
    EXPECT_EQ(err.rfind("art/music/T.txt:6:", 0), 0u) << err;
}

TEST(BakeSource, ColoursAreNotMistakenForComments) {
    SourceFile f = ParseSource("x.txt", "[palette]\nred = #ff0000   # a comment\n# whole line\nblue = #0000ff\n");
    Palette p(f.Get("palette"));
    EXPECT_FLOAT_EQ(p.Get("red").r, 1.f);
    EXPECT_FLOAT_EQ(p.Get("blue").b, 1.f);
    // Two entries show that the whole-line comment was dropped, while the colour checks show that
    // a value keeps its own leading #.
    EXPECT_EQ(f.Get("palette").entries.size(), 2u);
}

TEST(BakeSource, MissingSectionAndDuplicateSectionFail) {
    EXPECT_NE(ErrorOf([] { ParseSource("a.txt", "[x]\nk = 1\n[x]\n"); }).find("a.txt:3: section [x] appears twice"), std::string::npos);
    EXPECT_NE(ErrorOf([] { ParseSource("a.txt", "k = 1\n"); }).find("a.txt:1: entry before the first [section]"), std::string::npos);
    EXPECT_NE(ErrorOf([] { BuildTrailAtlas(ParseSource("t.txt", "[palette]\nrim = #000000\n")); }).find("t.txt:1: missing section [Boombox]"),
              std::string::npos);
}

// The real program: a broken source makes gf_bake exit non-zero naming the file and line, and
// it writes no stamp, so the next build tries again.
TEST(BakeSource, BakerExitsWithTheFileNamedOnABrokenSource) {
    fs::path tmp = fs::path(std::getenv("GF_TEST_TMP") ? std::getenv("GF_TEST_TMP") : "/tmp") / "bake-broken";
    // Clears the previous run's folder, since a manifest left there would fail the last check.
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    // Works on a copy, so the edit below never touches the real art files.
    fs::copy(kArt, tmp / "art", fs::copy_options::recursive);
    std::string snd = ReadFileText((tmp / "art/sounds.txt").string());
    std::string broken = Replace(snd, "dur=0.07 attack=0.003 release=0.06 gain=0.5", "dur=0.07 attack=-1 release=0.06 gain=0.5");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // gf_bake starts; binary mode keeps the line endings as they were read.
    std::ofstream((tmp / "art/sounds.txt").string(), std::ios::binary) << broken;
    std::string cmd = std::string(GF_BUILD_DIR) + "/gf_bake --art " + (tmp / "art").string() + " --out " + (tmp / "out").string() +
                      " --jobs 2 2> " + (tmp / "err.txt").string();
    int rc = std::system(cmd.c_str());
    EXPECT_NE(rc, 0);
    std::string err = ReadFileText((tmp / "err.txt").string());
    // Here the program is given the copied folder through --art, so the error must carry that full
    // path rather than the short art/ form. It is searched for anywhere in the captured error
    // output, not just at its start.
    std::string where = (tmp / "art/sounds.txt").string() + ":" + std::to_string(LineOf(broken, "attack=-1")) + ":";
    EXPECT_NE(err.find(where), std::string::npos) << err;
    EXPECT_NE(err.find("negative time"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(tmp / "out/bake-manifest.txt"));
}

}  // namespace
}  // namespace gf::bake
