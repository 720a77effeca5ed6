// `gloopfall --save-dump FILE`, run as the player would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

const std::string kFixtures = std::string(GF_SOURCE_DIR) + "/tests/progression/fixtures/";

struct CommandResult {
    int exitCode = -1;
    std::string out;
};

// Runs the built game with `args`; standard error is folded into the output.
CommandResult Gloopfall(const std::string& args) {
    const std::string cmd = std::string(GF_BUILD_DIR) + "/gloopfall " + args + " 2>&1";
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SaveDumpCommand, PrintsEveryMemberOfASaveOrAchievementFile) {
    for (const char* name : {"full_save", "default_gc"}) {
        SCOPED_TRACE(name);
        const CommandResult r = Gloopfall("--save-dump " + kFixtures + name + ".dat");
        ASSERT_EQ(r.exitCode, 0) << r.out;
        std::ifstream expected(kFixtures + name + ".json");
        EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(expected));
    }
}

TEST(SaveDumpCommand, AFileItCannotReadExitsWithOneAndSaysWhy) {
    const std::string dir = std::string(GF_BUILD_DIR) + "/test-tmp/SaveDumpCommand";
    std::filesystem::create_directories(dir);
    const std::string garbage = dir + "/garbage.dat";
    std::ofstream(garbage) << "not a save";
    for (const std::string& file : {garbage, dir + "/missing.dat", dir}) {
        SCOPED_TRACE(file);
        const CommandResult r = Gloopfall("--save-dump " + file);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("cannot read save file " + file), std::string::npos) << r.out;
    }
}

}  // namespace
