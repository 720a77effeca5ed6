/*
 * Keeps application-wide flags and the data folder path in one static record that the accessors
 * read and write without locking. The folder is resolved lazily: the first read with no path set
 * derives one from the environment and creates it, so a custom path has to be set before that read
 * to avoid creating the default folder. Quit only raises a flag, which stays up until Reset.
 */
#include "platform/Application.h"

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Log.h"

namespace gf {
namespace {

struct AppState {
    std::string dataPath;
    bool headless = true;
    bool quitRequested = false;
    bool focused = true;
    bool paused = false;
    int targetFrameRate = -1;
};

AppState& app() {
    static AppState s;
    return s;
}

}  // namespace

std::string Application::DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG: a relative value is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return Files::Join(xdg, "gloopfall");
    const char* home = std::getenv("HOME");
    // HOME must be absolute too; with neither variable usable, the folder is relative to the
    // working directory.
    if (home && home[0] == '/') return Files::Join(home, ".local/share/gloopfall");
    return "./gloopfall-data";
}

const std::string& Application::persistentDataPath() {
    AppState& s = app();
    // The setter stores the path even when creating the folder fails, so a failed default is
    // logged once and later reads return it without retrying.
    if (s.dataPath.empty()) SetPersistentDataPath(DefaultDataPath());
    return s.dataPath;
}

bool Application::SetPersistentDataPath(const std::string& path) {
    // "/data//" becomes "/data", while the length test keeps a bare "/" from being emptied.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    app().dataPath = p;
    if (!Files::CreateDirectories(p)) {
        Log::Error("Application: cannot create the data folder \"" + p + "\"");
        return false;
    }
    return true;
}

bool Application::isHeadless() { return app().headless; }
void Application::SetHeadless(bool headless) { app().headless = headless; }
void Application::Quit() { app().quitRequested = true; }
bool Application::isQuitRequested() { return app().quitRequested; }
bool Application::isFocused() { return app().focused; }
bool Application::isPaused() { return app().paused; }
void Application::SetFocused(bool focused) { app().focused = focused; }
void Application::SetPaused(bool paused) { app().paused = paused; }
const char* Application::version() { return GF_VERSION; }
int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { app().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1; }

void Application::Reset() {
    // The headless flag is left alone as well as the path.
    AppState& s = app();
    s.quitRequested = false;
    s.focused = true;
    s.paused = false;
    s.targetFrameRate = -1;
}

}  // namespace gf
