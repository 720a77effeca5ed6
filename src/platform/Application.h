#pragma once
// Application-wide facts: where data lives, which backend runs, and the quit request.
#include <string>

namespace gf {

class Application {
public:
    // The persistent data folder (no trailing slash): --data-dir, else $XDG_DATA_HOME/gloopfall,
    // else $HOME/.local/share/gloopfall. Created when set. Save files and prefs live here.
    static const std::string& persistentDataPath();
    // Sets and creates the folder; false (and an error line) if it cannot be created.
    static bool SetPersistentDataPath(const std::string& path);
    // The default above, from the environment.
    static std::string DefaultDataPath();

    static bool isHeadless();
    static void SetHeadless(bool headless);  // engine side

    // Asks the main loop to stop after the current frame (then OnApplicationQuit, teardown, prefs saved).
    static void Quit();
    static bool isQuitRequested();

    // Backend-reported state, updated at the start of a frame.
    static bool isFocused();
    static bool isPaused();

    // "0.1.0"
    static const char* version();

    // Frames per second the game asks for; -1 (the default, and any value <= 0): no request.
    // Neither backend paces on it: headless steps a fixed 1/60 s per frame whatever it says, and
    // the desktop backend presents with vsync, so frames come at the display's refresh rate (60
    // on the usual monitor, more on a faster one).
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // ---- engine side ----
    static void SetFocused(bool focused);
    static void SetPaused(bool paused);
    static void Reset();  // quit request cleared, focused, not paused, no frame rate asked (data path kept)
};

}  // namespace gf
