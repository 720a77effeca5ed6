#include <gtest/gtest.h>

#include <vector>

#include "generation/ChunkGenerator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/media/MediaRuntime.h"
#include "progression/SaveLoadManager.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "support/EngineTest.h"
#include "support/GameplaySetup.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"

namespace gf {
namespace {

// The whole scene as a plain launch builds it, with the game's assets, played without input.
class GameplaySceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        changes = BGameStateManager::OnGameStateChangedEvent.Subscribe(
            [this](GameState, GameState to) { states.push_back(to); });
    }

    bool RunUntilState(GameState state, int maxFrames) {
        return RunUntil([state] { return BGameStateManager::CurrentGameState() == state; }, maxFrames);
    }

    std::vector<GameState> states;
    Subscription changes;
};

TEST_F(GameplaySceneTest, ARunWithoutInputCreepsTheCharacterOffScreenAndRestartsBehindTheCurtains) {
    // A player past the tutorial: the scene's state manager reads this save when it starts.
    testing::SavePastTheTutorial();
    SceneManager::LoadScene("Gameplay");
    ASSERT_TRUE(RunUntilState(GameState::Gameplay, 600));
    EXPECT_EQ(states, (std::vector<GameState>{GameState::Loading, GameState::Countdown, GameState::Gameplay}));
    ASSERT_NE(Player::PlayerBlock, nullptr);
    EXPECT_NE(BCameraCreepAndFollow::OnMainCamera(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->tag(), "MainCamera");
    EXPECT_NE(GameObject::FindWithTag("HUDCanvas"), nullptr);
    EXPECT_NE(GameObject::FindWithTag("InputCanvas"), nullptr);

    // Nobody climbs: the creep carries the bottom edge past the character.
    ASSERT_TRUE(RunUntilState(GameState::Purgatory, 60 * 120));
    ASSERT_TRUE(RunUntilState(GameState::Loading, 60 * 5));
    ASSERT_TRUE(RunUntilState(GameState::Gameplay, 600));
    EXPECT_EQ(states, (std::vector<GameState>{GameState::Loading, GameState::Countdown, GameState::Gameplay,
                                              GameState::Purgatory, GameState::GameOver, GameState::Loading,
                                              GameState::Countdown, GameState::Gameplay}));
    // One state manager and one follower in the new run.
    EXPECT_EQ(GameObject::FindObjectsOfType<BGameStateManager>().size(), 1u);
    EXPECT_NE(BCameraCreepAndFollow::OnMainCamera(), nullptr);
    EXPECT_FALSE(ChunkGenerator::GenerateTutorial);
}

}  // namespace
}  // namespace gf
