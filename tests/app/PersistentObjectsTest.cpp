// Objects that live on through scene loads, the plain scene-switch control and the skip control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ChangeScene.h"
#include "app/PersistentGameObject.h"
#include "app/PersistentGameObjectMaker.h"
#include "app/SceneManager.h"
#include "app/TapToSkipScene.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Checks objects that must outlive scene loads, and two controls that change scenes. The first
// group registers a menu scene that creates its persistent objects afresh on each load, then looks
// objects up by name to see that one copy stays. The second group registers scenes that only
// append their name to a shared list, so a test can tell what was really loaded. Both fixtures
// reset their namespace-level record in SetUp, since it is shared between tests. Tests run frames
// between a request and the checks on its delayed effects.
std::vector<GameObject*> Named(std::string_view name) {
    std::vector<GameObject*> out;
    for (GameObject* go : GameObject::allObjects())
        if (go && go->name() == name) out.push_back(go);
    return out;
}

// Counts the template's builds and the scene's builds (registrations outlive the test, so the
// counters are class-wide).
int menuLoads = 0;

class PersistentObjectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        menuLoads = 0;
        // The builder names the object plainly; the tests look for "TestJukebox(Clone)", the name
        // it carries once it has been instantiated from the prefab.
        Resources::RegisterPrefab("Prefabs/TestJukebox", [](const PrefabArgs&) -> GameObject* {
            GameObject* root = GameObject::Create("TestJukebox");
            root->AddComponent<BPersistentGameObject>();
            return root;
        });
        // Every load of the menu brings its own "Music" (persistent) and a maker of the jukebox.
        SceneManager::RegisterScene("TestMenu", [] {
            ++menuLoads;
            GameObject::Create("Music")->AddComponent<BPersistentGameObject>();
            // The maker gets the bare prefab name, without the "Prefabs/" folder used at
            // registration.
            GameObject::Create("JukeboxMaker")->AddComponent<BPersistentGameObjectMaker>("TestJukebox");
            GameObject::Create("Scenery");
        });
        SceneManager::RegisterScene("TestOther", [] { GameObject::Create("Scenery"); });
    }
};

TEST_F(PersistentObjectsTest, TheFirstCopiesLiveOnAndLaterScenesAddNothing) {
    SceneManager::LoadScene("TestMenu");
    RunFrames(2);
    ASSERT_EQ(Named("Music").size(), 1u);
    ASSERT_EQ(Named("TestJukebox(Clone)").size(), 1u) << "the maker made the jukebox";
    EXPECT_TRUE(Named("JukeboxMaker").empty()) << "the maker removes itself";
    // Refs rather than raw pointers, because a Ref tests false once its object is destroyed. That
    // lets the loop below tell the first copy from a later one of the same name.
    const Ref<GameObject> music = Named("Music").front();
    const Ref<GameObject> jukebox = Named("TestJukebox(Clone)").front();
    EXPECT_TRUE(music->GetComponent<BPersistentGameObject>()->isPrimary);
    EXPECT_TRUE(jukebox->GetComponent<BPersistentGameObject>()->isPrimary);

    // Away and back twice: the first copies survive, the scene's new copies remove themselves
    // when they become active, and the maker finds the clone and makes nothing.
    for (const char* scene : {"TestOther", "TestMenu", "TestMenu"}) {
        SCOPED_TRACE(scene);
        // The last pass loads the menu on top of itself, so old and new copies meet without
        // another scene in between.
        SceneManager::LoadScene(scene);
        RunFrames(2);
        EXPECT_EQ(Named("Music").size(), 1u);
        EXPECT_EQ(Named("TestJukebox(Clone)").size(), 1u);
        EXPECT_TRUE(Named("JukeboxMaker").empty());
        EXPECT_EQ(Named("Scenery").size(), 1u) << "ordinary objects go with their scene";
        EXPECT_TRUE(music) << "the surviving copy is the first one";
        EXPECT_TRUE(jukebox);
        // A failed EXPECT does not end the test, so this guard keeps front() from being called on
        // a list that may be empty.
        if (music) {
            EXPECT_EQ(Named("Music").front(), music.get());
        }
        if (jukebox) {
            EXPECT_EQ(Named("TestJukebox(Clone)").front(), jukebox.get());
        }
    }
    // One load before the loop and two in it. The count shows that the menu was built each time,
    // so the single copies are not due to a skipped build.
    EXPECT_EQ(menuLoads, 3);
}

TEST_F(PersistentObjectsTest, ASecondCopyIsNotPrimaryAndIsGoneOnceItBecomesActive) {
    GameObject* first = GameObject::Create("Music");
    first->AddComponent<BPersistentGameObject>();
    // The second copy arrives inactive (as a disabled part of a scene) and wakes later.
    GameObject* second = GameObject::Create("Music");
    // Must come before AddComponent: added to an active object, the component would wake at once
    // and there would be no sleeping phase to check.
    second->SetActive(false);
    auto* copy = second->AddComponent<BPersistentGameObject>();
    const Ref<GameObject> secondRef = second;
    RunFrames(2);
    EXPECT_TRUE(secondRef) << "nothing happens while it sleeps";
    second->SetActive(true);
    // Checked before any frame runs: the copy is already known not to be primary, while the object
    // still exists and can be read.
    EXPECT_FALSE(copy->isPrimary);
    EXPECT_FALSE(second->isDontDestroyOnLoad());
    RunFrames(2);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Named("Music"), std::vector<GameObject*>{first});
    EXPECT_TRUE(first->isDontDestroyOnLoad());
}

// ---- scene switch and skip controls -----------------------------------------------------------

std::vector<std::string> loaded;

class SceneControlsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        loaded.clear();
        BSceneManager::RegisterTemplate();
        // Each builder owns its copy of the name and creates no objects, so a loaded scene brings
        // no scene manager of its own.
        for (const char* scene : {"Story", "Title", "Collection", "Gameplay", "Credits"})
            SceneManager::RegisterScene(scene, [name = std::string(scene)] { loaded.push_back(name); });
        GameObject::Create("SceneManager")->AddComponent<BSceneManager>();
    }
};

TEST_F(SceneControlsTest, ASwitchButtonNamesItsSceneAndLoadsItWithoutAFadeOrAStateChange) {
    GameObject* button = GameObject::Create("CreditsButton");
    button->AddComponent<RectTransform>();
    GameObject* label = GameObject::Create("Label", button->transform());
    label->AddComponent<RectTransform>();
    auto* text = label->AddComponent<Text>();
    auto* change = button->AddComponent<ChangeScene>("Credits");
    BGameStateManager::SetCurrentGameState(GameState::Title);
    RunFrames(1);
    // Nothing in the test writes this text; it has to come from the scene name given to
    // ChangeScene.
    EXPECT_EQ(text->text(), "Credits");

    ASSERT_NE(BSceneManager::Instance(), nullptr) << "a scene manager is there, and is not used";
    change->SwitchScene();
    RunFrames(1);
    EXPECT_EQ(loaded, std::vector<std::string>{"Credits"});
    EXPECT_FALSE(BSceneManager::inFade);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Title);
}

TEST_F(SceneControlsTest, SkippingGoesThroughTheStateManagersMatchingJump) {
    struct Case {
        const char* scene;
        GameState state;
        bool fades;
    };
    for (const Case& c : {Case{"Story", GameState::Story, true}, Case{"Title", GameState::Title, true},
                          Case{"Collection", GameState::Collection, true},
                          Case{"Gameplay", GameState::Loading, false}}) {
        SCOPED_TRACE(c.scene);
        // Bootup is none of the expected states, so each pass has to show a change of its own.
        BGameStateManager::SetCurrentGameState(GameState::Bootup);
        // A load in the previous pass may have taken the manager with it, and each pass needs one.
        if (!BSceneManager::Instance()) GameObject::Create("SceneManager")->AddComponent<BSceneManager>();
        // Without this, the previous pass's entry would satisfy the wait below at once.
        loaded.clear();
        GameObject::Create("Skip")->AddComponent<BTapToSkipScene>()->SkipToNextScene(c.scene);
        // State and fade flag are read before any frame runs, so the skip call itself must set
        // them. Gameplay differs from the rest: it goes to Loading and starts no fade.
        EXPECT_EQ(BGameStateManager::CurrentGameState(), c.state);
        EXPECT_EQ(BSceneManager::inFade, c.fades);
        ASSERT_TRUE(RunUntil([] { return !loaded.empty(); }, 60));
        EXPECT_EQ(loaded, std::vector<std::string>{c.scene});
    }
}

TEST_F(SceneControlsTest, SkippingToAnUnknownSceneOnlyWarns) {
    std::vector<std::string> warnings;
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns.
    const LogHandlerId capture = Log::AddHandler([&](LogLevel level, std::string_view message) {
        if (level >= LogLevel::Warning) warnings.emplace_back(message);
    });
    BGameStateManager::SetCurrentGameState(GameState::Story);
    // "Credits" is registered with the platform's SceneManager by the fixture; it is the skip
    // control that has no jump for it.
    GameObject::Create("Skip")->AddComponent<BTapToSkipScene>()->SkipToNextScene("Credits");
    // Leaves time for a delayed load or fade to show up before the checks that nothing happened.
    RunFrames(40);
    Log::RemoveHandler(capture);
    EXPECT_EQ(warnings, std::vector<std::string>{"Should have loaded something by now!"});
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Story);
    EXPECT_FALSE(BSceneManager::inFade);
    EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace gf
