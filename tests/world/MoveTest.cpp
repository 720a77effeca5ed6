// Taps, the one-tap queue and the jump along the character's curve.
#include <gtest/gtest.h>

#include "hazards/BlockBreak.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/BlockMotion.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/GameplayCameraSettings.h"
#include "platform/Input.h"
#include "world/GameplayInputCallbackManager.h"
#include "world/InputManager.h"
#include "world/PlayGate.h"
#include "world/ScoreManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

// Taps go in through Player::MoveLeft and MoveRight, and stepping frames lets BInputManager turn a
// waiting tap into the current action and finish it. The tests then read the character's cell, its
// world position and the score. World, Player, ScoreManager and the input hooks are shared
// statics, so a test that needs another layout calls DestroyWorld and builds its own blocks and
// character.
class MoveTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        input = GameObject::Create("Input")->AddComponent<BInputManager>();
        // A staircase going right: walkable tops at rows 0, 1, 2, 3 in columns 0..3 (the character
        // stands on column 0), and a floor to the left.
        for (int32_t x = 0; x <= 4; ++x) Put<TraversableBlock>(x, uint32_t(x));
        // This top is level with column 0's, so a left move from (0, 1) is a flat hop to (-1, 1).
        Put<TraversableBlock>(-1, 0);
        // A character's row is one above the block it stands on: row 1 here, on the block at row
        // 0.
        player = testing::MakeCharacter(0, 1);
    }
    // Creates a block and files it in the grid. The returned shared_ptr keeps the block alive for
    // the test even after the world has let go of it.
    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        World::Instance().AddBlock(b);
        return b;
    }
    // Frames until no action is current (bounded).
    void RunUntilIdle() {
        // Both states are checked because a tap can be waiting while no action is current. The
        // bound of 600 frames turns an action that does not end into a failed expectation instead
        // of a hang.
        for (int i = 0; i < 600 && (input->HasCurrentAction() || input->HasQueuedInput()); ++i) RunFrames(1);
    }
    BInputManager* input = nullptr;
    std::shared_ptr<PlayerBlock> player;
};

TEST_F(MoveTest, ThreeQuickTapsOneMovesOneWaitsOneIsDropped) {
    Player::MoveRight();
    RunFrames(1);  // the first is taken
    EXPECT_TRUE(input->HasCurrentAction());
    Player::MoveRight();
    // The one waiting place is already taken by a tap in the same direction, so this tap is lost.
    Player::MoveRight();
    EXPECT_TRUE(input->HasQueuedInput());
    RunUntilIdle();
    // Two moves, each resolved from where the character stood: columns 1 then 2.
    EXPECT_EQ(player->x, 2);
    // Column 2's top is at row 2, so the character ends on row 3. It began on row 1, and the two
    // new rows make the score of 2.
    EXPECT_EQ(player->y, 3u);
    EXPECT_EQ(ScoreManager::CurrentScore(), 2u);
}

TEST_F(MoveTest, AnOppositeTapReplacesTheWaitingOne) {
    Player::MoveRight();
    RunFrames(1);
    Player::MoveRight();  // waits
    Player::MoveLeft();   // replaces it
    // The jump to the right is still running here, so the previous direction follows the last
    // accepted tap and not the move in progress.
    EXPECT_EQ(input->PreviousDirection(), -1);
    RunUntilIdle();
    EXPECT_EQ(player->x, 0) << "right, then left from column 1";
    EXPECT_EQ(player->y, 1u);
}

TEST_F(MoveTest, JumpLengthComesFromAltJumpTimeOrTheClip) {
    struct Case {
        float alt;
        int frames;
        float seconds;
    };
    // A nonzero alternative time wins over the clip: 0.4 s despite 6 frames. At zero the clip
    // decides, at 18 frames per second: 6 frames give 0.333 s and 9 give 0.5 s.
    for (const Case& c : {Case{0.4f, 6, 0.4f}, Case{0.0f, 6, 6.0f / 18.0f}, Case{0.0f, 9, 0.5f}}) {
        auto p = testing::MakeCharacter(-1, 1, c.frames, 6, c.alt);
        EXPECT_NEAR(p->JumpDuration(), c.seconds, 1e-5f);
    }
}

TEST_F(MoveTest, ALevelHopPeaksAboveTheLineAtHalfTimeAndLandsExactly) {
    const AnimationCurve curve = BJumpMotion().MotionPath;
    const float block = static_cast<float>(GameplayCameraSettings::BlockSize);
    // With equal start and end heights the curve is the whole offset: 0.15 of a block at half
    // time, and nothing at either end.
    EXPECT_NEAR(BBlockMotion::HeightAt(0.5f, 100.0f, 100.0f, curve), 100.0f + 0.15f * block, 1e-3f);
    EXPECT_NEAR(BBlockMotion::HeightAt(1.0f, 100.0f, 100.0f, curve), 100.0f, 1e-3f);
    EXPECT_NEAR(BBlockMotion::HeightAt(0.0f, 100.0f, 100.0f, curve), 100.0f, 1e-3f);
    // A climb uses the curve's second half, a drop its first; both end on the destination.
    EXPECT_NEAR(BBlockMotion::HeightAt(1.0f, 0.0f, 192.0f, curve), 192.0f, 1e-3f);
    EXPECT_NEAR(BBlockMotion::HeightAt(1.0f, 192.0f, 0.0f, curve), 0.0f, 1e-3f);
    EXPECT_NEAR(BBlockMotion::HeightAt(0.0f, 192.0f, 0.0f, curve), 192.0f, 1e-3f);

    Player::MoveLeft();  // across onto (-1, 0): a level move from row 1
    RunUntilIdle();
    EXPECT_EQ(player->x, -1);
    const Vector3 at = player->TransformHandle->transform()->position();
    const Vector3 expect = PlayerBlock::PlayerToWorldSpace(-1, 1);
    // Frame steps need not add up to the jump's exact length, so landing this close requires the
    // last step to finish on the destination itself.
    EXPECT_NEAR(at.x, expect.x, 1e-3f);
    EXPECT_NEAR(at.y, expect.y, 1e-3f);
}

TEST_F(MoveTest, ADropOfEightRowsScoresNothingAndIsOwed) {
    World::Instance().DestroyWorld();
    auto p = testing::MakeCharacter(0, 9);
    Put<TraversableBlock>(0, 8);
    // Row 0 is nine rows below the character's row 9, just inside the tap search's reach of ten
    // rows. Landing on it puts the character on row 1, a drop of 8.
    Put<TraversableBlock>(1, 0);
    Player::MoveRight();
    RunUntilIdle();
    EXPECT_EQ(p->y, 1u);
    EXPECT_EQ(ScoreManager::CurrentScore(), 0u);
    // The drop is kept as a debt of 9 - 1 = 8 rows, which has to be climbed back before new rows
    // score.
    EXPECT_EQ(ScoreManager::MovesDownCount(), 8);
}

TEST_F(MoveTest, LandingOnAnElevatorKeepsTheColliderOffAndEmptiesTheQueue) {
    World::Instance().RemoveBlock(World::Instance().Item(1, 1), false, 0.0f);
    Put<ElevatorBlock>(1, 1);
    bool rideStarted = false;
    bool colliderDuringJump = true;
    // This hook takes the place of the real ride, so it sets InElevator itself; nothing here ends
    // the ride again.
    BInputManager::Hooks.StartElevatorRide = [&](ElevatorBlock&) {
        rideStarted = true;
        Player::InElevator = true;
    };
    Player::MoveRight();
    RunFrames(3);
    // Sampled three frames in, while the jump is under way. The variable starts as true so that
    // the check fails unless a disabled collider was really seen.
    colliderDuringJump = player->TransformHandle->GetComponent<BoxCollider2D>()->enabled();
    Player::MoveRight();  // queued during the jump, emptied on landing
    // A fixed count is used because the ride keeps the action current, and RunUntilIdle would then
    // run to its full bound.
    RunFrames(60);
    EXPECT_FALSE(colliderDuringJump);
    EXPECT_TRUE(rideStarted);
    EXPECT_FALSE(input->HasQueuedInput());
    EXPECT_TRUE(input->HasCurrentAction()) << "the ride owns the action until it ends";
    // A tap during the jump was allowed to wait, so a busy action alone does not explain the
    // refusal here; riding does.
    Player::MoveRight();
    EXPECT_FALSE(input->HasQueuedInput()) << "taps are ignored while riding";
}

TEST_F(MoveTest, ATapTowardsNothingIsIgnoredAndAStaleTapEndsAtOnce) {
    World::Instance().DestroyWorld();
    auto p = testing::MakeCharacter(0, 5);
    Player::MoveRight();
    // A tap looks for its target at once, and with no block in the next column nothing is queued.
    EXPECT_FALSE(input->HasQueuedInput());
    auto target = Put<TraversableBlock>(1, 4);
    Player::MoveRight();
    EXPECT_TRUE(input->HasQueuedInput());
    World::Instance().RemoveBlock(target.get(), false, 0.0f);  // gone before the tap is taken
    RunFrames(2);
    // The target is gone when the tap is taken. The action must still be closed, or it would stay
    // current and hold up later taps.
    EXPECT_FALSE(input->HasCurrentAction());
    EXPECT_EQ(p->x, 0);
}

TEST_F(MoveTest, DoorsAndPortalsAreEnteredOnLandingUnlessTheLandingIsOffScreen) {
    struct Case {
        const char* what;
        bool portal;
        bool offScreen;
        bool invulnerable;
        bool expectEntered;
    };
    // A landing below the screen blocks the entry, and invulnerability lifts that block; the other
    // two rows show the plain entry for each kind.
    for (const Case& c : {Case{"door", false, false, false, true}, Case{"portal", true, false, false, true},
                          Case{"door below the screen", false, true, false, false},
                          Case{"below the screen but invulnerable", false, true, true, true}}) {
        SCOPED_TRACE(c.what);
        World::Instance().DestroyWorld();
        auto p = testing::MakeCharacter(0, 1);
        Put<TraversableBlock>(0, 0);
        Put<TraversableBlock>(1, 0);
        std::shared_ptr<Block> enterable;
        if (c.portal) enterable = Put<PortalBlock>(1, 1);
        else enterable = Put<DoorBlock>(1, 1, true);
        int entered = 0;
        // A negative delay means that the button hook has not been called, which is what the door
        // cases expect at the end.
        float buttonDelay = -1.0f;
        // The hooks capture this case's row and counters by reference, so they are assigned again
        // on each pass of the loop.
        BInputManager::Hooks.WillPlayerBeOffScreen = [&](Vector3) { return c.offScreen; };
        BInputManager::Hooks.IsInvulnerable = [&] { return c.invulnerable; };
        BInputManager::Hooks.EngageEnterableBlock = [&](EnterableBlock& b) {
            EXPECT_EQ(&b, enterable.get());
            ++entered;
        };
        BInputManager::Hooks.DepressPortalButton = [&](PortalBlock&, float delay) { buttonDelay = delay; };
        Player::MoveRight();
        RunUntilIdle();
        RunFrames(30);
        EXPECT_EQ(entered, c.expectEntered ? 1 : 0);
        // A cell holds one block, so the character displaces the door or portal there. The set of
        // all blocks still contains it, which keeps it known to the world.
        EXPECT_EQ(World::Instance().Item(1, 1), p.get()) << "the character took the cell over";
        EXPECT_TRUE(World::Instance().AllBlocksSet().Contains(enterable.get()));
        const float standY = p->TransformHandle->transform()->position().y;
        EXPECT_NEAR(standY, PlayerBlock::PlayerToWorldSpace(1, 1).y + (c.portal ? 25.0f : 0.0f), 1e-3f)
            << "on a portal the character stands on its button";
        EXPECT_FLOAT_EQ(buttonDelay, c.portal ? 0.2f : -1.0f);
        // The entry hook here only counts, so the action is ended by hand; otherwise it could
        // still be current when the next case taps.
        input->onInputActionComplete();
    }
}

TEST_F(MoveTest, TapKeysMoveOnlyWhilePlayIsAllowed) {
    GameObject::Create("Taps")->AddComponent<BGameplayInputCallbackManager>();
    bool allowed = false;
    // The gate reads the local flag by reference, so changing the flag below opens play without
    // installing a new gate.
    PlayGate::PlayerAllowedToPlay = [&] { return allowed; };
    Input::InjectKeyPress(Key::Right);
    // Enough frames for the refused press to be used up. The character ends on column 1 and not 2,
    // which shows that the press was not kept for later.
    RunFrames(30);
    EXPECT_EQ(player->x, 0);
    allowed = true;
    Input::InjectKeyPress(Key::Right);
    RunUntilIdle();
    RunFrames(2);
    EXPECT_EQ(player->x, 1);
}

}  // namespace
}  // namespace gf
