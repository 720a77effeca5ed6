// VideoPlayer in headless frames on the committed test video (2 s, 64 x 64, 10 pictures a
// second, picture i a flat grey of 20 + 10 i).

#include "MediaFixtures.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Texture.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/VideoClip.h"
#include "platform/media/VideoPlayer.h"
#include "support/EngineTest.h"

#include <fstream>

namespace gf {
namespace {

// Reads the red byte of the centre pixel, as the pictures are flat grey. -1 for an empty texture
// cannot pass for any expected grey.
int Grey(const Texture& t) { return t.empty() ? -1 : int(t.pixels()[(32 * 64 + 32) * 4]); }
// Picture due at a given movie time. The small addition keeps a time such as 0.29999999 in picture
// 3 rather than 2, and the clamp keeps 2.0, the very end, on picture 19.
int PictureAt(double seconds) { return std::min(19, int(seconds * 10.0 + 1e-6)); }

// Counts the player's events and collects log lines of warning level and above. The counters
// belong to the fixture, so two players made in one test add to the same numbers.
class VideoPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
        logHandler = Log::AddHandler([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
    }
    void TearDown() override {
        // Removed before the engine is torn down, so lines logged during teardown are not
        // collected and no handler is left holding `this`.
        Log::RemoveHandler(logHandler);
        EngineTest::TearDown();
    }
    // The subscriptions are kept in `subs` so that they last as long as the test rather than
    // ending with this call.
    VideoPlayer* NewPlayer() {
        VideoPlayer* p = GameObject::Create("Movie")->AddComponent<VideoPlayer>();
        subs.push_back(p->prepareCompleted.Subscribe([this](VideoPlayer&) { ++prepared; }));
        subs.push_back(p->loopPointReached.Subscribe([this](VideoPlayer&) { ++ended; }));
        subs.push_back(p->errorReceived.Subscribe([this](VideoPlayer&, const std::string&) { ++errors; }));
        return p;
    }

    LogHandlerId logHandler;
    std::vector<std::string> warnings;
    std::vector<Subscription> subs;
    int prepared = 0;
    int ended = 0;
    int errors = 0;
};

TEST_F(VideoPlayerTest, PreparesPlaysEveryPictureOnTimeAndEndsOnce) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    ASSERT_TRUE(player->clip());
    // Prepare only starts the work: the result, the event and the first picture show up in a later
    // frame, here the next one.
    player->Prepare();
    EXPECT_FALSE(player->isPrepared()) << "preparing is asynchronous";
    RunFrames(1);
    ASSERT_TRUE(player->isPrepared());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->width(), 64);
    EXPECT_EQ(player->height(), 64);
    ASSERT_TRUE(player->texture());
    EXPECT_NEAR(Grey(*player->texture()), 20, 3) << "the first picture is shown once prepared";
    EXPECT_FALSE(player->isPlaying());

    player->Play();
    EXPECT_TRUE(player->isPlaying());
    // Taken after picture 0 is already in the texture, so the loop below counts pictures 1 to 19,
    // which makes 19 uploads.
    uint64_t version = player->texture()->version();
    int uploads = 0;
    // The limit stops a player that never ends from hanging the test; at 60 frames a second the 2
    // s movie needs about 120.
    for (int frame = 0; frame < 150 && player->isPlaying(); ++frame) {
        RunFrames(1);
        // The version changes with an upload, so a frame that shows the same picture again must
        // leave it alone.
        if (player->texture()->version() != version) ++uploads;
        version = player->texture()->version();
        // Skipped in the frame in which the movie ends; the final time and picture are checked
        // after the loop.
        if (player->isPlaying()) {
            ASSERT_NEAR(Grey(*player->texture()), 20 + 10 * PictureAt(player->time()), 3) << "at " << player->time();
        }
    }
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(uploads, 19) << "one upload per new picture after the first";
    EXPECT_NEAR(player->time(), 2.0, 1e-3);
    EXPECT_NEAR(player->length(), 2.0, 0.01);
    EXPECT_NEAR(Grey(*player->texture()), 210, 3) << "the last picture stays";
    RunFrames(60);
    EXPECT_EQ(ended, 1) << "the end is reported once";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(VideoPlayerTest, PlayOnAnUnpreparedPlayerPreparesFirst) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->Play();
    EXPECT_FALSE(player->isPlaying()) << "not playing while it prepares";
    RunFrames(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(prepared, 1);
    RunSeconds(1.0f);
    // One frame of slack at 60 frames a second, as the movie starts when preparation is done and
    // not at the call to Play.
    EXPECT_NEAR(player->time(), 1.0, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(Grey(*player->texture()), 20 + 10 * PictureAt(player->time()), 3);
}

TEST_F(VideoPlayerTest, LoopingReportsEveryPassAndKeepsPlaying) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->SetLooping(true);
    player->Play();
    // 4.5 s are two full passes of 2 s plus 0.5 s, hence two reports and a time near 0.5.
    RunSeconds(4.5f);
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5, 2.0 / 60);
    EXPECT_NEAR(Grey(*player->texture()), 20 + 10 * PictureAt(player->time()), 3);
}

TEST_F(VideoPlayerTest, StopReleasesAndAFreshPlayStartsOver) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->Play();
    RunSeconds(1.0f);
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    // An exact comparison: Stop resets the time rather than leaving it where the movie was.
    EXPECT_EQ(player->time(), 0.0);
    player->Play();
    // One frame to prepare again and one to play; that is far less than 0.1 s, so picture 0 must
    // still be showing.
    RunFrames(2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(Grey(*player->texture()), 20, 3);

    // After a natural end, Play runs the movie again from its first picture.
    player->Stop();
    player->Play();
    // The extra 0.2 s covers preparation. The count of 1 below also shows that the two calls to
    // Stop did not report an end.
    RunSeconds(2.2f);
    EXPECT_EQ(ended, 1);
    // No Stop comes before this Play, so the player itself has to go back from the end to the
    // first picture.
    player->Play();
    RunFrames(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(Grey(*player->texture()), 20, 3);
}

TEST_F(VideoPlayerTest, PauseAndTheGlobalAudioPauseHoldThePicture) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->Play();
    RunSeconds(0.5f);
    player->Pause();
    EXPECT_TRUE(player->isPaused());
    const double held = player->time();
    RunSeconds(1.0f);
    // Exact, since a paused player must not move at all, not even by a rounding step.
    EXPECT_DOUBLE_EQ(player->time(), held);
    // Play after Pause resumes from the held time. The global pause is set before another frame
    // runs, so the time must still equal `held` a second later.
    player->Play();
    AudioListener::SetPause(true);  // an advert: the audio clock, and the movie, stand still
    RunSeconds(1.0f);
    EXPECT_NEAR(player->time(), held, 1e-9);
    AudioListener::SetPause(false);
    // The time goes on from `held`; the second spent under the global pause must not be caught up.
    // The movie is then near 1.0 s, well short of its end.
    RunSeconds(0.5f);
    EXPECT_NEAR(player->time(), held + 0.5, 2.0 / 60);
    EXPECT_EQ(ended, 0);
}

TEST_F(VideoPlayerTest, SettingTheTimeSeeks) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->Play();
    // The player is still preparing here, so the call must neither fail nor cancel the pending
    // Play.
    player->SetTime(0.0);  // right after Play: harmless
    RunFrames(1);
    player->SetTime(1.5);
    // The new time can be read back before a frame has run; the texture follows in the next frame,
    // with picture 15 and a grey of 170.
    EXPECT_NEAR(player->time(), 1.5, 1e-9);
    RunFrames(1);
    EXPECT_NEAR(Grey(*player->texture()), 20 + 10 * PictureAt(player->time()), 3);
    RunSeconds(0.6f);
    EXPECT_EQ(ended, 1) << "half a second from 1.5 s reaches the end";
}

TEST_F(VideoPlayerTest, HandlersMayStopThePlayerFromTheEndNotification) {
    VideoPlayer* player = NewPlayer();
    // Stopping and dropping the clip happens inside the player's own notification. With looping
    // on, the player would go on to the next pass once the handler returns, so it has to notice
    // that it was stopped.
    Subscription stopper = player->loopPointReached.Subscribe([](VideoPlayer& p) {
        p.Stop();
        p.SetClip(nullptr);
    });
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->SetLooping(true);
    player->Play();
    RunSeconds(3.0f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
}

TEST_F(VideoPlayerTest, BrokenOrMissingVideosLogOneLineAndShowNothing) {
    const std::string broken = dataDir() + "/broken.webm";
    // The file exists but holds no video, so opening succeeds and decoding has to report the
    // failure.
    mediatest::WriteFile(broken, std::vector<uint8_t>(4096, 0x1A));

    VideoPlayer* player = NewPlayer();
    player->SetUrl(broken);
    player->Play();
    RunFrames(3);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->texture());
    // Three frames have run, so one error and one warning also show that the player does not retry
    // or repeat itself.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("broken.webm"), std::string::npos);

    // Cleared so that the count below covers the second player alone. Its one line comes from the
    // failed resource load, and playing without a clip must add none.
    warnings.clear();
    VideoPlayer* other = NewPlayer();
    other->SetClip(Resources::Load<VideoClip>("Video/does_not_exist"));
    other->Play();
    RunFrames(3);
    EXPECT_FALSE(other->isPrepared());
    EXPECT_FALSE(other->texture());
    EXPECT_EQ(warnings.size(), 1u) << "the missing resource line only";
}

TEST_F(VideoPlayerTest, DestroyingAPlayingPlayerIsSafe) {
    VideoPlayer* player = NewPlayer();
    player->SetClip(Resources::Load<VideoClip>("Test/grey_ramp"));
    player->Play();
    RunFrames(5);
    // The pointer must not be used from here on. The frames that follow give a leftover update or
    // decoder callback the chance to run and be noticed.
    Destroy(player->gameObject());
    RunFrames(5);
    EXPECT_EQ(ended, 0);
}

} // namespace
} // namespace gf
