/*
 * Covers PrefabCache's three jobs: building an environment's set of templates over several frames,
 * picking a random numbered template, and loading the environment's audio. The environment is
 * chosen through EnvironmentManager::CurrentEnvironment, which must be set before FillCache or
 * LoadAudio runs, since neither takes it as an argument. Results land in static members that the
 * tests read afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generation/EnvironmentManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/EnvironmentTemplates.h"
#include "platform/BackgroundLoader.h"
#include "presentation/PrefabCache.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class PrefabCacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        EnvironmentManager::Reset();
    }
    // Frames the fill took (0: done when it started), once the environment's files are decoded
    // (how long the loader thread takes is not the point here).
    int Fill(GameEnvironment env) {
        EnvironmentManager::CurrentEnvironment = env;
        PrefabCache::PrefetchEnvironment(env);
        // Non-fatal, because gtest's fatal assertions only work in functions that return void.
        EXPECT_TRUE(BackgroundLoader::WaitIdleFor(60000.0));
        const RoutineHandle fill = RoutineRunner::Instance().StartRoutine(PrefabCache::FillCache());
        int frames = 0;
        // The cap turns a fill that never ends into a wrong frame count, 20, instead of a hang.
        while (RoutineRunner::IsRunning(fill) && frames < 20) {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(PrefabCacheTest, EveryEnvironmentHasItsCatalogueAndSecretRoomsHaveNoCrystalsOrHazards) {
    using C = PrefabCache::PrefabChunk;
    // Pointers to members let one list be checked against the cache of each environment in turn,
    // through cache.*entry.
    const std::vector<Ref<GameObject> C::*> always = {
        &C::Crate1, &C::Crate2, &C::ElevatorIdle, &C::ElevatorBase, &C::ElevatorMid, &C::ElevatorTop,
        &C::Floating, &C::Normal1, &C::Normal2, &C::Normal3, &C::Normal4, &C::Normal5, &C::Normal6,
        &C::Top1, &C::Top2, &C::Top3, &C::CratePfx, &C::CrystalPfx, &C::BreakPfx};
    // Present in the four ordinary environments and empty in the secret rooms.
    const std::vector<Ref<GameObject> C::*> notInSecret = {&C::Crystal2Hit, &C::Crystal3Hit, &C::Spike,
                                                          &C::Turret, &C::Train, &C::Slime};
    struct Case {
        GameEnvironment env;
        int frames;  // one group of templates per frame
    };
    // The secret rooms take 4 frames and the others 6, in step with their smaller catalogue.
    for (const Case c : {Case{GameEnvironment::Grass, 6}, Case{GameEnvironment::Ice, 6}, Case{GameEnvironment::Lava, 6},
                         Case{GameEnvironment::Space, 6}, Case{GameEnvironment::Secret, 4}}) {
        const std::string env = GameEnvironmentName(c.env);
        EXPECT_EQ(Fill(c.env), c.frames) << env;
        ASSERT_TRUE(PrefabCache::CurrentCache) << env;
        const C& cache = *PrefabCache::CurrentCache;
        for (auto entry : always) EXPECT_TRUE(cache.*entry) << env;
        // Comparing for equality tests both directions: a missing hazard in Lava fails just as a
        // spike in Secret does.
        for (auto entry : notInSecret) EXPECT_EQ(static_cast<bool>(cache.*entry), c.env != GameEnvironment::Secret) << env;
        // The templates are the environment's own.
        EXPECT_EQ(cache.Crate1->name(), "Crate_01") << env;
        EXPECT_EQ(cache.Top3->name(), "TopBlock_03") << env;
    }
}

TEST_F(PrefabCacheTest, RandomNumberedTemplatesStayWithinTheirFieldsAndFailLoudlyOutside) {
    std::vector<std::string> lines;
    Log::AddHandler([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    Fill(GameEnvironment::Lava);
    const auto& cache = *PrefabCache::CurrentCache;
    // Repeated because the pick is random. Both bounds are inclusive: (5, 6) may give either
    // block, and (2, 2) can only give the second top block.
    for (int i = 0; i < 50; ++i) {
        GameObject* normal = cache.RandomNormal(5, 6);
        ASSERT_NE(normal, nullptr);
        EXPECT_TRUE(normal == cache.Normal5.get() || normal == cache.Normal6.get());
        EXPECT_EQ(cache.RandomTop(2, 2), cache.Top2.get());
    }
    // Normal blocks are numbered 1 to 6 and top blocks 1 to 3, so 7 is just past one range and 0
    // just before the other. With equal bounds the number is certain, so the exact log text can be
    // checked.
    EXPECT_EQ(cache.RandomNormal(7, 7), nullptr);
    EXPECT_EQ(cache.RandomTop(0, 0), nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No normal block ending in 7"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No top block ending in 0"), lines.end());
}

TEST_F(PrefabCacheTest, ClearingDropsTheCatalogueAndAudioFollowsTheEnvironment) {
    Fill(GameEnvironment::Ice);
    PrefabCache::ClearCache();
    EXPECT_FALSE(PrefabCache::CurrentCache);

    MediaRuntime::Install();
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Secret;
    // The template cache was cleared above and is not filled again, so loading audio does not
    // depend on it.
    PrefabCache::LoadAudio();
    ASSERT_TRUE(PrefabCache::CurrentSong);
    ASSERT_TRUE(PrefabCache::CurrentAmbience);
    EXPECT_FALSE(PrefabCache::CurrentIntro);  // the secret rooms' song has no intro
    // Guards against one clip being assigned to both roles.
    EXPECT_NE(PrefabCache::CurrentSong, PrefabCache::CurrentAmbience);
}

}  // namespace
}  // namespace gf
