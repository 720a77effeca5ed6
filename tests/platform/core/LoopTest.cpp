// The frame loop: clocks, phase hooks, app events, reset hooks, events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Stats.h"
#include "platform/Time.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Steps the engine a frame at a time and checks what a frame does: how the clocks advance, in
// which order hooks and component methods run, how backend events arrive, and what Engine::Reset
// clears. Most tests use the headless engine of the base fixture with its fixed step; one swaps in
// a backend with a hand-moved clock to get measured steps. Event subscriptions and the frame
// statistics are tested directly, without running frames.
class LoopTest : public EngineTest {};

TEST_F(LoopTest, HeadlessClocksAdvanceByTheFixedStep) {
    EXPECT_EQ(Time::frameCount(), 0);
    RunFrames(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_EQ(Time::deltaTime(), Time::kHeadlessStep);
    // 60 frames make one second, so the fixed step is 1/60 s.
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5f);
    Time::SetTimeScale(0.0f);
    EXPECT_EQ(Time::deltaTime(), Time::kHeadlessStep) << "the new scale applies from the next frame";
    RunFrames(30);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::unscaledDeltaTime(), Time::kHeadlessStep);
    // The 30 frames at scale 0 add nothing to game time, while the unscaled clocks gain 30/60 s
    // and reach 1.5.
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 1.5f, 1e-5f);
    EXPECT_EQ(Time::frameCount(), 90);
}

TEST_F(LoopTest, PhasesRunInFrameOrder) {
    std::vector<std::string> order;
    struct Probe : Component {
        std::vector<std::string>* order;
        void Update() override { order->push_back("Update"); }
        void LateUpdate() override { order->push_back("LateUpdate"); }
    };
    auto* probe = GameObject::Create("p")->AddComponent<Probe>();
    // Must be set before the first frame, since Update and LateUpdate write through this pointer
    // unchecked.
    probe->order = &order;
    std::vector<FrameHookId> ids;
    // Listed out of frame order on purpose: hooks run in mere registration order would fail the
    // comparison.
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::Draw, "Draw"},         {FramePhase::Input, "Input"},     {FramePhase::Physics, "Physics"},
        {FramePhase::Animation, "Animation"}, {FramePhase::PreDraw, "PreDraw"}, {FramePhase::PostFrame, "PostFrame"},
        {FramePhase::EarlyUpdate, "EarlyUpdate"},
    };
    for (auto [phase, name] : phases)
        ids.push_back(Engine::AddFrameHook(phase, [&order, n = std::string(name)] { order.push_back(n); }));
    // Registered after the plain Input hook, yet the -1 must put it ahead of that one within the
    // phase.
    ids.push_back(Engine::AddFrameHook(FramePhase::Input, [&] { order.push_back("Input-first"); }, -1));
    RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"Input-first", "Input", "EarlyUpdate", "Physics", "Update", "Animation",
                                               "LateUpdate", "PreDraw", "Draw", "PostFrame"}));
    // The hooks hold references to the local vector, so they must not outlive this test.
    for (FrameHookId id : ids) Engine::RemoveFrameHook(id);
    order.clear();
    RunFrames(1);
    // With the hooks gone, the component's own two calls are what remains of the frame.
    EXPECT_EQ(order, (std::vector<std::string>{"Update", "LateUpdate"}));
}

TEST_F(LoopTest, BackendEventsReachComponents) {
    struct App : Component {
        std::vector<std::string> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    };
    auto* app = GameObject::Create("app")->AddComponent<App>();
    // Queued events wait in the backend until the next frame polls them, and they are delivered in
    // queue order.
    backend().QueueEvent(AppEvent::FocusLost);
    backend().QueueEvent(AppEvent::Paused);
    RunFrames(1);
    EXPECT_FALSE(Application::isFocused());
    EXPECT_TRUE(Application::isPaused());
    backend().QueueEvent(AppEvent::Resumed);
    backend().QueueEvent(AppEvent::FocusGained);
    backend().QueueEvent(AppEvent::Quit);
    RunFrames(1);
    EXPECT_EQ(app->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(Application::isQuitRequested());
    // Run would keep looping here if the quit request from the frame before were not still in
    // force.
    EXPECT_EQ(Engine::Run(), 0) << "a quit request ends the loop";
}

// A windowed-style backend whose clock the test moves by hand.
class ManualClockBackend final : public Backend {
public:
    // Starts away from zero, so an engine that took the absolute reading for elapsed time would be
    // caught.
    double now = 100.0;
    const char* name() const override { return "manual"; }
    // Headless runs use the fixed step; answering false is what lets the interval between clock
    // readings count.
    bool isHeadless() const override { return false; }
    void PollEvents(std::vector<AppEvent>&) override {}
    double NowSeconds() override { return now; }
    void Present() override {}
    int screenWidth() const override { return 100; }
    int screenHeight() const override { return 100; }
};

TEST_F(LoopTest, VariableStepIsTheMeasuredIntervalClampedToAThirdOfASecond) {
    auto owned = std::make_unique<ManualClockBackend>();
    // The engine takes ownership of the backend below, so this plain pointer is the test's one way
    // left to move the clock.
    ManualClockBackend* clock = owned.get();
    EngineConfig config;
    config.dataDir = dataDir();
    ASSERT_TRUE(Engine::Init(config, std::move(owned)));
    Engine::RunFrame();  // first frame: nothing measured yet, one nominal step
    clock->now += 0.025;
    Engine::RunFrame();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.025f, 1e-6f);
    clock->now += 5.0;  // a stall
    Engine::RunFrame();
    EXPECT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    EXPECT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    // The sum is the nominal first step, the 25 ms frame and the full stall, about 5.042 s,
    // although the step of the stalled frame was cut.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f / 60.0f + 0.025f + 5.0f, 1e-4f) << "real time is not clamped";
}

// Shared by the whole process and never set back, so tests compare it with an earlier reading and
// not with a fixed number.
int g_resetCount = 0;

// Awake publishes the instance and OnDestroy clears it, so a null Instance after a reset proves
// that OnDestroy ran.
struct Singleton : Component {
    static inline Singleton* Instance = nullptr;
    void Awake() override { Instance = this; }
    void OnDestroy() override { Instance = nullptr; }
};

TEST_F(LoopTest, ResetDestroysObjectsAndRunsResetHooks) {
    // The hook is never removed, so a repeated run of this test in the same process would add a
    // second one and the count would rise by 2 per reset.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Engine::AddResetHook([] { ++g_resetCount; });
    }
    GameObject::Create("s")->AddComponent<Singleton>();
    RunFrames(3);
    const int before = g_resetCount;
    ASSERT_NE(Singleton::Instance, nullptr);
    const size_t objectsBefore = Object::liveCount();
    Engine::Reset();
    EXPECT_EQ(g_resetCount, before + 1);
    EXPECT_EQ(Singleton::Instance, nullptr) << "OnDestroy ran";
    EXPECT_LT(Object::liveCount(), objectsBefore);
    EXPECT_EQ(Object::liveCount(), 0u);
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(LoopTest, EventsUnsubscribeWithTheirSubscription) {
    Event<int> changed;
    std::vector<int> seen;
    {
        // Leaving the block destroys the subscription, which removes the handler; the 2 sent
        // afterwards is therefore not seen.
        Subscription a = changed.Subscribe([&](int v) { seen.push_back(v); });
        changed.Invoke(1);
    }
    changed.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));

    // Subscribing and unsubscribing from inside a handler.
    Subscription late;
    Subscription self;
    self = changed.Subscribe([&](int v) {
        seen.push_back(10 + v);
        late = changed.Subscribe([&](int w) { seen.push_back(100 + w); });
        self.Unsubscribe();
    });
    changed.Invoke(3);  // the new handler waits for the next Invoke
    changed.Invoke(4);
    // Invoke(3) runs the first handler, which records 13, adds the second and removes itself.
    // Invoke(4) then reaches just the second, which records 104.
    EXPECT_EQ(seen, (std::vector<int>{1, 13, 104}));
    EXPECT_EQ(changed.subscriberCount(), 1u);

    // A copied subscription is empty: copies of components do not double-subscribe.
    Subscription copy(late);
    EXPECT_FALSE(copy.isSubscribed());
    EXPECT_TRUE(late.isSubscribed());
}

TEST_F(LoopTest, StatsSummariseFrameTimesAndCounters) {
    // Frames recorded earlier in the process would shift the median, the percentile and the
    // averages.
    Stats::Reset();
    // 100 frames: 98 of 1 ms, one of 5 ms, one of 40 ms.
    for (int i = 0; i < 98; ++i) Stats::RecordFrame(1.0, 2.0, 0);
    Stats::RecordFrame(5.0, 6.0, 4);
    Stats::RecordFrame(40.0, 41.0, 0);
    const Stats::Summary game = Stats::gameSummary();
    EXPECT_NEAR(game.median, 1.0, 0.01);
    // In sorted order the 99th of the 100 values is 5 ms and the 100th is 40 ms, so the single
    // worst frame shows in max but not in p99.
    EXPECT_NEAR(game.p99, 5.0, 0.01);
    EXPECT_EQ(game.max, 40.0);
    EXPECT_EQ(Stats::totalSummary().max, 41.0);
    EXPECT_EQ(Stats::maxAllocationsPerFrame(), 4u);
    // 4 allocations spread over all 100 frames.
    EXPECT_NEAR(Stats::meanAllocationsPerFrame(), 0.04, 1e-9);
    EXPECT_NEAR(Stats::meanSteadyAllocationsPerFrame(), 0.1, 1e-9) << "4 allocations over the 40 frames after warm-up";
    Stats::SetCounter("best_row", 12);
    // The first call meets a counter that was not set before and has to count from zero for the
    // total to be 2.
    Stats::AddToCounter("runs_played", 1);
    Stats::AddToCounter("runs_played", 1);
    const auto doc = nlohmann::json::parse(Stats::ToJson());
    EXPECT_EQ(doc["frames"], 100);
    EXPECT_EQ(doc["counters"]["best_row"], 12.0);
    EXPECT_EQ(doc["counters"]["runs_played"], 2.0);
}

}  // namespace
}  // namespace gf
