#pragma once
// SdlAudioDevice: the desktop audio output, feeding the mixer from SDL2's audio callback.
//
// Opened by windowed runs only (headless never opens a device). Opening happens on a helper
// thread because connecting to a sound server can take seconds on some systems; until it has
// finished, and for good if it fails, the mixer keeps running on the game clock, so the game
// runs silent and never waits for a device. The device is asked for 48 kHz stereo float in
// blocks of kBlockFrames; SDL converts if the hardware wants something else, so the mixer
// always sees its own format.
//
// All calls are for the game thread.

#include <cstdint>

namespace gf {

class SdlAudioDevice {
public:
    static constexpr int kBlockFrames = 512;  // about 10.7 ms at 48 kHz

    enum class State : uint8_t { Closed, Opening, Open, Failed };

    // Starts opening the default output device; returns at once. Does nothing unless Closed.
    static void OpenAsync();
    // Once per frame: when the helper has finished, hands the mixer to the device (or logs
    // the failure once and stays silent).
    static void Poll();
    // Stops the callback and closes the device; the mixer goes back to the game clock.
    static void Close();
    static State state();
};

} // namespace gf
