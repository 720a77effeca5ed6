// Engine cost per frame in steady state: 10 000 objects with updating components, 1 000 running
// tweens, 1 000 waiting routines, plus a little churn (tweens and routines started and finished
// every frame, 50 pooled objects shown or hidden every frame). Reports time per frame (target well
// under 1 ms) and heap allocations per frame (target: 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace {

using namespace gf;

struct Spinner : Component {
    float angle = 0.0f;
    void Update() override { angle += 90.0f * Time::deltaTime(); }
};

struct Waiter : Component {
    int wakes = 0;
    bool slow = false;
    void Start() override { StartRoutine(Loop()); }
    Routine Loop() {
        for (;;) {
            if (slow)
                co_await Seconds(0.5f);
            else
                co_await NextFrame();
            ++wakes;
        }
    }
};

// Every frame: one short tween with a capturing callback and one short routine, each finishing
// a few frames later, so pool slots and coroutine frames are reused all the time.
struct Churner : Component {
    int done = 0;
    void Update() override {
        Tween::Value(gameObject(), 0.0f, 1.0f, 0.05f, [this](float v) { last_ = v; }).OnComplete([this] { ++done; });
        StartRoutine(Short());
    }
    Routine Short() {
        co_await NextFrame();
        co_await NextFrame();
        ++done;
    }
    float last_ = 0.0f;
};

// Pool-style activation churn: hides and shows a set of objects with components every frame.
struct Toggler : Component {
    std::vector<Ref<GameObject>> targets;
    void Update() override {
        for (auto& t : targets)
            if (GameObject* go = t.get()) go->SetActive(!go->activeSelf());
    }
};

void BuildWorld() {
    EngineConfig config;
    config.seed = 1;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-data";
    config.logLevel = LogLevel::Warning;
    Engine::Init(config);
    Tween::Reserve(2048);
    GameObject* root = GameObject::Create("World");
    for (int i = 0; i < 10000; ++i) {
        GameObject* go = GameObject::Create("Block", root->transform());
        go->AddComponent<Spinner>();
        if (i < 1000) {
            Tween::MoveLocalX(go->transform(), 10.0f, 1.0f + (i % 7) * 0.1f)
                .SetEase(Ease::InOutQuad)
                .SetLoops(-1, LoopType::PingPong);
        }
        if (i >= 2000 && i < 3000) go->AddComponent<Waiter>()->slow = (i % 2) == 0;
    }
    for (int i = 0; i < 8; ++i) GameObject::Create("Churn")->AddComponent<Churner>();
    auto* toggler = GameObject::Create("Pool")->AddComponent<Toggler>();
    for (int i = 0; i < 50; ++i) {
        GameObject* pooled = GameObject::Create("Pooled");
        pooled->AddComponent<Spinner>();
        GameObject::Create("PooledChild", pooled->transform())->AddComponent<Spinner>();
        toggler->targets.emplace_back(pooled);
    }
    // Warm up: every pool, list and coroutine frame class reaches its steady size.
    for (int i = 0; i < 240; ++i) Engine::RunFrame();
}

void BM_EngineFrame(benchmark::State& state) {
    BuildWorld();
    const uint64_t allocsBefore = AllocCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
        Engine::RunFrame();
        ++frames;
    }
    const uint64_t allocs = AllocCounter::count() - allocsBefore;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["tweens"] = static_cast<double>(Tween::activeCount());
    state.counters["routines"] = static_cast<double>(RoutineRunner::runningCount());
    state.counters["objects"] = static_cast<double>(GameObject::allObjects().size());
    Engine::Reset();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Starting a tween and a routine from a warm pool, one at a time.
void BM_StartTweenAndRoutine(benchmark::State& state) {
    BuildWorld();
    GameObject* go = GameObject::Create("Target");
    auto* waiter = go->AddComponent<Spinner>();
    float sink = 0;
    auto body = [](float* s) -> Routine {
        *s += 1.0f;
        co_await NextFrame();
    };
    const uint64_t allocsBefore = AllocCounter::count();
    int64_t n = 0;
    for (auto _ : state) {
        Tween t = Tween::Value(go, 0.0f, 1.0f, 1.0f, [&sink](float v) { sink += v; });
        RoutineHandle h = waiter->StartRoutine(body(&sink));
        Tween::Cancel(t.id());
        waiter->StopRoutine(h);
        ++n;
    }
    state.counters["allocs_per_start"] =
        n ? static_cast<double>(AllocCounter::count() - allocsBefore) / static_cast<double>(n) : 0.0;
    benchmark::DoNotOptimize(sink);
    Engine::Reset();
}
BENCHMARK(BM_StartTweenAndRoutine);

}  // namespace
