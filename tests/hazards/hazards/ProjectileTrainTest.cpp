// Projectile trains: which rows may get one, what the spawner makes and clears away, and how a
// train lays out, shows and moves its slime balls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hazards/HazardSpawner.h"
#include "hazards/ProjectileHazard.h"
#include "hazards/ProjectileSpawner.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "HazardFixture.h"
#include "platform/Resources.h"
#include "presentation/ObjectPool.h"
#include "presentation/PrefabCache.h"
#include "world/Block.h"
#include "world/Transit.h"

namespace gf::testing {
namespace {

// Drives the projectile train code headlessly, from the choice of a row to the last ball returning
// to its pool. The fixture loads a train and a ball prefab into the current cache. The tests then
// either let a ProjectileSpawner create trains as the character climbs or instantiate one directly
// to look at its layout and movement. Spawner and trains share static state: the list of used
// rows, the two object pools and the cache. A new train or state change needs frames to run before
// its effects can be checked.
constexpr const char* kTrainPath = "Tests/Hazards/Train";
constexpr const char* kSlimePath = "Tests/Hazards/Slime";

class Trains : public HazardTest {
protected:
    void SetUp() override {
        HazardTest::SetUp();
        // A function-local static is initialised once per process, so the prefabs are registered
        // by the first test that gets here and later tests skip the lambda.
        static const bool registered = [] {
            Resources::RegisterPrefab(kTrainPath, [](const PrefabArgs&) {
                GameObject* train = GameObject::Create("ProjectileTrain");
                train->AddComponent<BProjectileTrainGenerator>();
                return train;
            });
            Resources::RegisterPrefab(kSlimePath, [](const PrefabArgs&) {
                GameObject* ball = GameObject::Create("Projectile");
                ball->AddComponent<CircleCollider2D>(0.2f * kBlock)->isTrigger = true;
                ball->AddComponent<BProjectileHazard>();
                return ball;
            });
            return true;
        }();
        (void)registered;
        // The cache is rebuilt for each test and has to follow the registration, because
        // LoadPrefab looks up the two paths registered above.
        PrefabCache::CurrentCache = std::make_unique<PrefabCache::PrefabChunk>();
        PrefabCache::CurrentCache->Train = Resources::LoadPrefab(kTrainPath);
        PrefabCache::CurrentCache->Slime = Resources::LoadPrefab(kSlimePath);
    }
    void TearDown() override {
        // The cached prefabs are released before the base fixture takes its own state down, the
        // reverse of the order in SetUp.
        PrefabCache::CurrentCache.reset();
        HazardTest::TearDown();
    }

    void UseSlime(bool on, float difficulty) {
        AllowedHazards hazards;
        hazards.Slime = on;
        hazards.SlimeDifficulty = difficulty;
        UseRecord(hazards);
    }

    // Bypasses the spawner: no row is recorded and no spawner lists the train. Callers run at
    // least one frame before they read the balls or the speed.
    BProjectileTrainGenerator* MakeTrainAtRow(uint32_t row) {
        GameObject* train = Instantiate(PrefabCache::CurrentCache->Train.get());
        train->transform()->SetPosition(Block::BlockSpaceToWorldSpace(0, row));
        return train->GetComponent<BProjectileTrainGenerator>();
    }
};

struct RowCase {
    std::vector<uint32_t> recorded;
    uint32_t level;
    bool allowed;
};

// Only the last recorded row matters, and a new one must lie at least two above it: after 15, row
// 16 is refused and 17 allowed. After {15, 40}, row 41 is refused although it is far from 15. With
// nothing recorded the limit acts as if the last row were 0, so 2 is the first row allowed.
TEST_F(Trains, RowsMustClimbAndStayTwoApart) {
    const RowCase cases[] = {
        {{}, 0, false}, {{}, 1, false}, {{}, 2, true},       {{15}, 15, false},     {{15}, 16, false},
        {{15}, 17, true}, {{15}, 3, false}, {{15, 40}, 41, false}, {{15, 40}, 42, true},
    };
    for (const RowCase& c : cases) {
        BHazardSpawner::horizontalSpawners = c.recorded;
        EXPECT_EQ(BHazardSpawner::canSpawnHazard(c.level), c.allowed)
            << "level " << c.level << " after " << c.recorded.size() << " trains";
    }
}

TEST_F(Trains, SpawnerMakesTrainsAboveTheCharacterAndClearsThemAway) {
    UseSlime(true, 1.0f);
    auto* spawner = GameObject::Create("ProjectileSpawner")->AddComponent<BProjectileSpawner>();
    // Equal bounds fix the wait between spawns at half a second, which lets the run times below be
    // counted in waits.
    spawner->MinSpawnTime = spawner->MaxSpawnTime = 0.5f;
    RunSeconds(0.2f);
    // The train appears ten rows above the character: row 15 while the character is on row 5, and
    // later 17 for row 7 and 30 for row 20.
    ASSERT_EQ(BHazardSpawner::horizontalSpawners, std::vector<uint32_t>({15}));
    ASSERT_EQ(spawner->helperAssets.size(), 1u);
    EXPECT_FLOAT_EQ(spawner->helperAssets[0]->transform()->position().y, Block::BlockSpaceToWorldSpace(0, 15).y);

    // One row up is too close to the last train; two rows up is not.
    character->y = 6;
    // One second spans two waits, so the unchanged count shows row 16 being refused and not merely
    // a wait still running.
    RunSeconds(1.0f);
    EXPECT_EQ(spawner->helperAssets.size(), 1u);
    character->y = 7;
    // Slightly more than one wait, enough for the train at 17 but not for a second attempt to
    // matter.
    RunSeconds(0.6f);
    EXPECT_EQ(BHazardSpawner::horizontalSpawners, std::vector<uint32_t>({15, 17}));
    ASSERT_EQ(spawner->helperAssets.size(), 2u);

    // A secret-room visit hides the trains and brings them back.
    BProjectileSpawner::SetTrainsActive(false);
    EXPECT_FALSE(spawner->helperAssets[0]->activeSelf());
    EXPECT_FALSE(spawner->helperAssets[1]->activeSelf());
    BProjectileSpawner::SetTrainsActive(true);
    EXPECT_TRUE(spawner->helperAssets[1]->activeSelf());

    // The portal's stop (when the crane starts): the trains go and nothing spawns until the
    // restart (when the crane is done).
    Ref<GameObject> first = spawner->helperAssets[0];
    // The reference is taken before the stop because the spawner's list is emptied by it; the
    // reference turning false shows that the object itself is gone.
    ASSERT_TRUE(BTransit::HazardSpawnersHook);
    BTransit::HazardSpawnersHook(false);
    RunFrames(2);
    EXPECT_FALSE(first);
    EXPECT_TRUE(spawner->helperAssets.empty());
    // Row 20 would put a train at 30, well clear of 17, so over these four waits only the stop can
    // be holding the spawner back.
    character->y = 20;
    RunSeconds(2.0f);
    EXPECT_TRUE(spawner->helperAssets.empty());
    BTransit::HazardSpawnersHook(true);
    RunSeconds(0.7f);
    EXPECT_EQ(spawner->helperAssets.size(), 1u);
    EXPECT_EQ(BHazardSpawner::horizontalSpawners.back(), 30u);

    // The run's tear-down forgets the rows and clears every spawner.
    BHazardSpawner::Reset();
    RunFrames(1);
    EXPECT_TRUE(BHazardSpawner::horizontalSpawners.empty());
    EXPECT_TRUE(spawner->helperAssets.empty());
}

TEST_F(Trains, NoTrainsWithoutSlimeOrOutsideGameplay) {
    UseSlime(false, 1.0f);
    auto* spawner = GameObject::Create("ProjectileSpawner")->AddComponent<BProjectileSpawner>();
    spawner->MinSpawnTime = spawner->MaxSpawnTime = 0.5f;
    RunSeconds(2.0f);
    EXPECT_TRUE(spawner->helperAssets.empty());

    // Slime is now permitted, which leaves the game state as the only thing preventing a train.
    // Switching to Gameplay afterwards lifts that last condition.
    UseSlime(true, 1.0f);
    BGameStateManager::SetCurrentGameState(GameState::Tutorial);
    RunSeconds(2.0f);
    EXPECT_TRUE(spawner->helperAssets.empty());
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    RunSeconds(0.6f);
    EXPECT_EQ(spawner->helperAssets.size(), 1u);
}

TEST_F(Trains, AnEmptiedTrainGoesBackToThePoolAndTheNextTrainReusesItAfresh) {
    UseSlime(true, 1.1f);
    BProjectileTrainGenerator::SlimeBallPool().Fill(0);
    BProjectileSpawner::TrainPool().Fill(0);
    auto* spawner = GameObject::Create("ProjectileSpawner")->AddComponent<BProjectileSpawner>();
    // Calling CreateTrain directly picks the row without waiting for the timer. The reference lets
    // the test follow the object after the spawner drops it from its list.
    Ref<GameObject> train = spawner->CreateTrain(15);
    ASSERT_TRUE(train);
    RunFrames(2);
    auto* generator = train->GetComponent<BProjectileTrainGenerator>();
    ASSERT_EQ(generator->Balls().size(), 30u);
    EXPECT_NEAR(generator->speed, 330.0f, 1e-3f);
    // The ball pool is compared with this starting figure, whereas the train pool is compared with
    // plain 1 and 0 below and so must hold no idle train at this point.
    const size_t idleBalls = BProjectileTrainGenerator::SlimeBallPool().Count();

    // Left well below: balls and train are parked, and the spawner no longer lists the train
    // (so a room visit's SetTrainsActive(true) cannot wake it under "Pool").
    characterObject()->transform()->SetPosition(Vector3(feet().x, train->transform()->position().y + 8.0f * kBlock + 1.0f, 0.0f));
    // The character now stands one unit beyond the limit of eight blocks above the train.
    RunFrames(2);
    EXPECT_FALSE(train->activeSelf());
    EXPECT_TRUE(spawner->helperAssets.empty());
    EXPECT_EQ(BProjectileSpawner::TrainPool().Count(), 1u);
    EXPECT_EQ(BProjectileTrainGenerator::SlimeBallPool().Count(), idleBalls + 30);
    BProjectileSpawner::SetTrainsActive(true);
    EXPECT_FALSE(train->activeSelf());

    // The next train is the same object, set up again: fresh balls, the speed scaled once.
    GameObject* next = spawner->CreateTrain(40);
    // Getting the same object back also keeps the generator pointer valid for the checks that
    // follow.
    EXPECT_EQ(next, train.get());
    ASSERT_EQ(spawner->helperAssets.size(), 1u);
    EXPECT_TRUE(next->activeSelf());
    EXPECT_FLOAT_EQ(next->transform()->position().y, Block::BlockSpaceToWorldSpace(0, 40).y);
    EXPECT_EQ(generator->Balls().size(), 30u);
    EXPECT_FALSE(generator->inRange);
    // The speed must be worked out from the base again: 300 * 1.1 = 330, while scaling the reused
    // value would give 363.
    EXPECT_NEAR(generator->speed, 330.0f, 1e-3f) << "not sped up twice";
    EXPECT_EQ(BProjectileSpawner::TrainPool().Count(), 0u);
}

struct LayoutCase {
    float slimeDifficulty;
    int32_t interval;
    int32_t firstColumn, lastColumn;
    float speed;
};

TEST_F(Trains, BallColumnsAndSpeedFollowTheSlimeDifficulty) {
    // Thirty balls leave 29 gaps. An interval of 6 spans 174 columns, from -87 to 87; an interval
    // of 5 spans 145, an odd number that cannot be centred on a column, hence -73 to 72.
    const LayoutCase cases[] = {{1.0f, 6, -87, 87, 300.0f}, {1.1f, 5, -73, 72, 330.0f}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.slimeDifficulty);
        UseSlime(true, c.slimeDifficulty);
        BProjectileTrainGenerator* train = MakeTrainAtRow(15);
        RunFrames(1);
        EXPECT_EQ(train->spacingInterval, c.interval);
        EXPECT_NEAR(train->speed, c.speed, 1e-3f);
        const auto& balls = train->Balls();
        ASSERT_EQ(balls.size(), 30u);
        for (int k = 0; k < 30; ++k) {
            const int32_t column = c.firstColumn + k * c.interval;
            EXPECT_FLOAT_EQ(balls[k]->transform()->localPosition().x, Block::BlockSpaceToWorldSpace(column, 0).x) << k;
            // The balls are mirrored to match the direction of travel, which may be either way, so
            // the expected sign is read from the train.
            EXPECT_FLOAT_EQ(balls[k]->transform()->localScale().x, train->direction ? 1.0f : -1.0f);
        }
        EXPECT_EQ(c.firstColumn + 29 * c.interval, c.lastColumn);

        // In range: it moves speed units per second, and only the balls near the character show.
        ASSERT_TRUE(train->inRange);
        const float x0 = train->transform()->position().x;
        // Thirty frames are half a second: at speed 300 the train covers 150 units, with 3 units
        // of tolerance.
        RunFrames(30);
        const float moved = train->transform()->position().x - x0;
        EXPECT_NEAR(moved, (train->direction ? 1.0f : -1.0f) * c.speed * 0.5f, 0.01f * c.speed);
        int shown = 0;
        for (const Ref<GameObject>& ball : balls) {
            const bool near = std::fabs(ball->transform()->position().x - feet().x) < 6.0f * kBlock;
            // The visibility was set before this frame's move: allow the one step of travel.
            if (std::fabs(std::fabs(ball->transform()->position().x - feet().x) - 6.0f * kBlock) > c.speed / 60.0f + 1.0f) {
                // Balls too close to the six-block edge are skipped. At speed 300 the margin is
                // 300 / 60 + 1 = 6 units.
                EXPECT_EQ(ball->activeSelf(), near);
            }
            shown += ball->activeSelf() ? 1 : 0;
        }
        EXPECT_GT(shown, 0);
        // The visible window is 12 blocks wide, and integer division gives at most 12 / 6 + 1 = 3
        // balls, or 12 / 5 + 1 = 3 for the closer spacing.
        EXPECT_LE(shown, 12 / c.interval + 1);
        // Removed at once so that the next difficulty starts without this train in the scene.
        DestroyImmediate(train->gameObject());
    }
}

TEST_F(Trains, BallsGoBackToThePoolOnceTheCharacterIsWellAbove) {
    UseSlime(true, 1.0f);
    BProjectileTrainGenerator* train = MakeTrainAtRow(15);
    RunFrames(2);
    ASSERT_EQ(train->Balls().size(), 30u);
    const size_t idleBefore = BProjectileTrainGenerator::SlimeBallPool().Count();

    // Level with the train: still running.
    const float trainY = train->transform()->position().y;
    characterObject()->transform()->SetPosition(Vector3(feet().x, trainY, 0.0f));
    RunFrames(2);
    EXPECT_EQ(train->Balls().size(), 30u);
    // More than 8 blocks above it: the balls go back, the train stays.
    characterObject()->transform()->SetPosition(Vector3(feet().x, trainY + 8.0f * kBlock + 1.0f, 0.0f));
    RunFrames(2);
    EXPECT_TRUE(train->Balls().empty());
    EXPECT_EQ(BProjectileTrainGenerator::SlimeBallPool().Count(), idleBefore + 30);
    // This train was instantiated directly, not through CreateTrain, and it outlives its balls
    // instead of being parked with them.
    EXPECT_TRUE(train->gameObject() != nullptr);
}

}  // namespace
}  // namespace gf::testing
