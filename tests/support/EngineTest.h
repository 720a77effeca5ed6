#pragma once
// GoogleTest fixture for anything that needs the engine: a fresh headless engine per test (fixed
// 1/60 s step, fixed seed, its own empty data folder), reset again after the test so no state leaks
// into the next one.
//
//   class ScoreManagerTest : public gf::EngineTest {};
//   TEST_F(ScoreManagerTest, ClimbAddsOneRow) { ...; RunFrames(3); ... }
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessBackend.h"

namespace gf {

class EngineTest : public ::testing::Test {
protected:
    static constexpr int32_t kSeed = 12345;

    void SetUp() override {
        dataDir_ = MakeDataDir();
        auto backend = std::make_unique<HeadlessBackend>();
        backend_ = backend.get();
        EngineConfig config;
        config.dataDir = dataDir_;
        config.seed = kSeed;
        ASSERT_TRUE(Engine::Init(config, std::move(backend)));
    }
    void TearDown() override { Engine::Reset(); }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) Engine::RunFrame();
    }
    // Whole frames covering at least `seconds` of headless time.
    void RunSeconds(float seconds) {
        RunFrames(static_cast<int>(std::ceil(seconds / Time::kHeadlessStep - 1e-4f)));
    }

    // Runs frames until `done()` holds (checked before each frame) or maxFrames ran; returns
    // whether it held. For waits whose length is not the point of the test.
    template <class Pred>
    bool RunUntil(Pred done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Engine::RunFrame();
        }
        return done();
    }

    // The test's own data folder (emptied before the test).
    const std::string& dataDir() const { return dataDir_; }
    HeadlessBackend& backend() { return *backend_; }

    // A scratch folder for the test (under the data folder's parent, emptied first).
    static std::string TempRoot() {
        const char* env = std::getenv("GF_TEST_TMP");
        return env && *env ? std::string(env) : std::string(GF_BUILD_DIR) + "/test-tmp";
    }

private:
    static std::string MakeDataDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        std::filesystem::path dir = std::filesystem::path(TempRoot()) / name;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        return dir.string();
    }

    std::string dataDir_;
    HeadlessBackend* backend_ = nullptr;
};

}  // namespace gf
