// Fades: the colours a half shows frame by frame, the same-scene fade's timeline, refused
// requests, fades stopped part-way, scene loads behind a fade, and the state manager's scene
// jumps running through the scene manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/SceneManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/ui/UIImage.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Runs fades one game frame at a time and checks the overlay's colour, the static `inFade` flag
// and the recorded step runs at each stage. A full fade goes through a darkening half, a dark
// step, a clearing half and a clear step, and `inFade` is set during the halves, not the steps.
// The first fixture calls one manager directly; the second adds scene builders that log to `built`
// and create a manager of their own, so each change hands over to a new manager. `inFade`,
// `SponsorImages` and `built` belong to no single manager, so what one case leaves in them reaches
// the next.
constexpr const char* kOverlayName = "FadeOverlay(Clone)";

// Live overlays made from the template (destroy requests not yet applied included).
std::vector<GameObject*> Overlays() {
    std::vector<GameObject*> out;
    // Null entries are skipped. The match is on the exact name, suffix included, so an object
    // without the suffix is not counted.
    for (GameObject* go : GameObject::allObjects())
        if (go && go->name() == kOverlayName) out.push_back(go);
    return out;
}

// Gives null unless exactly one overlay exists, so two overlapping fades look the same as none.
// Tests that use the result unchecked rely on having a single overlay at that moment.
UIImage* OverlayImage() {
    std::vector<GameObject*> overlays = Overlays();
    return overlays.size() == 1 ? overlays.front()->GetComponentInChildren<UIImage>(true) : nullptr;
}

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before any test can ask for a fade, since overlays are clones of this
        // template.
        BSceneManager::RegisterTemplate();
        manager = GameObject::Create("SceneManager")->AddComponent<BSceneManager>();
    }

    // A step that records the game time it ran at and then waits `frames` frames.
    FadeStep Waiting(std::vector<float>& runs, int frames, std::function<void()> inside = {}) {
        // `runs` is held by reference and must outlive the fade. The captures live in the lambda
        // object, not in the coroutine's own frame, so that object must also stay alive until the
        // routine ends. The time is pushed before the first wait, so the size of `runs` counts
        // steps started, not finished. With `frames` at 0 the step ends without waiting.
        return FadeStep([&runs, frames, inside]() -> Routine {
            runs.push_back(Time::time());
            if (inside) inside();
            for (int i = 0; i < frames; ++i) co_await NextFrame();
        });
    }

    BSceneManager* manager = nullptr;
};

TEST_F(SceneManagerTest, AHalfShowsFromOnItsFirstFrameAndToExactlyOnItsLastNeverOvershooting) {
    struct Case {
        const char* what;
        bool fadeOut;
    };
    for (const Case& c : {Case{"fade out", true}, Case{"fade in", false}}) {
        SCOPED_TRACE(c.what);
        // Colours other than black show every channel moving, not only alpha.
        manager->transparent = Color(1.0f, 1.0f, 1.0f, 0.0f);
        manager->opaque = Color(0.2f, 0.4f, 0.6f, 1.0f);
        const Color from = c.fadeOut ? manager->transparent : manager->opaque;
        const Color to = c.fadeOut ? manager->opaque : manager->transparent;
        int stepRuns = 0;
        auto step = [&stepRuns] { ++stepRuns; };
        ASSERT_TRUE(c.fadeOut ? manager->StartFadeOutOnly(step) : manager->StartFadeInOnly(step));

        // Read before any frame has run: the request itself must create the overlay and colour it.
        UIImage* image = OverlayImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->color(), from) << "the frame of the request shows `from` exactly";
        EXPECT_TRUE(BSceneManager::inFade);

        // Frame by frame towards `to`: monotonic, never past it, until inFade clears.
        float last = from.a;
        int frames = 0;
        // The cap of 100 turns a fade that never ends into a failed frame count below instead of a
        // hang.
        while (BSceneManager::inFade && frames < 100) {
            RunFrames(1);
            ++frames;
            const float a = image->color().a;
            EXPECT_GE(a, 0.0f);
            EXPECT_LE(a, 1.0f);
            if (c.fadeOut) {
                EXPECT_GE(a, last);
            } else {
                EXPECT_LE(a, last);
            }
            last = a;
        }
        // `image` can still be read although the half is over, because the overlay outlasts the
        // step by one frame. After the next RunFrames the pointer must not be used.
        EXPECT_EQ(image->color(), to) << "the frame that ends the half shows `to` exactly";
        // 0.5 s of 1/60 s frames: the 30th or (rounding of the summed frame times) 31st frame
        // passes FadeTime.
        EXPECT_GE(frames, 30);
        EXPECT_LE(frames, 31);
        EXPECT_EQ(stepRuns, 1) << "the step runs in the frame the colour arrives";
        // Fading out ends at alpha 1, so the overlay blocks taps; fading in ends at alpha 0, so
        // taps reach what lies beneath.
        EXPECT_EQ(image->raycastTarget, to.a > 0.0f) << "only a tinted overlay takes the taps";

        // A plain action costs one frame; the half's own overlay goes at the end of that frame.
        EXPECT_FALSE(Overlays().empty()) << "still there after the frame of the step";
        RunFrames(1);
        EXPECT_TRUE(Overlays().empty());
        EXPECT_EQ(stepRuns, 1);
    }
}

TEST_F(SceneManagerTest, AFadeInWithoutAStepRemovesItsOverlayInTheFrameItEnds) {
    ASSERT_TRUE(manager->StartFadeInOnly());
    // Stops at the frame in which the flag clears and runs no further one. With a plain action the
    // overlay would still be there at this point; without a step there is no extra frame to wait
    // for.
    ASSERT_TRUE(RunUntil([] { return !BSceneManager::inFade; }, 100));
    EXPECT_TRUE(Overlays().empty()) << "gone with the end of the frame that cleared it";
}

TEST_F(SceneManagerTest, ASameSceneFadeDarkensRunsItsDarkStepClearsRunsItsClearStepThenRemovesTheOverlay) {
    std::vector<float> darkRuns, clearRuns;
    // The starting values are ones the checks reject (true, false, -1), so a step that never ran,
    // or found no single overlay, cannot pass by accident.
    bool inFadeDuringDark = true;
    bool acceptedDuringDark = false;
    float alphaAtDark = -1.0f;
    float alphaAtClear = -1.0f;
    bool overlayDuringClearStep = false;

    // Dark step: 60 frames (1 s), however long it takes the fade waits. It asks for a fade of its
    // own, which must be accepted: nothing is fading while the screen stays dark.
    FadeStep dark = Waiting(darkRuns, 60, [&] {
        // The flag and the alpha are read before the nested request. That request starts a half
        // and adds a second overlay, after which OverlayImage would return null.
        inFadeDuringDark = BSceneManager::inFade;
        if (UIImage* image = OverlayImage()) alphaAtDark = image->color().a;
        // The nested fade-in needs about 31 of the dark step's 60 frames, so it has finished
        // before the outer fade starts its second half. A dark step of, say, 20 frames would let
        // the two overlap.
        acceptedDuringDark = manager->StartFadeInOnly();
    });
    FadeStep clear = Waiting(clearRuns, 5, [&] {
        // The fade-in started during the dark step is long gone by now: one overlay.
        if (UIImage* image = OverlayImage()) alphaAtClear = image->color().a;
        overlayDuringClearStep = !Overlays().empty();
    });
    const float start = Time::time();
    ASSERT_TRUE(manager->StartFade(dark, clear));
    // The clear step is due after about 0.5 + 1.0 + 0.5 = 2 s, or 120 frames, so 300 leaves ample
    // room.
    ASSERT_TRUE(RunUntil([&] { return !clearRuns.empty(); }, 300));

    ASSERT_EQ(darkRuns.size(), 1u);
    // The tolerance of one and a half frames accepts arrival on the 30th or 31st frame but not on
    // the 32nd.
    EXPECT_NEAR(darkRuns[0] - start, 0.5f, 1.5f / 60.0f) << "half a second to black";
    EXPECT_EQ(alphaAtDark, 1.0f);
    EXPECT_FALSE(inFadeDuringDark);
    EXPECT_TRUE(acceptedDuringDark);
    // The dark step's 60 frames, then half a second back to clear.
    EXPECT_NEAR(clearRuns[0] - darkRuns[0], 1.0f + 0.5f, 2.5f / 60.0f);
    EXPECT_EQ(alphaAtClear, 0.0f);
    EXPECT_TRUE(overlayDuringClearStep) << "the transparent overlay is present while the clear step runs";

    // The overlay goes only once the clear step's 5 frames are over.
    RunFrames(4);
    EXPECT_FALSE(Overlays().empty());
    RunFrames(1);
    EXPECT_TRUE(Overlays().empty());
    EXPECT_EQ(darkRuns.size(), 1u);
    EXPECT_EQ(clearRuns.size(), 1u);
    EXPECT_FALSE(BSceneManager::inFade);
}

TEST_F(SceneManagerTest, RequestsDuringARunningHalfAreDroppedAndTheFirstStepRunsOnce) {
    int first = 0, second = 0;
    ASSERT_TRUE(manager->StartFadeOutOnly([&first] { ++first; }));
    // Ten frames is about a third of the half, so all three requests below meet a running fade.
    RunFrames(10);
    EXPECT_FALSE(manager->StartFadeOutOnly([&second] { ++second; }));
    EXPECT_FALSE(manager->StartFade([&second] { ++second; }, [&second] { ++second; }));
    EXPECT_FALSE(manager->StartFadeInOnly([&second] { ++second; }));
    EXPECT_EQ(Overlays().size(), 1u) << "a dropped request makes no overlay";
    // Two seconds is enough for the first fade and a queued one after it, so `second` staying at 0
    // proves that nothing was kept for later.
    RunSeconds(2.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "dropped, not queued";
    EXPECT_TRUE(Overlays().empty());
}

TEST_F(SceneManagerTest, StoppingTheManagersRoutinesClearsInFadeAndTakesTheirOverlayAway) {
    struct Case {
        const char* what;
        int framesBeforeStop;
        bool darkStepStarted;
        bool darkStepFinished;
    };
    // First half: frames 1-31; the dark step: 15 frames; the second half to frame 77 or so.
    for (const Case& c : {Case{"during the first half", 10, false, false}, Case{"during the dark step", 40, true, false},
                          Case{"during the second half", 70, true, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<float> darkRuns, clearRuns;
        bool darkFinished = false;
        FadeStep dark([&]() -> Routine {
            darkRuns.push_back(Time::time());
            // 0.25 s is 15 frames. Stopping at frame 40 falls inside this wait, so the line after
            // it must never run; at frame 70 it has long been passed.
            co_await Seconds(0.25f);
            darkFinished = true;
        });
        ASSERT_TRUE(manager->StartFade(std::move(dark), Waiting(clearRuns, 0)));
        RunFrames(c.framesBeforeStop);
        EXPECT_EQ(!darkRuns.empty(), c.darkStepStarted);
        manager->StopAllRoutines();
        // The flag must clear within the stop call, before any frame runs, or the next request
        // would be refused. The overlay is only checked one frame later.
        EXPECT_FALSE(BSceneManager::inFade);
        RunFrames(1);
        EXPECT_TRUE(Overlays().empty()) << "a stopped fade leaves no dark screen behind";
        EXPECT_EQ(darkFinished, c.darkStepFinished) << "a step still running is stopped with the fade";
        EXPECT_TRUE(clearRuns.empty());

        // The next request runs normally.
        int ran = 0;
        ASSERT_TRUE(manager->StartFadeOutOnly([&ran] { ++ran; }));
        // 0.6 s is 36 frames, enough for the 31 a half can take. The two frames further down let
        // the overlay go, so the next case starts with none.
        RunSeconds(0.6f);
        EXPECT_EQ(ran, 1);
        RunFrames(2);
    }
}

TEST_F(SceneManagerTest, AFadeStandsStillWhileGameTimeIsStopped) {
    ASSERT_TRUE(manager->StartFadeOutOnly({}));
    RunFrames(10);
    const float before = OverlayImage()->color().a;
    Time::SetTimeScale(0.0f);
    // 120 frames would be four times the length of the half if time were running, so any progress
    // at all would show in the alpha.
    RunFrames(120);
    EXPECT_FLOAT_EQ(OverlayImage()->color().a, before);
    EXPECT_TRUE(BSceneManager::inFade);
    Time::SetTimeScale(1.0f);
    // Ten frames were spent before the stop, so about 21 remain and 40 is enough if the fade
    // resumes where it stood.
    EXPECT_TRUE(RunUntil([] { return !BSceneManager::inFade; }, 40));
}

TEST_F(SceneManagerTest, AnEmptyFunctionMakesNoStepAndAPlainActionGivesNoRoutine) {
    // The shapes callers hand in: a function returning a routine, an empty std::function (no
    // step), a plain action.
    int plain = 0;
    std::function<Routine()> none;
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer, so
    // this tests that conversion and not the one from a lambda object.
    FadeStep fromFunctionPointer(+[]() -> Routine { co_await NextFrame(); });
    EXPECT_TRUE(fromFunctionPointer);
    // Emptiness has to be seen through the wrapper: calling an empty std::function throws, so such
    // a step must test false and not merely look callable.
    EXPECT_FALSE(FadeStep(none));
    EXPECT_FALSE(FadeStep(nullptr));
    FadeStep action([&plain] { ++plain; });
    EXPECT_FALSE(action().valid()) << "a plain action gives no routine";
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(fromFunctionPointer().valid());
}

// ---- scene changes ---------------------------------------------------------------------------

// A tiny asset type that nothing but the cache holds once the test lets go of it.
struct Scrap {
    int value = 0;
};

// Scene builders outlive a test (they are registrations), so they record into class-wide storage.
std::vector<std::string> built;

class SceneChangeTest : public SceneManagerTest {
protected:
    // `built` is cleared because it keeps the names from the test before. Each builder holds its
    // own copy of the scene name and creates a manager, so a loaded scene can start the next
    // change.
    void SetUp() override {
        SceneManagerTest::SetUp();
        built.clear();
        for (const char* scene : {"Main", "Story", "Title", "Gameplay", "Collection", "Credits"}) {
            SceneManager::RegisterScene(scene, [name = std::string(scene)] {
                built.push_back(name);
                GameObject::Create("SceneManager")->AddComponent<BSceneManager>();
            });
        }
        Resources::RegisterResolver<Scrap>([](std::string_view path) -> std::shared_ptr<Scrap> {
            return path == "Test/Scrap" ? std::make_shared<Scrap>() : nullptr;
        });
    }
};

TEST_F(SceneChangeTest, EachSceneChangeFadesOutThenLoadsItsSceneWhoseManagerTakesOver) {
    struct Case {
        void (*change)();
        const char* scene;
    };
    const Case cases[] = {{&BSceneManager::FadeToMain, "Main"},     {&BSceneManager::FadeToStory, "Story"},
                          {&BSceneManager::FadeToTitle, "Title"},   {&BSceneManager::FadeToGame, "Gameplay"},
                          {&BSceneManager::FadeToCollection, "Collection"}, {&BSceneManager::FadeToCredit, "Credits"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The fixture's `manager` dies with the first change, so each case takes the current
        // instance. The Ref tests false once its object is destroyed, which the check after the
        // load uses.
        const Ref<BSceneManager> before = BSceneManager::Instance();
        ASSERT_TRUE(before);
        built.clear();
        c.change();
        // 0.45 s is 27 frames, just short of the 30 or 31 a half takes. The ten frames allowed
        // afterwards cover the rest and the load.
        RunSeconds(0.45f);
        EXPECT_TRUE(built.empty()) << "nothing loads before the screen is dark";
        EXPECT_GT(OverlayImage()->color().a, 0.8f);
        ASSERT_TRUE(RunUntil([&] { return !built.empty(); }, 10));
        EXPECT_EQ(built, std::vector<std::string>{c.scene});
        EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
        // The flag is shared by all managers, so if it were still set after the load, the new
        // scene's manager would refuse its first request.
        EXPECT_FALSE(BSceneManager::inFade) << "cleared before the load";
        EXPECT_FALSE(before) << "the old scene's manager went with its scene";
        EXPECT_NE(BSceneManager::Instance(), nullptr) << "the new scene's manager took over";
        EXPECT_TRUE(Overlays().empty()) << "the dark overlay went with the old scene";
    }
}

TEST_F(SceneChangeTest, ASceneChangeReleasesUnusedAssetsBeforeLoading) {
    std::shared_ptr<Scrap> held = Resources::Load<Scrap>("Test/Scrap");
    ASSERT_NE(held, nullptr);
    const std::weak_ptr<Scrap> cached = held;
    // Leaves the cache as the only owner; the weak pointer watches the asset without keeping it
    // alive.
    held.reset();
    ASSERT_FALSE(cached.expired()) << "the cache keeps it";
    BSceneManager::FadeToTitle();
    RunSeconds(0.45f);
    EXPECT_FALSE(cached.expired()) << "kept while the screen darkens";
    ASSERT_TRUE(RunUntil([&] { return !built.empty(); }, 60));
    EXPECT_TRUE(cached.expired());
}

TEST_F(SceneChangeTest, TheUpfrontSponsorPictureIsFreedOnlyOnTheWayIntoTheStory) {
    struct Case {
        const char* what;
        bool hook;
        bool table;
        bool picture;
        void (*change)();
        bool expectFreed;
    };
    const Case cases[] = {
        {"no hook", false, false, false, &BSceneManager::FadeToStory, false},
        {"no table yet", true, false, false, &BSceneManager::FadeToStory, false},
        {"empty upfront entry", true, true, false, &BSceneManager::FadeToStory, false},
        {"upfront picture, story", true, true, true, &BSceneManager::FadeToStory, true},
        {"upfront picture, title", true, true, true, &BSceneManager::FadeToTitle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SponsorImageTable table;
        std::shared_ptr<Texture> collection = Texture::Create(4, 4, "collection");
        std::weak_ptr<Texture> upfront;
        table["collection"] = collection;
        if (c.picture) {
            std::shared_ptr<Texture> picture = Texture::Create(4, 4, "upfront");
            upfront = picture;
            // Moved, not copied, so the table is the sole owner and `upfront` expires only when
            // the entry lets go of the texture.
            table["upfront"] = std::move(picture);
        } else {
            table["upfront"] = nullptr;
        }
        int asked = 0;
        BSceneManager::SponsorImages = nullptr;
        if (c.hook) {
            // The hook refers to locals of this loop pass, so it is cleared at the end of each
            // pass before they go out of scope.
            BSceneManager::SponsorImages = [&]() -> SponsorImageTable* {
                ++asked;
                return c.table ? &table : nullptr;
            };
        }
        built.clear();
        c.change();
        ASSERT_TRUE(RunUntil([&] { return !built.empty(); }, 60)) << "the scene loads whatever the table holds";

        // Both halves are needed. Without a picture `upfront` was never set and already counts as
        // expired, so only the missing entry tells a freed picture from an empty one.
        EXPECT_EQ(upfront.expired() && table.count("upfront") == 0, c.expectFreed);
        if (c.picture && !c.expectFreed) {
            EXPECT_FALSE(upfront.expired());
            EXPECT_EQ(table.count("upfront"), 1u);
        }
        if (c.hook && c.table && !c.picture) {
            EXPECT_EQ(table.count("upfront"), 1u) << "an empty entry stays";
        }
        EXPECT_EQ(table.at("collection"), collection) << "other placements are left alone";
        const bool story = c.change == &BSceneManager::FadeToStory;
        // A hook that returns null still counts as asked: "no table yet" expects 1, while the
        // change to the title expects 0 even with a full table.
        EXPECT_EQ(asked, c.hook && story ? 1 : 0) << "only the change to the story looks at the table";
        BSceneManager::SponsorImages = nullptr;
    }
}

TEST_F(SceneChangeTest, WithoutAManagerASceneChangeLoadsAtOnceAndSaysSo) {
    std::vector<std::string> warnings;
    const LogHandlerId capture = Log::AddHandler([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Warning) warnings.emplace_back(message);
    });
    // Destroyed at once, not at the end of a frame, so the change below already finds no instance.
    DestroyImmediate(manager->gameObject());
    ASSERT_EQ(BSceneManager::Instance(), nullptr);
    BSceneManager::FadeToTitle();
    RunFrames(1);
    Log::RemoveHandler(capture);
    EXPECT_EQ(built, std::vector<std::string>{"Title"});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no scene manager"), std::string::npos);
}

TEST_F(SceneChangeTest, TheStateManagersSceneJumpsFadeThroughTheManagerAndLoadDirectlyWithoutOne) {
    BGameStateManager::GoToCollection();
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Collection) << "the state changes at once";
    EXPECT_EQ(Overlays().size(), 1u) << "the jump fades";
    // 0.3 s is 18 frames, well inside the darkening half, so a load by now would mean the jump
    // skipped its fade.
    RunSeconds(0.3f);
    EXPECT_TRUE(built.empty());
    ASSERT_TRUE(RunUntil([&] { return !built.empty(); }, 30));
    EXPECT_EQ(built, std::vector<std::string>{"Collection"});

    // The scene without a manager: the services are withdrawn and the next jump loads at once.
    SceneManager::RegisterScene("Title", [] { built.push_back("Title"); });
    built.clear();
    BGameStateManager::GoToTitle();
    ASSERT_TRUE(RunUntil([&] { return !built.empty(); }, 60));
    EXPECT_EQ(BSceneManager::Instance(), nullptr);
    EXPECT_FALSE(BGameStateManager::Services.FadeToScene);
    EXPECT_FALSE(BGameStateManager::Services.StartFade);
    built.clear();
    BGameStateManager::GoToCollection();
    RunFrames(1);
    EXPECT_EQ(built, std::vector<std::string>{"Collection"}) << "loaded in the frame of the request";
}

TEST_F(SceneChangeTest, AStateManagerStartingOutsidePlayFadesTheSceneIn) {
    // Set before the component exists, since its start reads the current state to decide on the
    // fade-in.
    BGameStateManager::SetCurrentGameState(GameState::Collection);
    GameObject::Create("GameStateManager")->AddComponent<BGameStateManager>();
    RunFrames(1);
    UIImage* image = OverlayImage();
    ASSERT_NE(image, nullptr) << "the start asked for the fade-in";
    // One frame takes off only about a thirtieth of the fade, so the alpha is still above 0.9.
    EXPECT_GT(image->color().a, 0.9f) << "it starts dark";
    EXPECT_TRUE(RunUntil([] { return Overlays().empty(); }, 40));
}

}  // namespace
}  // namespace gf
