#pragma once
// Engine-internal: the lists behind GameObject/Component lifecycles and the per-frame passes.
// Not for game code (use GameObject.h / Engine.h).
#include <optional>
#include <vector>

#include "platform/GameObject.h"

namespace gf {

namespace detail {
// Source id -> id reserved for its copy, while Instantiate copies a hierarchy.
struct CloneMap {
    struct Entry {
        ObjectId source;
        ObjectId copy;
    };
    std::vector<Entry> entries;
    std::optional<ObjectId> Find(ObjectId source) const;
    void Add(ObjectId source);  // reserves a slot for the copy
    void Sort();
};
extern CloneMap* g_cloneMap;
ObjectId ReserveObjectId();
void ReleaseObjectId(ObjectId id);
}  // namespace detail

struct SceneRuntime {
    // Frame passes.
    static void FlushStarts();
    static void RunUpdates();
    static void RunLateUpdates();
    // Deferred destroys that are due (all of them when `everything`).
    static void ProcessDestroys();
    // Drops null holes from the lists (end of frame).
    static void Compact();

    // Scene load: destroys every live root not kept with DontDestroyOnLoad.
    static void DestroySceneObjects();
    // Reset / quit: destroys every live object (hooks run) and every template (no hooks).
    static void DestroyEverything();

    static void BroadcastPause(bool paused);
    static void BroadcastFocus(bool focused);
    static void BroadcastQuit();

    // Template builds (Resources::LoadPrefab): objects created meanwhile become templates.
    static void BeginTemplateBuild();
    static void EndTemplateBuild();

    // Lifecycle steps (also used by Transform when parenting changes activation).
    static void RefreshActivation(GameObject* root);
    static void ActivateComponent(Component* c);    // Awake (once), OnEnable when enabled, queue Start
    static void DeactivateComponent(Component* c);  // OnDisable when enabled
    static void QueueStart(Component* c);
    static void AddToUpdateList(Component* c);
    static void RemoveFromUpdateList(Component* c);
    static void RequestDestroy(GameObject* object, float delay);
    static void RequestDestroy(Component* component, float delay);
    static void DestroyObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);

    static GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vector3* position,
                                       const Quaternion* rotation);

    static std::vector<GameObject*>& objects();
    static size_t liveObjectCount();
};

}  // namespace gf
