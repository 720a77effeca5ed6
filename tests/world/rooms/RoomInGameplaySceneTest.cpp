// The swap inside the real gameplay scene: renderer, camera follower, background, music and
// pools all present. A visit must leave the run playable and the climb as it was.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Transform.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "support/EngineTest.h"
#include "support/GameplaySetup.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/SpecialRoomSwap.h"
#include "world/World.h"

namespace gf {
namespace {

using Snapshot = std::set<std::tuple<const Block*, int32_t, uint32_t>>;

// Records each block's address with the column and row it is filed under. Two snapshots are equal
// only when the same objects sit in the same cells, so a climb rebuilt with identical-looking
// blocks would not match. The set's own ordering makes the walk order irrelevant.
Snapshot Take(const World& world) {
    Snapshot s;
    for (int32_t x : world.ColumnOrder())
        for (const auto& [row, block] : world.Blocks().at(x)) s.emplace(block.get(), x, row);
    return s;
}

// Loads the full gameplay scene, waits for play to begin, and runs the two room routines directly
// instead of sending the character through a door. State noted before the visit is compared with
// what is there afterwards.
class RoomInGameplaySceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        // Saved before the scene is loaded, so the run can start past the tutorial.
        testing::SavePastTheTutorial();
    }
    static bool InPlay() { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }
};

TEST_F(RoomInGameplaySceneTest, AVisitDuringARunComesBackToTheSameClimb) {
    SceneManager::LoadScene("Gameplay");
    // Allows up to 1800 frames for loading and the start of the run; everything below needs a live
    // scene, hence the assertion.
    ASSERT_TRUE(RunUntil(InPlay, 60 * 30));
    BWorldRenderer* renderer = BWorldRenderer::Instance();
    ASSERT_NE(renderer, nullptr);
    // The address is kept because the climb should be set aside and put back as the same object,
    // not copied.
    const World* climb = &World::Instance();
    const Snapshot before = Take(*climb);
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    // Copying the shared_ptr keeps the character alive throughout, so its cell can still be read
    // at the end.
    const auto player = Player::PlayerBlock;
    ASSERT_NE(player, nullptr);
    const int32_t x = player->x;
    const uint32_t y = player->y;

    RoutineRunner::Instance().StartRoutine(SpecialRoomSwap::CreateSpecialRoomWorld());
    // Being in the room is not enough: play must have resumed after the transition, and the climb
    // must be held in mainWorld.
    ASSERT_TRUE(RunUntil([] { return World::InSpecial && InPlay() && SpecialRoomSwap::mainWorld; }, 600));
    ASSERT_TRUE(SpecialRoomSwap::parentForSpecial);
    EXPECT_EQ(SpecialRoomSwap::parentForSpecial->transform()->parent(), renderer->transform())
        << "room visuals sit beside the climb's block parent";
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Secret);
    auto* picker = Camera::main()->GetComponent<BBackgroundPicker>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->currentBackground(), nullptr);
    // A Ref, so the end of the test can tell whether this backdrop was destroyed.
    const Ref<GameObject> roomBackground = picker->currentBackground();

    // A few seconds inside: no creep, no hazards, the run goes on.
    RunSeconds(5.0f);
    EXPECT_TRUE(InPlay());
    EXPECT_TRUE(World::InSpecial);

    RoutineRunner::Instance().StartRoutine(SpecialRoomSwap::DestroySpecialRoomWorld());
    ASSERT_TRUE(RunUntil([] { return !World::InSpecial; }, 600));
    // One more frame lets pending destruction finish before the Refs are tested.
    RunFrames(1);
    EXPECT_EQ(&World::Instance(), climb);
    EXPECT_EQ(Take(World::Instance()), before);
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, env);
    EXPECT_EQ(player->x, x);
    EXPECT_EQ(player->y, y);
    EXPECT_FALSE(SpecialRoomSwap::parentForSpecial);
    EXPECT_FALSE(roomBackground) << "the room's backdrop was replaced";
    EXPECT_NE(picker->currentBackground(), nullptr);
    EXPECT_EQ(BWorldRenderer::Instance(), renderer);
    EXPECT_TRUE(InPlay());
}

}  // namespace
}  // namespace gf
