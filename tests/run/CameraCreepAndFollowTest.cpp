/*
 * Tests the component that moves the main camera after the character. It keeps a target row that
 * creeps upward during gameplay and that moves can raise but not lower, and the camera eases
 * toward a point two blocks above it. The tests also cover the sideways lead, the event for a
 * character below the screen and the hooks through which moves reach the follower. Each test
 * starts a follower with Go, which replaces an earlier one, then steps frames and reads the target
 * or the camera.
 */
#include <gtest/gtest.h>

#include <memory>

#include "generation/DifficultyManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/GameplayCameraSettings.h"
#include "world/InputManager.h"
#include "world/PlayerBlock.h"

namespace gf {
namespace {

constexpr float kBlock = float(GameplayCameraSettings::BlockSize);

class CameraCreepAndFollowTest : public EngineTest {
protected:
    // The camera needs its tag and the difficulty record must exist before a test calls Go. With a
    // scroll speed of 1 the creep is one block per second, so expected rises can be written
    // directly in blocks.
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->AddComponent<Camera>();
        SingleEnvironmentValues record;
        record.ScrollSpeed = 1.0f;
        GameObject::Create("Difficulty")->AddComponent<BDifficultyManager>()->GameDifficulty = {record};
        character = testing::MakeCharacter(0, 5);
        RunFrames(1);
    }

    // Starts a new follower and hands it back once it is active. The pointer is good only until
    // the next Go, which removes that component. The check is an EXPECT because gtest's fatal
    // assertions cannot be used in a function that returns a value.
    BCameraCreepAndFollow* Follow(bool creep) {
        BCameraCreepAndFollow::Go(character, creep);
        RunFrames(5);  // past the follow delay
        BCameraCreepAndFollow* follow = BCameraCreepAndFollow::OnMainCamera();
        EXPECT_NE(follow, nullptr);
        return follow;
    }
    // The transform that the off-screen check watches; tests move it directly to put the character
    // below the view without making a move.
    Transform* Visual() { return character->TransformHandle->transform(); }

    Camera* camera = nullptr;
    std::shared_ptr<PlayerBlock> character;
};

// Every state gets its own follower, started after the state is set, and is watched for 60 frames,
// which is one second.
TEST_F(CameraCreepAndFollowTest, CreepsOneBlockPerSecondAtScrollSpeedOneOnlyInGameplay) {
    struct Case {
        GameState state;
        float risePerSecond;
    };
    for (const Case c : {Case{GameState::Gameplay, kBlock}, Case{GameState::Tutorial, 0.0f},
                         Case{GameState::Countdown, 0.0f}, Case{GameState::Purgatory, 0.0f},
                         Case{GameState::Transition, 0.0f}, Case{GameState::Loading, 0.0f}}) {
        SCOPED_TRACE(GameStateName(c.state));
        BGameStateManager::SetCurrentGameState(c.state);
        BCameraCreepAndFollow* follow = Follow(true);
        // Without this, a follower still waiting out its delay would also show no rise, and the
        // cases that expect zero would pass for the wrong reason.
        ASSERT_TRUE(follow->DelayEnded());
        const float before = follow->TargetRow();
        RunFrames(60);
        EXPECT_NEAR(follow->TargetRow() - before, c.risePerSecond, 0.5f);
    }
}

TEST_F(CameraCreepAndFollowTest, WithoutCreepTheCameraOnlyFollowsTheCharacterUp) {
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    BCameraCreepAndFollow* follow = Follow(false);
    const float start = follow->TargetRow();
    EXPECT_FLOAT_EQ(start, PlayerBlock::PlayerToWorldSpace(0, 5).y);
    // Five seconds, long enough for the eased camera to come to rest within one unit of its goal.
    RunFrames(300);
    EXPECT_FLOAT_EQ(follow->TargetRow(), start);
    // The camera centre settles two blocks above the target.
    EXPECT_NEAR(camera->transform()->position().y, start + 2.0f * kBlock, 1.0f);

    // Three blocks up for the target plus the constant two above it put the camera five blocks
    // over the old row.
    follow->SetTargetRow(start + 3.0f * kBlock);
    RunFrames(300);
    EXPECT_NEAR(camera->transform()->position().y, start + 5.0f * kBlock, 1.0f);
}

// The character goes from row 5 to row 0, and neither the target nor the camera may follow it
// down.
TEST_F(CameraCreepAndFollowTest, NeverLooksDownWhenTheCharacterDropsEightRows) {
    BCameraCreepAndFollow* follow = Follow(false);
    // Lets the camera settle first; while it was still climbing, its starting height would be too
    // easy a lower bound.
    RunFrames(120);
    const float targetBefore = follow->TargetRow();
    const float cameraBefore = camera->transform()->position().y;

    // A move raises the target to the landing block's row: far below is lower, ignored.
    follow->SetTargetRow(PlayerBlock::PlayerToWorldSpace(0, 0).y);
    Visual()->SetPosition(PlayerBlock::PlayerToWorldSpace(0, 0));
    // Looks after every frame, so that a short dip that recovers by the end is caught too.
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        EXPECT_GE(camera->transform()->position().y, cameraBefore - 1e-3f);
    }
    EXPECT_FLOAT_EQ(follow->TargetRow(), targetBefore);
}

// Only the height of the middle counts, and the comparison is strict: feet half a block under the
// edge put the middle exactly on it, which is still on screen, while 0.01 lower is off. The member
// and the static function must agree. No frame runs after the camera is placed, so the follower
// cannot move it away.
TEST_F(CameraCreepAndFollowTest, OffScreenOnlyWhenTheCharacterMiddleIsBelowTheBottomEdge) {
    BCameraCreepAndFollow* follow = Follow(false);
    // Fix the camera where we want it: the test below reads the camera as it is now.
    camera->transform()->SetPosition({0.0f, 4096.0f, -10.0f});
    const float bottom = 4096.0f - camera->orthographicSize;
    const float middleAbove = 0.5f * kBlock;  // the middle is half a block above the feet
    struct Case {
        const char* what;
        Vector3 feet;
        bool off;
    };
    for (const Case c : {Case{"middle exactly on the edge", {0.0f, bottom - middleAbove, 0.0f}, false},
                         Case{"a hair lower", {0.0f, bottom - middleAbove - 0.01f, 0.0f}, true},
                         Case{"well above", {0.0f, bottom + kBlock, 0.0f}, false},
                         Case{"beside the screen, above the edge", {5000.0f, bottom + kBlock, 0.0f}, false},
                         Case{"above the top", {0.0f, 4096.0f + 4000.0f, 0.0f}, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(follow->isPlayerDeadOffScreen(c.feet), c.off);
        EXPECT_EQ(BCameraCreepAndFollow::WillPlayerBeOffScreen(c.feet), c.off);
    }
}

TEST_F(CameraCreepAndFollowTest, RaisesTheOffScreenEventOnceInAnyStateAndOnlyWithAListener) {
    BGameStateManager::SetCurrentGameState(GameState::Countdown);
    BCameraCreepAndFollow* follow = Follow(false);
    int raised = 0;

    // Nobody listens: the event is not spent.
    Visual()->SetPosition({0.0f, -5000.0f, 0.0f});
    // The character is already far below the view here, yet the flag stays clear, so a listener
    // that subscribes late still gets the event.
    RunFrames(3);
    EXPECT_FALSE(follow->CalledOffScreen());

    Subscription sub = BCameraCreepAndFollow::HandleTargetOffScreen.Subscribe([&] { ++raised; });
    // The character stays below the edge for all 30 frames, so a check that did not remember its
    // first call would count many.
    RunFrames(30);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(follow->CalledOffScreen());

    // A fresh follower (the next run) is armed again.
    BCameraCreepAndFollow::Go(character, false);
    RunFrames(2);
    EXPECT_EQ(raised, 2);
}

// The second move comes at 0.2 s and has to cancel the reset due at 0.3 s. At 0.4 s the lead is
// therefore still -0.9, and it is zero only after 0.5 s, here read at 0.52 s.
TEST_F(CameraCreepAndFollowTest, LeadFlipsWithTheLatestMoveAndResetsPointThreeSecondsAfterIt) {
    BCameraCreepAndFollow* follow = Follow(false);
    follow->LeadCamera(1);
    EXPECT_FLOAT_EQ(follow->FocalPointDeltaX, 0.9f);
    RunSeconds(0.2f);
    follow->LeadCamera(-1);
    EXPECT_FLOAT_EQ(follow->FocalPointDeltaX, -0.9f);
    RunSeconds(0.2f);  // 0.4 s after the first move: its reset must not fire
    EXPECT_FLOAT_EQ(follow->FocalPointDeltaX, -0.9f);
    RunSeconds(0.12f);  // 0.32 s after the second
    EXPECT_FLOAT_EQ(follow->FocalPointDeltaX, 0.0f);
}

// The hooks let the input code steer the camera without holding a follower, so they must act on
// whichever one is on the main camera. The replacement starts with its own defaults: neither the
// elevator rate of 4 nor the lead carries over.
TEST_F(CameraCreepAndFollowTest, MovesReachTheMainCameraFollowerThroughTheMoveHooks) {
    BCameraCreepAndFollow* follow = Follow(false);
    const float start = follow->TargetRow();
    BInputManager::Hooks.LeadCamera(-1);
    BInputManager::Hooks.RaiseCameraTarget(start + kBlock);
    BInputManager::Hooks.SetCameraFollowRate(BCameraCreepAndFollow::ElevatorLerpRate);
    EXPECT_FLOAT_EQ(follow->FocalPointDeltaX, -0.9f);
    EXPECT_FLOAT_EQ(follow->TargetRow(), start + kBlock);
    EXPECT_FLOAT_EQ(follow->VerticalLerpRate(), 4.0f);

    // Go replaces the follower; the hooks reach the new one, and the old one is gone.
    BCameraCreepAndFollow::Go(character, true);
    BCameraCreepAndFollow* fresh = BCameraCreepAndFollow::OnMainCamera();
    ASSERT_NE(fresh, follow);
    EXPECT_FLOAT_EQ(fresh->VerticalLerpRate(), 2.5f);
    EXPECT_FLOAT_EQ(fresh->FocalPointDeltaX, 0.0f);
    // The replaced component is counted out only after a frame has passed, which gives its removal
    // time to take effect.
    RunFrames(1);
    std::vector<BCameraCreepAndFollow*> all;
    camera->gameObject()->GetComponents(all);
    EXPECT_EQ(all.size(), 1u);
}

}  // namespace
}  // namespace gf
