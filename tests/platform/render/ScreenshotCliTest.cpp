// --screenshot / --at-frame on the game executable, run headless as a child process.

#include "platform/Image.h"

#include <gtest/gtest.h>

#include "support/GameProcess.h"

#include <filesystem>
#include <string>

namespace {

using gf::testing::kGameExe;

// The exit code; the output goes to `output` when given.
int RunGame(const std::string& args, std::string* output = nullptr) {
    // The child process has ended by the time its result is returned, so files it wrote can be
    // checked straight away.
    gf::testing::GameRun r = gf::testing::RunGame(args);
    if (output) *output = std::move(r.out);
    return r.code;
}

// Each test gets an emptied folder of its own, named after the test, so a picture from an earlier
// run cannot satisfy a check. Without the executable the tests are skipped rather than failed.
class ScreenshotCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kGameExe)) GTEST_SKIP() << "the game executable is not built";
        dir = std::string(GF_BUILD_DIR) + "/test-tmp/ScreenshotCli." +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string dir;
};

TEST_F(ScreenshotCliTest, HeadlessRunWritesTheRequestedFrame) {
    const std::string shot = dir + "/sandbox.png";
    // Six frames are run so that the requested fifth is reached.
    ASSERT_EQ(RunGame("--headless --scene Sandbox --screenshot " + shot + " --at-frame 5 --frames 6 --data-dir " + dir), 0);
    auto image = gf::Image::LoadPng(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 576);
    EXPECT_EQ(image->height(), 1024);
    // Column 288 is the middle of the 576 wide picture, and row 20 is near the top.
    EXPECT_NE(image->GetPixel(288, 20), 0x000000FFu);  // the scene, not an empty frame
}

// The exit codes tell the cases apart: 1 when the run ends before the requested frame, 2 when the
// frame argument is zero, negative or not a number.
TEST_F(ScreenshotCliTest, RunEndingBeforeTheFrameFailsAndBadFramesAreRejected) {
    std::string out;
    EXPECT_EQ(RunGame("--headless --screenshot " + dir + "/x.png --at-frame 50 --frames 3 --data-dir " + dir, &out), 1);
    EXPECT_NE(out.find("no screenshot written"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
    for (const char* bad : {"0", "-3", "ten"}) {
        EXPECT_EQ(RunGame(std::string("--headless --screenshot a.png --at-frame ") + bad, &out), 2) << bad;
        EXPECT_NE(out.find("--at-frame"), std::string::npos) << out;
    }
}

} // namespace
