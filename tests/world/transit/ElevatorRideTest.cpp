// The elevator ride: where it stops, what it makes when nothing qualifies, the score it reports
// and where it leaves the character.
#include <gtest/gtest.h>

#include "TransitFixture.h"
#include "generation/Chunk.h"
#include "generation/ChunkGenerator.h"
#include "run/GameStateManager.h"
#include "run/TutorialController.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/ObjectPool.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/ElevatorRide.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using testing::TransitTest;

// Tests share a tiny board: Build lays it out, Ride steps left onto the elevator, and the test
// then runs frames up to the moment it wants to inspect. A second Build replaces both the elevator
// and the character, so pointers taken from these fields before it belong to the earlier board.
class ElevatorRideTest : public TransitTest {
protected:
    // An elevator at (0, 0) and the character beside it, in row 1 of column 1.
    void SetUp() override {
        TransitTest::SetUp();
        Build();
    }
    void Build() {
        // Build is also called in the middle of tests, so it empties the grid first; a stop or
        // breakable left from the previous case would change where the next ride ends.
        World::Instance().DestroyWorld();
        elevator = Put<ElevatorBlock>(0, 0);
        Put<TraversableBlock>(1, 0);
        player = testing::MakeCharacter(1, 1);
    }
    // A level step onto the elevator; the ride starts when the jump ends.
    void Ride() { Player::MoveLeft(); }
    // Held here so that the block's address stays valid after the ride has taken it out of the
    // grid, where it is still looked up by pointer.
    std::shared_ptr<ElevatorBlock> elevator;
    std::shared_ptr<PlayerBlock> player;
};

TEST_F(ElevatorRideTest, TheStopIsTheFirstPlainWalkableOrFloatingBlockFiveToTenRowsUp) {
    struct Case {
        const char* what;
        // Distances count from the row handed to the search, not from row 0. With the search
        // starting at row 3, a value of 7 puts the block in row 10.
        uint32_t walkableAt;  // 0: none
        uint32_t floatingAt;  // 0: none
        uint32_t otherKindAt; // an elevator, spike or breakable there: never a stop
        uint32_t expected;
    };
    // The cases pin both ends of the range. From row 3, blocks in rows 8 and 13 (5 and 10 up) are
    // accepted, while rows 7 and 14 (4 and 11 up) give no stop.
    for (const Case& c : {Case{"walkable 7 up", 7, 0, 0, 7}, Case{"floating 5 up", 0, 5, 0, 5},
                          Case{"the nearer of two", 9, 6, 0, 6}, Case{"4 up is too close", 4, 0, 0, 0},
                          Case{"11 up is too far", 11, 0, 0, 0}, Case{"elevator 6 up passed over", 8, 0, 6, 8},
                          Case{"10 up still counts", 10, 0, 0, 10}}) {
        SCOPED_TRACE(c.what);
        // The kind matters just for the case with a block 6 up; the other cases leave otherKindAt
        // at 0 and repeat the same board.
        for (const char* kind : {"elevator", "spike", "breakable"}) {
            World::Instance().DestroyWorld();
            const uint32_t y = 3;
            if (c.walkableAt) Put<TraversableBlock>(2, y + c.walkableAt);
            if (c.floatingAt) Put<FloatingBlock>(2, y + c.floatingAt);
            if (c.otherKindAt) {
                if (std::string(kind) == "elevator") Put<ElevatorBlock>(2, y + c.otherKindAt);
                else if (std::string(kind) == "spike") Put<SpikeBlock>(2, y + c.otherKindAt);
                else Put<BreakableBlock>(2, y + c.otherKindAt);
            }
            // The search is given a row and not a character, so no player is needed on this board.
            // Null means that no row in range qualified.
            Block* stop = ElevatorRide::FindStop(World::Instance(), 2, y);
            if (c.expected == 0) {
                EXPECT_EQ(stop, nullptr);
            } else {
                ASSERT_NE(stop, nullptr);
                EXPECT_EQ(stop->y, y + c.expected);
                EXPECT_EQ(stop->x, 2);
            }
        }
    }
}

TEST_F(ElevatorRideTest, WithoutAStopAWalkableBlockIsMadeElevenUpAndTheCellAboveCleared) {
    // The local pointer keeps the chunk alive: a block's ChunkHandle has to be locked to reach it
    // and does not own it.
    auto chunk = std::make_shared<Chunk>(IntVector{0, 0}, IntVector{0, 20});
    auto breakable = Put<BreakableBlock>(0, 12);  // the occupant of the made stop's cell
    breakable->ChunkHandle = chunk;
    auto above = Put<BreakableBlock>(0, 13);
    // Starting from row 1, the rows searched are 6 to 11. Filling 2 to 11 with breakables leaves
    // no stop among them, so one is made at 1 + 11 = 12, with row 13 as its landing cell.
    for (uint32_t y = 2; y <= 11; ++y) Put<BreakableBlock>(0, y);

    std::shared_ptr<Block> stop = ElevatorRide::FindOrMakeStop(World::Instance(), 0, 1);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isBase<TraversableBlock>());
    EXPECT_EQ(stop->y, 12u);
    EXPECT_EQ(World::Instance().Item(0, 12), stop.get()) << "the stop replaced the occupant";
    // The test still owns the old occupant, so its address cannot have been reused by the new stop
    // and the lookup really asks about the removed block.
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(breakable.get()));
    EXPECT_EQ(stop->ChunkHandle.lock(), chunk) << "the stop belongs to the occupant's chunk";
    EXPECT_EQ(World::Instance().Item(0, 13), nullptr) << "the landing cell is cleared";
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(above.get()));
}

TEST_F(ElevatorRideTest, ARideClimbsToTheCellAboveTheStopAndScoresOneRowPerRowClimbed) {
    struct Case {
        const char* what;
        uint32_t walkableAt;  // rows above the character; 0: only breakable blocks above
        int32_t owed;         // rows dropped earlier that the climb pays back first
        // One more than the distance to the stop, because the character ends in the cell above it:
        // a stop 7 up gives 8 rows, a made one 11 up gives 12.
        uint32_t rowsClimbed;
        uint32_t expectedScore;
    };
    for (const Case& c : {Case{"walkable 7 up", 7, 0, 8, 8}, Case{"made-up stop", 0, 0, 12, 12},
                          Case{"paying back 3 owed rows", 7, 3, 8, 5}}) {
        SCOPED_TRACE(c.what);
        // Score and owed rows are static and outlive a case, so they are cleared before the board
        // is rebuilt.
        ScoreManager::Reset();
        Build();
        // The character starts in row 1, so a stop 7 up sits in row 8 and the ride ends in row 9.
        if (c.walkableAt) Put<TraversableBlock>(0, 1 + c.walkableAt);
        else
            for (uint32_t y = 2; y <= 13; ++y) Put<BreakableBlock>(0, y);
        // A negative change before the ride creates the debt. With 3 rows owed, the first 3 of 8
        // climbed rows pay it back and 5 score.
        if (c.owed) ScoreManager::OnRowChange(-c.owed);

        Ride();
        // The step begins with an ordinary jump. Waiting for the flag makes sure that the tap
        // below arrives during the ride and not during that jump.
        ASSERT_TRUE(RunUntil([] { return Player::InElevator; }, 120));
        Player::MoveRight();
        EXPECT_FALSE(input->HasQueuedInput()) << "taps are ignored during the ride";
        const uint32_t early = ScoreManager::CurrentScore();
        RunUntilIdle();

        EXPECT_FALSE(Player::InElevator);
        EXPECT_EQ(player->x, 0);
        EXPECT_EQ(player->y, 1 + c.rowsClimbed);
        EXPECT_EQ(World::Instance().Item(0, 1 + c.rowsClimbed), player.get());
        // The grid cell and the visual's position are separate state, so a ride that updated just
        // one of them would fail here.
        EXPECT_NEAR(player->TransformHandle->transform()->position().y,
                    PlayerBlock::PlayerToWorldSpace(0, 1 + c.rowsClimbed).y, 1e-2f);
        RunSeconds(1.0f);
        EXPECT_EQ(ScoreManager::CurrentScore(), c.expectedScore);
        EXPECT_LT(early, c.expectedScore) << "the rows are reported one by one, not at once";
        EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(elevator.get())) << "the elevator left the grid";
    }
}

// The parked "Elevator_Moving" under "Pool", or null.
GameObject* ParkedTop() {
    // Searches direct children only, which is enough because a returned top is parked right under
    // the pool's parent.
    for (Transform* t : ObjectPool::poolParent()->children())
        if (t->gameObject()->name() == "Elevator_Moving") return t->gameObject();
    return nullptr;
}

TEST_F(ElevatorRideTest, TheRidesPiecesGoBackToTheirPoolsOnceTheSlimeHasSunkAndServeTheNextRide) {
    EnvironmentTemplates::Register();  // the real base, top and segment templates
    // Asking for no spares means that the 1 counted in each pool after the ride is the piece this
    // ride gave back.
    ElevatorBlock::ElevatorBasePool().Fill(0);
    ElevatorBlock::ElevatorTopPool().Fill(0);
    Put<TraversableBlock>(0, 8);
    Ride();
    ASSERT_TRUE(RunUntil([] { return Player::InElevator; }, 120));
    RunUntilIdle();
    EXPECT_EQ(ElevatorBlock::ElevatorTopPool().Count(), 0u) << "still sinking";
    // The pieces return after the delay and the sinking, both of which follow the ride itself; the
    // extra half second is slack.
    RunSeconds(ElevatorRide::SinkDelay + ElevatorRide::SinkTime + 0.5f);
    EXPECT_EQ(ElevatorBlock::ElevatorTopPool().Count(), 1u);
    EXPECT_EQ(ElevatorBlock::ElevatorBasePool().Count(), 1u);
    Ref<GameObject> top = ParkedTop();
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->activeSelf());
    EXPECT_EQ(top->transform()->childCount(), 1) << "the segments went back to their own pool";

    // The next ride takes the same top (and makes none), at its own elevator.
    Build();
    // Build emptied the grid, so the stop has to be placed again. Row 8 is 7 above the character,
    // which ends in row 9.
    Put<TraversableBlock>(0, 8);
    Ride();
    ASSERT_TRUE(RunUntil([] { return Player::InElevator; }, 120));
    // Checked while the ride is under way, because the top is in use now and would be back in the
    // pool some time after the end.
    RunFrames(2);
    EXPECT_TRUE(top->activeSelf());
    EXPECT_EQ(ElevatorBlock::ElevatorTopPool().Count(), 0u);
    EXPECT_NEAR(top->transform()->position().x, Block::BlockSpaceToWorldSpace(0, 0).x, 1e-3f);
    RunUntilIdle();
    EXPECT_EQ(player->y, 9u);
}

TEST_F(ElevatorRideTest, ReportsAreSpreadOverHalfTheRide) {
    // ReportRows runs up to its first wait inside StartRoutine, so one row is scored before any
    // frame has passed.
    GameObject::Create("Host")->AddComponent<BTransit>()->StartRoutine(ElevatorRide::ReportRows(8, 1.3f));
    EXPECT_EQ(ScoreManager::CurrentScore(), 1u) << "the first report is immediate";
    // 7 gaps of 1.3 / 8 * 0.5 s: the last report lands after about 0.57 s.
    RunSeconds(0.5f);
    // A gap is about 0.081 s, so at most six fit into 0.5 s and no more than 7 of the 8 rows are
    // in.
    EXPECT_LT(ScoreManager::CurrentScore(), 8u);
    RunSeconds(0.15f);
    EXPECT_EQ(ScoreManager::CurrentScore(), 8u);
}

TEST_F(ElevatorRideTest, APortalAboveTheStopLeavesTheCharacterOnItsButtonAndIsEnteredLater) {
    // The stop is 6 up, in row 7, which makes the portal's cell in row 8 the place where the ride
    // ends.
    Put<TraversableBlock>(0, 7);
    auto portal = Put<PortalBlock>(0, 8);
    GameObject* portalVisual = MakePortalVisual(*portal);
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);

    Ride();
    RunUntil([] { return !Player::InElevator && Player::PlayerBlock->y == 8; }, 300);
    RunFrames(1);
    EXPECT_EQ(player->y, 8u);
    // On a portal's button the character stands 25 units higher than the usual position for the
    // same cell.
    EXPECT_NEAR(player->TransformHandle->transform()->position().y, PlayerBlock::PlayerToWorldSpace(0, 8).y + 25.0f,
                1e-2f);
    EXPECT_TRUE(ButtonPressed(portalVisual)) << "the button goes down at once";
    EXPECT_TRUE(input->HasCurrentAction()) << "the action lasts until the portal is entered";
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);

    // The two waits bracket the delay: nothing has been entered at about 1.1 s, and the portal has
    // been entered by about 1.4 s.
    RunSeconds(1.1f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
    RunSeconds(0.3f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition) << "entered 1.3 s after the ride";
    EXPECT_FALSE(input->HasCurrentAction());
}

TEST_F(ElevatorRideTest, LeavingTheFirstElevatorOfTheTutorialStartsTheCountdown) {
    Put<TraversableBlock>(0, 7);
    // The flag and the tutorial state are both set before the step, so the ride counts as the
    // tutorial's first; its end clears the flag and moves the state on.
    ChunkGenerator::GenerateTutorial = true;
    BGameStateManager::SetCurrentGameState(GameState::Tutorial);
    Ride();
    ASSERT_TRUE(RunUntil([] { return Player::InElevator; }, 120));
    RunFrames(2);
    EXPECT_TRUE(BTutorialController::HasSteppedOnFirstElevator);
    EXPECT_FALSE(BTutorialController::HasSteppedOffFirstElevator);
    RunUntilIdle();
    EXPECT_TRUE(BTutorialController::HasSteppedOffFirstElevator);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Countdown);
    EXPECT_FALSE(ChunkGenerator::GenerateTutorial);
}

}  // namespace
}  // namespace gf
