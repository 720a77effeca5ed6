#pragma once
// Scenes are built by code: a name maps to a builder that creates the scene's objects.
//
// LoadScene(name) is deferred to the end of the current frame (step 9, after deferred destroys):
// then every live object not kept with DontDestroyOnLoad is destroyed (OnDisable/OnDestroy), the
// builder runs, activeSceneName() changes, and sceneLoaded fires. Called while no frame is running
// (from main before the loop, or from a test between frames) it loads at once. The last request in
// a frame wins. An unknown name logs an error and changes nothing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"

namespace gf {

using SceneBuilder = std::function<void()>;

class SceneManager {
public:
    // A second registration of a name replaces the builder.
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    // In registration order.
    static std::vector<std::string> sceneNames();

    static void LoadScene(std::string_view name);
    // Empty before the first load.
    static const std::string& activeSceneName();
    // A load is requested and has not happened yet.
    static bool isLoadPending();

    // Fires after a scene's builder ran, with the scene's name.
    static Event<const std::string&> sceneLoaded;

    // ---- engine side ----
    static void ProcessPendingLoad();  // frame step 9
    // Engine::Reset: forgets the active scene and any pending load; keeps registrations.
    static void Reset();
};

}  // namespace gf
