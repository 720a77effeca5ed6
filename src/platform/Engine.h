#pragma once
// The engine: start-up, the frame loop, teardown, and the test reset.
//
// One frame (RunFrame), in this order; "wait one frame" anywhere means one of these:
//   1. poll the backend (app events: quit, focus, pause), then FramePhase::Input hooks (input,
//      pointer routing to the UI);
//   2. advance the clocks (Time);   then FramePhase::EarlyUpdate hooks (web requests, services);
//   3. Start for components that became active since the last flush;
//   4. FramePhase::Physics hooks (2D trigger enter/exit);
//   5. Update on every active, enabled component, in creation order (then a Start flush);
//   6. routines whose wait is over resume (then a Start flush);
//   7. tweens advance;
//   8. FramePhase::Animation hooks (animators, particles), a Start flush, then LateUpdate;
//   9. end-of-frame routines, deferred destroys that are due, a requested scene load, stored
//      preferences written if changed;
//  10. FramePhase::PreDraw hooks (UI layout), FramePhase::Draw hooks (world, then canvases),
//      Backend::Present, then FramePhase::PostFrame hooks (audio pump, stats).
// Hooks of one phase run by ascending `order`, then registration order.
//
// Frame hooks, reset hooks, scene builders, template builders and resource loaders are
// registrations (code) and survive Engine::Reset; everything else is state and does not.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Backend.h"
#include "platform/Log.h"

namespace gf {

enum class FramePhase : uint8_t { Input, EarlyUpdate, Physics, Animation, PreDraw, Draw, PostFrame };

struct EngineConfig {
    // Persistent data folder; empty: Application::DefaultDataPath().
    std::string dataDir;
    // Launch seed (--seed); nullopt: seeded from the tick count.
    std::optional<int32_t> seed;
    LogLevel logLevel = LogLevel::Info;
};

struct FrameHookId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

// Milliseconds of the last frame: steps 1-9 (game work) and the whole frame with drawing.
struct FrameTiming {
    double gameMs = 0.0;
    double totalMs = 0.0;
    uint64_t allocations = 0;  // heap allocations during the frame (0 when not counted)
};

class Engine {
public:
    // Sets up clocks, data folder, random seed and the backend (nullptr: headless). Calling it
    // again resets the engine first (tests). False when the data folder cannot be made.
    static bool Init(const EngineConfig& config, std::unique_ptr<Backend> backend = nullptr);
    static bool isInitialized();

    static void RunFrame();
    // Runs frames until Application::Quit, or until maxFrames frames or maxGameSeconds of game
    // time (negative: no limit). Returns the number of frames run.
    static int64_t Run(int64_t maxFrames = -1, double maxGameSeconds = -1.0);
    // OnApplicationQuit to every component, then every object destroyed (OnDisable/OnDestroy),
    // preferences saved, backend released.
    static void Shutdown();

    // Tests: destroys every object and template (OnDisable/OnDestroy run), stops routines and
    // tweens, clears caches, then runs every reset hook (in registration order) and resets the
    // engine's own class-wide holders (Time, Random, Log, PlayerPrefs in memory, Resources cache,
    // SceneManager state, Application flags, Stats). The backend and data folder stay.
    static void Reset();
    // For class-wide holders of game code: `fn` clears them. Registered once (e.g. from a static
    // initialiser); kept through Reset.
    static void AddResetHook(std::function<void()> fn);

    static FrameHookId AddFrameHook(FramePhase phase, std::function<void()> fn, int order = 0);
    static void RemoveFrameHook(FrameHookId id);

    static Backend* backend();
    // True between the start and the end of RunFrame.
    static bool isInFrame();
    static const FrameTiming& lastFrameTiming();

    // Delivered to every awoken component at once (the backend's events come through these).
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);
};

}  // namespace gf
