/*
 * Keeps a list of named scene builders and switches between them. A request runs at once when no
 * frame is in progress and no load is running; otherwise its name is stored and ProcessPendingLoad
 * carries it out later. Both paths end in LoadNow, which destroys the old scene's objects, runs
 * the builder, unloads unused assets and fires sceneLoaded. One static state holds the builders,
 * the active name and the pending request.
 */
#include "platform/SceneManager.h"

#include <optional>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneRuntime.h"

namespace gf {
namespace {

struct SceneState {
    std::vector<std::pair<std::string, SceneBuilder>> scenes;
    std::string active;
    std::optional<std::string> pending;
    bool loading = false;
};

SceneState& ss() {
    static SceneState s;
    return s;
}

const SceneBuilder* FindBuilder(std::string_view name) {
    for (auto& [n, b] : ss().scenes)
        if (n == name) return &b;
    return nullptr;
}

void LoadNow(const std::string& name) {
    SceneState& s = ss();
    const SceneBuilder* builder = FindBuilder(name);
    if (!builder) return;
    s.loading = true;
    // Runs before active changes, so code that asks for activeSceneName during the teardown still
    // gets the old name.
    SceneRuntime::DestroySceneObjects();
    s.active = name;
    // Copy: the builder may register scenes (reallocating the list).
    SceneBuilder run = *builder;
    if (run) run();
    s.loading = false;
    // Assets that only the old scene used can go now.
    Resources::UnloadUnusedAssets();
    SceneManager::sceneLoaded.Invoke(name);
}

}  // namespace

Event<const std::string&> SceneManager::sceneLoaded;

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    for (auto& [n, b] : ss().scenes) {
        if (n == name) {
            b = std::move(builder);
            return;
        }
    }
    ss().scenes.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) { return FindBuilder(name) != nullptr; }

std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> out;
    for (auto& [n, b] : ss().scenes) out.push_back(n);
    return out;
}

void SceneManager::LoadScene(std::string_view name) {
    if (!FindBuilder(name)) {
        Log::Error("SceneManager: no scene named \"" + std::string(name) + "\"");
        return;
    }
    if (Engine::isInFrame() || ss().loading) {
        ss().pending = std::string(name);
        return;
    }
    LoadNow(std::string(name));
}

const std::string& SceneManager::activeSceneName() { return ss().active; }
bool SceneManager::isLoadPending() { return ss().pending.has_value(); }

void SceneManager::ProcessPendingLoad() {
    SceneState& s = ss();
    if (!s.pending) return;
    std::string name = std::move(*s.pending);
    // Cleared before the load, so that a LoadScene call made by the builder is stored as a new
    // request instead of being wiped afterwards.
    s.pending.reset();
    LoadNow(name);
}

void SceneManager::Reset() {
    ss().active.clear();
    ss().pending.reset();
    ss().loading = false;
}

}  // namespace gf
