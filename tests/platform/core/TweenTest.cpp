// Eases and tweens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Checks the ease curves as plain functions, then tweens as the engine steps them. Each fixture
// test starts tweens on a transform, a callback or an alpha hook, advances with RunFrames or
// RunSeconds, and looks at the value reached, the number of completions and whether the handle is
// still alive. Frames have a fixed length, so a duration given as a multiple of
// Time::kHeadlessStep ends on a known frame. End values are mostly compared exactly, because a
// finished tween has to land on its target and not merely near it.
class TweenTest : public EngineTest {
protected:
    Transform* MakeTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }
};

// The curves that run from 0 to 1. Punch and Shake are left out because they end at 0. The list is
// kept by hand, so a new ease is tested only once it is added here.
constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,  Ease::OutCubic,
    Ease::InOutCubic, Ease::InQuart,  Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,  Ease::OutQuint,
    Ease::InOutQuint, Ease::InSine,   Ease::OutSine,    Ease::InOutSine,    Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,  Ease::InCirc,   Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,  Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce, Ease::Spring,
};

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : kAllEases) {
        EXPECT_EQ(EaseRatio(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(EaseRatio(e, 1.0f), 1.0f) << static_cast<int>(e);
        // Exact on purpose: in float, 0.1 + (0.7 - 0.1) * 1 need not give 0.7 back, so the end
        // value must not depend on that rounding.
        EXPECT_EQ(EaseValue(e, 0.1f, 0.7f, 1.0f), 0.7f) << static_cast<int>(e);
        EXPECT_EQ(EaseValue(e, 0.1f, 0.7f, 0.0f), 0.1f) << static_cast<int>(e);
    }
    // Punch and Shake return to the start value at both ends.
    for (Ease e : {Ease::Punch, Ease::Shake}) {
        EXPECT_EQ(EaseRatio(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseRatio(e, 1.0f), 0.0f);
    }
}

TEST(Ease, MatchesPublishedCheckValues) {
    struct Case {
        Ease ease;
        float r;
        float expected;
    };
    // Some rows can be checked by hand: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and OutCubic
    // at 0.5 is 1 - 0.5 * 0.5 * 0.5 = 0.875. In and Out variants mirror each other, so OutBack at
    // 0.5 is 1 - (-0.0876975) = 1.0876975.
    const Case cases[] = {
        {Ease::OutBack, 0.5f, 1.0876975f},    {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InElastic, 0.5f, -0.015625f},   {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::Spring, 0.5f, 1.0510158f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::Shake, 0.25f, 1.0f},            {Ease::Shake, 0.75f, -1.0f},
        {Ease::Punch, 0.112586f, 0.9976035f},  {Ease::InExpo, 0.5f, 0.03125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseRatio(c.ease, c.r), c.expected, 2e-6f) << static_cast<int>(c.ease) << " at " << c.r;
    // OutBack peaks at 1.1 around r = 0.58.
    float peak = 0;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, EaseRatio(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3f);
}

TEST_F(TweenTest, MoveLandsOnTargetAndReadsFromWhenItStarts) {
    Transform* t = MakeTransform();
    t->SetLocalPosition({0, 0, 0});
    int completes = 0;
    Tween::MoveLocal(t, {100, 50, 0}, 0.5f).SetEase(Ease::OutExpo).SetDelay(0.25f).OnComplete([&] { ++completes; });
    t->SetLocalPosition({10, 0, 0});  // moved before the delay ends: this is the start value
    RunSeconds(0.25f);
    // One frame past the delay gives the first visible step; until then x rests at 10.
    RunFrames(1);
    EXPECT_GT(t->localPosition().x, 10.0f);
    RunSeconds(0.5f);
    EXPECT_EQ(t->localPosition(), (Vector3{100, 50, 0}));
    EXPECT_EQ(completes, 1);
    // Further frames show that a finished tween does not complete a second time.
    RunFrames(5);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, LoopsEndWhereTheirTypeSays) {
    struct Case {
        LoopType type;
        // What a count means depends on the type. For PingPong it is a round trip, so 2 gives four
        // legs and 40 frames; for Clamp it is a single leg, so 3 gives 30 frames; Once plays one
        // leg even with a count of 5.
        int count;
        float endValue;
        int frames;  // whole run: count legs of 10 frames
    };
    const Case cases[] = {
        {LoopType::PingPong, 1, 0.0f, 20},  // there and back
        {LoopType::PingPong, 2, 0.0f, 40},
        {LoopType::Clamp, 3, 1.0f, 30},
        {LoopType::Once, 5, 1.0f, 10},
    };
    for (const Case& c : cases) {
        // Outside the 0 to 1 range, so a setter that never ran cannot pass for an end value.
        float value = -1.0f;
        int completes = 0;
        Tween tw = Tween::Value(nullptr, 0.0f, 1.0f, 10 * Time::kHeadlessStep, [&](float v) { value = v; })
                       .SetLoops(c.count, c.type)
                       .OnComplete([&] { ++completes; });
        // Stopping one frame short and then running one more pins the length to the exact frame:
        // alive with no completion before it, dead with one completion after it.
        RunFrames(c.frames - 1);
        EXPECT_TRUE(tw.isAlive()) << static_cast<int>(c.type) << " x" << c.count;
        EXPECT_EQ(completes, 0);
        RunFrames(1);
        EXPECT_FALSE(tw.isAlive()) << static_cast<int>(c.type) << " x" << c.count;
        EXPECT_NEAR(value, c.endValue, 1e-5f) << static_cast<int>(c.type) << " x" << c.count;
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, ForeverPingPongKeepsBouncingUntilCancelled) {
    float value = 0;
    Tween tw = Tween::Value(nullptr, 0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetLoops(-1, LoopType::PingPong).SetName("bounce");
    // 10.25 s is twenty legs of 0.5 s plus half a leg, so the value is on its way up again, about
    // midway.
    RunSeconds(10.25f);
    EXPECT_TRUE(tw.isAlive());
    EXPECT_GT(value, 0.4f);
    Tween::CancelByName("bounce");
    EXPECT_FALSE(tw.isAlive());
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopSilently) {
    GameObject* go = GameObject::Create("gone");
    int completes = 0, updates = 0;
    Tween tw = Tween::Scale(go->transform(), {2, 2, 2}, 1.0f).OnComplete([&] { ++completes; }).OnUpdate([&](float) { ++updates; });
    // This tween writes through a callback and not to the object. Passing go as the owner is what
    // ties its life to the object.
    Tween value = Tween::Value(go, 0.0f, 1.0f, 1.0f, [&](float) { ++updates; }).OnComplete([&] { ++completes; });
    RunFrames(3);
    Destroy(go);
    RunFrames(1);
    // Taken after the frame that follows Destroy, so only updates from then on would count as a
    // failure.
    const int seen = updates;
    // Longer than the 1 s both tweens had, so a completion that still ran would show up.
    RunSeconds(2.0f);
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(tw.isAlive());
    EXPECT_FALSE(value.isAlive());
}

TEST_F(TweenTest, CancelByObjectIdAndName) {
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    Tween ta = Tween::MoveLocalX(a, 10, 1);
    Tween tb = Tween::MoveLocalX(b, 10, 1).SetName("slide");
    Tween tc = Tween::ScaleX(b, 3, 1);
    int completes = 0;
    // It has no owner and no name, so it can be reached only through its id.
    Tween td = Tween::DelayedCall(nullptr, 1.0f, [&] { ++completes; });
    EXPECT_TRUE(Tween::IsTweening(b->gameObject()));
    Tween::Cancel(a->gameObject());
    EXPECT_FALSE(ta.isAlive());
    EXPECT_TRUE(tb.isAlive());
    Tween::CancelByName("slide");
    EXPECT_FALSE(tb.isAlive());
    // tc sits on the same object as tb, so cancelling by name must not spread to the object's
    // other tweens.
    EXPECT_TRUE(tc.isAlive());
    Tween::Cancel(tc.id());
    EXPECT_FALSE(Tween::IsTweening(b->gameObject()));
    Tween::Cancel(td.id(), true);
    EXPECT_EQ(completes, 1) << "cancel with completion runs it once";
    // Stale ids are ignored even when the slot is reused.
    Tween te = Tween::MoveLocalY(a, 5, 1);
    // ta was cancelled above and te may now occupy its slot, so an id has to tell one use of a
    // slot from the next.
    Tween::Cancel(ta.id());
    EXPECT_TRUE(te.isAlive());
}

TEST_F(TweenTest, TimeScaleAndPauseAll) {
    Transform* scaled = MakeTransform("s");
    Transform* unscaled = MakeTransform("u");
    Tween::MoveLocalX(scaled, 1, 0.5f);
    Tween::MoveLocalX(unscaled, 1, 0.5f).SetIgnoreTimeScale();
    Time::SetTimeScale(0.0f);
    RunSeconds(0.5f);
    EXPECT_EQ(scaled->localPosition().x, 0.0f);
    EXPECT_EQ(unscaled->localPosition().x, 1.0f);
    // The scale is global and the second half needs running time, so it goes back to 1 here.
    Time::SetTimeScale(1.0f);

    Transform* paused = MakeTransform("p");
    Tween::MoveLocalX(paused, 1, 0.5f);
    RunFrames(3);
    const float before = paused->localPosition().x;
    // Pauses the tweens that exist at this moment and is no lasting switch, as the fresh tween
    // below shows.
    Tween::PauseAll();
    Transform* fresh = MakeTransform("f");
    Tween::MoveLocalX(fresh, 1, 0.5f);  // started during the pause: runs
    RunFrames(10);
    EXPECT_EQ(paused->localPosition().x, before);
    EXPECT_GT(fresh->localPosition().x, 0.0f);
    Tween::ResumeAll();
    // The three frames run before the pause still count, so 0.5 s is more than the paused tween
    // has left.
    RunSeconds(0.5f);
    EXPECT_EQ(paused->localPosition().x, 1.0f);
}

TEST_F(TweenTest, PunchRotationReturnsExactlyToTheStartRotation) {
    Transform* t = MakeTransform();
    t->SetLocalEulerAngles({0, 0, 30});
    const Quaternion start = t->localRotation();
    float maxAngle = 0;
    // Punch reaches about 0.998 near r = 0.11, so the swing comes close to 20 degrees. The limit
    // of 15 below leaves room for frames that miss the peak.
    Tween::RotateAroundLocal(t, Vector3::forward(), 20.0f, 0.5f).SetEase(Ease::Punch).OnUpdate([&](float) {
        maxAngle = std::max(maxAngle, Quaternion::Angle(start, t->localRotation()));
    });
    RunSeconds(0.6f);
    EXPECT_LT(Quaternion::Angle(start, t->localRotation()), 1e-3f);
    EXPECT_GT(maxAngle, 15.0f);
    EXPECT_EQ(t->localPosition(), Vector3::zero());
}

// Tween::Alpha works through these two methods: it reads the start value from one and writes each
// step to the other.
struct Fader : Component, ITweenAlphaTarget {
    float alpha = 1.0f;
    float GetTweenAlpha() const override { return alpha; }
    void SetTweenAlpha(float a) override { alpha = a; }
};

TEST_F(TweenTest, HookTargetsAndZeroDuration) {
    auto* fader = GameObject::Create("f")->AddComponent<Fader>();
    Tween::Alpha(fader, 0.25f, 0.5f).SetEase(Ease::InOutQuad);
    RunSeconds(0.25f);
    // InOutQuad is 0.5 at half time, so alpha is 1 + (0.25 - 1) * 0.5 = 0.625.
    EXPECT_NEAR(fader->alpha, 0.625f, 0.02f);
    RunSeconds(0.25f);
    EXPECT_EQ(fader->alpha, 0.25f);

    // Duration 0: the value lands at creation, the completion comes with the next pass.
    int completes = 0;
    Tween::Alpha(fader, 0.9f, 0.0f).OnComplete([&] { ++completes; });
    EXPECT_EQ(fader->alpha, 0.9f);
    // OnComplete is attached after Alpha has returned, so a completion run during creation would
    // have found no callback.
    EXPECT_EQ(completes, 0);
    RunFrames(1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
    Transform* t = MakeTransform();
    std::vector<float> ends;
    // The callback adds a tween from inside the completion of another, so the pass over the tweens
    // has to cope with its set growing. The inner tween starts from 1, where the outer one landed.
    Tween::MoveLocalX(t, 1, 0.1f).OnComplete([&] {
        ends.push_back(t->localPosition().x);
        Tween::MoveLocalX(t, 2, 0.1f).OnComplete([&] { ends.push_back(t->localPosition().x); });
    });
    RunSeconds(0.5f);
    EXPECT_EQ(ends, (std::vector<float>{1.0f, 2.0f}));
    // Neither finished tween may linger in the active set.
    EXPECT_EQ(Tween::activeCount(), 0u);
}

}  // namespace
}  // namespace gf
