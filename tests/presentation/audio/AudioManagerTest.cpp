// BAudioManager in headless frames, listened to through a tap on the mixer: the gameplay loop's
// start inside the intro, the mute switches and the advert's force-mute, stopping and fading the
// song, the pause around a death, and the pooled audio objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaFixtures.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

using mediatest::CaptureTap;
using mediatest::ConstantClip;

constexpr int64_t kRate = AudioClip::kFrequency;

class AudioManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
        AudioMixer::Instance().SetTap(&tap);
        manager = BAudioManager::Instance();
    }
    void TearDown() override {
        AudioMixer::Instance().SetTap(nullptr);
        EngineTest::TearDown();
    }
    int64_t Now() const { return AudioMixer::Instance().dspFrames(); }
    // The output at the end of the next frame. A gain change of a sounding voice ramps over one
    // mixed block (a headless frame is one block), so the level it goes to shows at the end.
    float NextFrameLevel() {
        RunFrames(1);
        return tap.at(Now() - 1);
    }
    static std::vector<BAudioType*> Channel(AudioType type) {
        std::vector<BAudioType*> out;
        for (BAudioType* t : GameObject::FindObjectsOfType<BAudioType>())
            if (t->Type == type) out.push_back(t);
        return out;
    }

    CaptureTap tap;
    BAudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, TheGameplayLoopStartsItsShareOfTheIntroInAndOverlapsTheIntroTail) {
    // Intro 0.1 for one second, loop 0.2: 0.1 alone, then 0.3 while both sound, then 0.2.
    struct Case {
        GameEnvironment env;
        float share;
    };
    const Case cases[] = {{GameEnvironment::Grass, 0.85f},
                          {GameEnvironment::Ice, 0.825f},
                          {GameEnvironment::Lava, 0.82f},
                          {GameEnvironment::Space, 0.875f}};
    AudioSource* firstSong = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(GameEnvironmentName(c.env));
        EXPECT_FLOAT_EQ(BAudioManager::GameplaySongIntroPercents.at(c.env), c.share);
        auto intro = ConstantClip(0.1f, kRate, "intro");
        auto song = ConstantClip(0.2f, 2 * kRate, "song");
        const int64_t start = Now();
        manager->StartRoutine(manager->PlayMusic(song, intro, BAudioManager::GameplaySongIntroPercents.at(c.env), 1.0f));
        RunSeconds(1.25f);

        const int64_t loopStart = start + std::llround(double(kRate) * double(c.share));
        EXPECT_NEAR(tap.at(start), 0.1f, 1e-6f);
        EXPECT_NEAR(tap.at(loopStart - 1), 0.1f, 1e-6f);
        EXPECT_NEAR(tap.at(loopStart), 0.3f, 1e-6f);
        EXPECT_NEAR(tap.at(start + kRate - 1), 0.3f, 1e-6f);
        EXPECT_NEAR(tap.at(start + kRate), 0.2f, 1e-6f);

        // The intro handed its object back; the song source is the one of the first world.
        EXPECT_EQ(manager->currentSongIntroSource(), nullptr);
        ASSERT_NE(manager->currentSongSource(), nullptr);
        if (!firstSong) firstSong = manager->currentSongSource();
        EXPECT_EQ(manager->currentSongSource(), firstSong);
        EXPECT_EQ(manager->currentSongSource()->clip(), song);
    }

    // Secret: no intro, the loop starts at once.
    const int64_t start = Now();
    manager->StartRoutine(manager->PlayMusic(ConstantClip(0.2f, kRate), nullptr,
                                             BAudioManager::GameplaySongIntroPercents.at(GameEnvironment::Secret), 1.0f));
    RunFrames(2);
    EXPECT_NEAR(tap.at(start), 0.2f, 1e-6f);
}

TEST_F(AudioManagerTest, AMutedChannelPlaysSilentlyAndUnmutingIsHeardAtOnce) {
    manager->ToggleMuteSound(AudioType::Sfx);
    ASSERT_TRUE(BAudioManager::SfxMuted);
    AudioSource* loop = manager->CreateAndPlayAudio(ConstantClip(0.25f, kRate / 10), true, 1.0f, AudioType::Sfx);
    AudioSource* song = manager->CreateAndPlayAudio(ConstantClip(0.5f, kRate / 10), true, 1.0f, AudioType::Music);
    RunFrames(3);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->mute());
    EXPECT_NEAR(NextFrameLevel(), 0.5f, 1e-3f);  // the music alone

    manager->ToggleMuteSound(AudioType::Sfx);
    EXPECT_NEAR(NextFrameLevel(), 0.75f, 1e-3f);

    // Muting music reaches the song that is already playing.
    manager->ToggleMuteSound(AudioType::Music);
    EXPECT_TRUE(song->mute());
    EXPECT_NEAR(NextFrameLevel(), 0.25f, 1e-3f);
}

TEST_F(AudioManagerTest, TheMuteSwitchesAreSavedWithTheGame) {
    manager->ToggleMuteSound(AudioType::Music);
    EXPECT_TRUE(BAudioManager::MusicMuted);
    EXPECT_FALSE(BAudioManager::SfxMuted);
    // The file holds the switch: clearing it in memory and loading brings it back.
    BAudioManager::MusicMuted = false;
    SaveLoadManager::Load();
    EXPECT_TRUE(BAudioManager::MusicMuted);
    EXPECT_FALSE(BAudioManager::SfxMuted);
}

TEST_F(AudioManagerTest, AnAdvertSilencesEverythingAndThenGivesBackThePlayersSwitches) {
    manager->ToggleMuteSound(AudioType::Music);  // the player's own choice: no music
    manager->CreateAndPlayAudio(ConstantClip(0.5f, kRate / 10), true, 1.0f, AudioType::Music);
    manager->CreateAndPlayAudio(ConstantClip(0.25f, kRate / 10), true, 1.0f, AudioType::Sfx);
    RunFrames(2);
    EXPECT_NEAR(NextFrameLevel(), 0.25f, 1e-3f);

    manager->ForceMuteForAds(true);
    EXPECT_NEAR(NextFrameLevel(), 0.0f, 1e-3f);
    // A sound that starts while the advert shows is silent too.
    AudioSource* during = manager->CreateAndPlayAudio(ConstantClip(0.125f, kRate / 10), true, 1.0f, AudioType::Sfx);
    EXPECT_TRUE(during->mute());
    EXPECT_NEAR(NextFrameLevel(), 0.0f, 1e-3f);

    manager->ForceMuteForAds(false);
    EXPECT_NEAR(NextFrameLevel(), 0.375f, 1e-3f);  // both effects, music still off
    for (BAudioType* music : Channel(AudioType::Music))
        EXPECT_TRUE(music->GetComponent<AudioSource>()->mute());
}

TEST_F(AudioManagerTest, StopMusicWithoutFadeRemovesTheSongAtOnce) {
    manager->StartRoutine(manager->PlayMusic(ConstantClip(0.2f, kRate), nullptr, 0.0f, 1.0f));
    RunFrames(2);
    AudioSource* song = manager->currentSongSource();
    ASSERT_NE(song, nullptr);
    EXPECT_NEAR(NextFrameLevel(), 0.2f, 1e-3f);

    manager->StopMusic(0.0f);
    EXPECT_EQ(manager->currentSongSource(), nullptr);
    EXPECT_FALSE(song->isPlaying());
    EXPECT_FALSE(song->gameObject()->activeSelf());  // parked in the pool
    EXPECT_NEAR(NextFrameLevel(), 0.0f, 1e-3f);
}

TEST_F(AudioManagerTest, AFadeRunsOnRealTimeAndMusicStartedMeanwhileKeepsPlaying) {
    manager->StartRoutine(manager->PlayMusic(ConstantClip(0.2f, kRate), nullptr, 0.0f, 1.0f));
    RunFrames(2);
    AudioSource* old = manager->currentSongSource();
    Time::SetTimeScale(0.0f);  // a paused game still fades its music
    manager->StopMusic(1.0f);
    EXPECT_EQ(manager->currentSongSource(), nullptr);
    RunSeconds(0.5f);
    EXPECT_GT(old->volume(), 0.3f);
    EXPECT_LT(old->volume(), 0.7f);
    EXPECT_TRUE(old->isPlaying());

    // The next screen's song while the old one fades out.
    auto next = ConstantClip(0.4f, kRate, "next");
    manager->StartRoutine(manager->PlayMusic(next, nullptr, 0.0f, 1.0f));
    AudioSource* fresh = manager->currentSongSource();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    RunSeconds(0.6f);
    EXPECT_FALSE(old->gameObject()->activeSelf());
    EXPECT_EQ(manager->currentSongSource(), fresh);
    EXPECT_TRUE(fresh->isPlaying());
    EXPECT_FLOAT_EQ(fresh->volume(), 1.0f);
    EXPECT_NEAR(NextFrameLevel(), 0.4f, 1e-3f);
}

TEST_F(AudioManagerTest, DeathPausesTheSongReviveResumesItAndTheEndOfARunClearsEverything) {
    const RunServices& run = BGameStateManager::Services;
    ASSERT_TRUE(run.PauseMusic && run.ResumeMusic && run.StopMusicAndAmbience);
    manager->StartRoutine(manager->PlayMusic(ConstantClip(0.2f, kRate), nullptr, 0.0f, 1.0f));
    manager->PlayAmbience(ConstantClip(0.05f, kRate));
    RunFrames(2);

    run.PauseMusic();
    EXPECT_TRUE(manager->musicPaused());
    RunFrames(5);
    ASSERT_NE(manager->currentSongSource(), nullptr);  // a paused song is not handed back
    EXPECT_TRUE(manager->currentSongSource()->isPaused());
    EXPECT_NEAR(NextFrameLevel(), 0.05f, 1e-3f);

    run.ResumeMusic();
    EXPECT_FALSE(manager->musicPaused());
    EXPECT_NEAR(NextFrameLevel(), 0.25f, 1e-3f);

    run.PauseMusic();
    run.StopMusicAndAmbience();
    EXPECT_EQ(manager->currentSongSource(), nullptr);
    EXPECT_EQ(manager->currentAmbienceSource(), nullptr);
    EXPECT_FALSE(manager->musicPaused());  // the next run's song is not born paused
    EXPECT_NEAR(NextFrameLevel(), 0.0f, 1e-3f);
}

TEST_F(AudioManagerTest, SoundsComeFromAPoolThatSurvivesSceneLoads) {
    GameObject* holder = manager->gameObject();
    EXPECT_EQ(holder->name(), "GameManager");
    EXPECT_TRUE(holder->CompareTag("GameManager"));
    EXPECT_EQ(BAudioManager::Instance(), manager);

    SceneManager::RegisterScene("AudioTestScene", [] {});
    SceneManager::LoadScene("AudioTestScene");
    EXPECT_EQ(BAudioManager::Instance(), manager);

    // Two seconds of a move sound every few frames: the objects are reused, never added.
    const int pooled = manager->pooledObjectCount();
    auto blip = ConstantClip(0.1f, kRate / 20);  // 50 ms
    manager->MoveSoundsDefault = {blip, blip, blip};
    for (int i = 0; i < 40; ++i) {
        manager->PlayRandomDefaultMoveSFX();
        RunFrames(3);
    }
    EXPECT_EQ(manager->pooledObjectCount(), pooled);
    // Each sound is on an object of its own while it plays, named and tagged for its channel.
    manager->PlayRandomDefaultMoveSFX();
    manager->PlayRandomDefaultMoveSFX();
    const std::vector<BAudioType*> playing = Channel(AudioType::Sfx);
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_NE(playing[0]->gameObject(), playing[1]->gameObject());
    for (BAudioType* t : playing) {
        EXPECT_EQ(t->gameObject()->name(), "Sfx Audio Object");
        EXPECT_EQ(t->gameObject()->transform()->parent(), holder->transform());
    }
    RunSeconds(0.1f);
    EXPECT_TRUE(Channel(AudioType::Sfx).empty());

    // More at once than the pool holds: it grows, and the extra objects are kept for later.
    for (int i = 0; i < BAudioManager::PrefilledSfxObjects + 4; ++i) manager->PlayRandomDefaultMoveSFX();
    EXPECT_EQ(manager->pooledObjectCount(), pooled + 4);
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItselfAndHandPlacedSourcesFollowTheSwitches) {
    GameObject* other = GameObject::Create("Another GameManager");
    other->AddComponent<BAudioManager>();
    RunFrames(1);
    EXPECT_EQ(other->GetComponent<BAudioManager>(), nullptr);
    EXPECT_EQ(BAudioManager::Instance(), manager);

    BAudioManager::MusicMuted = true;
    GameObject* placed = GameObject::Create("Scene Music");
    placed->AddComponent<BAudioType>(AudioType::Music);
    AudioSource* source = placed->AddComponent<AudioSource>(ConstantClip(0.2f, kRate));
    placed->AddComponent<BCheckIfMuted>();
    RunFrames(1);
    EXPECT_TRUE(source->mute());
}

}  // namespace
}  // namespace gf
