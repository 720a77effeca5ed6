// The door's fade in the real gameplay scene: the screen goes fully dark before the world is
// swapped into the secret room (and back out of it), and clears again afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "app/SceneManager.h"
#include "generation/ChunkGenerator.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/media/MediaRuntime.h"
#include "platform/ui/UIImage.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"
#include "support/EngineTest.h"
#include "support/GameplaySetup.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf {
namespace {

UIImage* OverlayImage() {
    for (GameObject* go : GameObject::allObjects())
        if (go && go->name() == "FadeOverlay(Clone)") return go->GetComponentInChildren<UIImage>(true);
    return nullptr;
}

class DoorFadeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallGameplay();
        // A saved record past the tutorial: the run starts with the countdown.
        testing::SavePastTheTutorial();
    }
    static bool InPlay() { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }

    // A door in the character's cell, with a visual, entered as the end of a move would.
    static std::shared_ptr<DoorBlock> EnterDoorHere() {
        const auto& character = Player::PlayerBlock;
        auto door = std::make_shared<DoorBlock>(character->x, character->y, true);
        GameObject* visual = GameObject::Create("DoorLocked");
        visual->transform()->SetPosition(Block::BlockSpaceToWorldSpace(door->x, door->y));
        door->TransformHandle = visual;
        BTransit::Instance()->engageEnterableBlock(*door);
        return door;
    }

    // Frames until World::InSpecial reads `inRoom`; the overlay's alpha in that frame.
    float AlphaWhenRoomFlagBecomes(bool inRoom) {
        for (int i = 0; i < 600 && World::InSpecial != inRoom; ++i) RunFrames(1);
        EXPECT_EQ(World::InSpecial, inRoom);
        UIImage* image = OverlayImage();
        return image ? image->color().a : -1.0f;
    }

    // Runs until the fade is over; checks the screen only ever clears from there on.
    void ExpectClearsAgain() {
        float last = 1.0f;
        for (int i = 0; i < 600 && OverlayImage(); ++i) {
            const float a = OverlayImage()->color().a;
            EXPECT_LE(a, last);
            last = a;
            RunFrames(1);
        }
        EXPECT_EQ(OverlayImage(), nullptr) << "the overlay is gone";
        EXPECT_FALSE(BSceneManager::inFade);
        EXPECT_TRUE(InPlay());
    }
};

TEST_F(DoorFadeTest, EnteringAndLeavingASecretRoomDarkensTheScreenAroundTheSwap) {
    SceneManager::LoadScene("Gameplay");
    ASSERT_TRUE(RunUntil(InPlay, 60 * 30));
    ASSERT_NE(BSceneManager::Instance(), nullptr) << "the gameplay scene holds a scene manager";
    EXPECT_EQ(Application::targetFrameRate(), 60);
    ASSERT_TRUE(BTransit::Instance());
    ASSERT_TRUE(Player::PlayerBlock);

    Player::SetKeyCount(1);
    const auto in = EnterDoorHere();
    EXPECT_TRUE(in->HasBeenEntered);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    UIImage* image = OverlayImage();
    ASSERT_NE(image, nullptr) << "the door fades";
    EXPECT_EQ(image->color().a, 0.0f);
    EXPECT_EQ(AlphaWhenRoomFlagBecomes(true), 1.0f) << "the room is built behind a black screen";
    ExpectClearsAgain();
    EXPECT_TRUE(World::InSpecial);

    // The way out: a door inside the room needs no key.
    EXPECT_EQ(Player::KeyCount(), 0u);
    EnterDoorHere();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    EXPECT_EQ(AlphaWhenRoomFlagBecomes(false), 1.0f) << "the climb comes back behind a black screen";
    ExpectClearsAgain();
    EXPECT_FALSE(World::InSpecial);
}

TEST_F(DoorFadeTest, ADoorEnteredWhileAnotherFadeRunsWaitsForItInsteadOfStrandingTheRun) {
    SceneManager::LoadScene("Gameplay");
    ASSERT_TRUE(RunUntil(InPlay, 60 * 30));
    BSceneManager* manager = BSceneManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->StartFadeInOnly());

    Player::SetKeyCount(1);
    EnterDoorHere();
    RunFrames(10);
    EXPECT_FALSE(World::InSpecial) << "the running fade-in is not cut short";
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    // Once the fade-in is over the door's own fade takes the screen to black for the swap.
    EXPECT_EQ(AlphaWhenRoomFlagBecomes(true), 1.0f);
    ExpectClearsAgain();
    EXPECT_TRUE(World::InSpecial);
}

}  // namespace
}  // namespace gf
