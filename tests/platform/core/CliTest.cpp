// The game executable's command line, run as a child process.
#include <gtest/gtest.h>

#include "support/GameProcess.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using gf::testing::kGameExe;
using gf::testing::RunGame;
using Result = gf::testing::GameRun;

// Uses GF_TEST_TMP as the root when it is set and not empty, otherwise a folder in the build
// directory. Whatever an earlier run left under the same name is deleted first, so two tests must
// not share a name.
std::string TempDir(const std::string& name) {
    const char* env = std::getenv("GF_TEST_TMP");
    std::string root = env && *env ? env : std::string(GF_BUILD_DIR) + "/test-tmp";
    std::string dir = root + "/cli-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so without the executable
        // these tests count as skipped, not failed.
        if (!std::filesystem::exists(kGameExe)) GTEST_SKIP() << "gloopfall is not built";
    }
};

TEST_F(Cli, BadArgumentsPrintOneLineAndTheUsageAndExitTwo) {
    const char* cases[] = {"--bogus", "--frames", "--frames abc", "--frames -3", "--seconds nan",
                           "--log-level loud", "--seed 1x", "stray", "--headless=yes"};
    for (const char* args : cases) {
        const Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The newline in the next search makes the usage begin on a line of its own
        // after the message.
        EXPECT_EQ(r.out.rfind("gloopfall: ", 0), 0u) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("\nUsage: gloopfall"), std::string::npos) << args;
    }
}

TEST_F(Cli, HelpAndVersion) {
    const Result help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--headless", "--data-dir", "--seed", "--frames", "--seconds", "--stats", "--log-level", "--scene"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    const Result version = RunGame("--version");
    EXPECT_EQ(version.code, 0);
    // Compares the whole output, so even one extra log line would fail here.
    EXPECT_EQ(version.out, std::string("gloopfall ") + GF_VERSION + "\n");
}

TEST_F(Cli, HeadlessRunWritesStats) {
    const std::string dir = TempDir("stats");
    // Mixes "--frames=30" with "--seed 5" so that both ways of giving a value are exercised.
    const Result ok = RunGame("--headless --frames=30 --seed 5 --data-dir " + dir + "/data --stats " + dir + "/stats.json");
    ASSERT_EQ(ok.code, 0) << ok.out;
    std::ifstream in(dir + "/stats.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns exceptions off: bad JSON gives a discarded value, which fails the
    // object check and prints the text.
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    ASSERT_TRUE(doc.is_object()) << ss.str();
    EXPECT_EQ(doc["frames"], 30);
    for (const char* key : {"frame_ms_game", "frame_ms_with_rendering"}) {
        ASSERT_TRUE(doc.contains(key)) << key;
        EXPECT_GE(doc[key]["max"].get<double>(), doc[key]["median"].get<double>());
    }
    EXPECT_TRUE(doc["allocations_per_frame"].contains("mean"));
    EXPECT_GT(doc["peak_rss_kib"].get<double>(), 0.0);
    EXPECT_TRUE(doc["counters"].is_object());
    // TempDir made only the parent folder, so the game must have created this one.
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));
}

TEST_F(Cli, UnknownSceneIsABadArgument) {
    const std::string dir = TempDir("scene");
    const Result r = RunGame("--headless --frames 1 --data-dir " + dir + " --scene NoSuchScene");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos);
}

}  // namespace
