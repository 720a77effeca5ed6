/*
 * Follows the start of a run from Loading to Gameplay: the crane brings the character, the
 * countdown shows its pictures, and play begins. The fixture builds the finished world by hand and
 * records each new state with its frame number, so delays can be checked at 60 frames a second.
 * The isLoading flag holds the loader back, and on the tutorial path a change to Countdown is its
 * signal to go on. The last two tests create the countdown from its template without a loader.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "generation/ChunkGenerator.h"
#include "generation/EnvironmentManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRegistry.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "presentation/EnvironmentTemplates.h"
#include "run/CountdownCallback.h"
#include "run/GameStateManager.h"
#include "run/GameplayLoading.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/PlayerBlock.h"

namespace gf {
namespace {

// The loader with a world that is already built: a character on (0, 4), a camera carrying the
// crane, the game's countdown template.
class GameplayLoadingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        // The template has to be registered before MakeLoader or a test asks Resources for it by
        // path.
        BCountdownCallback::RegisterTemplate();
        EnvironmentManager::Reset();
        changes = BGameStateManager::OnGameStateChangedEvent.Subscribe([this](GameState, GameState to) {
            states.push_back(to);
            // Pushed together with the state, so the same index in both lists belongs to one
            // change.
            stateFrames.push_back(Time::frameCount());
        });
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Camera>();
        // The crane hangs under the camera, so its home is a local position. It starts hidden,
        // which lets a test see the loader switch it on.
        crane = GameObject::Create("Crane", cameraObject->transform());
        crane->transform()->SetLocalPosition(craneRest);
        crane->SetActive(false);
        character = testing::MakeCharacter(0, 4);
        // Says the world is ready, so a loader starts without waiting unless a test raises the
        // flag again.
        BGameplayLoading::isLoading = false;
        ChunkGenerator::GenerateTutorial = false;  // tests of the tutorial path say so
    }

    BGameplayLoading* MakeLoader() {
        auto* loader = GameObject::Create("GameplayLoading")->AddComponent<BGameplayLoading>();
        // Creating the component has already set the state to Loading, but the prefab and the
        // crane are filled in afterwards. Both must be in place before the first frame runs.
        loader->CountdownPrefab = Resources::LoadPrefab(BCountdownCallback::TemplatePath);
        loader->CraneObject = crane;
        return loader;
    }

    // Frame at which the loader's countdown first exists.
    int RunUntilCountdown(BGameplayLoading* loader, int maxFrames = 600) {
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function returning int. After a timeout the current frame number is still returned.
        EXPECT_TRUE(RunUntil([&] { return loader->Countdown() != nullptr; }, maxFrames));
        return Time::frameCount();
    }

    SpriteRenderer* CharacterSprite() { return character->TransformHandle->GetComponent<SpriteRenderer>(); }

    const Vector3 craneRest{0.0f, 1400.0f, 10.0f};
    GameObject* crane = nullptr;
    std::shared_ptr<PlayerBlock> character;
    std::vector<GameState> states;
    std::vector<int> stateFrames;
    Subscription changes;
};

TEST_F(GameplayLoadingTest, WithoutTutorialTheCountdownComesHalfASecondIntoTheCraneAndStartsPlay) {
    BGameplayLoading* loader = MakeLoader();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Loading);  // on creation
    // Noted before the crane moves the character, as the place it has to be standing on again at
    // the end.
    const Vector3 stand = character->TransformHandle->transform()->position();

    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Countdown; }));
    // The crane holds the character, which is hidden until it is lowered.
    EXPECT_TRUE(crane->activeSelf());
    EXPECT_FALSE(CharacterSprite()->isVisible);
    EXPECT_EQ(loader->Countdown(), nullptr);
    const int countdownState = stateFrames.back();

    const int created = RunUntilCountdown(loader);
    EXPECT_NEAR(created - countdownState, 30, 1);  // 0.5 s at 60 frames a second
    EXPECT_TRUE(CharacterSprite()->isVisible);
    // For the lowering the crane changes its parent from the camera to the character. It has to be
    // given back afterwards, which is checked at the end.
    EXPECT_EQ(crane->transform()->parent(), character->TransformHandle->transform());
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Countdown);

    Ref<BCountdownCallback> callback = loader->Countdown()->GetComponent<BCountdownCallback>();
    ASSERT_TRUE(callback);
    std::vector<int> shown;
    // The countdown destroys itself at the end of the frame that starts play.
    ASSERT_TRUE(RunUntil([&] {
        // Copied on every frame while the callback exists. It is destroyed with the countdown, and
        // the last copy is what remains to compare.
        if (callback) shown = callback->ShownOrder();
        return BGameStateManager::CurrentGameState() == GameState::Gameplay;
    }));
    // Voice delay, "READY?" (0.15 + 0.15 + 0.75 s + a frame), "GO!" (0.15 + 0.35 + 0.75 s + a frame).
    EXPECT_NEAR((Time::frameCount() - created) / 60.0f, 0.5f + 1.067f + 1.267f, 0.05f);
    // The numbers are picture indexes: 1 is "READY?" and 0 is "GO!", so the pictures are shown
    // from the last to the first.
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
    EXPECT_FALSE(callback);

    // By then the character stands on its cell and the crane is home, hidden.
    RunSeconds(2.0f);
    EXPECT_EQ(character->TransformHandle->transform()->position(), stand);
    EXPECT_EQ(crane->transform()->parent(), Camera::main()->transform());
    EXPECT_EQ(crane->transform()->localPosition(), craneRest);
    EXPECT_FALSE(crane->activeSelf());
    EXPECT_EQ(states, (std::vector<GameState>{GameState::Loading, GameState::Countdown, GameState::Gameplay}));
}

TEST_F(GameplayLoadingTest, WaitsForTheWorldBeforeAnything) {
    BGameplayLoading::isLoading = true;
    BGameplayLoading* loader = MakeLoader();
    // 120 frames are two seconds, far longer than the loader needs to begin when nothing holds it
    // back.
    RunFrames(120);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Loading);
    EXPECT_FALSE(crane->activeSelf());
    BGameplayLoading::isLoading = false;
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Countdown; }, 10));
    RunUntilCountdown(loader);
}

TEST_F(GameplayLoadingTest, WithTheTutorialTheCountdownWaitsUntilTheTutorialEnds) {
    ChunkGenerator::GenerateTutorial = true;
    // Ice is set so that the tutorial's switch to Grass can be seen.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Ice;
    BGameplayLoading* loader = MakeLoader();
    RunFrames(1);
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Grass);

    // Crane intro: 0.5 + 2 + 0.25 + 1 s, then Tutorial.
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Tutorial; }, 400));
    // Frames are counted from the start of the test, so 3.75 s means about frame 225, give or take
    // six.
    EXPECT_NEAR(stateFrames.back() / 60.0f, 3.75f, 0.1f);
    RunSeconds(3.0f);
    EXPECT_EQ(loader->Countdown(), nullptr);

    // Stepping off the first elevator starts the countdown.
    BGameStateManager::SetCurrentGameState(GameState::Countdown);
    const int asked = Time::frameCount();
    // The crane has already done its work, so the countdown follows within a frame instead of
    // after the 30 frames of the path without a tutorial.
    EXPECT_LE(RunUntilCountdown(loader, 3) - asked, 1);
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }));
}

TEST_F(GameplayLoadingTest, CountdownShowsALocalizedPictureWhenThereIsOneAndTheAuthoredOneOtherwise) {
    auto texture = Texture::Create(8, 8, "test");
    std::shared_ptr<Sprite> localizedGo = Sprite::Create(texture, {0, 0, 8, 8}, 0.5f, 0.5f, 2.0f, "LocalizedTextures/ENG/go");
    SpriteRegistry::AddSprite(localizedGo);

    GameObject* countdown = Instantiate(Resources::LoadPrefab(BCountdownCallback::TemplatePath));
    auto* callback = countdown->GetComponent<BCountdownCallback>();
    ASSERT_EQ(callback->sprites.size(), 2u);
    ASSERT_NE(callback->sprites[1], nullptr);
    const std::shared_ptr<Sprite> authoredReady = callback->sprites[1];
    // Names and authored sprites go together by index. "go" leads to the sprite registered above
    // under the language folder, while "ready_missing" matches nothing and falls back to
    // sprites[1].
    callback->spritesNames = {"go", "ready_missing"};
    Ref<UIImage> picture = callback->image;

    std::vector<std::shared_ptr<Sprite>> shown;
    Vector2 goSize;
    for (int i = 0; i < 400 && BGameStateManager::CurrentGameState() != GameState::Gameplay; ++i) {
        RunFrames(1);
        UIImage* image = picture.get();  // gone with the countdown at the end
        // Skips frames in which the picture is gone, hidden or unchanged, so each picture enters
        // the list once however long it stays.
        if (!image || !image->gameObject()->activeSelf() || (!shown.empty() && shown.back() == image->sprite)) continue;
        shown.push_back(image->sprite);
        // Overwritten with each new picture, so it ends as the size of the last one, the localized
        // "GO!": 8 pixels times 2 gives 16.
        goSize = image->GetComponent<RectTransform>()->sizeDelta();
    }
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<Sprite>>{authoredReady, localizedGo}));
    // The picture is sized to the sprite it shows (8 px at 2 units a pixel).
    EXPECT_EQ(goSize, Vector2(16.0f, 16.0f));
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
}

TEST_F(GameplayLoadingTest, APromisedSponsorCoinGiftHoldsPlayUntilTheGiftIsGone) {
    bool promised = true;
    Ref<GameObject> gift;
    GameObject* input = GameObject::Create("GameplayInputCanvas");
    BCountdownCallback::Sponsor.ShouldEarnCoin = [&] { return promised; };
    // Taking the promise back here lets the test check that it is used up when the gift appears.
    BCountdownCallback::Sponsor.ClearEarnCoin = [&] { promised = false; };
    BCountdownCallback::Sponsor.SpawnCoinGift = [&] {
        GameObject* g = GameObject::Create("Gift");
        gift = g;
        return g;
    };
    Instantiate(Resources::LoadPrefab(BCountdownCallback::TemplatePath));
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(gift); }));
    EXPECT_FALSE(promised);
    EXPECT_FALSE(input->activeSelf());
    RunSeconds(2.0f);
    // No loader runs in this test, so the state is still the initial Bootup. Two seconds with the
    // gift present must not start play.
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Bootup);

    // Removing the gift is the signal to continue: within three frames play starts and the input
    // canvas is switched on again.
    Destroy(gift.get());
    RunFrames(3);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Gameplay);
    EXPECT_TRUE(input->activeSelf());
}

}  // namespace
}  // namespace gf
