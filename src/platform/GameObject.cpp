// GameObject and the scene runtime: object lists, lifecycle calls, deferred destroys, Instantiate.
//
// Index: 1. runtime state  2. lifecycle helpers  3. frame passes  4. destroy  5. GameObject
//        6. Instantiate  7. broadcasts and teardown
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/SceneRuntime.h"
#include "platform/Time.h"

namespace gf {

// ---- 1. runtime state ----------------------------------------------------------------------
namespace {

// A request names its target by id rather than by pointer, so a target that dies before the
// request is due resolves to null in ProcessDestroys and the entry is dropped.
struct PendingDestroy {
    ObjectId id;
    double due;       // game time at which it takes effect
    // Selects the cast and the destroy routine in ProcessDestroys, since the id lookup yields a
    // plain Object.
    bool isObject;
};

// State shared by the passes below. Removal nulls a slot in objects or updateList instead of
// erasing it, so a pass looping by index is not shifted and the listIndex_ stored in other entries
// stays right until Compact rewrites it.
struct Runtime {
    std::vector<GameObject*> objects;     // live, creation order, null holes until Compact
    std::vector<GameObject*> templates;   // every template object (roots and parts)
    std::vector<Component*> updateList;   // live non-transform components, creation order, null holes
    // Ids, because a queued component may be destroyed before FlushStarts reaches it.
    std::vector<ObjectId> startQueue;
    std::vector<PendingDestroy> destroys;
    // Kept apart from objects.size(), which also counts null holes.
    size_t liveObjects = 0;
    // A depth rather than a flag because template builds can nest. Above zero, objects created or
    // instantiated without a parent become templates.
    int templateBuildDepth = 0;
    bool holes = false;
    // Type names already reported by Instantiate, so a pooled object copied many times logs one
    // error per type until DestroyEverything clears the set.
    std::unordered_set<std::string> uncopyableLogged;
};

Runtime& rt() {
    static Runtime r;
    return r;
}

// The common gate for Start, Update and LateUpdate. activeInHierarchy already includes the state
// of the parents, so no walk up the tree is needed here.
bool ShouldRun(const Component* c) {
    const GameObject* go = c->gameObject();
    return go && !go->isTemplate() && go->activeInHierarchy() && c->enabled();
}

}  // namespace

std::vector<GameObject*>& SceneRuntime::objects() { return rt().objects; }
size_t SceneRuntime::liveObjectCount() { return rt().liveObjects; }
const std::vector<GameObject*>& GameObject::allObjects() { return rt().objects; }

// ---- 2. lifecycle helpers ------------------------------------------------------------------
void SceneRuntime::QueueStart(Component* c) {
    // A component sits in the queue at most once, and one that has started is not queued again
    // when it is re-enabled or reactivated.
    if (c->flags_ & (Component::kStarted | Component::kStartQueued)) return;
    c->flags_ |= Component::kStartQueued;
    rt().startQueue.push_back(c->id());
}

// Brings a component as far through Awake, OnEnable and the Start queue as its present state
// allows. The flags record what has run, so repeated calls are harmless: a disabled component gets
// Awake now, and a later call continues with OnEnable.
void SceneRuntime::ActivateComponent(Component* c) {
    if (c->flags_ & (Component::kDestroyed)) return;
    GameObject* go = c->gameObject();
    if (!go || go->isTemplate() || !go->activeInHierarchy()) return;
    // Taken before any hook runs, because a hook may delete c; afterwards the id can still be
    // tested while c itself may not be read.
    const ObjectId id = c->id();
    if (!(c->flags_ & Component::kAwoken)) {
        // Set before the call, so that an Awake which toggles activation and comes back here does
        // not run Awake a second time.
        c->flags_ |= Component::kAwoken;
        c->Awake();
        // Awake may have deactivated or destroyed things (c owned by go: c alive means go alive).
        if (!Object::IsAlive(id) || !go->activeInHierarchy()) return;
    }
    if (c->enabled() && !(c->flags_ & Component::kEnabledCalled)) {
        c->flags_ |= Component::kEnabledCalled;
        c->OnEnable();
        if (!Object::IsAlive(id)) return;
    }
    // OnEnable may have disabled the component or deactivated its object, so the full condition is
    // tested again before queueing.
    if (ShouldRun(c)) QueueStart(c);
}

void SceneRuntime::DeactivateComponent(Component* c) {
    // OnDisable answers an OnEnable that ran. A component that was never enabled gets no call, and
    // clearing the flag first stops a nested deactivation from calling the hook twice.
    if (c->flags_ & Component::kEnabledCalled) {
        c->flags_ &= ~Component::kEnabledCalled;
        c->OnDisable();
    }
}

void SceneRuntime::AddToUpdateList(Component* c) {
    if (c->flags_ & Component::kInUpdateList) return;
    c->flags_ |= Component::kInUpdateList;
    // The stored position lets RemoveFromUpdateList find the slot without a search.
    c->listIndex_ = static_cast<uint32_t>(rt().updateList.size());
    rt().updateList.push_back(c);
}

void SceneRuntime::RemoveFromUpdateList(Component* c) {
    if (!(c->flags_ & Component::kInUpdateList)) return;
    c->flags_ &= ~Component::kInUpdateList;
    auto& list = rt().updateList;
    if (c->listIndex_ < list.size() && list[c->listIndex_] == c) list[c->listIndex_] = nullptr;
    rt().holes = true;
}

namespace {

// Pass 1: recompute activeInHierarchy below `t`, collecting the objects whose state changes.
void CollectActivationChanges(Transform* t, bool parentActive, std::vector<ObjectId>& changed) {
    GameObject* go = t->gameObject();
    // An object that is on by itself still counts as off below an inactive parent. With the parent
    // off and activeSelf true here, now is false, and the object is recorded if it was active
    // before.
    const bool now = parentActive && go->activeSelf();
    // Just recorded, not written: RefreshActivation flips the flag of each recorded id, which is
    // correct because an id enters the list once and only when its state differs.
    if (now != go->activeInHierarchy()) changed.push_back(go->id());
    for (Transform* child : t->children()) CollectActivationChanges(child, now, changed);
}

// One scratch list per nesting level (hooks may change activation again); kept for reuse so
// toggling pooled objects allocates nothing once warm.
std::vector<ObjectId>& ActivationScratch(size_t depth) {
    // The lists are held by pointer so that a reference handed to an outer RefreshActivation stays
    // valid when a nested call grows this vector.
    static std::vector<std::unique_ptr<std::vector<ObjectId>>> stack;
    while (stack.size() <= depth) stack.push_back(std::make_unique<std::vector<ObjectId>>());
    return *stack[depth];
}

}  // namespace

// Flags are updated for the whole subtree before the first hook, so a hook that looks at a parent,
// child or sibling in it sees the new state and not a half-changed tree.
void SceneRuntime::RefreshActivation(GameObject* root) {
    // New states first (the whole subtree), then hooks parents-first, re-checking each object right
    // before its hooks.
    static size_t depth = 0;
    std::vector<ObjectId>& changed = ActivationScratch(depth);
    changed.clear();
    Transform* parent = root->transform()->parent();
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    CollectActivationChanges(root->transform(), parentActive, changed);
    if (changed.empty()) return;
    // No hook has run since the ids were collected, so the lookups cannot fail here, unlike in the
    // hook loop below.
    for (ObjectId id : changed) {
        auto* go = static_cast<GameObject*>(Object::FromId(id));
        go->activeInHierarchy_ = !go->activeInHierarchy_;
    }
    // Raised just for the hook loop: a hook that calls SetActive then works on the next scratch
    // list and leaves `changed`, which is still being walked, untouched.
    ++depth;
    for (size_t n = 0; n < changed.size(); ++n) {
        auto* go = static_cast<GameObject*>(Object::FromId(changed[n]));
        // Objects destroyed by an earlier hook are skipped. Templates have had their flag flipped
        // but get no lifecycle calls.
        if (!go || go->isTemplate()) continue;
        const ObjectId goId = go->id();
        // The current state is read, not the one computed above. If an earlier hook switched this
        // object back, the nested call has run its hooks already and the component flags keep them
        // from repeating.
        if (go->activeInHierarchy()) {
            for (size_t i = 0; i < go->components_.size() && Object::IsAlive(goId); ++i)
                ActivateComponent(go->components_[i].get());
        } else {
            for (size_t i = 0; i < go->components_.size() && Object::IsAlive(goId); ++i) {
                Component* c = go->components_[i].get();
                DeactivateComponent(c);
                if (Object::IsAlive(goId) && c->routineCount_ > 0) RoutineRunner::StopOwnedBy(c);
            }
        }
    }
    --depth;
}

// ---- 3. frame passes -----------------------------------------------------------------------
void SceneRuntime::FlushStarts() {
    auto& q = rt().startQueue;
    // Start may queue further components. The size is read again on each turn, so those are
    // started in this same flush, before the queue is cleared.
    for (size_t i = 0; i < q.size(); ++i) {
        auto* c = static_cast<Component*>(Object::FromId(q[i]));
        if (!c) continue;
        // Cleared before the checks below; otherwise a component dropped as not running would
        // still look queued, and QueueStart would refuse it later.
        c->flags_ &= ~Component::kStartQueued;
        if (c->flags_ & Component::kStarted) continue;
        // Not running now: queued again when it becomes active and enabled.
        if (!ShouldRun(c)) continue;
        // Set before Start, so a Start that disables and re-enables its own component does not
        // queue it again.
        c->flags_ |= Component::kStarted;
        c->Start();
    }
    q.clear();
}

void SceneRuntime::RunUpdates() {
    auto& list = rt().updateList;
    const size_t count = list.size();  // components added during the pass wait for next frame
    for (size_t i = 0; i < count; ++i) {
        // Read from the list by index on each turn, because an earlier Update may have grown the
        // list or nulled this slot.
        Component* c = list[i];
        if (!c || (c->flags_ & (Component::kNoUpdate | Component::kDestroyed)) || !(c->flags_ & Component::kStarted))
            continue;
        // Tested right before the call, so a component switched off by an earlier Update in this
        // pass is skipped at once.
        if (!ShouldRun(c)) continue;
        c->Update();
    }
}

void SceneRuntime::RunLateUpdates() {
    auto& list = rt().updateList;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || (c->flags_ & (Component::kNoLateUpdate | Component::kDestroyed)) ||
            !(c->flags_ & Component::kStarted))
            continue;
        if (!ShouldRun(c)) continue;
        c->LateUpdate();
    }
}

// Closes the holes in both lists by sliding entries down, which keeps creation order: A, null, C
// becomes A, C and the index of C changes from 2 to 1. It has to run between passes, since moving
// entries under an index loop would make the loop skip some.
void SceneRuntime::Compact() {
    Runtime& r = rt();
    if (!r.holes) return;
    size_t w = 0;
    for (size_t i = 0; i < r.updateList.size(); ++i) {
        if (Component* c = r.updateList[i]) {
            c->listIndex_ = static_cast<uint32_t>(w);
            r.updateList[w++] = c;
        }
    }
    r.updateList.resize(w);
    w = 0;
    for (size_t i = 0; i < r.objects.size(); ++i) {
        if (GameObject* go = r.objects[i]) {
            go->listIndex_ = static_cast<uint32_t>(w);
            r.objects[w++] = go;
        }
    }
    r.objects.resize(w);
    r.holes = false;
}

// ---- 4. destroy ----------------------------------------------------------------------------
void Destroy(GameObject* object, float delay) { SceneRuntime::RequestDestroy(object, delay); }
void Destroy(Component* component, float delay) { SceneRuntime::RequestDestroy(component, delay); }

void SceneRuntime::RequestDestroy(GameObject* object, float delay) {
    if (!object) return;
    if (object->isTemplate()) {
        Log::Error("Destroy: \"" + object->name() + "\" is a template; instantiate it instead of destroying it");
        return;
    }
    // Several requests may be queued; the earliest due one takes effect, the rest find it gone.
    object->destroyPending_ = true;
    // A negative delay counts as zero. At game time 10, a delay of 2 is due at 12 and a delay of
    // -1 at 10.
    rt().destroys.push_back({object->id(), Time::timeAsDouble() + std::max(0.0f, delay), true});
}

void SceneRuntime::RequestDestroy(Component* component, float delay) {
    if (!component) return;
    // The cast also catches classes derived from Transform. An object has to keep its transform,
    // because hierarchy, activation and copying all go through it.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Destroy: a Transform cannot be destroyed; destroy its GameObject");
        return;
    }
    if (component->gameObject() && component->gameObject()->isTemplate()) {
        Log::Error("Destroy: components of templates cannot be destroyed");
        return;
    }
    // The update passes test kDestroyed and not this flag, so the component keeps updating until
    // its request is due.
    component->flags_ |= Component::kDestroyPending;
    rt().destroys.push_back({component->id(), Time::timeAsDouble() + std::max(0.0f, delay), false});
}

void DestroyImmediate(GameObject* object) {
    if (object) SceneRuntime::DestroyObjectNow(object);
}

void SceneRuntime::ProcessDestroys() {
    Runtime& r = rt();
    const double now = Time::timeAsDouble();
    // Index loop: OnDestroy may request more destroys, which are handled in this same pass.
    size_t keep = 0;
    for (size_t i = 0; i < r.destroys.size(); ++i) {
        // Copied out of the vector, because a hook below may add a request and reallocate the
        // storage.
        PendingDestroy d = r.destroys[i];
        Object* o = Object::FromId(d.id);
        if (!o) continue;
        // With now at 4.9999999 and due at 5.0, the limit is 5.0000009, so the request runs in
        // this pass instead of waiting one more frame.
        if (d.due > now + 1e-6) {  // sums of float steps: within rounding counts as due
            // Requests not yet due slide to the front. keep cannot pass i, so an unread entry is
            // not overwritten: if only the second of three must wait, it moves to slot 0 and the
            // list shrinks to one.
            r.destroys[keep++] = d;
            continue;
        }
        if (d.isObject)
            DestroyObjectNow(static_cast<GameObject*>(o));
        else
            DestroyComponentNow(static_cast<Component*>(o));
    }
    r.destroys.resize(keep);
}

namespace {

void DisableTree(Transform* t) {
    GameObject* go = t->gameObject();
    for (size_t i = 0; i < go->componentCount(); ++i) SceneRuntime::DeactivateComponent(go->componentAt(i));
    for (size_t i = 0; i < t->children().size(); ++i) DisableTree(t->children()[i]);
}

}  // namespace

// Works in three sweeps: OnDisable through the tree, OnDestroy through the tree, then release.
// Memory is freed last so that hooks can still reach parents, children and sibling components.
// Templates go straight to the release.
void SceneRuntime::DestroyObjectNow(GameObject* go) {
    if (!go || !Object::IsAlive(go->id())) return;
    const ObjectId id = go->id();
    go->destroyPending_ = true;
    if (!go->isTemplate()) {
        // Every OnDisable of the tree, then every OnDestroy; hooks may touch other objects.
        DisableTree(go->transform());
        struct Walker {
            static void CallDestroy(Transform* t) {
                GameObject* g = t->gameObject();
                for (size_t i = 0; i < g->components_.size(); ++i) {
                    Component* c = g->components_[i].get();
                    if (c->routineCount_ > 0) RoutineRunner::StopOwnedBy(c);
                    // OnDestroy is owed to components whose Awake ran. An object created inactive
                    // and never activated is released without it.
                    if ((c->flags_ & Component::kAwoken) && !(c->flags_ & Component::kDestroyed)) {
                        // Set before the hook, so an OnDestroy that destroys the same tree again
                        // does not get a second call.
                        c->flags_ |= Component::kDestroyed;
                        c->OnDestroy();
                    }
                    // Marks components that were never awoken as well, so ActivateComponent
                    // refuses them if a later hook activates part of this tree.
                    c->flags_ |= Component::kDestroyed;
                }
                for (size_t i = 0; i < t->children().size(); ++i) CallDestroy(t->children()[i]);
            }
        };
        Walker::CallDestroy(go->transform());
        if (!Object::IsAlive(id)) return;  // a hook destroyed it already
    }
    // Release everything below, children first, then the object itself.
    struct Deleter {
        static void Release(GameObject* g) {
            Transform* t = g->transform();
            while (!t->children_.empty()) {
                // The link is cut on both sides before the child is released, so this list holds
                // no pointer to a deleted transform. Taking children from the back avoids shifting
                // the rest.
                Transform* child = t->children_.back();
                child->parent_ = nullptr;
                t->children_.pop_back();
                Release(child->gameObject());
            }
            Runtime& r = rt();
            if (g->isTemplate()) {
                // Template order carries no meaning, so the gap is filled with the last entry.
                // Live objects must stay in creation order and get a null hole instead.
                auto it = std::find(r.templates.begin(), r.templates.end(), g);
                if (it != r.templates.end()) {
                    *it = r.templates.back();
                    r.templates.pop_back();
                }
            } else {
                if (g->listIndex_ < r.objects.size() && r.objects[g->listIndex_] == g) r.objects[g->listIndex_] = nullptr;
                r.holes = true;
                --r.liveObjects;
            }
            // The ids of the object and its components are given up before the delete, so lookups
            // by id already fail while the destructors run.
            for (auto& c : g->components_) {
                RemoveFromUpdateList(c.get());
                c->ReleaseId();
            }
            g->ReleaseId();
            delete g;
        }
    };
    // The parent above the destroyed root survives and must drop its pointer to it. Links inside
    // the tree are cut by Release.
    go->transform()->DetachFromParentList();
    Deleter::Release(go);
}

void SceneRuntime::DestroyComponentNow(Component* c) {
    if (!c || !Object::IsAlive(c->id())) return;
    const ObjectId id = c->id();
    DeactivateComponent(c);
    if (c->routineCount_ > 0) RoutineRunner::StopOwnedBy(c);
    if ((c->flags_ & Component::kAwoken) && !(c->flags_ & Component::kDestroyed)) {
        c->flags_ |= Component::kDestroyed;
        c->OnDestroy();
    }
    c->flags_ |= Component::kDestroyed;
    if (!Object::IsAlive(id)) return;
    GameObject* go = c->gameObject();
    // The list removal and the id release both use c, so they come before the erase that deletes
    // it.
    RemoveFromUpdateList(c);
    c->ReleaseId();
    auto& list = go->components_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == c) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));  // deletes c
            break;
        }
    }
}

// ---- 5. GameObject -------------------------------------------------------------------------
GameObject::GameObject(std::string name, bool isTemplate) : name_(std::move(name)), isTemplate_(isTemplate) {}
// Takes an id reserved beforehand, which lets InstantiateImpl settle the ids of a whole copied
// tree before the first copy exists.
GameObject::GameObject(std::string name, bool isTemplate, ObjectId reserved)
    : Object(reserved), name_(std::move(name)), isTemplate_(isTemplate) {}

GameObject::~GameObject() {
    // Components go before the object; the transform last (others may read it in destructors).
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

namespace {

void Register(GameObject* go) {
    Runtime& r = rt();
    if (go->isTemplate()) {
        r.templates.push_back(go);
    } else {
        SceneRuntime::objects().push_back(go);
        ++r.liveObjects;
    }
}

}  // namespace

GameObject* GameObject::Create(std::string name, Transform* parent) {
    // A parent decides over the build depth: a child of a live object is live even while a
    // template is being built.
    const bool asTemplate = parent ? parent->gameObject()->isTemplate() : rt().templateBuildDepth > 0;
    auto* go = new GameObject(std::move(name), asTemplate);
    // Must be read before Register appends: with 5 slots in the list, the object gets index 5 and
    // then lands in slot 5.
    go->listIndex_ = static_cast<uint32_t>(rt().objects.size());
    Register(go);
    // The transform is wired by hand instead of through Attach, so it gets activation hooks but
    // does not enter the update list.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = go;
    t->clone_ = &GameObject::CloneAs<Transform>;
    t->typeName_ = typeid(Transform).name();
    go->transform_ = t.get();
    // Goes in first, which sets up the rule that components_[0] is the transform; ReplaceTransform
    // and the destructor rely on it.
    go->components_.push_back(std::move(t));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        // A new object has activeSelf true, so the state of its parent is the whole answer. A root
        // keeps the default of active.
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    }
    // The transform itself has hooks too (subclasses may use them).
    if (!asTemplate && go->activeInHierarchy_) SceneRuntime::ActivateComponent(go->transform_);
    return go;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, Component::CloneFn clone, const char* typeName) {
    Component* c = component.get();
    // The back pointer must be set before activation, since ActivateComponent returns early
    // without an object and Awake may use it.
    c->gameObject_ = this;
    c->clone_ = clone;
    c->typeName_ = typeName;
    components_.push_back(std::move(component));
    if (!isTemplate_) {
        // Done for inactive objects too, so update order follows the order of attachment and not
        // the order in which components first become active.
        SceneRuntime::AddToUpdateList(c);
        if (activeInHierarchy_) SceneRuntime::ActivateComponent(c);
    }
    return c;
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement, Component::CloneFn clone, const char* typeName) {
    Transform* old = transform_;
    Transform* t = replacement.get();
    t->gameObject_ = this;
    t->clone_ = clone;
    t->typeName_ = typeName;
    t->AdoptHierarchyFrom(*old);
    transform_ = t;
    // Keeps the old transform alive through its OnDisable. By then transform_ and slot 0 already
    // hold the replacement, so a hook that asks the object for its transform gets the new one.
    std::unique_ptr<Component> oldOwner = std::move(components_[0]);
    components_[0] = std::move(replacement);
    SceneRuntime::DeactivateComponent(old);
    old->flags_ |= Component::kDestroyed;
    old->ReleaseId();
    oldOwner.reset();
    if (!isTemplate_ && activeInHierarchy_) SceneRuntime::ActivateComponent(t);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Below an inactive parent the effective state stays off, so nothing is collected and no hooks
    // run; the new activeSelf counts once the parent is activated.
    SceneRuntime::RefreshActivation(this);
}

namespace {

bool NameIs(const GameObject* go, std::string_view name) { return go->name() == name; }

// Splits off the first name and leaves the rest to Transform::Find. "Canvas/Panel/Button" gives
// first "Canvas" and rest "Panel/Button"; "/Canvas" gives first "Canvas", an empty rest and roots
// only.
GameObject* FindByPath(std::string_view path) {
    bool rootOnly = false;
    if (!path.empty() && path.front() == '/') {
        rootOnly = true;
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* go : SceneRuntime::objects()) {
        if (!go || !go->activeInHierarchy() || !NameIs(go, first)) continue;
        if (rootOnly && go->transform()->parent()) continue;
        if (rest.empty()) return go;
        // If the rest is not found below this object, or is inactive, the loop goes on to the next
        // object with the same first name.
        Transform* t = go->transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return FindByPath(name);
    // The list is in creation order, so among equal names the oldest active object wins.
    for (GameObject* go : rt().objects) {
        if (go && go->activeInHierarchy() && go->name_ == name) return go;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : rt().objects) {
        if (go && go->activeInHierarchy() && go->tag_ == tag) return go;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : rt().objects) {
        if (go && go->activeInHierarchy() && go->tag_ == tag) out.push_back(go);
    }
    return out;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->isTemplate()) return;
    // DestroySceneObjects looks at the mark on roots alone, so a marked child would still go down
    // with its parent.
    if (object->transform()->parent()) object->transform()->SetParent(nullptr, true);
    object->dontDestroyOnLoad_ = true;
}

// ---- 6. Instantiate ------------------------------------------------------------------------
namespace {

// Lists a parent before its children. InstantiateImpl depends on this order: entry 0 is the root,
// and the copy of a parent exists by the time its children are linked.
void CollectTree(const GameObject* go, std::vector<const GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectTree(child->gameObject(), out);
}

// The working lists of one Instantiate call, kept from call to call so that a copy allocates only
// the new objects themselves (pools grow and effects spawn during play). One set per nesting
// level: a copied component's constructor, Awake or OnEnable may instantiate again.
struct InstantiateScratch {
    std::vector<const GameObject*> sources;
    detail::CloneMap map;
    // Parallel to sources: copies[k] is the copy of sources[k].
    std::vector<GameObject*> copies;
    std::vector<ObjectId> ids;
};

// Borrows the scratch set of the current nesting level and gives it back in the destructor,
// whichever return is taken. Sets are held by pointer, so a nested lease that grows the vector
// does not move one in use.
class ScratchLease {
public:
    ScratchLease() {
        if (depth == levels.size()) levels.push_back(std::make_unique<InstantiateScratch>());
        scratch = levels[depth++].get();
        scratch->sources.clear();
        scratch->map.entries.clear();
        scratch->copies.clear();
        scratch->ids.clear();
    }
    ~ScratchLease() { --depth; }
    // A second lease on the same level would lower the depth twice.
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    InstantiateScratch& operator*() const { return *scratch; }

private:
    static thread_local std::vector<std::unique_ptr<InstantiateScratch>> levels;
    static thread_local size_t depth;
    InstantiateScratch* scratch;
};
thread_local std::vector<std::unique_ptr<InstantiateScratch>> ScratchLease::levels;
thread_local size_t ScratchLease::depth = 0;

}  // namespace

// Copies in stages: reserve ids, construct and link the copies, place the root, compute
// activation, then run hooks. Hooks wait until the end so that an Awake finds a complete hierarchy
// whose references already point at the copies.
GameObject* SceneRuntime::InstantiateImpl(const GameObject* original, Transform* parent, const Vector3* position,
                                          const Quaternion* rotation) {
    if (!original) return nullptr;
    // Inside a template build (a builder instantiating another template) or under a template
    // parent, the copy is a dormant template part too.
    const bool asTemplate = parent ? parent->gameObject()->isTemplate() : rt().templateBuildDepth > 0;
    const ScratchLease lease;
    std::vector<const GameObject*>& sources = (*lease).sources;
    CollectTree(original, sources);

    // Reserve an id for every object and copyable component of the tree, so Refs between them can
    // be re-pointed at the copies while the components are being copied.
    detail::CloneMap& map = (*lease).map;
    for (const GameObject* src : sources) {
        map.Add(src->id());
        for (const auto& c : src->components_)
            if (c->clone_) map.Add(c->id());
    }
    map.Sort();

    std::vector<GameObject*>& copies = (*lease).copies;
    copies.reserve(sources.size());
    // Saved because a copy constructor may call Instantiate itself; the inner call puts this map
    // back before the outer copying goes on.
    detail::CloneMap* outer = detail::g_cloneMap;
    detail::g_cloneMap = &map;
    for (size_t i = 0; i < sources.size(); ++i) {
        const GameObject* src = sources[i];
        // Copying "Coin" gives "Coin(Clone)", and copying that gives "Coin(Clone)(Clone)".
        std::string name = i == 0 ? src->name_ + "(Clone)" : src->name_;
        auto* go = new GameObject(std::move(name), asTemplate, *map.Find(src->id()));
        // Just tag, layer and activeSelf are carried over. A pending destroy or a
        // DontDestroyOnLoad mark on the source does not pass to the copy.
        go->tag_ = src->tag_;
        go->layer_ = src->layer_;
        go->activeSelf_ = src->activeSelf_;
        go->listIndex_ = static_cast<uint32_t>(rt().objects.size());
        Register(go);
        // Sized once: the copy gets every component of the source, plus room for the fallback
        // transform below.
        go->components_.reserve(src->components_.size() + 1);
        for (const auto& c : src->components_) {
            if (!c->clone_) {
                // insert reports true for the first sighting of a type name, which limits the log
                // to one line per type.
                if (rt().uncopyableLogged.insert(c->typeName_).second)
                    Log::Error(std::string("Instantiate: component type ") + c->typeName_ +
                               " is not copy-constructible and was left out of the copy");
                continue;
            }
            Component* copy = c->clone_(*c);
            copy->gameObject_ = go;
            copy->clone_ = c->clone_;
            copy->typeName_ = c->typeName_;
            // Written directly, so no enable hook runs on a half-built copy.
            copy->enabled_ = c->enabled_;
            go->components_.emplace_back(copy);
            if (c.get() == src->transform_) go->transform_ = static_cast<Transform*>(copy);
        }
        if (!go->transform_) {
            // The transform type could not be copied: fall back to a plain one with the same values.
            auto t = std::make_unique<Transform>();
            t->gameObject_ = go;
            t->clone_ = &GameObject::CloneAs<Transform>;
            t->typeName_ = typeid(Transform).name();
            t->localPosition_ = src->transform_->localPosition_;
            t->localRotation_ = src->transform_->localRotation_;
            t->localScale_ = src->transform_->localScale_;
            go->transform_ = t.get();
            // Inserted at the front to keep the transform at index 0, although other components
            // were copied before it.
            go->components_.insert(go->components_.begin(), std::move(t));
        }
        // Hierarchy: the root goes under `parent`, the others under the copy of their parent.
        Transform* newParent = parent;
        if (i > 0) {
            const Transform* srcParent = src->transform_->parent_;
            // The source parent is matched by its transform among earlier entries. With root 0, A
            // at 1 and B under A at 2, B stops at k = 1 and is linked below copies[1].
            for (size_t k = 0; k < i; ++k) {
                if (sources[k]->transform_ == srcParent) {
                    newParent = copies[k]->transform_;
                    break;
                }
            }
        }
        // Reserves room only; children add themselves to this list when their turn comes.
        go->transform_->children_.reserve(src->transform_->children_.size());
        if (newParent) {
            go->transform_->parent_ = newParent;
            newParent->children_.push_back(go->transform_);
        }
        copies.push_back(go);
    }
    // Restored before placement and hooks, so components copied from a hook are not matched
    // against this map.
    detail::g_cloneMap = outer;
    // Slots reserved for components left out stay unbound; give them back so Refs read null.
    for (const auto& e : map.entries)
        if (!Object::FromId(e.copy)) detail::ReleaseObjectId(e.copy);

    GameObject* root = copies.front();
    // World placement needs the parent link set above, and it comes before Awake so that hooks
    // read the final position.
    if (position) root->transform_->SetPosition(*position);
    if (rotation) root->transform_->SetRotation(*rotation);
    for (GameObject* go : copies) {
        Transform* p = go->transform_->parent_;
        // Parents come first in copies, so their value is final when a child reads it. An active
        // root with an inactive child and a grandchild that is on by itself gives true, false,
        // false.
        go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
        go->transform_->MarkDirty();
        if (asTemplate) continue;
        for (auto& c : go->components_)
            if (c.get() != go->transform_) AddToUpdateList(c.get());
    }
    if (asTemplate) return root;
    // Awake/OnEnable for the whole copy inside this call, parents first.
    std::vector<ObjectId>& ids = (*lease).ids;
    ids.reserve(copies.size());
    // Ids are gathered before the first hook, because a hook may destroy some of the copies and
    // leave dangling pointers in that list.
    for (GameObject* go : copies) ids.push_back(go->id());
    for (ObjectId id : ids) {
        auto* go = static_cast<GameObject*>(Object::FromId(id));
        if (!go || !go->activeInHierarchy_) continue;
        for (size_t k = 0; k < go->components_.size(); ++k) ActivateComponent(go->components_[k].get());
    }
    // A copy whose root was destroyed by its own hooks is reported as null.
    return Object::IsAlive(ids.front()) ? root : nullptr;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return SceneRuntime::InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return SceneRuntime::InstantiateImpl(original, parent, &position, &rotation);
}

GameObject* Instantiate(std::string_view prefabPath, Transform* parent) {
    GameObject* templ = Resources::LoadPrefab(prefabPath);
    return templ ? SceneRuntime::InstantiateImpl(templ, parent, nullptr, nullptr) : nullptr;
}

// ---- 7. broadcasts and teardown --------------------------------------------------------------
namespace {

template <class Fn>
void ForEachAwokenComponent(Fn fn) {
    auto& objs = rt().objects;
    // Fixed at the start, so objects created by a hook do not receive the broadcast in progress.
    const size_t count = objs.size();
    for (size_t i = 0; i < count; ++i) {
        GameObject* go = objs[i];
        if (!go) continue;
        // Kept so that the loop can stop, without touching go again, once a hook has destroyed the
        // object.
        const ObjectId id = go->id();
        for (size_t k = 0; k < go->componentCount(); ++k) {
            Component* c = go->componentAt(k);
            if (c->hasAwoken() && !c->isDestroyPending()) fn(c);
            if (!Object::IsAlive(id)) break;
        }
    }
}

}  // namespace

void SceneRuntime::BroadcastPause(bool paused) {
    ForEachAwokenComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}
void SceneRuntime::BroadcastFocus(bool focused) {
    ForEachAwokenComponent([focused](Component* c) { c->OnApplicationFocus(focused); });
}
void SceneRuntime::BroadcastQuit() {
    ForEachAwokenComponent([](Component* c) { c->OnApplicationQuit(); });
}

void SceneRuntime::DestroySceneObjects() {
    // Roots only (children go with them); survivors are roots marked DontDestroyOnLoad.
    std::vector<ObjectId> doomed;
    for (GameObject* go : rt().objects) {
        if (go && !go->transform()->parent() && !go->isDontDestroyOnLoad()) doomed.push_back(go->id());
    }
    // A hook may already have destroyed a later root. Its id then resolves to null, which
    // DestroyObjectNow ignores.
    for (ObjectId id : doomed) DestroyObjectNow(static_cast<GameObject*>(Object::FromId(id)));
}

void SceneRuntime::DestroyEverything() {
    Runtime& r = rt();
    // Hooks may create objects while we tear down: loop until nothing is left.
    for (int round = 0; round < 8 && r.liveObjects > 0; ++round) {
        // Collected anew in each round to catch objects created by the previous one. The limit of
        // 8 rounds keeps a hook that creates a replacement each time from holding up teardown
        // forever.
        std::vector<ObjectId> roots;
        for (GameObject* go : r.objects)
            if (go && !go->transform()->parent()) roots.push_back(go->id());
        for (ObjectId id : roots) DestroyObjectNow(static_cast<GameObject*>(Object::FromId(id)));
    }
    while (!r.templates.empty()) {
        // Climbs to the root, whose release takes its whole tree out of the template list, so each
        // turn shortens the list and the loop ends.
        GameObject* t = r.templates.back();
        while (t->transform()->parent()) t = t->transform()->parent()->gameObject();
        DestroyObjectNow(t);
    }
    r.objects.clear();
    r.updateList.clear();
    r.startQueue.clear();
    r.destroys.clear();
    r.liveObjects = 0;
    r.templateBuildDepth = 0;
    r.holes = false;
    r.uncopyableLogged.clear();
}

void SceneRuntime::BeginTemplateBuild() { ++rt().templateBuildDepth; }
void SceneRuntime::EndTemplateBuild() {
    // An end without a matching begin is ignored; a negative depth would make the next build
    // create live objects instead of templates.
    if (rt().templateBuildDepth > 0) --rt().templateBuildDepth;
}

}  // namespace gf
