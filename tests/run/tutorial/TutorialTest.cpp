#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generation/ChunkGenerator.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "run/GameplayLoading.h"
#include "run/TutorialButtonBlink.h"
#include "run/TutorialCanvas.h"
#include "run/TutorialController.h"
#include "services/AnalyticsManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// The tutorial overlays over an already loaded tutorial world, with the two tap areas they bind
// to. Times are game seconds since the overlays were built.
class TutorialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ChunkGenerator::GenerateTutorial = true;
        BGameplayLoading::isLoading = false;
        leftArea = MakeTapArea("LeftTapArea");
        rightArea = MakeTapArea("RightTapArea");
    }

    static Button* MakeTapArea(const char* name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Button>();
    }

    void Build() {
        parts = TutorialCanvas::Create();
        controller = parts.controller;
        blink = parts.blink;
        built = Time::time();
    }
    float Now() const { return Time::time() - built; }

    // Runs until `seconds` after Build, noting when each bubble text popped.
    void RunTo(float seconds) {
        while (Now() < seconds) {
            Engine::RunFrame();
            if (controller && controller->PoppedTexts().size() > popTimes.size()) {
                texts = controller->PoppedTexts();
                while (popTimes.size() < texts.size()) popTimes.push_back(Now());
            }
        }
    }

    bool BlinkObjectAlive() const { return GameObject::Find("TutorialTapHintCanvas") != nullptr; }

    static int CountReports(const char* action) {
        const auto& reports = AnalyticsManager::Reports();
        return int(std::count_if(reports.begin(), reports.end(), [&](const auto& r) { return r.action == action; }));
    }

    Button* leftArea = nullptr;
    Button* rightArea = nullptr;
    TutorialCanvas::Parts parts;
    Ref<BTutorialController> controller;  // reads null once the tutorial removed it
    BTutorialButtonBlink* blink = nullptr;
    float built = 0.0f;
    std::vector<std::string> texts;
    std::vector<float> popTimes;
};

constexpr float kFrame = Time::kHeadlessStep;
std::string Key(int i) { return std::string(BTutorialController::BubbleTexts[size_t(i)]); }

// ---- the host sequence ------------------------------------------------------------------------

TEST_F(TutorialTest, BubblesComeInOrderOnTheirTimesAndTheFarewellWaitsForTheElevator) {
    Build();
    // One frame, then 1.3 s after loading, then 0.2 s: the welcome.
    const float welcome = 1.5f;
    const float hold = welcome + 3.0f + 0.3f + 0.3f + 0.1f;
    const float tap = hold + 3.0f + 0.3f + 0.3f + 0.1f;
    const float keepClimbing = tap + 1.5f + 3.0f + 0.3f + 2.5f + 0.2f;
    RunTo(keepClimbing + 10.0f);

    ASSERT_EQ(texts, (std::vector<std::string>{Key(0), Key(1), Key(2), Key(3)}));
    const float expected[] = {welcome, hold, tap, keepClimbing};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(popTimes[i], expected[i], 3 * kFrame) << texts[i];
    EXPECT_EQ(CountReports("tutorialstart"), 1);
    EXPECT_EQ(CountReports("tutorialend"), 0);
    for (const auto& r : AnalyticsManager::Reports())
        if (r.action == "tutorialstart") {
            ASSERT_TRUE(r.data.Find("tutorialstart") && r.data.Find("interaction"));
            EXPECT_EQ(*r.data.Find("tutorialstart"), "1");
            EXPECT_EQ(*r.data.Find("interaction"), "tutorial:start");
        }
    EXPECT_TRUE(BTutorialController::CanStartBlinkingHalves);
    // Between texts the host has gone: nothing stays on screen while the player climbs.
    EXPECT_FALSE(controller->Host->gameObject()->activeSelf());
    EXPECT_FALSE(controller->SpeechBubble->gameObject()->activeSelf());

    // Long after, still waiting for the end of the first elevator ride.
    EXPECT_TRUE(controller);
    BTutorialController::HasSteppedOnFirstElevator = true;
    BTutorialController::HasSteppedOffFirstElevator = true;
    const float off = Now();
    RunTo(off + 0.5f);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4], Key(4));
    EXPECT_NEAR(popTimes[4], off + 0.2f, 3 * kFrame);
    EXPECT_EQ(controller->BubbleText->text(), Key(4));  // English: the key is the text

    RunTo(off + 0.2f + 3.0f + 0.4f + 0.2f);
    EXPECT_EQ(CountReports("tutorialend"), 1);
    EXPECT_FALSE(controller);
    for (const char* name : {"Host", "SpeechBubble", "RefSide", "HandsOnDevice", "RefBottomParent"})
        EXPECT_FALSE(GameObject::Find(name)) << name << " is still shown";
}

TEST_F(TutorialTest, ElevatorFlagsDecideTheNudgeAndNeverSkipTheEarlierTexts) {
    struct Case {
        const char* name;
        float stepOnAt;   // seconds after Build; < 0: never before the farewell
        float stepOffAt;  // < 0: at the end of the run
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Reached the elevator during the explanations: no "Keep climbing!".
        {"on early, off late", 6.0f, -1.0f, {0, 1, 2, 4}},
        // Rode it through while the host was still talking: the farewell comes after the
        // explanations, straight after the pause where the nudge would have been.
        {"on and off during the welcome", 2.0f, 2.5f, {0, 1, 2, 4}},
        {"on only after the nudge", -1.0f, -1.0f, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        texts.clear();
        popTimes.clear();
        Build();
        const float tap = 1.5f + 2 * 3.7f;
        const float nudgeCheck = tap + 1.5f + 3.0f + 0.3f + 2.5f;
        float t = 0.0f;
        for (; t < nudgeCheck + 4.0f; t += 0.5f) {
            if (c.stepOnAt >= 0 && t >= c.stepOnAt) BTutorialController::HasSteppedOnFirstElevator = true;
            if (c.stepOffAt >= 0 && t >= c.stepOffAt) BTutorialController::HasSteppedOffFirstElevator = true;
            RunTo(t);
        }
        BTutorialController::HasSteppedOnFirstElevator = true;
        BTutorialController::HasSteppedOffFirstElevator = true;
        RunTo(t + 1.0f);
        std::vector<std::string> keys;
        for (int i : c.expected) keys.push_back(Key(i));
        EXPECT_EQ(texts, keys);
        if (c.stepOffAt >= 0) {
            EXPECT_NEAR(popTimes.back(), nudgeCheck + 0.2f, 3 * kFrame);
        }
    }
}

TEST_F(TutorialTest, SlidesStartOffScreenAndEndWhereTheElementWasPlaced) {
    Build();
    EXPECT_TRUE(controller->SpeechBubble->GetComponent<UIImage>()->sprite);
    RectTransform* host = controller->Host.get();
    RectTransform* hands = controller->HandsOnDevice.get();
    const Vector2 hostHome = host->anchoredPosition();
    const Vector2 handsHome = hands->anchoredPosition();
    RunTo(1.3f + 2 * kFrame);  // the frame the host starts sliding in
    ASSERT_TRUE(host->gameObject()->activeSelf());
    EXPECT_LT(host->anchoredPosition().x, hostHome.x - 0.5f * host->rect().width);
    RunTo(1.5f + 0.5f * BTutorialController::PopTime);
    EXPECT_NEAR(host->anchoredPosition().x, hostHome.x, 0.01f);
    const float popping = controller->SpeechBubble->localScale().x;
    EXPECT_GT(popping, 0.0f);
    RunTo(2.0f);
    EXPECT_FLOAT_EQ(controller->SpeechBubble->localScale().x, 1.0f);

    RunTo(1.5f + 3.0f + 0.3f + 3 * kFrame);  // the hands just set off, from half a height below
    ASSERT_TRUE(hands->gameObject()->activeSelf());
    EXPECT_FALSE(controller->RefSide->gameObject()->activeSelf());
    EXPECT_LT(hands->anchoredPosition().y, handsHome.y);
    EXPECT_GT(hands->anchoredPosition().y, handsHome.y - 0.5f * hands->rect().height - 60.0f);
    RunTo(1.5f + 3.0f + 0.6f + 0.05f);
    EXPECT_NEAR(hands->anchoredPosition().y, handsHome.y, 0.01f);
}

TEST_F(TutorialTest, WithoutTheTutorialNothingIsEverShown) {
    ChunkGenerator::GenerateTutorial = false;
    Build();
    // Later runs do not pay for painting pictures nobody will see.
    EXPECT_FALSE(controller->SpeechBubble->GetComponent<UIImage>()->sprite);
    BTutorialController::CanStartBlinkingHalves = true;  // even if something claimed it
    UIImage* left = blink->LeftButton.get();
    UIImage* right = blink->RightButton.get();
    float maxAlpha = 0.0f;
    while (Now() < 20.0f) {
        Engine::RunFrame();
        maxAlpha = std::max({maxAlpha, left->color().a, right->color().a});
        for (const char* name : {"Host", "SpeechBubble", "RefSide", "HandsOnDevice", "RefBottomParent"})
            ASSERT_FALSE(GameObject::Find(name)) << name;
    }
    EXPECT_EQ(maxAlpha, 0.0f);
    EXPECT_FALSE(GameObject::FindObjectOfType<BTutorialController>());
    EXPECT_FALSE(GameObject::FindObjectOfType<BTutorialButtonBlink>());
    EXPECT_EQ(CountReports("tutorialstart"), 0);
}

// ---- the blinking halves ----------------------------------------------------------------------

// Alpha samples of both hint images, one per frame, from the moment the halves may blink.
struct BlinkTrace {
    std::vector<float> left, right;
    // Number of separate blinks (rises from 0) of one side.
    static int Blinks(const std::vector<float>& alpha) {
        int n = 0;
        for (size_t i = 1; i < alpha.size(); ++i) n += alpha[i - 1] == 0.0f && alpha[i] > 0.0f;
        return n;
    }
};

TEST_F(TutorialTest, HalvesBlinkSixTimesEachInTurnThenTheHintIsGone) {
    Build();
    UIImage* left = blink->LeftButton.get();
    UIImage* right = blink->RightButton.get();
    RunTo(3.0f);
    EXPECT_EQ(left->color().a, 0.0f);  // nothing before the controller allows it
    BTutorialController::CanStartBlinkingHalves = true;
    BlinkTrace trace;
    const float start = Now();
    float peakAt = -1.0f, peak = 0.0f;
    float lastLeftRed = 0.0f;  // the images go with the hint, so their last shown colour is kept
    while (BlinkObjectAlive() && Now() < start + 20.0f) {
        Engine::RunFrame();
        if (!BlinkObjectAlive()) break;
        trace.left.push_back(left->color().a);
        trace.right.push_back(right->color().a);
        lastLeftRed = left->color().r;
        if (trace.left.back() > peak) {
            peak = trace.left.back();
            peakAt = Now() - start;
        }
        // The halves take turns: never both lit.
        ASSERT_FALSE(trace.left.back() > 0.0f && trace.right.back() > 0.0f);
    }
    EXPECT_FALSE(BlinkObjectAlive());
    EXPECT_EQ(BlinkTrace::Blinks(trace.left), 6);
    EXPECT_EQ(BlinkTrace::Blinks(trace.right), 6);
    EXPECT_FLOAT_EQ(peak, 0.5f);
    EXPECT_NEAR(peakAt, BTutorialButtonBlink::FadeTime, 2 * kFrame);
    // Six cycles of (0.25 + 0.25 + 0.3) s per side.
    EXPECT_NEAR(float(trace.left.size()) * kFrame, 6 * 2 * 0.8f, 6 * 2 * 2 * kFrame);
    EXPECT_EQ(lastLeftRed, 1.0f);
}

TEST_F(TutorialTest, WithStopOnTapEachHalfBlinksUntilItsAreaIsTapped) {
    Build();
    blink->stopBlinksOnTap = true;
    UIImage* left = blink->LeftButton.get();
    UIImage* right = blink->RightButton.get();
    BTutorialController::CanStartBlinkingHalves = true;
    RunTo(12.0f);  // past the six blinks
    EXPECT_TRUE(BlinkObjectAlive());

    // Tapped while lit: transparent at once and for good; the right side goes on.
    RunUntil([&] { return left->color().a > 0.2f; });
    leftArea->onClick.Invoke();
    EXPECT_EQ(left->color().a, 0.0f);
    BlinkTrace trace;
    for (int i = 0; i < 240; ++i) {
        Engine::RunFrame();
        trace.left.push_back(left->color().a);
        trace.right.push_back(right->color().a);
    }
    EXPECT_EQ(*std::max_element(trace.left.begin(), trace.left.end()), 0.0f);
    EXPECT_GE(BlinkTrace::Blinks(trace.right), 4);

    rightArea->onClick.Invoke();
    EXPECT_TRUE(RunUntil([&] { return !BlinkObjectAlive(); }, 120));
}

TEST_F(TutorialTest, TapsDoNotStopTheHintWhenItIsNotSetToStopOnTap) {
    Build();
    BTutorialController::CanStartBlinkingHalves = true;
    leftArea->onClick.Invoke();
    rightArea->onClick.Invoke();
    EXPECT_TRUE(blink->blinkLeft);
    EXPECT_TRUE(blink->blinkRight);
    UIImage* left = blink->LeftButton.get();
    UIImage* right = blink->RightButton.get();
    BlinkTrace trace;
    while (Now() < 1.6f) {
        Engine::RunFrame();
        trace.left.push_back(left->color().a);
        trace.right.push_back(right->color().a);
    }
    EXPECT_EQ(BlinkTrace::Blinks(trace.left), 1);
    EXPECT_EQ(BlinkTrace::Blinks(trace.right), 1);
}

}  // namespace
}  // namespace gf
