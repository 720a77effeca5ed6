// The SDL audio device hand-over, with SDL's dummy driver (a device that consumes sound
// in real time and plays it nowhere) and with a driver that cannot open.

#include "platform/Log.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace gf {
namespace {

using State = SdlAudioDevice::State;

// Mixer, device and environment variable are shared by the whole process, so each test starts from
// a reset mixer on the game clock and puts all three back afterwards.
class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioMixer::Instance().SetDrive(AudioDrive::GameClock);
        AudioMixer::Instance().Reset();
        handler = Log::AddHandler([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        // Closed while the handler is still registered. The handler captures `this`, so it has to
        // be gone before the fixture is destroyed.
        SdlAudioDevice::Close();
        Log::RemoveHandler(handler);
        unsetenv("SDL_AUDIODRIVER");
        AudioMixer::Instance().Reset();
    }
    // Polls like the frame loop until the helper thread has an answer (bounded).
    static void PollUntilSettled() {
        // On a timeout the state is still Opening, so the caller's own state check fails instead
        // of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SdlAudioDevice::state() == State::Opening && std::chrono::steady_clock::now() < deadline) {
            SdlAudioDevice::Poll();
            std::this_thread::yield();
        }
    }

    LogHandlerId handler;
    std::vector<std::string> warnings;
};

TEST_F(SdlAudioDeviceTest, AnOpenedDeviceTakesOverTheMixingAndGivesItBack) {
    // Set before OpenAsync, because SDL reads the variable when it initialises audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioDevice::OpenAsync();
    PollUntilSettled();
    ASSERT_EQ(SdlAudioDevice::state(), State::Open);
    EXPECT_EQ(AudioMixer::Instance().drive(), AudioDrive::Device);
    // If the game clock still drove the mixer, this call would put dspTime at 1.0 or more. Below
    // 0.5 there is room only for what the device has played since it opened.
    AudioMixer::Instance().AdvanceGameClock(1.0);
    EXPECT_LT(AudioMixer::Instance().dspTime(), 0.5) << "the game clock no longer mixes";
    // The device's own thread now advances the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waiting for two blocks shows that the device keeps asking for sound, not just once. The
    // deadline turns a stalled device into a failed check.
    while (AudioMixer::Instance().dspFrames() < 2 * SdlAudioDevice::kBlockFrames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(AudioMixer::Instance().dspFrames(), 2 * SdlAudioDevice::kBlockFrames);
    // TearDown closes again, so Close also has to accept a device that is already closed.
    SdlAudioDevice::Close();
    EXPECT_EQ(SdlAudioDevice::state(), State::Closed);
    EXPECT_EQ(AudioMixer::Instance().drive(), AudioDrive::GameClock);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SdlAudioDeviceTest, ADeviceThatCannotOpenLeavesTheGameSilentButRunning) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    SdlAudioDevice::OpenAsync();
    PollUntilSettled();
    EXPECT_EQ(SdlAudioDevice::state(), State::Failed);
    EXPECT_EQ(AudioMixer::Instance().drive(), AudioDrive::GameClock);
    // An assertion, since the next line indexes the first warning. It also pins that a failed open
    // is logged once, not on every poll.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("runs silent"), std::string::npos);
    AudioMixer::Instance().AdvanceGameClock(0.5);
    EXPECT_DOUBLE_EQ(AudioMixer::Instance().dspTime(), 0.5) << "the clock follows the game instead";
}

} // namespace
} // namespace gf
