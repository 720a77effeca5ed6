#pragma once
// The narrow interface between the engine and the operating system side: events, clock, present.
// Two implementations: headless (platform/headless, fixed step, no window) and the SDL desktop
// backend (platform/sdl). The engine owns the backend; game code never talks to it directly.
//
// Frame use (see Engine.h): PollEvents at step 1, NowSeconds for the frame interval at step 2,
// Present at step 10 after the Draw hooks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gf {

// Application-level events; input events (pointer, keys, pads) are fed to Input by the backend
// itself during PollEvents.
enum class AppEvent : uint8_t { Quit, FocusLost, FocusGained, Paused, Resumed };

struct BackendOptions {
    std::string title = "Gloopfall";
    // Window or offscreen size in pixels; 0 lets the backend choose.
    int width = 0;
    int height = 0;
    bool vsync = true;
};

class Backend {
public:
    virtual ~Backend() = default;

    // "headless", "sdl", ...
    virtual const char* name() const = 0;
    virtual bool isHeadless() const = 0;

    // Appends the app events since the last call (out is cleared by the caller).
    virtual void PollEvents(std::vector<AppEvent>& out) = 0;
    // Monotonic seconds (any origin).
    virtual double NowSeconds() = 0;
    // > 0: every frame advances by exactly this many seconds, whatever the clock says (headless).
    virtual double fixedStepSeconds() const { return 0.0; }
    // Shows the frame (after the Draw hooks).
    virtual void Present() = 0;

    // Drawable size in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

// Headless: fixed 1/60 s step, no window, runs as fast as it can; offscreen size from options
// (default 576 x 1024).
std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options = {});

// The SDL desktop backend, defined in platform/sdl. Returns nullptr (after one clear log line)
// when no window can be opened, e.g. without a display.
std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& options);

}  // namespace gf
