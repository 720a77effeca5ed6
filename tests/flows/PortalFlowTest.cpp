// The bot climbs the first world of a run until it reaches a portal and goes through it: the
// transfer holds the run in Transition, the next world is made on top of the highest row reached
// with the next difficulty record in force, and the bot plays on in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "platform/SceneManager.h"
#include "platform/Stats.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "support/EngineTest.h"
#include "support/GameplaySetup.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/World.h"

namespace gf {
namespace {

// With the fixture's game seed, this bot reaches a portal in the first world in about half a
// minute of play, without dying first.
constexpr uint32_t kBotSeed = 5;

class PortalFlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        changes = BGameStateManager::OnGameStateChangedEvent.Subscribe(
            [this](GameState, GameState to) { states.push_back(to); });
        // A player past the tutorial: the scene's state manager reads this save when it starts.
        testing::SavePastTheTutorial();
    }

    static GameState State() { return BGameStateManager::CurrentGameState(); }

    std::vector<GameState> states;
    Subscription changes;
};

TEST_F(PortalFlowTest, TheBotTakesAPortalAndTheNextWorldUsesTheNextDifficultyRecord) {
    using S = GameState;
    SceneManager::LoadScene("Gameplay");
    BAutoPlay* bot = BAutoPlay::Launch(kBotSeed);
    ASSERT_TRUE(RunUntil([] { return State() == S::Gameplay; }, 600));

    // The scene routes elevator rides and portal entries, and the bot plans with them.
    EXPECT_TRUE(BAutoPlay::ReadView().elevatorRides);
    EXPECT_TRUE(BAutoPlay::ReadView().enterables);

    BDifficultyManager* difficulty = BDifficultyManager::Instance();
    ASSERT_NE(difficulty, nullptr);
    ASSERT_GE(difficulty->GameDifficulty.size(), 2u);
    ASSERT_EQ(difficulty->CurrentIndex(), 0);
    const SingleEnvironmentValues second = difficulty->GameDifficulty[1];
    ASSERT_NE(second.ScrollSpeed, difficulty->CurrentDifficulty().ScrollSpeed) << "records must tell apart";
    const GameEnvironment firstEnvironment = EnvironmentManager::CurrentEnvironment;
    EXPECT_EQ(RunStats::environmentsReached(), 1u);

    // Climb until the bot steps into a portal; it must not die on the way.
    ASSERT_TRUE(RunUntil([] { return RunStats::portalsTaken() > 0 || State() == S::Purgatory; }, 60 * 90))
        << "no portal in 90 s; highest row " << ScoreManager::HighestRow();
    ASSERT_EQ(RunStats::portalsTaken(), 1u) << "the bot died before reaching a portal";
    const uint32_t rowAtPortal = ScoreManager::HighestRow();
    const uint32_t tapsAtPortal = bot->TapsMade();
    ASSERT_EQ(State(), S::Transition);

    // The whole transfer is Transition: the bot does not tap, nothing ends the run.
    ASSERT_TRUE(RunUntil([] { return State() != S::Transition; }, 60 * 20));
    EXPECT_EQ(State(), S::Gameplay);
    EXPECT_EQ(bot->TapsMade(), tapsAtPortal);
    EXPECT_EQ(states, (std::vector<S>{S::Loading, S::Countdown, S::Gameplay, S::Transition, S::Gameplay}));

    // The next world: the next record, a new environment, built on the highest row reached, the
    // character standing at its start.
    ASSERT_EQ(BDifficultyManager::Instance(), difficulty);
    EXPECT_EQ(difficulty->CurrentIndex(), 1);
    EXPECT_EQ(difficulty->CurrentDifficulty().Name, second.Name);
    EXPECT_EQ(difficulty->CurrentDifficulty().ScrollSpeed, second.ScrollSpeed);
    EXPECT_NE(EnvironmentManager::CurrentEnvironment, firstEnvironment);
    EXPECT_EQ(ChunkGenerator::SemanticZeroPoint, rowAtPortal);
    ASSERT_NE(Player::PlayerBlock, nullptr);
    EXPECT_GE(Player::PlayerBlock->y, rowAtPortal);
    EXPECT_EQ(World::Instance().Item(Player::PlayerBlock->x, Player::PlayerBlock->y), Player::PlayerBlock.get());
    EXPECT_EQ(RunStats::environmentsReached(), 2u);
    EXPECT_EQ(Stats::GetCounter(RunStats::PortalsTaken), 1.0);

    // The bot plays on up the new world, and the camera creeps at the new record's speed.
    EXPECT_TRUE(RunUntil([&] { return ScoreManager::HighestRow() >= rowAtPortal + 4; }, 60 * 20))
        << "highest row " << ScoreManager::HighestRow() << ", portal at " << rowAtPortal;
    EXPECT_EQ(State(), S::Gameplay);
    EXPECT_EQ(BAutoPlay::ReadView().creepRowsPerSecond, second.ScrollSpeed);
}

}  // namespace
}  // namespace gf
