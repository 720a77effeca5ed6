// Two headless runs with the same --seed are the same run: the bot, the generator, the loading
// steps (which wait on the asset loader thread) and the portal transfer all land on the same
// frames, so the picture of a late frame and the run's counters match byte for byte. The run is
// long enough to pass a portal, whose next world loads behind the crane while the bot waits.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace {

const std::string kExe = std::string(GF_BUILD_DIR) + "/gloopfall";

std::string TempDir(const std::string& name) {
    const char* env = std::getenv("GF_TEST_TMP");
    const std::string root = env && *env ? env : std::string(GF_BUILD_DIR) + "/test-tmp";
    const std::string dir = root + "/determinism-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SeededRun {
    int code = -1;
    std::string picture;
    nlohmann::json counters;
};

// Seed 1 takes its first portal about 3 000 frames in; frame 3 900 is in the next world.
SeededRun PlaySeeded(const std::string& name) {
    const std::string dir = TempDir(name);
    const std::string cmd = kExe + " --headless --autoplay --seed 1 --frames 3900 --at-frame 3900" +
                            " --data-dir " + dir + "/data --screenshot " + dir + "/frame.png --stats " + dir +
                            "/stats.json > " + dir + "/log.txt 2>&1";
    SeededRun r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.picture = ReadAll(dir + "/frame.png");
    const std::string stats = ReadAll(dir + "/stats.json");
    if (!stats.empty()) r.counters = nlohmann::json::parse(stats, nullptr, false)["counters"];
    return r;
}

TEST(Determinism, TwoRunsWithTheSameSeedMatchFrameForFrameThroughAPortal) {
    const SeededRun a = PlaySeeded("a");
    const SeededRun b = PlaySeeded("b");
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    ASSERT_FALSE(a.picture.empty());
    ASSERT_TRUE(a.counters.is_object());
    // The run must reach the part that used to drift: the next world's loading.
    ASSERT_GE(a.counters.value("portals_taken", 0.0), 1.0);
    EXPECT_EQ(a.counters, b.counters);
    EXPECT_TRUE(a.picture == b.picture) << "frame 3900 differs between two runs with --seed 1";
}

}  // namespace
