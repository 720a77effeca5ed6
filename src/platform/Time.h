#pragma once
// Frame clocks. All values are fixed at the start of a frame (step 2 of the frame) and stay the
// same for the whole frame, so every caller in one frame sees one time.
//
// - unscaledDeltaTime: real interval since the previous frame, clamped to maximumDeltaTime
//   (1/3 s); headless it is exactly 1/60 s. The clamp applies to the unscaled value too, so a
//   stall (debugger, window drag) does not make real-time waits and unscaled tweens jump.
// - deltaTime = unscaledDeltaTime * timeScale. timeScale 0 stops game time (and Seconds waits,
//   scaled tweens, delayed destroys) but Update, LateUpdate and NextFrame waits keep running.
// - SetTimeScale takes effect from the next frame's deltaTime; timeScale() reads the new value
//   at once. Negative values are clamped to 0.
// - time(): sum of deltaTime; unscaledTime(): sum of unscaledDeltaTime.
// - frameCount(): 0 before the first frame (scene building in main), then 1 in the first frame,
//   +1 per frame.
// - realtimeSinceStartup(): seconds of real time since Engine::Init, sampled at the start of the
//   frame. Headless it advances by the same fixed 1/60 s per frame, so real-time waits are
//   reproducible in tests and runs.
#include <cstdint>

namespace gf {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    static float unscaledTime();
    static int frameCount();
    static float realtimeSinceStartup();
    // Double-precision clocks for long sessions (waits and tweens compare these).
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static double realtimeAsDouble();

    static float maximumDeltaTime();  // 1/3 s
    static constexpr float kHeadlessStep = 1.0f / 60.0f;

    // Called by the engine only, once per frame at step 2. realDelta is the measured real
    // interval in seconds (already the fixed step when headless).
    static void BeginFrame(double realDelta);
    // Engine::Reset: everything back to 0, timeScale 1.
    static void Reset();
};

}  // namespace gf
