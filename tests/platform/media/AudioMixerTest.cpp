// The mixer on its own: sample-exact scheduling, mute, pause, the global pause, one-shots,
// clip lifetime and the command ring, driven by the game clock as in headless runs.

#include "MediaFixtures.h"
#include "platform/media/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace gf {
namespace {

using namespace mediatest;

// Plays generated clips on the mixer and checks the recorded output against the frame and value
// each control should give. The mixer is one shared instance, so the fixture resets it around each
// test and attaches a tap that records what is mixed. Controls reach the output at the next mix,
// which AdvanceGameClock brings about under the game clock and Mix under the device drive; Update
// then takes back finished voices and releases old clips. Ramp clips differ from frame to frame,
// so one output sample shows the clip position.
constexpr double kFrame = 1.0 / 60.0;  // one headless frame: 800 mixer frames
// One game frame at 48 kHz, 48000 / 60. It must change together with kFrame, since expected
// positions are counted in it.
constexpr int64_t kBlock = 800;

// Expected value of ramp frame k. The + 1 keeps frame 0 above silence so that FirstSound can find
// it, and dividing by a power of two is exact in float.
float R(int64_t k) { return float(k + 1) / float(1 << 20); }

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mixer.SetDrive(AudioDrive::GameClock);
        mixer.Reset();
        mixer.SetTap(&tap);
    }
    void TearDown() override {
        // The tap is a member of the fixture and the mixer outlives it, so it must be detached
        // before the fixture goes.
        mixer.SetTap(nullptr);
        mixer.SetDrive(AudioDrive::GameClock);
        mixer.Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            mixer.AdvanceGameClock(kFrame);
            mixer.Update();
        }
    }
    VoiceId VoiceWith(std::shared_ptr<AudioClip> clip) {
        VoiceId v = mixer.CreateVoice();
        mixer.SetClip(v, std::move(clip));
        return v;
    }

    AudioMixer& mixer = AudioMixer::Instance();
    CaptureTap tap;
};

TEST_F(AudioMixerTest, ClockCountsMixedFramesOfTheGameClock) {
    Frames(3);
    EXPECT_EQ(mixer.dspFrames(), 3 * kBlock);
    EXPECT_DOUBLE_EQ(mixer.dspTime(), 0.05);
    // Fractions carry over: 1/7 s steps never lose a frame.
    for (int i = 0; i < 7; ++i) mixer.AdvanceGameClock(1.0 / 7.0);
    // 1/7 s is 6857.14 frames; dropping the fraction each time would add 47999 instead of 48000.
    EXPECT_EQ(mixer.dspFrames(), 3 * kBlock + 48000);
}

TEST_F(AudioMixerTest, ScheduledStartLandsOnTheExactFrame) {
    struct Case {
        double at;
        int64_t frame;
    };
    for (const Case c : {Case{0.25, 12000},                      // on a block boundary
                         Case{0.2501, 12005},                    // 12004.8 rounds up
                         Case{0.123456, 5926},                   // 5925.888
                         Case{(3 * 800 + 799) / 48000.0, 3199}}) {  // last frame of a block
        mixer.Reset();
        // Reset takes the clock back to 0 but leaves the tap attached; assigning a new value
        // empties the recording without changing the address the mixer holds.
        tap = CaptureTap();
        VoiceId v = VoiceWith(RampClip(4000));
        mixer.PlayScheduled(v, c.at);
        EXPECT_TRUE(mixer.IsPlaying(v)) << "waiting counts as playing";
        Frames(2);
        EXPECT_EQ(mixer.Time(v), 0.0);
        Frames(int((c.at + 0.1) / kFrame));
        ASSERT_EQ(tap.FirstSound(), c.frame) << c.at;
        for (int64_t k = 0; k < 2000; ++k) ASSERT_FLOAT_EQ(tap.at(c.frame + k), R(k)) << c.at << " +" << k;
    }
}

TEST_F(AudioMixerTest, StartInThePastBeginsAtOnceAndSkipsWhatWasMissed) {
    Frames(30);  // clock at 24000
    VoiceId late = VoiceWith(RampClip(48000));
    mixer.PlayScheduled(late, 0.49);  // frame 23520: 480 frames ago
    Frames(1);
    EXPECT_FLOAT_EQ(tap.at(24000), R(480));
    EXPECT_FLOAT_EQ(tap.at(24799), R(1279));

    mixer.Reset();
    tap = CaptureTap();
    Frames(10);  // 8000
    VoiceId negative = VoiceWith(RampClip(48000));
    mixer.PlayScheduled(negative, -5.0);  // counts as 0
    Frames(1);
    // Taken literally, -5 s would put the voice 248000 frames in, past the end of its 48000-frame
    // clip, and nothing would be heard.
    EXPECT_FLOAT_EQ(tap.at(8000), R(8000));
    EXPECT_EQ(tap.FirstSound(), 8000);

    mixer.Reset();
    tap = CaptureTap();
    Frames(10);
    VoiceId looped = VoiceWith(RampClip(3000));
    mixer.SetLoop(looped, true);
    mixer.PlayScheduled(looped, 0.0);
    Frames(1);
    // The 8000 missed frames are two whole passes and 2000 frames of the third.
    EXPECT_FLOAT_EQ(tap.at(8000), R(8000 % 3000));
}

TEST_F(AudioMixerTest, PlayStartsAtTheNextMixedSampleFromTheTimeSetBefore) {
    Frames(2);
    VoiceId v = VoiceWith(RampClip(48000));
    mixer.SetTime(v, 0.5);
    EXPECT_DOUBLE_EQ(mixer.Time(v), 0.5);
    mixer.Play(v);
    Frames(1);
    EXPECT_EQ(tap.FirstSound(), 1600);
    EXPECT_FLOAT_EQ(tap.at(1600), R(24000));
    EXPECT_DOUBLE_EQ(mixer.Time(v), (24000 + 800) / 48000.0);
}

TEST_F(AudioMixerTest, LoopWrapsWithoutAGapAndNeverEnds) {
    // 1000 is no multiple of the 800-frame block, so the clip wraps in the middle of a block,
    // first 200 frames into the second.
    VoiceId v = VoiceWith(RampClip(1000));
    mixer.SetLoop(v, true);
    mixer.Play(v);
    Frames(6);
    for (int64_t i = 0; i < 4800; ++i) ASSERT_FLOAT_EQ(tap.at(i), R(i % 1000)) << i;
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_DOUBLE_EQ(mixer.Time(v), (4800 % 1000) / 48000.0);
}

TEST_F(AudioMixerTest, ClipEndStopsTheVoiceAndRewindsIt) {
    VoiceId v = VoiceWith(RampClip(1000));
    mixer.Play(v);
    Frames(1);
    EXPECT_TRUE(mixer.IsPlaying(v));
    Frames(1);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.Time(v), 0.0);
    EXPECT_FLOAT_EQ(tap.at(999), R(999));
    EXPECT_EQ(tap.FirstSound(1000), -1);
    mixer.Play(v);  // plays again from the start
    Frames(1);
    EXPECT_FLOAT_EQ(tap.at(1600), R(0));
}

TEST_F(AudioMixerTest, MuteKeepsTimeRunningAndUnmuteIsHeardAtOnce) {
    VoiceId v = VoiceWith(ConstantClip(0.5f, 96000));
    mixer.Play(v);
    Frames(10);
    mixer.SetMute(v, true);
    Frames(11);  // one block fades out, then silence
    // Muted at frame 8000, the voice fades through 8799 and is silent from 8800, while its
    // position runs on to 16800 frames, 0.35 s.
    EXPECT_EQ(tap.FirstSound(11 * kBlock), -1);
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_DOUBLE_EQ(mixer.Time(v), 21 * kBlock / 48000.0);
    mixer.SetMute(v, false);
    Frames(1);
    const int64_t first = 21 * kBlock;
    EXPECT_GT(tap.at(first), 0.0f) << "audible from the first sample after unmuting";
    EXPECT_FLOAT_EQ(tap.at(first + kBlock - 1), 0.5f) << "at full volume within one block";
    Frames(1);
    EXPECT_FLOAT_EQ(tap.at(first + kBlock), 0.5f);
}

TEST_F(AudioMixerTest, VolumeChangesRampOverOneBlockWithoutAJump) {
    VoiceId v = VoiceWith(ConstantClip(1.0f, 96000));
    mixer.Play(v);
    Frames(1);
    EXPECT_FLOAT_EQ(tap.at(0), 1.0f) << "a starting voice begins at full gain";
    mixer.SetVolume(v, 0.5f);
    Frames(2);
    // Starts at i = 800 so that the step across the block border is checked too. An even ramp from
    // 1 to 0.5 falls 0.000625 a sample; the limit of 1/800 allows twice that, while the other
    // check forbids a rise beyond rounding.
    for (int64_t i = kBlock; i < 2 * kBlock; ++i) {
        ASSERT_LT(tap.at(i), tap.at(i - 1) + 1e-7f);
        ASSERT_LT(tap.at(i - 1) - tap.at(i), 1.0f / kBlock + 1e-6f);
    }
    EXPECT_FLOAT_EQ(tap.at(2 * kBlock - 1), 0.5f);
    EXPECT_FLOAT_EQ(tap.at(2 * kBlock + 100), 0.5f);
}

TEST_F(AudioMixerTest, PauseFreezesThePositionAndResumesOnTheNextSample) {
    VoiceId v = VoiceWith(RampClip(48000));
    mixer.Play(v);
    Frames(5);
    mixer.Pause(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_TRUE(mixer.IsPaused(v));
    Frames(5);
    EXPECT_DOUBLE_EQ(mixer.Time(v), 5 * kBlock / 48000.0);
    // Unlike a mute, a pause has no fade: silence starts with the very next frame, and the resume
    // comes back at full level with R(4000).
    EXPECT_EQ(tap.FirstSound(5 * kBlock), -1);
    mixer.Play(v);  // Play on a paused voice resumes
    Frames(1);
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_EQ(tap.FirstSound(5 * kBlock), 10 * kBlock);
    EXPECT_FLOAT_EQ(tap.at(10 * kBlock), R(5 * kBlock));
}

TEST_F(AudioMixerTest, PausingAScheduledStartFreezesItsCountdown) {
    VoiceId v = VoiceWith(RampClip(48000));
    mixer.PlayScheduled(v, 0.5);  // due at 24000
    Frames(15);                   // 12000: half way
    mixer.Pause(v);
    Frames(60);
    mixer.UnPause(v);
    Frames(40);
    // 12000 frames of waiting were left at the pause, so the start moves from 24000 to 72000,
    // although the clock itself passed 24000 while the voice was paused.
    EXPECT_EQ(tap.FirstSound(), 24000 + 60 * kBlock);
}

TEST_F(AudioMixerTest, GlobalPauseFreezesClockVoicesAndSchedules) {
    VoiceId music = VoiceWith(RampClip(200000));
    mixer.Play(music);
    VoiceId due = VoiceWith(ConstantClip(0.25f, 48000));
    mixer.PlayScheduled(due, 1.0);  // due 1 s after scheduling
    Frames(30);                     // 0.5 s in
    mixer.SetPaused(true);
    VoiceId requested = VoiceWith(ConstantClip(0.125f, 48000));
    mixer.Play(requested);  // asked for during the pause: starts when it ends
    Frames(60);
    EXPECT_EQ(mixer.dspFrames(), 24000);
    // The tap counts paused frames apart and records none of them, so index 24000 below is the
    // first frame after the resume.
    EXPECT_EQ(tap.pausedFrames, 48000);
    EXPECT_TRUE(mixer.paused());
    mixer.SetPaused(false);
    Frames(60);
    EXPECT_EQ(mixer.dspFrames(), 72000);
    // The music went on exactly where it stopped; the new request began at the resume;
    // the scheduled one 0.5 s after the resume (1 s of audio clock after scheduling).
    for (int64_t k = 0; k < 72000; ++k) {
        float expected = R(k);
        // The 0.125 clip lasts 48000 frames, from 24000 to exactly the end of the compared range,
        // so it does not drop out of the sum.
        if (k >= 24000) expected += 0.125f;
        if (k >= 48000) expected += 0.25f;
        ASSERT_FLOAT_EQ(tap.at(k), expected) << k;
    }
}

TEST_F(AudioMixerTest, OneShotsFollowTheirOwnerAndGoBackToThePool) {
    VoiceId owner = mixer.CreateVoice();
    mixer.SetVolume(owner, 0.8f);
    Frames(1);
    mixer.PlayOneShot(owner, ConstantClip(0.5f, 4 * kBlock), 0.5f);
    mixer.PlayOneShot(owner, ConstantClip(0.5f, 4 * kBlock), 0.5f);
    EXPECT_EQ(mixer.voicesInUse(), 3);
    Frames(1);
    EXPECT_FLOAT_EQ(tap.at(kBlock), 0.4f);  // 2 x 0.5 x 0.5 x 0.8
    mixer.Pause(owner);
    Frames(3);
    EXPECT_EQ(tap.FirstSound(2 * kBlock), -1);
    mixer.UnPause(owner);
    mixer.SetMute(owner, true);
    // Of the four clip blocks one played before the pause, and these two use up the second and
    // third, because time runs on while muted.
    Frames(2);
    EXPECT_EQ(tap.FirstSound(6 * kBlock), -1) << "muted after one fade block";
    mixer.SetMute(owner, false);
    Frames(2);  // the remaining block plays, then both end and return to the pool
    EXPECT_FLOAT_EQ(tap.at(7 * kBlock + kBlock - 1), 0.4f);
    EXPECT_EQ(mixer.voicesInUse(), 1);

    // Stop and Destroy of the owner end its one-shots too.
    mixer.PlayOneShot(owner, ConstantClip(0.5f, 48000), 1.0f);
    Frames(1);
    mixer.Stop(owner);
    Frames(2);
    EXPECT_EQ(mixer.voicesInUse(), 1);
    mixer.PlayOneShot(owner, ConstantClip(0.5f, 48000), 1.0f);
    Frames(1);
    mixer.DestroyVoice(owner);
    Frames(2);
    EXPECT_EQ(mixer.voicesInUse(), 0);
}

TEST_F(AudioMixerTest, ManyOneShotsReuseAHandfulOfVoices) {
    VoiceId owner = mixer.CreateVoice();
    // Half a block long, so a blip ends in the block it starts in and its voice is free for a
    // later shot. The limit of 3 below is the owner and two shots.
    auto blip = ConstantClip(0.1f, 400);
    int most = 0;
    for (int i = 0; i < 600; ++i) {
        mixer.PlayOneShot(owner, blip, 1.0f);
        Frames(1);
        most = std::max(most, mixer.voicesInUse());
    }
    EXPECT_LE(most, 3);
    EXPECT_EQ(mixer.voicesInUse(), 1);
}

TEST_F(AudioMixerTest, ClipChangeStopsTheVoiceButNotItsOneShots) {
    VoiceId v = VoiceWith(ConstantClip(0.25f, 48000));
    mixer.SetLoop(v, true);
    mixer.Play(v);
    mixer.PlayOneShot(v, ConstantClip(0.5f, 48000), 1.0f);
    Frames(2);
    mixer.SetClip(v, ConstantClip(0.125f, 48000));
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.Time(v), 0.0);
    Frames(1);
    // 0.75 here would mean the old clip still plays, 0.625 that the new one started by itself.
    EXPECT_FLOAT_EQ(tap.at(2 * kBlock), 0.5f);
}

TEST_F(AudioMixerTest, StaleIdsDoNothing) {
    VoiceId old = VoiceWith(RampClip(48000));
    mixer.DestroyVoice(old);
    VoiceId fresh = VoiceWith(ConstantClip(0.5f, 48000));
    // The index alone would let the old id reach the new voice; SetVolume(old, 0) below would then
    // silence it.
    ASSERT_EQ(fresh.index, old.index) << "the slot is reused";
    mixer.Play(old);
    mixer.SetVolume(old, 0.0f);
    mixer.Play(fresh);
    Frames(1);
    EXPECT_FALSE(mixer.IsPlaying(old));
    EXPECT_FLOAT_EQ(tap.at(0), 0.5f);
    mixer.Stop(old);
    mixer.DestroyVoice(old);
    EXPECT_TRUE(mixer.IsPlaying(fresh));
}

TEST_F(AudioMixerTest, AnswersBeforeTheMixingThreadHasCaughtUp) {
    mixer.SetDrive(AudioDrive::Device);  // nobody mixes until the test calls Mix
    VoiceId v = VoiceWith(RampClip(48000));
    mixer.Play(v);
    EXPECT_TRUE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.Time(v), 0.0);
    mixer.SetTime(v, 0.5);
    EXPECT_DOUBLE_EQ(mixer.Time(v), 0.5);
    std::vector<float> out(2 * 480);
    mixer.Mix(out.data(), 480);
    EXPECT_DOUBLE_EQ(mixer.Time(v), 0.51);
    EXPECT_FLOAT_EQ(out[0], R(24000));
    mixer.Stop(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    EXPECT_EQ(mixer.Time(v), 0.0);
}

TEST_F(AudioMixerTest, ReplacedClipsAreFreedOnlyAfterTheMixerLetGo) {
    mixer.SetDrive(AudioDrive::Device);
    auto first = ConstantClip(0.5f, 48000);
    std::weak_ptr<AudioClip> watch = first;
    // Moving hands over the test's own reference, so the weak pointer expires as soon as the mixer
    // drops the clip.
    VoiceId v = VoiceWith(std::move(first));
    mixer.Play(v);
    std::vector<float> out(2 * 256);
    mixer.Mix(out.data(), 256);
    mixer.SetClip(v, ConstantClip(0.25f, 48000));
    mixer.Update();
    EXPECT_FALSE(watch.expired()) << "the mixing thread has not seen the change yet";
    // Order matters: this mix takes up the clip change, and only the Update after it may free the
    // old clip.
    mixer.Mix(out.data(), 256);
    mixer.Update();
    EXPECT_TRUE(watch.expired());
}

TEST_F(AudioMixerTest, CommandsBeyondTheRingAreKeptInOrder) {
    for (const AudioDrive drive : {AudioDrive::GameClock, AudioDrive::Device}) {
        mixer.SetDrive(AudioDrive::GameClock);
        mixer.Reset();
        mixer.SetDrive(drive);
        VoiceId v = VoiceWith(ConstantClip(1.0f, 480000));
        // Nothing mixes during this loop, so the commands pile up. If the tail were lost or
        // reordered, the volume could end at another value, such as 0.99 from i = 19999.
        for (int i = 0; i < 20000; ++i) mixer.SetVolume(v, float(i % 100) / 100.0f);
        mixer.SetVolume(v, 0.25f);
        mixer.Play(v);
        std::vector<float> out(2 * 512);
        // Eight rounds let the queue drain before the recording is emptied, so the last sample
        // below shows the settled volume. The clip is far longer than the 4608 frames mixed in
        // all.
        for (int i = 0; i < 8; ++i) {
            if (drive == AudioDrive::Device) mixer.Mix(out.data(), 512);
            else mixer.AdvanceGameClock(512.0 / 48000.0);
            mixer.Update();
        }
        EXPECT_TRUE(mixer.IsPlaying(v));
        tap = CaptureTap();
        if (drive == AudioDrive::Device) mixer.Mix(out.data(), 512);
        else mixer.AdvanceGameClock(512.0 / 48000.0);
        EXPECT_FLOAT_EQ(tap.left.back(), 0.25f) << int(drive);
    }
}

TEST_F(AudioMixerTest, GameThreadAndMixingThreadRunConcurrently) {
    mixer.SetDrive(AudioDrive::Device);
    mixer.SetTap(nullptr);
    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        while (!stop.load()) AudioMixer::Instance().Mix(out.data(), 256);
    });
    auto clip = ConstantClip(0.1f, 300);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 3000; ++i) {
        VoiceId v = VoiceWith(i % 2 ? clip : ConstantClip(0.1f, 100));
        mixer.Play(v);
        mixer.PlayOneShot(v, clip, 0.5f);
        voices.push_back(v);
        if (voices.size() > 20) {
            mixer.DestroyVoice(voices.front());
            voices.erase(voices.begin());
        }
        mixer.Update();
    }
    for (VoiceId v : voices) mixer.DestroyVoice(v);
    while (mixer.voicesInUse() > 0) mixer.Update();  // one-shots end as the device mixes
    // Only now may the device thread stop: one-shots end by being mixed, so without it the loop
    // above would never finish.
    stop = true;
    device.join();
    EXPECT_EQ(mixer.voicesInUse(), 0);
}

} // namespace
} // namespace gf
