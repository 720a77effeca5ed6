// Whole runs of the gameplay scene played by the built-in bot, headless, from the curtains to the
// fall and into the next run: the state sequence, the climb, and the counters of --stats.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "generation/ChunkGenerator.h"
#include "platform/GameObject.h"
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

namespace gf {
namespace {

class BotRunFlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        changes = BGameStateManager::OnGameStateChangedEvent.Subscribe(
            [this](GameState, GameState to) { states.push_back(to); });
    }

    // A player past the tutorial: the scene's state manager reads this save when it starts.
    void SkipTutorial() {
        testing::SavePastTheTutorial();
    }

    bool RunUntilState(GameState state, int maxFrames) {
        return RunUntil([state] { return BGameStateManager::CurrentGameState() == state; }, maxFrames);
    }

    // The states seen, with portal and door trips (Transition, then back to Gameplay) folded
    // away, and so is a trip still under way when the test stops looking.
    std::vector<GameState> Flow() const {
        std::vector<GameState> out;
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] == GameState::Transition && i + 1 == states.size()) break;
            if (states[i] == GameState::Transition && states[i + 1] == GameState::Gameplay) {
                ++i;
                continue;
            }
            out.push_back(states[i]);
        }
        return out;
    }

    std::vector<GameState> states;
    Subscription changes;
};

TEST_F(BotRunFlowTest, TheBotClimbsUntilItLetsGoThenTheRunEndsAndTheNextOneStarts) {
    using S = GameState;
    SkipTutorial();
    SceneManager::LoadScene("Gameplay");
    BAutoPlay* bot = BAutoPlay::Launch(1);
    ASSERT_TRUE(RunUntilState(S::Gameplay, 600));

    // Twenty seconds of play through the tap areas: the bot climbs and is still alive.
    RunSeconds(20.0f);
    ASSERT_NE(Player::PlayerBlock, nullptr);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), S::Gameplay);
    EXPECT_GE(ScoreManager::HighestRow(), 5u) << "taps made: " << bot->TapsMade();
    EXPECT_GE(bot->TapsMade(), 10u);
    EXPECT_EQ(RunStats::deaths(DeathCause::OffScreen), 0u);
    const uint32_t climbed = ScoreManager::HighestRow();

    // Hands off: the camera's creep carries its bottom edge past the idle character.
    bot->HandsOff = true;
    ASSERT_TRUE(RunUntilState(S::Purgatory, 60 * 240));
    ASSERT_TRUE(RunUntilState(S::GameOver, 60 * 10));
    ASSERT_TRUE(RunUntilState(S::Loading, 60 * 10));
    bot->HandsOff = false;
    ASSERT_TRUE(RunUntilState(S::Gameplay, 600));
    EXPECT_EQ(Flow(), (std::vector<S>{S::Loading, S::Countdown, S::Gameplay, S::Purgatory, S::GameOver, S::Loading,
                                      S::Countdown, S::Gameplay}));
    EXPECT_EQ(BAutoPlay::Instance(), bot) << "the bot outlives the scene reload";

    // The bot plays the new run too.
    EXPECT_TRUE(RunUntil([] { return ScoreManager::HighestRow() >= 3u; }, 60 * 20));

    EXPECT_EQ(RunStats::runsPlayed(), 2u);
    EXPECT_EQ(RunStats::deaths(DeathCause::OffScreen), 1u);
    EXPECT_EQ(RunStats::deaths(DeathCause::Hazard), 0u);
    EXPECT_GE(RunStats::bestRow(), climbed);
    EXPECT_EQ(Stats::GetCounter(RunStats::RunsPlayed), 2.0);
}

TEST_F(BotRunFlowTest, ThreeMinutesOfPlayKeepTheStatesInTheirOrder) {
    using S = GameState;
    SkipTutorial();
    SceneManager::LoadScene("Gameplay");
    BAutoPlay::Launch(5);
    RunSeconds(180.0f);
    // Whatever happened (portals, deaths, restarts), every run goes Loading, Countdown, Gameplay,
    // and ends Purgatory, GameOver before the next Loading.
    const std::vector<S> flow = Flow();
    ASSERT_GE(flow.size(), 3u);
    const std::vector<S> cycle{S::Loading, S::Countdown, S::Gameplay, S::Purgatory, S::GameOver};
    for (size_t i = 0; i < flow.size(); ++i) EXPECT_EQ(flow[i], cycle[i % cycle.size()]) << "state " << i;
    const auto count = [&](S s) { return uint32_t(std::count(flow.begin(), flow.end(), s)); };
    EXPECT_EQ(RunStats::runsPlayed(), count(S::Gameplay));
    EXPECT_EQ(RunStats::deaths(DeathCause::OffScreen) + RunStats::deaths(DeathCause::Hazard) +
                  RunStats::deaths(DeathCause::IncomingBlock),
              count(S::Purgatory));
    EXPECT_GT(RunStats::bestRow(), 10u);
    // The bot reaches the first portal of this run in about half a minute; every portal is a
    // trip through Transition, and the world after it is another environment.
    const auto transitions = uint32_t(std::count(states.begin(), states.end(), S::Transition));
    EXPECT_GE(RunStats::portalsTaken(), 1u);
    EXPECT_GE(transitions, RunStats::portalsTaken());
    EXPECT_GE(RunStats::environmentsReached(), 2u);
    EXPECT_EQ(Stats::GetCounter(RunStats::PortalsTaken), double(RunStats::portalsTaken()));
}

}  // namespace
}  // namespace gf
