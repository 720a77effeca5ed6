/*
 * Drives the curtain screen frame by frame and checks where the curtains stand, how far they tilt,
 * whether the loading text shows and how long each routine takes. Build makes the screen and a
 * Caller, then runs the one frame that must pass before a close or open, since the closed
 * positions are recorded in it. A test hands the Caller a routine of the screen, then checks the
 * state at once, after a set time, or when done turns true. Durations are taken from the real-time
 * clock, so they can be compared even with game time stopped.
 */
#include "app/LoadingScreen.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/CurtainsCanvas.h"
#include "localization/TextLocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Awaits one routine the way a caller of the curtains does, and notes when it ended.
class Caller : public Component {
public:
    // Await sets this but nothing here clears it, so a test that runs a second routine on the same
    // Caller must reset it first, or RunUntil would stop on the old result.
    bool done = false;
    double endedAt = -1.0;  // realtimeSinceStartup when the awaited routine returned
    void Run(std::function<Routine()> make) { StartRoutine(Await(std::move(make))); }

private:
    // The factory is taken by value, so the coroutine frame owns it, and what it captured, until
    // the awaited routine has ended.
    Routine Await(std::function<Routine()> make) {
        co_await make();
        done = true;
        endedAt = Time::realtimeAsDouble();
    }
};

class LoadingScreenTest : public EngineTest {
protected:
    BLoadingScreen* Build(bool startClosed, bool slideOut = false) {
        CurtainsCanvasOptions options;
        options.startClosed = startClosed;
        options.slideOutImmediately = slideOut;
        screen = CurtainsCanvas::Create(options);
        caller = GameObject::Create("Caller")->AddComponent<Caller>();
        RunFrames(1);  // Start: the closed positions are recorded
        return screen;
    }
    static RectTransform* Rect(const Ref<GameObject>& curtain) { return curtain->GetComponent<RectTransform>(); }
    // Euler angles are read here as 0 to 360, so values above 180 are brought to the negative
    // side: 353 becomes -7, while 5 stays 5. Without this the checks on left and right tilts could
    // not compare signs.
    static float Angle(const Ref<GameObject>& curtain) {
        float z = curtain->transform()->localEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }
    float TextAlpha() const { return screen->LoadingTextCanvasGroup->alpha; }
    // Tells whether the text object is active, not whether it can be seen: during the fade-in this
    // is already true while the alpha is still below 1.
    bool TextShown() const { return screen->LoadingTextCanvasGroup->gameObject()->activeSelf(); }

    BLoadingScreen* screen = nullptr;
    Caller* caller = nullptr;
};

// Closed positions as built: inner panels 620 wide at +/-272, outer 300 wide at +/-470.
TEST_F(LoadingScreenTest, CloseTakesOnePointSixRealSecondsWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        // The fixture's own SetUp runs once per test, so each pass after the first needs a fresh
        // engine, set up again, before Build replaces the screen and caller pointers.
        Engine::Reset();
        SetUp();
        Build(false);
        Time::SetTimeScale(scale);
        const double start = Time::realtimeAsDouble();
        caller->Run([this] { return screen->CloseCurtains(); });
        // No frame has run since Run, so the blocker and the curtains must be switched on inside
        // the call itself.
        EXPECT_TRUE(screen->Blocker->activeSelf());
        EXPECT_TRUE(screen->CurtainR1->activeSelf());

        RunSeconds(0.5f);  // slides are over (0.4 s) even when the game is paused
        for (auto* c : {&screen->CurtainR2, &screen->CurtainR1, &screen->CurtainL1, &screen->CurtainL2}) {
            EXPECT_NEAR(Rect(*c)->anchoredPosition().x, (*c == screen->CurtainR2   ? 470.0f
                                                         : *c == screen->CurtainR1 ? 272.0f
                                                         : *c == screen->CurtainL1 ? -272.0f
                                                                                   : -470.0f),
                        0.01f);
        }
        EXPECT_FALSE(TextShown());
        RunSeconds(1.0f);  // 1.5 s: the text is fading in
        EXPECT_FALSE(caller->done);
        EXPECT_TRUE(TextShown());
        RunUntil([&] { return caller->done; }, 30);
        ASSERT_TRUE(caller->done);
        // The tolerance is one and a half frames, 0.025 s, since a routine can only end on a frame
        // boundary.
        EXPECT_NEAR(caller->endedAt - start, 1.6, 1.5 / 60.0);
        EXPECT_FLOAT_EQ(TextAlpha(), 1.0f);
        for (auto* c : {&screen->CurtainR2, &screen->CurtainR1, &screen->CurtainL1, &screen->CurtainL2})
            EXPECT_NEAR(Angle(*c), 0.0f, 0.01f) << "the wobble has settled";
        EXPECT_TRUE(screen->Blocker->activeSelf());
    }
}

TEST_F(LoadingScreenTest, PausedGameFreezesOnlyTheFirstSwingOfTheWobble) {
    struct Case {
        float timeScale;
        bool swingMoves;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.timeScale);
        Engine::Reset();
        SetUp();
        Build(false);
        Time::SetTimeScale(c.timeScale);
        caller->Run([this] { return screen->CloseCurtains_NoLoading(); });
        EXPECT_FLOAT_EQ(Angle(screen->CurtainR2), 5.0f);  // turned by its start angle at once
        EXPECT_FLOAT_EQ(Angle(screen->CurtainL1), -7.0f);
        RunSeconds(0.3f);  // inside the 0.38 s swing
        // Each swing goes to 1.2 times its start angle, 5 to 6 and -7 to -8.4; the limits 5.3 and
        // -7.5 lie between the two ends, so only a swing that really moved passes.
        if (c.swingMoves) {
            EXPECT_GT(Angle(screen->CurtainR2), 5.3f);  // on its way to 6
            EXPECT_LT(Angle(screen->CurtainL1), -7.5f);  // on its way to -8.4
        } else {
            EXPECT_FLOAT_EQ(Angle(screen->CurtainR2), 5.0f);
            EXPECT_FLOAT_EQ(Angle(screen->CurtainL1), -7.0f);
        }
        RunSeconds(0.3f);  // 0.6 s: settling on real time, swung back past zero
        // Both signs have flipped, and this is checked for either time scale: the frozen first
        // swing must not hold up the rest of the wobble.
        EXPECT_LT(Angle(screen->CurtainR2), 0.0f);
        EXPECT_GT(Angle(screen->CurtainL1), 0.0f);
        RunUntil([&] { return caller->done; }, 60);
        EXPECT_TRUE(caller->done);
        EXPECT_FALSE(TextShown()) << "the close without loading never shows the text";
        EXPECT_NEAR(Angle(screen->CurtainR1), 0.0f, 0.01f);
    }
}

TEST_F(LoadingScreenTest, CurtainsSlideFromAndToOffScreenInProportionToTheirWidth) {
    Build(false);
    caller->Run([this] { return screen->CloseCurtains_NoLoading(); });
    // Right after the start of a close: half a width beyond the edge (576).
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().x, 0.5f * 620.0f + 576.0f);
    // The start depends on each panel's own width: 0.5 * 300 + 576 = 726 here, against 886 for the
    // 620 wide inner panel.
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR2)->anchoredPosition().x, 0.5f * 300.0f + 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainL1)->anchoredPosition().x, -(0.5f * 620.0f) - 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainL2)->anchoredPosition().x, -(0.5f * 300.0f) - 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().y, 60.0f) << "vertical position kept";
    ASSERT_TRUE(RunUntil([&] { return caller->done; }, 120));

    caller->done = false;
    caller->Run([this] { return screen->OpenCurtains(); });
    // On the last frame of the slide out: one and a half widths beyond the edge.
    RunUntil([&] { return caller->done; }, 60);
    ASSERT_TRUE(caller->done);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().x, 1.5f * 620.0f + 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR2)->anchoredPosition().x, 1.5f * 300.0f + 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainL1)->anchoredPosition().x, -1.5f * 620.0f - 576.0f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainL2)->anchoredPosition().x, -1.5f * 300.0f - 576.0f);
    // An open ends tilted the other way from where a close begins: this curtain starts a close at
    // 7 and leaves at -10.
    EXPECT_NEAR(Angle(screen->CurtainR1), -10.0f, 0.01f);
    EXPECT_NEAR(Angle(screen->CurtainL2), 7.0f, 0.01f);
    for (auto* c : {&screen->CurtainR2, &screen->CurtainR1, &screen->CurtainL1, &screen->CurtainL2})
        EXPECT_FALSE((*c)->activeSelf());
    EXPECT_FALSE(screen->Blocker->activeSelf());

    // A second close starts again from half a width out, not from where the open left them.
    caller->done = false;
    caller->Run([this] { return screen->CloseCurtains(); });
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().x, 0.5f * 620.0f + 576.0f);
    EXPECT_FLOAT_EQ(Angle(screen->CurtainR1), 7.0f);
}

TEST_F(LoadingScreenTest, OpenWaitsForTheTextFadeEvenWithoutText) {
    Build(false);
    caller->Run([this] { return screen->CloseCurtains_NoLoading(); });
    ASSERT_TRUE(RunUntil([&] { return caller->done; }, 120));
    caller->done = false;
    const double start = Time::realtimeAsDouble();
    caller->Run([this] { return screen->OpenCurtains(); });
    // The open takes 0.6 s, a 0.2 s text fade and then a 0.4 s slide; 0.18 s is just inside the
    // fade, and 0.1 s more is well into the slide.
    RunSeconds(0.18f);
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().x, 272.0f) << "curtains wait for the text fade";
    RunSeconds(0.1f);
    EXPECT_GT(Rect(screen->CurtainR1)->anchoredPosition().x, 272.0f);
    ASSERT_TRUE(RunUntil([&] { return caller->done; }, 60));
    EXPECT_NEAR(caller->endedAt - start, 0.6, 1.5 / 60.0);
    EXPECT_FALSE(TextShown());
}

TEST_F(LoadingScreenTest, AnOpenDuringACloseTakesTheCurtainsOver) {
    Build(false);
    caller->Run([this] { return screen->CloseCurtains_NoLoading(); });
    // A second Caller, because the first is still awaiting the close and would set its own done
    // flag when that ends.
    auto* opener = GameObject::Create("Opener")->AddComponent<Caller>();
    RunFrames(3);
    opener->Run([this] { return screen->OpenCurtains(); });
    RunSeconds(0.25f);  // the open's slide has begun; the close's has not ended
    const float before = Rect(screen->CurtainR1)->anchoredPosition().x;
    RunSeconds(0.1f);
    EXPECT_GT(Rect(screen->CurtainR1)->anchoredPosition().x, before) << "moving out, not pulled back in";
    ASSERT_TRUE(RunUntil([&] { return opener->done; }, 60));
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR1)->anchoredPosition().x, 1.5f * 620.0f + 576.0f);
    EXPECT_FALSE(screen->CurtainR1->activeSelf());
}

TEST_F(LoadingScreenTest, SlideOutImmediatelyOpensHalfASecondAfterTheSceneStarts) {
    // Nothing is run on the caller here: the screen has to start the opening by itself.
    Build(true, true);  // one frame already ran
    EXPECT_TRUE(screen->CurtainR2->activeSelf());
    RunSeconds(0.65f);  // 0.5 s delay plus most of the text fade
    EXPECT_FLOAT_EQ(Rect(screen->CurtainR2)->anchoredPosition().x, 470.0f);
    RunSeconds(0.15f);  // 0.8 s: sliding
    EXPECT_GT(Rect(screen->CurtainR2)->anchoredPosition().x, 470.0f);
    EXPECT_TRUE(screen->CurtainR2->activeSelf());
    // Delay 0.5 s, fade 0.2 s and slide 0.4 s end at about 1.1 s, so this check and the next fall
    // on either side of it; the blocker must stay up until the slide is over.
    RunSeconds(0.27f);  // 1.07 s: the last frames of the slide
    EXPECT_TRUE(screen->Blocker->activeSelf());
    RunSeconds(0.07f);  // 1.13 s: gone
    EXPECT_FALSE(screen->CurtainR2->activeSelf());
    EXPECT_FALSE(screen->CurtainL1->activeSelf());
    EXPECT_FALSE(screen->Blocker->activeSelf());
}

TEST_F(LoadingScreenTest, LoadingTextIsLookedUpInTheCurrentLanguage) {
    GameObject* managerObject = GameObject::Create("Localization");
    auto* manager = managerObject->AddComponent<TextLocalizationManager>();
    manager->ChangeLocalization("FRE");
    Build(false);
    caller->Run([this] { return screen->ShowLoadingText(); });
    auto* text = screen->LoadingTextCanvasGroup->GetComponentInChildren<Text>();
    ASSERT_NE(text, nullptr);
    // Read before any frame has run, so the translated text must be in place before the fade-in
    // begins; the check after the fade shows that it was not replaced.
    EXPECT_EQ(text->text(), "Chargement...");
    ASSERT_TRUE(RunUntil([&] { return caller->done; }, 30));
    EXPECT_FLOAT_EQ(TextAlpha(), 1.0f);
    EXPECT_EQ(text->text(), "Chargement...");
}

}  // namespace
}  // namespace gf
