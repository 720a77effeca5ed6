// The environment reel in headless frames: the travel for each environment and the picture it
// lands on, the wrap-around of the strip in both directions, and the length of the sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "generation/EnvironmentManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/media/AudioClip.h"
#include "progression/Spinner.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class SpinnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BSpinner::RegisterTemplate();
    }
    BSpinner* NewReel() {
        GameObject* reel = Instantiate(BSpinner::TemplatePath);
        return reel ? reel->GetComponent<BSpinner>() : nullptr;
    }
    // One step of the reel: the height of a picture (the strip is authored with pictures one
    // height apart; the distance between the first two only holds until they wrap).
    static float Step(const BSpinner& s) {
        const SpriteRenderer* r = s.Items[0]->gameObject()->GetComponent<SpriteRenderer>();
        return r && r->sprite() ? r->sprite()->worldHeight() * s.Items[0]->localScale().y : 0.0f;
    }
    // The picture whose centre is under the pointer (y 0 of the container), or null.
    static Transform* UnderPointer(const BSpinner& s) {
        const Transform* space = s.Scroller->parent();
        for (const Ref<Transform>& item : s.Items) {
            const float y = space->InverseTransformPoint(item->position()).y;
            if (std::fabs(y) < 0.01f * Step(s)) return item.get();
        }
        return nullptr;
    }
    static std::string SpriteName(const Transform* t) {
        const SpriteRenderer* r = t ? t->gameObject()->GetComponent<SpriteRenderer>() : nullptr;
        return r && r->sprite() ? r->sprite()->name() : std::string();
    }
    // The strip is seamless: one picture on every step, no gaps, no two on one step.
    static void ExpectSeamless(const BSpinner& s) {
        const float a = Step(s);
        std::vector<float> ys;
        for (const Ref<Transform>& item : s.Items) ys.push_back(item->localPosition().y);
        std::sort(ys.begin(), ys.end());
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], a, 1e-3f) << "between pictures " << i - 1 << " and " << i;
    }
};

TEST_F(SpinnerTest, EachEnvironmentIsReachedByItsTravelAndTheReelStopsExactlyOnIt) {
    struct Case {
        GameEnvironment env;
        int steps;
    };
    const Case cases[] = {{GameEnvironment::Lava, 16},
                          {GameEnvironment::Grass, 17},
                          {GameEnvironment::Space, 18},
                          {GameEnvironment::Ice, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(GameEnvironmentName(c.env));
        EnvironmentManager::ForceNextEnvironment = c.env;
        BSpinner* spinner = NewReel();
        ASSERT_NE(spinner, nullptr);
        ASSERT_EQ(spinner->Items.size(), 8u);
        EXPECT_EQ(BSpinner::TravelSteps(c.env), c.steps);
        Ref<BSpinner> reel(spinner);
        spinner->StartRoutine(spinner->SpinAndDecide());
        RunFrames(2);
        EXPECT_EQ(EnvironmentManager::CurrentEnvironment, c.env);

        // Run to the moment the pointer turns green: the reel has stopped for good.
        ASSERT_TRUE(RunUntil([&] { return reel && reel->GreenArrow->activeSelf(); }, 400));
        EXPECT_FALSE(reel->RedArrow->activeSelf());
        const float a = Step(*reel);
        ASSERT_GT(a, 0.0f);
        EXPECT_EQ(reel->Scroller->localPosition().y, -float(c.steps) * a);
        const Transform* landed = UnderPointer(*reel);
        ASSERT_NE(landed, nullptr);
        EXPECT_EQ(SpriteName(landed), std::string("Sprites/UI/Spinner/") + GameEnvironmentName(c.env));
        ExpectSeamless(*reel);

        ASSERT_TRUE(RunUntil([&] { return !reel; }, 200));
    }
}

TEST_F(SpinnerTest, TheSpinLastsItsSoundAndTheReelIsGoneAfterTheWholeSequence) {
    GameObject* view = GameObject::Create("Main Camera");
    view->AddComponent<Camera>();
    view->transform()->SetPosition({0.0f, 5000.0f, -10.0f});
    BSpinner* spinner = NewReel();
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(spinner->LoopSFX, nullptr);
    Ref<BSpinner> reel(spinner);
    const float x0 = spinner->transform()->Find("Container")->localPosition().x;
    spinner->StartRoutine(spinner->SpinAndDecide());
    RunFrames(1);
    // It rides with the view, centred on it.
    EXPECT_EQ(reel->transform()->parent(), view->transform());
    EXPECT_NEAR(reel->transform()->position().y, 5000.0f, 1e-3f);
    EXPECT_FLOAT_EQ(reel->SpinTime, reel->LoopSFX->length());
    EXPECT_GT(reel->SpinTime, 1.0f);
    EXPECT_EQ(reel->initialX, x0);

    // Still spinning just before SpinTime, at the overshoot right after it.
    const float m = float(BSpinner::TravelSteps(EnvironmentManager::CurrentEnvironment)) * Step(*reel);
    RunFrames(int(std::floor(reel->SpinTime / Time::kHeadlessStep)) - 6);
    EXPECT_GT(reel->Scroller->localPosition().y, -1.01f * m);
    RunFrames(7);
    EXPECT_NEAR(reel->Scroller->localPosition().y, -1.01f * m, 0.002f * m);
    EXPECT_NEAR(reel->transform()->Find("Container")->localPosition().x, 0.0f, 1e-3f);  // slid in

    // One frame + SpinTime + 0.5 s settling + 0.3 s + 1.1 s (a frame of slack for float time).
    const int expected = 1 + int(std::lround(reel->SequenceLength() / Time::kHeadlessStep));
    int frames = 1 + int(std::floor(reel->SpinTime / Time::kHeadlessStep)) + 1;
    while (reel && frames < expected + 20) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(reel);
    EXPECT_NEAR(frames, expected, 1);
}

TEST_F(SpinnerTest, WrappingKeepsTheStripSeamlessInBothDirections) {
    BSpinner* spinner = NewReel();
    ASSERT_NE(spinner, nullptr);
    RunFrames(1);
    const float a = Step(*spinner);
    const int strip = int(spinner->Items.size());
    std::vector<std::string> order;
    for (const Ref<Transform>& item : spinner->Items) order.push_back(SpriteName(item.get()));

    // Down twelve steps, then up twenty-four, in tenths of a step. At k steps down the picture
    // k places up the strip is under the pointer (modulo the strip's length).
    auto expectAt = [&](int k) {
        SCOPED_TRACE(k);
        const Transform* under = UnderPointer(*spinner);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(SpriteName(under), order[size_t(((k % strip) + strip) % strip)]);
        ExpectSeamless(*spinner);
    };
    for (int k = 1; k <= 12; ++k) {
        for (int i = 1; i <= 10; ++i) spinner->ScrollWithWrap(-a * (float(k - 1) + float(i) / 10.0f));
        EXPECT_EQ(spinner->previousValueChange, 1);
        expectAt(k);
    }
    for (int k = 11; k >= -12; --k) {
        for (int i = 1; i <= 10; ++i) spinner->ScrollWithWrap(-a * (float(k + 1) - float(i) / 10.0f));
        EXPECT_EQ(spinner->previousValueChange, -1);
        expectAt(k);
    }
}

// The crane comes down on the character while the reel is still shown; wherever the character
// stands, the slid-in reel (pictures and pointers) stays on screen and clear of the crane's
// claws, 128 units either side of the character.
TEST_F(SpinnerTest, TheReelStandsClearOfTheCranesWayDown) {
    constexpr float kClawHalfWidth = 128.0f;
    GameObject* view = GameObject::Create("Main Camera");
    view->AddComponent<Camera>();
    view->transform()->SetPosition({300.0f, 5000.0f, -10.0f});
    for (float avoid : {-512.0f, -256.0f, -128.0f, 0.0f, 128.0f, 256.0f, 512.0f}) {
        SCOPED_TRACE(avoid);
        BSpinner* spinner = NewReel();
        ASSERT_NE(spinner, nullptr);
        spinner->AvoidViewX = avoid;
        Ref<BSpinner> reel(spinner);
        spinner->StartRoutine(spinner->SpinAndDecide());
        RunSeconds(1.0f);  // slid in
        ASSERT_TRUE(reel);
        ASSERT_NEAR(reel->transform()->Find("Container")->localPosition().x, 0.0f, 1e-3f);
        std::vector<SpriteRenderer*> parts;
        reel->gameObject()->GetComponentsInChildren(parts);
        float left = 1e9f, right = -1e9f;
        for (const SpriteRenderer* r : parts) {
            if (!r->sprite() || r->color.a <= 0.0f) continue;
            const Transform* t = r->transform();
            for (float x : {r->sprite()->localMinX(), r->sprite()->localMaxX()}) {
                const float inView = t->TransformPoint({x, 0.0f, 0.0f}).x - 300.0f;
                left = std::min(left, inView);
                right = std::max(right, inView);
            }
        }
        ASSERT_LT(left, right);
        EXPECT_GE(left, -576.0f) << "inside the view";
        EXPECT_LE(right, 576.0f) << "inside the view";
        EXPECT_TRUE(right < avoid - kClawHalfWidth || left > avoid + kClawHalfWidth)
            << "the reel spans " << left << " .. " << right;
        DestroyImmediate(reel->gameObject());
    }
}

}  // namespace
}  // namespace gf
