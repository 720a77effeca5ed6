// The bot on a hand-made world, tapping through the same input path as a finger.
#include <gtest/gtest.h>

#include <cmath>

#include "app/AutoPlay.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "support/TextGrid.h"
#include "support/WorldFixtures.h"
#include "world/GameplayInputCallbackManager.h"
#include "world/InputManager.h"
#include "world/World.h"

namespace gf {
namespace {

// A staircase with one breakable block in the way, and a character on its lowest step. The bot's
// taps go through the input manager and the gameplay canvas, so both must exist before it is
// launched.
class AutoPlayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject::Create("InputManager")->AddComponent<BInputManager>();
        // Pointer taps on a screen half become moves here, as on the gameplay screen.
        GameObject::Create("GameplayInputCanvas")->AddComponent<BGameplayInputCallbackManager>();
        // The top line is row 6 and the bottom line row 0, with columns from 0 at the left. The
        // character P starts at (0, 1), and the breakable # is at (4, 4).
        const testing::TextGrid grid({
            ".......",
            "......=",
            "....#=.",
            "...==..",
            "..=....",
            "P=.....",
            "=......",
        });
        grid.Build(World::Instance());
        player = testing::MakeCharacter(0, 1);
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    }
    std::shared_ptr<PlayerBlock> player;
};

// The route is (1, 2), (2, 3), (3, 4), then the break at (4, 4), the level step into that cell,
// (5, 5) and (6, 6).
TEST_F(AutoPlayTest, ClimbsTheStairsAndBreaksTheWallInTheWay) {
    BAutoPlay* bot = BAutoPlay::Launch(7);
    ASSERT_TRUE(RunUntil([&] { return player->x == 6 && player->y == 6u; }, 900));
    EXPECT_EQ(World::Instance().Item(4, 4), nullptr) << "the wall was broken";
    // Five climbs, one level step and the break: seven taps, none wasted.
    EXPECT_EQ(bot->TapsMade(), 7u);
}

TEST_F(AutoPlayTest, TapsWithAHumanReactionNotEveryFrame) {
    BAutoPlay* bot = BAutoPlay::Launch(11);
    // Frames from the character becoming free to the tap that moves it on.
    int freeSince = -1;
    // Starts far above any gap the loop can measure, so the first measured one replaces it.
    int shortest = 1 << 30;
    uint32_t taps = bot->TapsMade();
    for (int frame = 0; frame < 900 && !(player->x == 6 && player->y == 6u); ++frame) {
        BInputManager* input = BInputManager::Instance();
        const bool busy = input->HasCurrentAction() || input->HasQueuedInput();
        // Only the first free frame is noted, before the frame runs, so a tap in that same frame
        // would count as a gap of 0.
        if (!busy && freeSince < 0) freeSince = frame;
        Engine::RunFrame();
        if (bot->TapsMade() != taps) {
            taps = bot->TapsMade();
            if (freeSince >= 0) shortest = std::min(shortest, frame - freeSince);
            freeSince = -1;
        }
    }
    ASSERT_GT(taps, 0u);
    // Rounded down, because the reaction time need not be a whole number of frames.
    const int minFrames = int(std::floor(BAutoPlay::MinReaction / Time::kHeadlessStep));
    EXPECT_GE(shortest, minFrames);
}

// The closing step matters: once HandsOff is cleared the same bot climbs, which shows that the
// earlier silence came from the state and the flag and not from a bot unable to move.
TEST_F(AutoPlayTest, LeavesTheCharacterAloneOutsidePlayAndWhenHandsOff) {
    BAutoPlay* bot = BAutoPlay::Launch(3);
    BGameStateManager::SetCurrentGameState(GameState::Countdown);
    RunSeconds(2.0f);
    EXPECT_EQ(bot->TapsMade(), 0u);
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    bot->HandsOff = true;
    RunSeconds(2.0f);
    EXPECT_EQ(bot->TapsMade(), 0u);
    EXPECT_EQ(player->y, 1u);
    bot->HandsOff = false;
    EXPECT_TRUE(RunUntil([&] { return player->y > 1u; }, 120));
}

TEST_F(AutoPlayTest, OneBotSurvivesSceneLoads) {
    BAutoPlay* bot = BAutoPlay::Launch(1);
    // A second launch returns the existing bot even though its argument differs.
    EXPECT_EQ(BAutoPlay::Launch(2), bot);
    // Checks the flag that carries the object across scene loads; no scene is loaded here.
    EXPECT_TRUE(bot->gameObject()->isDontDestroyOnLoad());
}

}  // namespace
}  // namespace gf
