// The game executable's debug options (--env, --difficulty, --skip-tutorial, --boost,
// --secret-room), run headless as a child process.
#include <gtest/gtest.h>

#include "support/GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Image.h"

namespace {

using gf::testing::kGameExe;
using gf::testing::RunGame;
using Result = gf::testing::GameRun;

// Launches the game executable as a headless child process and judges its debug options from
// outside: by exit code, captured output, a screenshot's brightness or a dump of the save. SetUp
// gives the running test a root folder of its own, emptied first, and Data names folders under it
// to pass as --data-dir, so that stored options do not leak from one launch into the next.
// Brightness and ParseRecordLine turn a launch's picture and text into values the tests can
// compare.
class DebugOptionsCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and gtest then leaves out the test body, so root stays empty
        // and nothing is launched.
        if (!std::filesystem::exists(kGameExe)) GTEST_SKIP() << "gloopfall is not built";
        const char* env = std::getenv("GF_TEST_TMP");
        // An empty GF_TEST_TMP counts as unset. The test's own name ends the path, so tests
        // running side by side do not delete each other's folders.
        root = (env && *env ? std::string(env) : std::string(GF_BUILD_DIR) + "/test-tmp") + "/DebugOptionsCli." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A save left by an earlier run would still hold its stored set-ups, for example a
        // tutorial already skipped.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    // A fresh data folder per launch: the debug set-ups are stored in the save.
    std::string Data(const std::string& name) const { return root + "/" + name; }

    // Mean luminance (0..1) of frame 120 of a launch: after the curtains, during the crane intro,
    // so the first world's backdrop and blocks fill the picture.
    double Brightness(const std::string& name, const std::string& args) const {
        const std::string png = root + "/" + name + ".png";
        // Frames count from 0, so 121 of them are needed for frame 120 to exist. The fixed seed
        // keeps launches comparable.
        const Result r = RunGame("--headless --seed 2 --frames 121 --at-frame 120 --screenshot " + png + " --data-dir " +
                                 Data(name) + " --log-level error " + args);
        // This has to be an EXPECT: gtest's ASSERT macros return without a value and do not
        // compile in a function returning double.
        EXPECT_EQ(r.code, 0) << r.out;
        auto image = gf::Image::LoadPng(png);
        // -1 lies outside the 0..1 range, so a picture that failed to load cannot pass for a black
        // one.
        if (!image) return -1.0;
        double sum = 0.0;
        int count = 0;
        // Every eighth pixel of every eighth row is enough for a mean, about one pixel in 64.
        for (int y = 0; y < image->height(); y += 8)
            for (int x = 0; x < image->width(); x += 8) {
                const uint32_t c = image->GetPixel(x, y);
                // Red sits in the top byte, then green and blue; the lowest byte is ignored. The
                // weights add up to 1, so a white pixel gives 255 and the division by 255 below
                // makes it 1.0.
                sum += 0.2126 * double((c >> 24) & 255) + 0.7152 * double((c >> 16) & 255) + 0.0722 * double((c >> 8) & 255);
                ++count;
            }
        return sum / count / 255.0;
    }

    std::string root;
};

TEST_F(DebugOptionsCli, BadValuesPrintOneLineNamingTheOptionAndTheUsageAndExitTwo) {
    struct Case {
        const char* args;
        const char* option;
    };
    // The values fail in different ways: unknown name, wrong case, missing value, out of range,
    // not a whole number, or a value given to a plain switch.
    const Case cases[] = {
        {"--env Mud", "--env"},
        {"--env grass", "--env"},  // names are case-sensitive, as the environments' own names
        {"--env Secret", "--env"},  // the rooms' look is never drawn for a world
        {"--env", "--env"},
        {"--difficulty -1", "--difficulty"},
        {"--difficulty 2.5", "--difficulty"},
        {"--difficulty hardest", "--difficulty"},
        {"--boost Rocket", "--boost"},
        {"--secret-room 3", "--secret-room"},
        {"--secret-room -1", "--secret-room"},
        {"--secret-room one", "--secret-room"},
        {"--skip-tutorial=yes", "--skip-tutorial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunGame(std::string("--headless --frames 1 ") + c.args);
        EXPECT_EQ(r.code, 2);
        // rfind with position 0 tests for a prefix, so the message must open the output. The space
        // after the option keeps a longer option name from matching.
        EXPECT_EQ(r.out.rfind(std::string("gloopfall: ") + c.option + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\nUsage: gloopfall"), std::string::npos);
    }
    const Result help = RunGame("--help");
    for (const char* option : {"--env NAME", "--difficulty N", "--skip-tutorial", "--boost NAME", "--secret-room N"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The record line: "the run starts in record R of 0..L ("name")", then ", asked for N" when clamped.
struct RecordLine {
    // Set last, so true means that record and last were both read; on a failed parse the numbers
    // may be half filled.
    bool found = false;
    int record = -1, last = -1;
    bool clamped = false;
};

// Reads the first record line step by step and returns early, with found still false, at the first
// mismatch. For example, "the run starts in record 5 of 0..5 ("x"), asked for 99" gives record 5,
// last 5, clamped and found.
RecordLine ParseRecordLine(const std::string& out) {
    RecordLine line;
    const std::string lead = "the run starts in record ";
    const size_t at = out.find(lead);
    if (at == std::string::npos) return line;
    const char* p = out.c_str() + at + lead.size();
    char* end = nullptr;
    line.record = static_cast<int>(std::strtol(p, &end, 10));
    // The six characters compared end at the first dot of "0..L"; the second dot is checked on its
    // own below, and the number starts right after it.
    if (end == p || std::string_view(end).substr(0, 6) != " of 0.") return line;
    p = end + 6;
    if (*p != '.') return line;
    line.last = static_cast<int>(std::strtol(p + 1, &end, 10));
    if (end == p + 1) return line;
    const size_t from = static_cast<size_t>(end - out.c_str());
    const size_t eol = out.find('\n', from);
    // The search for the clamp note stops at the end of this line, so later output cannot set
    // clamped.
    const std::string rest = out.substr(from, eol == std::string::npos ? std::string::npos : eol - from);
    line.clamped = rest.find(", asked for ") != std::string::npos;
    line.found = rest.rfind(" (\"", 0) == 0;
    return line;
}

TEST_F(DebugOptionsCli, DifficultyStartsTheRunInTheRecordClampedToTheLoadedOnesAndSaysSo) {
    struct Case {
        const char* value;
        bool clamped;
    };
    // 99 stands for a number beyond the last record and must be clamped. The word last names the
    // same record but is no clamp.
    for (const Case& c : {Case{"0", false}, Case{"1", false}, Case{"99", true}, Case{"last", false}}) {
        SCOPED_TRACE(c.value);
        const Result r = RunGame(std::string("--headless --frames 3 --skip-tutorial --data-dir ") + Data(c.value) +
                                 " --difficulty " + c.value);
        ASSERT_EQ(r.code, 0) << r.out;
        const RecordLine m = ParseRecordLine(r.out);
        ASSERT_TRUE(m.found) << r.out;
        // With a last record of at least 1, the cases 0 and 1 are both in range and must come back
        // unchanged.
        ASSERT_GE(m.last, 1) << "the data file holds several records";
        if (std::string(c.value) == "0" || std::string(c.value) == "1") {
            EXPECT_EQ(m.record, std::stoi(c.value));
        } else {
            EXPECT_EQ(m.record, m.last) << "the hardest";
        }
        EXPECT_EQ(m.clamped, c.clamped) << "the clamp is told";
    }
}

TEST_F(DebugOptionsCli, EnvPicksTheFirstWorldButAPendingTutorialStaysGrass) {
    const double grass = Brightness("grass", "--skip-tutorial --env Grass");
    const double space = Brightness("space", "--skip-tutorial --env Space");
    // Without --skip-tutorial, a new data folder leaves the tutorial pending, and that is what
    // must win over --env.
    const double tutorial = Brightness("tutorial", "--env Space");
    // Rules out the -1 of a missing picture before grass serves as the yardstick for the others.
    ASSERT_GT(grass, 0.0);
    EXPECT_LT(space, grass - 0.1) << "the night sky of Space, not Grass's day";
    EXPECT_GT(tutorial, space + 0.1) << "the tutorial world is Grass whatever --env says";
}

TEST_F(DebugOptionsCli, SkipTutorialAndBoostAreStoredInTheSave) {
    const Result run = RunGame("--headless --frames 2 --skip-tutorial --boost Magnet --data-dir " + Data("save"));
    ASSERT_EQ(run.code, 0) << run.out;
    // A second process reads the file the first one wrote, so the check covers what reached the
    // disk and not just the state in memory.
    const Result dump = RunGame("--save-dump " + Data("save") + "/savedgame.dat");
    ASSERT_EQ(dump.code, 0) << dump.out;
    EXPECT_NE(dump.out.find("\"generateTutorial\": false"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"currentBoostBadge\": 1"), std::string::npos) << "Magnet equipped\n" << dump.out;
}

TEST_F(DebugOptionsCli, SecretRoomIsEnteredOnceThePlayHasStarted) {
    const Result r = RunGame("--headless --seed 4 --seconds 8 --skip-tutorial --secret-room 2 --log-level debug --data-dir " +
                             Data("room"));
    ASSERT_EQ(r.code, 0) << r.out;
    const size_t play = r.out.find("game state Countdown -> Gameplay");
    const size_t room = r.out.find("secret room entered");
    ASSERT_NE(play, std::string::npos) << r.out;
    ASSERT_NE(room, std::string::npos) << r.out;
    // Both texts come from one output stream, so a smaller offset means printed earlier.
    EXPECT_LT(play, room);
}

}  // namespace
