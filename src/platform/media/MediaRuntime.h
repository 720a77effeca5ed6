#pragma once
// MediaRuntime: plugs sound and video into the engine.
//
// Install (idempotent; components call it too, main calls it at start-up) registers the
// Resources loaders for audio clips (".ogg", ".wav") and video clips (".webm", ".mp4"), a
// reset hook (every voice, the global pause and the listener count are cleared between tests)
// and one frame hook at the start of the frame, right after the clocks advance:
//   1. the mixer advances by the frame's unscaled time when no device drives it (headless,
//      or no usable device), so the audio clock follows the game clock there;
//   2. a device that finished opening takes over the mixing;
//   3. finished one-shots go back to the pool and unused clips are freed;
//   4. every VideoPlayer takes its newest due picture.
// So during a frame's Update, dspTime already includes that frame's time, and sounds started
// in Update begin at the first sample after it.
//
// Broken assets: a missing clip or video gives null and Resources' one "not found" line; a
// clip file that exists but does not decode gives an empty clip (silent, length 0) after one
// warning naming the file and the reason; a video file that does not decode is reported
// once by the VideoPlayer that tries it.
//
// While the application is paused (minimised, suspended) the mixer is suspended like the
// global pause: no sound, the audio clock stands still.

namespace gf {

class MediaRuntime {
public:
    static void Install();
    // Windowed runs, after Engine::Init: starts opening the audio device (never blocks).
    static void OpenAudioDevice();
    // Before Engine::Shutdown returns to the OS: closes the device.
    static void Shutdown();
};

} // namespace gf
