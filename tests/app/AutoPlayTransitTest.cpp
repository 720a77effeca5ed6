// The bot with the gameplay scene's transit in place (BTransit routes the move hooks): it takes
// an elevator that is the way up and steps into a portal within reach, tapping as a finger would.
#include <gtest/gtest.h>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "platform/GameObject.h"
#include "run/GameStateManager.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/GameplayInputCallbackManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/transit/TransitFixture.h"

namespace gf {
namespace {

class AutoPlayTransitTest : public testing::TransitTest {
protected:
    void SetUp() override {
        TransitTest::SetUp();
        // Pointer taps on a screen half become moves here, as on the gameplay screen.
        GameObject::Create("GameplayInputCanvas")->AddComponent<BGameplayInputCallbackManager>();
        RunStats::Install();
        // The character stands at (1, 1); everything else is laid out by each test.
        Put<TraversableBlock>(1, 0);
        player = testing::MakeCharacter(1, 1);
    }
    std::shared_ptr<PlayerBlock> player;
};

TEST_F(AutoPlayTransitTest, RidesTheElevatorWhenItIsTheWayUp) {
    // Left: an elevator whose stop is seven rows up. Right: one step, then nothing.
    Put<ElevatorBlock>(0, 0);
    Put<TraversableBlock>(0, 8);
    Put<TraversableBlock>(2, 1);
    ASSERT_TRUE(BAutoPlay::ReadView().elevatorRides) << "the transit routes the ride hook";

    BAutoPlay* bot = BAutoPlay::Launch(3);
    ASSERT_TRUE(RunUntil([&] { return player->y == 9u && !Player::InElevator; }, 60 * 6))
        << "character at (" << player->x << ", " << player->y << ")";
    EXPECT_EQ(player->x, 0);
    EXPECT_EQ(RunStats::elevatorRides(), 1u);
    EXPECT_EQ(bot->TapsMade(), 1u) << "one tap onto the elevator; the ride does the rest";
}

TEST_F(AutoPlayTransitTest, StepsIntoAPortalWithinReachRatherThanClimbingOn) {
    // Right: a portal on the next step. Left: a staircase four rows high.
    Put<TraversableBlock>(2, 1);
    auto portal = Put<PortalBlock>(2, 2);
    MakePortalVisual(*portal);
    for (int32_t i = 0; i < 4; ++i) Put<TraversableBlock>(-i, uint32_t(1 + i));
    ASSERT_TRUE(BAutoPlay::ReadView().enterables);

    BAutoPlay::Launch(3);
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Transition; }, 60 * 5))
        << "character at (" << player->x << ", " << player->y << ")";
    EXPECT_EQ(player->x, 2);
    EXPECT_EQ(player->y, 2u);
    EXPECT_EQ(RunStats::portalsTaken(), 1u);
}

}  // namespace
}  // namespace gf
