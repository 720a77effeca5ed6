// The shared utilities: real-time and delayed routines, the delayed-call service, the periodic
// collector, the named curves, the inverting activator and the diagnostic logger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Coroutine.h"
#include "app/DelayInvoker.h"
#include "app/DisablePrinter.h"
#include "app/GCCollector.h"
#include "app/InspectorAnimationCurve.h"
#include "app/Invert.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class Waiter : public Component {
public:
    // Stays at -1 while the wait is pending; frame numbers are not negative, so one field tells
    // both whether the routine ended and when.
    int doneAtFrame = -1;
    Routine WaitReal(float seconds) {
        co_await BCoroutine::WaitForRealSecondsImpl(seconds);
        doneAtFrame = Time::frameCount();
    }
};

class UtilitiesTest : public EngineTest {};

TEST_F(UtilitiesTest, ARealTimeWaitEndsOnTimeWhileGameTimeIsStopped) {
    // Stopped before the test runs any frame, because the last check wants Time::time() at exactly
    // 0.
    Time::SetTimeScale(0.0f);
    RunFrames(1);
    Waiter* w = GameObject::Create("waiter")->AddComponent<Waiter>();
    const int start = Time::frameCount();
    w->StartRoutine(w->WaitReal(0.5f));
    // 29 frames are about 0.483 s, so the wait must still be pending; two more make 31, one past
    // the 30 frames that 0.5 s takes.
    RunFrames(29);
    EXPECT_EQ(w->doneAtFrame, -1);
    RunFrames(2);
    ASSERT_NE(w->doneAtFrame, -1);
    // 0.5 s at the fixed 1/60 s step is 30 frames.
    EXPECT_NEAR(w->doneAtFrame - start, 30, 1);
    EXPECT_EQ(Time::time(), 0.0f);
}

TEST_F(UtilitiesTest, WaitAndPerformNeedsTheInstanceAndHonoursTheDelay) {
    int ran = 0;
    BCoroutine::WaitAndPerform([&] { ++ran; }, -1.0f);
    RunFrames(5);
    EXPECT_EQ(ran, 0);  // no instance: nothing happens, ever

    GameObject* holder = GameObject::Create("runner");
    holder->AddComponent<BCoroutine>();
    ASSERT_NE(BCoroutine::Instance(), nullptr);
    BCoroutine::WaitAndPerform([&] { ++ran; }, -1.0f);
    // No frame has run since the call, so even a negative delay must not run the action inside
    // WaitAndPerform.
    EXPECT_EQ(ran, 0);
    RunFrames(1);
    // A count of 1 also shows that the call made before the instance existed was dropped and not
    // queued, or ran would be 2 by now.
    EXPECT_EQ(ran, 1);  // next frame

    std::vector<int> frames;
    const int start = Time::frameCount();
    BCoroutine::WaitAndPerform([&] { frames.push_back(Time::frameCount() - start); }, 0.5f);
    RunFrames(40);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0], 30, 1);  // game seconds

    // A delayed action stops with the instance.
    BCoroutine::WaitAndPerform([&] { ++ran; }, 0.1f);
    // 0.1 s is 6 frames and the holder goes before any of them run; the 20 frames after it would
    // let a surviving action raise ran to 2.
    Destroy(holder);
    RunFrames(20);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(BCoroutine::Instance(), nullptr);
}

TEST_F(UtilitiesTest, TheDelayInvokerMakesItsOwnHolderOnDemand) {
    ASSERT_EQ(GameObject::Find("Static Behaviours"), nullptr);
    BDelayInvoker* invoker = BDelayInvoker::Instance();
    ASSERT_NE(invoker, nullptr);
    GameObject* holder = GameObject::Find("Static Behaviours");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(invoker->gameObject(), holder);
    EXPECT_TRUE(holder->isDontDestroyOnLoad());
    EXPECT_EQ(BDelayInvoker::Instance(), invoker);

    std::vector<int> frames;
    const int start = Time::frameCount();
    invoker->InvokeAfterDelay([&] { frames.push_back(Time::frameCount() - start); }, 0.25f);
    RunFrames(30);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0], 15, 1);

    // Gone: the next call makes a new one on an existing holder object.
    Destroy(invoker);
    RunFrames(1);
    BDelayInvoker* again = BDelayInvoker::Instance();
    ASSERT_NE(again, nullptr);
    // Only the component was destroyed, so the new invoker has to land on the same object; a
    // second object of that name would fail here.
    EXPECT_EQ(again->gameObject(), holder);
}

TEST_F(UtilitiesTest, TheCollectorRunsOnMultiplesOfItsFrameCount) {
    std::vector<int> frames;
    BGCCollector::Collect = [&] { frames.push_back(Time::frameCount()); };
    GameObject::Create("gc")->AddComponent<BGCCollector>();
    BGCCollector* never = GameObject::Create("gc0")->AddComponent<BGCCollector>();
    // Zero must mean no collection at all: the hook and the collections() total are static, so a
    // run by this one would show in both checks below.
    never->FrameCount = 0;
    RunFrames(95);
    EXPECT_EQ(frames, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(BGCCollector::collections(), 3u);
}

TEST_F(UtilitiesTest, InvertShowsItsObjectExactlyWhenToldFalse) {
    GameObject* o = GameObject::Create("panel");
    Invert* inv = o->AddComponent<Invert>();
    inv->SetInactive(true);
    EXPECT_FALSE(o->activeSelf());
    // The component sits on the object it hides, so this call has to work while that object is
    // inactive.
    inv->SetInactive(false);
    EXPECT_TRUE(o->activeSelf());
}

TEST_F(UtilitiesTest, TheDisablePrinterLogsDisableAndDestroy) {
    std::vector<std::string> lines;
    Log::SetStderrEnabled(false);
    Log::AddHandler([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    GameObject* o = GameObject::Create("Crate");
    BDisablePrinter* p = o->AddComponent<BDisablePrinter>();
    p->SetEnabled(false);
    EXPECT_EQ(lines, std::vector<std::string>{"Crate is being disabled"});
    // Enabled again so that destroying the object goes through a disable first; the clear drops
    // the earlier line, leaving just the two from the destroy, in order.
    p->SetEnabled(true);
    lines.clear();
    Destroy(o);
    RunFrames(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Crate is being disabled", "Crate is being destroyed"}));
}

TEST_F(UtilitiesTest, NamedCurvesAreFoundByPartOfTheirContext) {
    GameObject* holder = GameObject::Create("Static Behaviours");
    auto* a = holder->AddComponent<BInspectorAnimationCurve>();
    a->Context = "Camera shake";
    auto* b = holder->AddComponent<BInspectorAnimationCurve>();
    b->Context = "Elevator ride";
    b->Curve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
    // The other curve has no such word in its context, so the match must come from the text and
    // not from being first on the object.
    EXPECT_EQ(BInspectorAnimationCurve::FindByContext("Elevator"), b);
    EXPECT_FLOAT_EQ(BInspectorAnimationCurve::FindByContext("Elevator")->Curve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(BInspectorAnimationCurve::FindByContext("Portal"), nullptr);
}

}  // namespace
}  // namespace gf
