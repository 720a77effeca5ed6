// The frame loop and engine lifetime (see Engine.h for the order of a frame).
#include "platform/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/AllocCounter.h"
#include "platform/Application.h"
#include "platform/BackgroundLoader.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/SceneRuntime.h"
#include "platform/Stats.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace gf {
namespace {

// An id of 0 marks a removed hook. The serial grows with each registration and breaks ties between
// equal phase and order.
struct FrameHook {
    uint32_t id;
    FramePhase phase;
    int order;
    uint64_t serial;
    std::function<void()> fn;
};

struct EngineState {
    std::unique_ptr<Backend> backend;
    bool initialized = false;
    bool inFrame = false;
    double lastNow = 0.0;
    // False until a frame has read the backend's clock; lastNow means nothing before that.
    bool haveLastNow = false;
    std::vector<FrameHook> hooks;   // sorted by (phase, order, serial)
    std::vector<FrameHook> pendingHooks;
    // Counts nested RunHooks calls. The hooks vector may only be reordered or resized while this
    // is 0.
    int hookDepth = 0;
    uint32_t nextHookId = 0;
    uint64_t hookSerial = 0;
    std::vector<AppEvent> events;
    FrameTiming timing;
};

// A function-local static is built on first use, so hooks can be registered from static
// initialisers in other source files whatever their order. resetHooks relies on the same rule.
EngineState& es() {
    static EngineState s;
    return s;
}

std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

bool HookLess(const FrameHook& a, const FrameHook& b) {
    if (a.phase != b.phase) return a.phase < b.phase;
    if (a.order != b.order) return a.order < b.order;
    return a.serial < b.serial;
}

void InsertHook(FrameHook hook) {
    auto& hooks = es().hooks;
    // The argument order does not matter here: std::move is only a cast, and insert takes the hook
    // over after upper_bound has returned.
    hooks.insert(std::upper_bound(hooks.begin(), hooks.end(), hook, HookLess), std::move(hook));
}

// Hooks added while hooks run wait in `pendingHooks`; removed ones leave a tombstone (id 0), so
// indices stay valid during the loop.
void SettleHooks() {
    EngineState& s = es();
    s.hooks.erase(std::remove_if(s.hooks.begin(), s.hooks.end(), [](const FrameHook& h) { return h.id == 0; }),
                  s.hooks.end());
    for (auto& h : s.pendingHooks) InsertHook(std::move(h));
    s.pendingHooks.clear();
}

// A hook removed by an earlier one in the same pass is skipped. One added meanwhile joins only
// when the outermost pass ends, so a Physics hook added from an Input hook still runs in the same
// frame, while another Input hook waits for the next.
void RunHooks(FramePhase phase) {
    EngineState& s = es();
    ++s.hookDepth;
    for (size_t i = 0; i < s.hooks.size(); ++i) {
        if (s.hooks[i].phase == phase && s.hooks[i].id != 0) s.hooks[i].fn();
    }
    if (--s.hookDepth == 0) SettleHooks();
}

double Now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

void HandleAppEvents() {
    EngineState& s = es();
    s.events.clear();
    if (s.backend) s.backend->PollEvents(s.events);
    // A quit does not cut the frame short: RunFrame carries on, and Run tests the request before
    // starting another frame.
    for (AppEvent e : s.events) {
        switch (e) {
            case AppEvent::Quit: Application::Quit(); break;
            case AppEvent::FocusLost: Engine::SendApplicationFocus(false); break;
            case AppEvent::FocusGained: Engine::SendApplicationFocus(true); break;
            case AppEvent::Paused: Engine::SendApplicationPause(true); break;
            case AppEvent::Resumed: Engine::SendApplicationPause(false); break;
        }
    }
}

// Objects go first, so their teardown callbacks run before routines, tweens, resources and the
// other holders are reset. The log is reset last, after the game's own hooks.
void ResetEngineState() {
    SceneRuntime::DestroyEverything();
    RoutineRunner::Reset();
    Tween::Reset();
    Resources::Reset();
    SceneManager::Reset();
    PlayerPrefs::Reset();
    Time::Reset();
    Random::Reset();
    Application::Reset();
    Stats::Reset();
    // A reset hook must not call AddResetHook, because growing this vector would invalidate the
    // running loop.
    for (auto& hook : resetHooks())
        if (hook) hook();
    // Game reset hooks may destroy objects of their own.
    SceneRuntime::DestroyEverything();
    Log::Reset();
    es().haveLastNow = false;
    es().inFrame = false;
}

}  // namespace

// The engine counts as initialized even when this returns false, since the flag is set before the
// data folder is tried. On a repeated call the reset runs while the previous backend is still in
// place.
bool Engine::Init(const EngineConfig& config, std::unique_ptr<Backend> backend) {
    EngineState& s = es();
    if (s.initialized) ResetEngineState();
    s.backend = backend ? std::move(backend) : CreateHeadlessBackend();
    Application::SetHeadless(s.backend->isHeadless());
    BackgroundLoader::SetDeterministic(s.backend->fixedStepSeconds() > 0.0);
    Log::SetLevel(config.logLevel);
    Random::SetLaunchSeed(config.seed);
    // This tests whether a seed is present, not its value, so a seed of 0 is a real seed.
    if (!config.seed) Random::ReseedFromTicks();
    s.initialized = true;
    s.haveLastNow = false;
    const std::string dir = config.dataDir.empty() ? Application::DefaultDataPath() : config.dataDir;
    return Application::SetPersistentDataPath(dir);
}

bool Engine::isInitialized() { return es().initialized; }

void Engine::RunFrame() {
    EngineState& s = es();
    if (!s.initialized) Init(EngineConfig{});
    const uint64_t allocStart = AllocCounter::count();
    const double frameStart = Now();
    s.inFrame = true;

    // 1. poll
    HandleAppEvents();
    RunHooks(FramePhase::Input);

    // 2. clocks
    double realDelta;
    const double fixed = s.backend->fixedStepSeconds();
    if (fixed > 0.0) {
        realDelta = fixed;
    } else {
        const double now = s.backend->NowSeconds();
        // The first frame after Init or a reset has no earlier reading and assumes 1/60 s. Later
        // ones take the difference: readings of 10.000 and 10.020 give 0.020.
        realDelta = s.haveLastNow ? now - s.lastNow : 1.0 / 60.0;
        s.lastNow = now;
        s.haveLastNow = true;
    }
    Time::BeginFrame(realDelta);
    RunHooks(FramePhase::EarlyUpdate);

    // 3. Start
    SceneRuntime::FlushStarts();
    // 4. physics
    RunHooks(FramePhase::Physics);
    // Each stage can bring new components to life. Flushing between stages gives them their Start
    // before the next stage reaches them, here before Update.
    SceneRuntime::FlushStarts();
    // 5. Update
    SceneRuntime::RunUpdates();
    SceneRuntime::FlushStarts();
    // 6. routines
    RoutineRunner::RunResumePass();
    SceneRuntime::FlushStarts();
    // 7. tweens
    Tween::StepAll();
    // 8. animation, LateUpdate
    RunHooks(FramePhase::Animation);
    SceneRuntime::FlushStarts();
    SceneRuntime::RunLateUpdates();
    // 9. end of frame
    RoutineRunner::RunEndOfFramePass();
    // Due destroys are handled before a requested scene load, and Compact comes after both.
    SceneRuntime::ProcessDestroys();
    SceneManager::ProcessPendingLoad();
    SceneRuntime::Compact();
    PlayerPrefs::EndOfFrame();
    const double gameEnd = Now();

    // 10. draw and present
    RunHooks(FramePhase::PreDraw);
    RunHooks(FramePhase::Draw);
    s.backend->Present();
    RunHooks(FramePhase::PostFrame);

    s.inFrame = false;
    const double frameEnd = Now();
    // Time spent waiting for the loader thread is idle time, reported on its own.
    const double loaderWaitMs = BackgroundLoader::TakeIdleWaitMs();
    // The wait is taken out of both figures: 9 ms elapsed with 6 ms of waiting reports 3 ms of
    // game work.
    s.timing.gameMs = (gameEnd - frameStart) * 1000.0 - loaderWaitMs;
    s.timing.totalMs = (frameEnd - frameStart) * 1000.0 - loaderWaitMs;
    s.timing.allocations = AllocCounter::count() - allocStart;
    Stats::RecordFrame(s.timing.gameMs, s.timing.totalMs, s.timing.allocations);
    Stats::RecordLoaderWait(loaderWaitMs);
    // A quarter of a 60 Hz frame of game work is where a hitch starts to show; the debug log
    // names the frame so a loading step that stalls can be found (--log-level debug).
    if (s.timing.gameMs > 4.0 && Log::level() == LogLevel::Debug) {
        char line[96];
        std::snprintf(line, sizeof line, "Slow frame %d: game %.2f ms, with drawing %.2f ms", Time::frameCount(),
                      s.timing.gameMs, s.timing.totalMs);
        Log::Debug(line);
    }
}

// The limits are tested before each frame, so maxFrames = 0 runs none. maxGameSeconds is compared
// with the Time clock itself, not with time passed since this call.
int64_t Engine::Run(int64_t maxFrames, double maxGameSeconds) {
    int64_t frames = 0;
    while (!Application::isQuitRequested()) {
        if (maxFrames >= 0 && frames >= maxFrames) break;
        // Summed steps can land just under the target, as sixty steps of 1/60 may for 1.0. The
        // tolerance avoids an extra frame then.
        if (maxGameSeconds >= 0.0 && Time::timeAsDouble() >= maxGameSeconds - 1e-9) break;
        RunFrame();
        ++frames;
    }
    return frames;
}

// Preferences are saved after the objects are destroyed, so values stored by their teardown
// callbacks are included. The backend is released last. A second call does nothing, and frame
// hooks stay registered.
void Engine::Shutdown() {
    EngineState& s = es();
    if (!s.initialized) return;
    SceneRuntime::BroadcastQuit();
    SceneRuntime::DestroyEverything();
    RoutineRunner::Reset();
    Tween::Reset();
    PlayerPrefs::Save();
    Resources::Reset();
    s.backend.reset();
    s.initialized = false;
}

void Engine::Reset() {
    if (!es().initialized) return;
    ResetEngineState();
}

void Engine::AddResetHook(std::function<void()> fn) { resetHooks().push_back(std::move(fn)); }

FrameHookId Engine::AddFrameHook(FramePhase phase, std::function<void()> fn, int order) {
    EngineState& s = es();
    // Pre-increment makes the first id 1, because 0 means both "no hook" and "removed".
    const uint32_t id = ++s.nextHookId;
    FrameHook hook{id, phase, order, ++s.hookSerial, std::move(fn)};
    if (s.hookDepth > 0)
        s.pendingHooks.push_back(std::move(hook));
    else
        InsertHook(std::move(hook));
    return FrameHookId{id};
}

// A hook may remove itself while running: only its id is cleared, and its function object stays
// alive until the outermost RunHooks settles. Pending hooks have not started, so they are erased
// at once.
void Engine::RemoveFrameHook(FrameHookId id) {
    EngineState& s = es();
    if (!id) return;
    for (auto& h : s.hooks)
        if (h.id == id.value) h.id = 0;
    s.pendingHooks.erase(std::remove_if(s.pendingHooks.begin(), s.pendingHooks.end(),
                                        [&](const FrameHook& h) { return h.id == id.value; }),
                         s.pendingHooks.end());
    if (s.hookDepth == 0) SettleHooks();
}

// Null before Init and after Shutdown.
Backend* Engine::backend() { return es().backend.get(); }
bool Engine::isInFrame() { return es().inFrame; }
const FrameTiming& Engine::lastFrameTiming() { return es().timing; }

void Engine::SendApplicationPause(bool paused) {
    // The flag is set before the broadcast, so a component that reads it in its callback sees the
    // new state. Focus works the same way.
    Application::SetPaused(paused);
    SceneRuntime::BroadcastPause(paused);
}

void Engine::SendApplicationFocus(bool focused) {
    Application::SetFocused(focused);
    SceneRuntime::BroadcastFocus(focused);
}

}  // namespace gf
