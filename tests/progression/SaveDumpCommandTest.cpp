// `gloopfall --save-dump FILE`, run as the player would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/GameProcess.h"

namespace {

const std::string kFixtures = std::string(GF_SOURCE_DIR) + "/tests/progression/fixtures/";

// Runs the built game with `args`; standard error is folded into the output.
gf::testing::GameRun Gloopfall(const std::string& args) { return gf::testing::RunGame(args); }

TEST(SaveDumpCommand, PrintsEveryMemberOfASaveOrAchievementFile) {
    for (const char* name : {"full_save", "default_gc"}) {
        SCOPED_TRACE(name);
        const gf::testing::GameRun r = Gloopfall("--save-dump " + kFixtures + name + ".dat");
        ASSERT_EQ(r.code, 0) << r.out;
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
        const gf::testing::GameRun r = Gloopfall("--save-dump " + file);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("cannot read save file " + file), std::string::npos) << r.out;
    }
}

}  // namespace
