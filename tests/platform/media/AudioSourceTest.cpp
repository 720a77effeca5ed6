// AudioSource and AudioListener in headless frames: the music intro/loop overlap, mute,
// the global pause, clips loaded by resource path, and broken or missing clips.

#include "MediaFixtures.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioSettings.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaRuntime.h"
#include "support/EngineTest.h"

#include <filesystem>

namespace gf {
namespace {

using namespace mediatest;

// Runs audio components on game objects through headless engine frames and checks both what they
// report and what the mixer puts out. The fixture installs the media runtime, attaches a tap to
// the shared mixer and collects log lines of warning level or higher, which the tests count.
// RunFrames moves the engine and the audio clock together, 800 mixer frames at a time, so expected
// positions are frame numbers at 48 kHz. Clip files are written to an asset root of the test's own
// and loaded by resource path.
float R(int64_t k) { return float(k + 1) / float(1 << 20); }

class AudioSourceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
        AudioMixer::Instance().SetTap(&tap);
        // The handler captures this, so TearDown has to remove it before the fixture is destroyed.
        logHandler = Log::AddHandler([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        // The mixer is shared and outlives the fixture, so it must let go of the tap member first.
        AudioMixer::Instance().SetTap(nullptr);
        Log::RemoveHandler(logHandler);
        Resources::SetRootsForTests({});
        EngineTest::TearDown();
    }
    AudioSource* NewSource(const char* name, std::shared_ptr<AudioClip> clip = nullptr) {
        return GameObject::Create(name)->AddComponent<AudioSource>(std::move(clip));
    }
    // An asset root of the test's own with `files` (resource path with extension -> bytes).
    std::string AssetRoot() {
        const std::string root = dataDir() + "/assets";
        std::filesystem::create_directories(root + "/Audio");
        Resources::SetRootsForTests({root});
        return root;
    }

    CaptureTap tap;
    LogHandlerId logHandler;
    std::vector<std::string> warnings;
};

TEST_F(AudioSourceTest, LoopScheduledIntoTheIntroStartsOnItsSampleAndOverlapsTheTail) {
    // The intro is a flat 0.25 that is not a whole number of frames of the game loop long;
    // the loop is a ramp, so every output sample tells which loop sample played there.
    auto intro = ConstantClip(0.25f, 59233, "intro");
    auto loop = RampClip(96000, "loop");
    AudioSource* introSource = NewSource("Music Audio Object", intro);
    AudioSource* songSource = NewSource("Music Audio Object", loop);
    songSource->SetLoop(true);
    RunFrames(7);

    const double now = AudioSettings::dspTime();
    // Both are read with no frame run in between, so the seconds and the frame count name the same
    // moment and the expected start can be computed from either.
    const int64_t introStart = AudioMixer::Instance().dspFrames();
    introSource->Play();
    songSource->PlayScheduled(now + double(intro->length()) * 0.85);
    // Seven frames put the clock at 5600; 0.85 of the 59233-frame intro is 50348.05 frames, so the
    // loop starts at 55948, in the middle of a block.
    const int64_t loopStart = std::llround((now + double(intro->length()) * 0.85) * 48000.0);
    EXPECT_TRUE(songSource->isPlaying()) << "a waiting scheduled start counts as playing";
    EXPECT_EQ(songSource->time(), 0.0f);

    // 1.6 s is 76800 frames, which carries the clock past the intro's end at 64833 and leaves the
    // loop playing alone for a while.
    RunSeconds(1.6f);
    EXPECT_EQ(tap.FirstSound(), introStart);
    EXPECT_FLOAT_EQ(tap.at(loopStart - 1), 0.25f) << "only the intro just before the loop";
    EXPECT_FLOAT_EQ(tap.at(loopStart), 0.25f + R(0)) << "the loop's first sample, over the intro's tail";
    const int64_t introEnd = introStart + intro->samples();
    EXPECT_FLOAT_EQ(tap.at(introEnd - 1), 0.25f + R(introEnd - 1 - loopStart));
    EXPECT_FLOAT_EQ(tap.at(introEnd), R(introEnd - loopStart)) << "the intro has ended, the loop plays on";
    EXPECT_FALSE(introSource->isPlaying());
    EXPECT_TRUE(songSource->isPlaying());
}

TEST_F(AudioSourceTest, StartedMutedItPlaysSilentlyAndUnmutingIsHeardAtOnce) {
    AudioSource* sfx = NewSource("Sfx Audio Object", ConstantClip(0.5f, 4 * 48000));
    // Muted before it starts, so there is no fade from an audible level and not one sample may be
    // heard.
    sfx->SetMute(true);
    sfx->SetVolume(0.8f);
    sfx->Play();
    RunFrames(30);
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_NEAR(sfx->time(), 0.5f, 1e-4f) << "time runs while muted";
    EXPECT_EQ(tap.FirstSound(), -1);
    sfx->SetMute(false);
    EXPECT_FLOAT_EQ(sfx->volume(), 0.8f) << "mute leaves the volume alone";
    RunFrames(1);
    EXPECT_GT(tap.at(24000), 0.0f) << "audible from the first sample after unmuting";
    RunFrames(1);
    // 0.5 x 0.8, once the block that ramps the gain up is over.
    EXPECT_FLOAT_EQ(tap.at(24800), 0.4f);
}

TEST_F(AudioSourceTest, GlobalPauseFreezesSoundAndClockUntilLifted) {
    AudioSource* music = NewSource("Music", RampClip(10 * 48000));
    GameObject::Create("Listener")->AddComponent<AudioListener>();
    music->Play();
    RunFrames(30);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    const double clock = AudioMixer::Instance().dspTime();
    // Created and started inside the pause, so it is held back until the resume at tap index
    // 24000; the 45 paused frames do not appear in the recording.
    AudioSource* late = NewSource("Sfx", ConstantClip(0.125f, 48000));
    late->Play();
    RunFrames(45);
    EXPECT_DOUBLE_EQ(AudioMixer::Instance().dspTime(), clock);
    EXPECT_NEAR(music->time(), 0.5f, 1e-4f);
    AudioListener::SetPause(false);
    RunFrames(30);
    EXPECT_NEAR(music->time(), 1.0f, 1e-4f);
    // Continuous by audio clock: no gap, no skip; the sound asked for during the pause
    // starts right at the resume.
    for (int64_t k = 0; k < 48000; ++k) ASSERT_FLOAT_EQ(tap.at(k), R(k) + (k >= 24000 ? 0.125f : 0.0f)) << k;
}

TEST_F(AudioSourceTest, AudioFollowsRealTimeNotTheGameTimeScale) {
    AudioSource* music = NewSource("Music", ConstantClip(0.1f, 48000 * 4));
    music->Play();
    // A scale of 0 stops game time, so the second of audio can come only from real frame time.
    Time::SetTimeScale(0.0f);
    RunFrames(60);
    EXPECT_NEAR(music->time(), 1.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(AudioMixer::Instance().dspTime(), 1.0);
}

TEST_F(AudioSourceTest, ClipsLoadByResourcePathFromOggOrWav) {
    const std::string root = AssetRoot();
    // 22050 * 3 / 4 is cut to 16537 frames, which is 0.75 s within the tolerance. Loading uses the
    // path without an extension, so the lookup has to find either kind of file.
    WriteFile(root + "/Audio/sfx_coinpickup.ogg", MakeOgg(1, 22050, Sine(500.0, 22050, 22050 * 3 / 4, 1)));
    WriteFile(root + "/Audio/sfx_blip.wav", MakeWav({1, 1, 2, 44100, 16}, Sine(700.0, 44100, 44100 / 2, 2)));
    struct Case {
        const char* path;
        float length;
        int channels;
    };
    for (const Case c : {Case{"Audio/sfx_coinpickup", 0.75f, 1}, Case{"Audio/sfx_blip", 0.5f, 2}}) {
        auto clip = Resources::Load<AudioClip>(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_NEAR(clip->length(), c.length, 0.002f) << c.path;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_EQ(Resources::Load<AudioClip>(c.path), clip) << "loaded once and kept";
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioSourceTest, BrokenOrMissingClipsLogOneLineAndPlaySilence) {
    const std::string root = AssetRoot();
    std::vector<uint8_t> broken = MakeWav({1, 1, 1, 48000, 16}, Sine(400.0, 48000, 4800, 1));
    // Byte 22 is the low byte of the channel count; the high byte of a mono file is already 0.
    broken[22] = 0;  // zero channels
    WriteFile(root + "/Audio/sfx_broken.wav", broken);
    WriteFile(root + "/Audio/sfx_noise.ogg", std::vector<uint8_t>(3000, 0x4F));

    for (const char* path : {"Audio/sfx_missing", "Audio/sfx_broken", "Audio/sfx_noise"}) {
        // Cleared for each path, so the single line expected at the end covers both loads, Play,
        // PlayOneShot and three frames.
        warnings.clear();
        auto clip = Resources::Load<AudioClip>(path);
        if (std::string_view(path) == "Audio/sfx_missing") {
            EXPECT_FALSE(clip);
        } else {
            ASSERT_TRUE(clip) << "a broken file loads as a silent clip";
            EXPECT_EQ(clip->length(), 0.0f);
            // path + 6 skips "Audio/" and leaves the file name.
            EXPECT_NE(warnings[0].find(path + 6), std::string::npos) << "the line names the file";
        }
        Resources::Load<AudioClip>(path);
        AudioSource* source = NewSource("Sfx", clip);
        source->Play();
        // For the missing file clip is null here, and neither Play nor PlayOneShot may add a
        // warning for that.
        source->PlayOneShot(clip, 1.0f);
        RunFrames(3);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(warnings.size(), 1u) << path;
    }
    EXPECT_EQ(tap.FirstSound(), -1);
}

TEST_F(AudioSourceTest, OneShotsCreateNoObjects) {
    AudioSource* sfx = NewSource("Sfx");
    auto blip = ConstantClip(0.1f, 1200);
    RunFrames(1);
    // Counted after a first frame, so that a later change can come from the shots alone.
    const size_t objects = Object::liveCount();
    for (int i = 0; i < 100; ++i) {
        sfx->PlayOneShot(blip, 0.5f);
        // This makes 34 extra shots on top of the 100. Each lasts 1200 frames, one and a half
        // blocks, so shots from neighbouring frames overlap.
        if (i % 3 == 0) sfx->PlayOneShot(blip, 0.5f);
        RunFrames(1);
    }
    EXPECT_EQ(Object::liveCount(), objects);
    // Three frames are 2400 mixer frames, twice the length of the last shot.
    RunFrames(3);
    EXPECT_EQ(AudioMixer::Instance().voicesInUse(), 1) << "every one-shot voice went back to the pool";
    EXPECT_FALSE(sfx->isPlaying()) << "one-shots do not count as the source playing";
}

TEST_F(AudioSourceTest, ControlsAndLifetime) {
    auto first = ConstantClip(0.25f, 48000);
    AudioSource* source = NewSource("Sfx", first);
    source->SetLoop(true);
    source->Play();
    RunFrames(6);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    RunFrames(6);
    // Six frames played and six paused leave the position at 4800 mixer frames, 0.1 s.
    EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
    source->UnPause();
    RunFrames(6);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    source->SetClip(ConstantClip(0.5f, 48000));
    EXPECT_FALSE(source->isPlaying()) << "a clip change stops";
    EXPECT_EQ(source->time(), 0.0f);
    source->Play();
    RunFrames(1);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    // A disabled source stays silent and says so once.
    warnings.clear();
    source->SetEnabled(false);
    source->Play();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(warnings.size(), 1u);

    // Destroying the object frees its voice.
    AudioSource* other = NewSource("Other", first);
    other->Play();
    RunFrames(1);
    // The check compares with the count just before, so a voice held by the first source does not
    // matter.
    const int voices = AudioMixer::Instance().voicesInUse();
    Destroy(other->gameObject());
    RunFrames(1);
    EXPECT_EQ(AudioMixer::Instance().voicesInUse(), voices - 1);
}

TEST_F(AudioSourceTest, InstantiatedCopiesTakeSettingsNotTheSound) {
    AudioSource* source = NewSource("Template", ConstantClip(0.25f, 48000));
    source->SetVolume(0.3f);
    source->SetLoop(true);
    source->Play();
    GameObject* copy = Instantiate(source->gameObject());
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_TRUE(copied);
    EXPECT_FLOAT_EQ(copied->volume(), 0.3f);
    EXPECT_TRUE(copied->loop());
    EXPECT_EQ(copied->clip(), source->clip());
    EXPECT_FALSE(copied->isPlaying());
    // If both components shared one voice, this would stop the template and the last check would
    // fail.
    copied->Stop();
    RunFrames(1);
    EXPECT_TRUE(source->isPlaying()) << "the copy has a voice of its own";
}

TEST_F(AudioSourceTest, SwappingListenersInAFrameIsQuietButTwoThatStayWarnOnce) {
    AudioListener* first = GameObject::Create("Manager")->AddComponent<AudioListener>();
    RunFrames(1);
    // No frame runs between this and the new listener, so a warning has to wait and see whether
    // two of them really stay.
    Destroy(first);  // the character takes over the ears within one frame
    GameObject::Create("Character")->AddComponent<AudioListener>();
    RunFrames(2);
    EXPECT_EQ(AudioListener::activeCount(), 1);
    EXPECT_TRUE(warnings.empty());
    GameObject::Create("B")->AddComponent<AudioListener>();
    GameObject::Create("C")->AddComponent<AudioListener>();
    RunFrames(3);
    EXPECT_EQ(AudioListener::activeCount(), 3);
    // Three listeners over three frames still give one line, so the warning is neither per frame
    // nor per listener.
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
} // namespace gf
