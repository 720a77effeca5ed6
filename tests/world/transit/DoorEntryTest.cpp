// Doors: a key opens a main-world door, no key is a plain landing, and a used door shrinks away
// once the character steps off it.
#include <gtest/gtest.h>

#include "TransitFixture.h"
#include "run/GameStateManager.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/SpecialRoomSwap.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using testing::TransitTest;

class DoorEntryTest : public TransitTest {
protected:
    // Floor under columns 0..2; the character in column 0; a door in the cell of column 1.
    void SetUp() override {
        TransitTest::SetUp();
        for (int32_t x = 0; x <= 2; ++x) Put<TraversableBlock>(x, 0);
        player = testing::MakeCharacter(0, 1);
        door = Put<DoorBlock>(1, 1, true);
        GameObject* visual = GameObject::Create("DoorLocked");
        visual->SetTag("SpawnedBlock");
        visual->transform()->SetPosition(Block::BlockSpaceToWorldSpace(1, 1));
        door->TransformHandle = visual;
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    }
    void Step(bool right) {
        if (right) Player::MoveRight();
        else Player::MoveLeft();
        RunUntilIdle();
    }
    std::shared_ptr<PlayerBlock> player;
    std::shared_ptr<DoorBlock> door;
};

TEST_F(DoorEntryTest, WithoutAKeyTheDoorIsAPlainLandingAndIsNotEnteredLaterEither) {
    Step(true);
    EXPECT_EQ(player->x, 1);
    EXPECT_FALSE(door->HasBeenEntered);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
    EXPECT_EQ(World::Instance().Item(1, 1), player.get()) << "the character took the door's cell over";
    EXPECT_EQ(transit->doorToSpecial, nullptr);

    // Away and back with a key: the door is no longer in the grid, so nothing opens.
    Player::SetKeyCount(1);
    Step(true);
    Step(false);
    EXPECT_EQ(player->x, 1);
    RunSeconds(0.2f);
    EXPECT_FALSE(door->HasBeenEntered);
    EXPECT_EQ(Player::KeyCount(), 1u);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
}

TEST_F(DoorEntryTest, AKeyOpensTheDoorBehindAFadeAndPlayResumes) {
    Player::SetKeyCount(2);
    Step(true);
    EXPECT_TRUE(door->HasBeenEntered);
    EXPECT_EQ(Player::KeyCount(), 1u);
    EXPECT_EQ(transit->doorToSpecial, door);
    EXPECT_EQ(door->TransformHandle->tag(), "Untagged");
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    EXPECT_FALSE(input->HasQueuedInput()) << "the queue was emptied";

    // Two half-second fades around the swap into the room (a few frames of loading).
    RunSeconds(1.0f);
    EXPECT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }, 120));

    // Entering again does nothing: the door has been used.
    transit->engageEnterableBlock(*door);
    EXPECT_EQ(Player::KeyCount(), 1u);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
}

TEST_F(DoorEntryTest, ADoorInsideASecretRoomLetsTheCharacterOutWithoutAKey) {
    World::InSpecial = true;
    Step(true);
    EXPECT_TRUE(door->HasBeenEntered);
    EXPECT_EQ(Player::KeyCount(), 0u);
    EXPECT_EQ(transit->doorToSpecial, nullptr) << "only main-world doors are remembered";
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    RunSeconds(1.2f);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
}

TEST_F(DoorEntryTest, AUsedDoorShrinksAwayOnlyWhenTheCharacterLeavesItsCell) {
    struct Case {
        const char* what;
        bool entered;
        int32_t oldX;
        bool expectRemoved;
    };
    for (const Case& c : {Case{"left the door", true, 1, true}, Case{"left another cell", true, 0, false},
                          Case{"door never entered", false, 1, false}}) {
        SCOPED_TRACE(c.what);
        door->HasBeenEntered = c.entered;
        door->TransformHandle->transform()->SetLocalScale(Vector3::one());
        std::shared_ptr<DoorBlock> ref = door;
        BTransit::destroyDoorIfPlayerLeftDoorBlock(ref, c.oldX, 1);
        RunSeconds(0.8f);
        EXPECT_EQ(ref == nullptr, c.expectRemoved);
        const float scale = door->TransformHandle->transform()->localScale().x;
        if (c.expectRemoved) EXPECT_NEAR(scale, 0.0f, 1e-3f);
        else EXPECT_FLOAT_EQ(scale, 1.0f);
        EXPECT_TRUE(door->TransformHandle) << "the shrunken visual stays in the scene";
    }
}

TEST_F(DoorEntryTest, SteppingOffTheDoorAfterTheFadeRemovesIt) {
    Player::SetKeyCount(1);
    Step(true);
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }, 300));
    // The door led into a secret room; back out of it, the character stands on the door again.
    RoutineRunner::Instance().StartRoutine(SpecialRoomSwap::DestroySpecialRoomWorld());
    ASSERT_TRUE(RunUntil([] { return !World::InSpecial; }));
    ASSERT_EQ(player->x, 1);
    Step(true);
    RunSeconds(0.8f);
    EXPECT_EQ(transit->doorToSpecial, nullptr);
    EXPECT_NEAR(door->TransformHandle->transform()->localScale().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace gf
