// --screenshot / --at-frame on the game executable, run headless as a child process.

#include "platform/Image.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::string kExe = std::string(GF_BUILD_DIR) + "/gloopfall";

int RunGame(const std::string& args, std::string* output = nullptr) {
    FILE* p = popen((kExe + " " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    std::string out;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScreenshotCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kExe)) GTEST_SKIP() << "the game executable is not built";
        dir = std::string(GF_BUILD_DIR) + "/test-tmp/ScreenshotCli." +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string dir;
};

TEST_F(ScreenshotCliTest, HeadlessRunWritesTheRequestedFrame) {
    const std::string shot = dir + "/sandbox.png";
    ASSERT_EQ(RunGame("--headless --scene Sandbox --screenshot " + shot + " --at-frame 5 --frames 6 --data-dir " + dir), 0);
    auto image = gf::Image::LoadPng(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 576);
    EXPECT_EQ(image->height(), 1024);
    EXPECT_NE(image->GetPixel(288, 20), 0x000000FFu);  // the scene, not an empty frame
}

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
