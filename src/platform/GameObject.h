#pragma once
// GameObject: a named node of the scene with a tag, a layer, an active flag, one Transform and an
// ordered list of components. Objects are owned by the engine: create them with Create (or
// Instantiate), end them with Destroy; never delete them. Hold them across frames as
// Ref<GameObject>.
//
// Index: 1. GameObject  2. Destroy / Instantiate  3. template bodies
//
// Templates ("prefabs", see Resources::RegisterPrefab) are GameObjects too, but dormant: they are
// built once, get no lifecycle calls, are never found by Find*, survive scene loads, and are only
// copied by Instantiate.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Transform.h"

namespace gf {

// ---- 1. GameObject -------------------------------------------------------------------------
class GameObject final : public Object {
public:
    // A new active object at the origin (local values zero, scale 1) under `parent` (a root when
    // null). Created during a template build, it becomes part of that template.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    // Copies into the name's own buffer, so renaming a pooled object reuses its capacity.
    void SetName(std::string_view name) { name_.assign(name.data(), name.size()); }
    // Room for a name of `length` characters, so that renaming a pooled object allocates nothing.
    void ReserveName(size_t length) { name_.reserve(length); }
    // Default "Untagged".
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // 0..31, default 0.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Activation runs OnEnable/OnDisable on the affected subtree at once (Awake first for
    // components never awoken); deactivation also stops the routines of its components.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    Transform* transform() const { return transform_; }

    // Constructs T(args...), attaches it, and (object active in the hierarchy) runs Awake and
    // OnEnable before returning. A T derived from Transform replaces the current transform
    // (hierarchy and local values kept; Refs to the old transform read null). Returns the new
    // component, owned by the object.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    // First component (in order of addition) that is a T, or nullptr. Includes disabled ones.
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;  // appends
    // Depth-first, this object first. Skips inactive objects unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;  // appends
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    size_t componentCount() const { return components_.size(); }
    Component* componentAt(size_t index) const { return components_[index].get(); }

    // ---- searches over live, active objects (not templates) ----
    // A "/" walks the hierarchy like a path ("Canvas/Panel/Button"); a leading "/" requires the
    // first name to be a root.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // Components of T on active objects, in creation order.
    template <class T>
    static T* FindObjectOfType();
    template <class T>
    static std::vector<T*> FindObjectsOfType();

    // Keeps the object (and its children) through scene loads. A child object is promoted to its
    // root: only whole trees survive a load, never a child without its parent.
    static void DontDestroyOnLoad(GameObject* object);
    bool isDontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    bool isTemplate() const { return isTemplate_; }
    // Destroy was called and has not taken effect yet.
    bool isDestroyPending() const { return destroyPending_; }

    // Live (non-template) objects, in creation order; entries may be null during a frame (slots
    // of objects destroyed this frame). For engine tools and tests.
    static const std::vector<GameObject*>& allObjects();

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

private:
    friend struct SceneRuntime;
    friend class Component;
    friend class Transform;

    GameObject(std::string name, bool isTemplate);
    GameObject(std::string name, bool isTemplate, ObjectId reserved);
    Component* Attach(std::unique_ptr<Component> component, Component::CloneFn clone, const char* typeName);
    void ReplaceTransform(std::unique_ptr<Transform> replacement, Component::CloneFn clone, const char* typeName);

    template <class T>
    static Component* CloneAs(const Component& c) {
        return new T(static_cast<const T&>(c));
    }
    template <class T>
    static void CollectInChildren(const Transform* t, std::vector<T*>& out, bool includeInactive);
    template <class T>
    static T* FirstInChildren(const Transform* t, bool includeInactive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;   // kept up to date by SetActive / SetParent
    bool isTemplate_ = false;
    bool dontDestroyOnLoad_ = false;
    bool destroyPending_ = false;
    Transform* transform_ = nullptr;  // == components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t listIndex_ = 0;          // index in allObjects() (engine bookkeeping)
};

// ---- 2. Destroy / Instantiate --------------------------------------------------------------
// Deferred: takes effect at the end of the current frame (step 9), or once `delay` seconds of game
// time have passed (frozen while timeScale is 0). Destroying an object destroys its components and
// children: OnDisable (where enabled) then OnDestroy, parents before children. Until then the
// object is still usable and Refs to it are not null. A second Destroy keeps the earlier time.
// Destroying a Transform is refused (destroy its object).
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
// Immediate, for tests and teardown only: runs OnDisable/OnDestroy now.
void DestroyImmediate(GameObject* object);

// Deep copy of `original` (a live object or a template) under `parent` (root when null), named
// "<name>(Clone)" (children keep their names). Local position, rotation and scale are copied; the
// copy is active when the original's activeSelf is true and the parent is active, and then runs
// Awake/OnEnable of all its components inside this call (Start comes later). Returns nullptr for
// a null original.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
// Same, then places the root at a world position and rotation.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Instantiates the template registered at a resource path (Resources::LoadPrefab); nullptr plus
// one log line per path when none is registered.
GameObject* Instantiate(std::string_view prefabPath, Transform* parent = nullptr);
// Copies the component's object and returns the copy's matching component.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, Transform* parent = nullptr);

// ---- 3. template bodies --------------------------------------------------------------------
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
    Component::CloneFn clone = nullptr;
    if constexpr (std::is_copy_constructible_v<T>) clone = &GameObject::CloneAs<T>;
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    if constexpr (std::is_base_of_v<Transform, T>) {
        ReplaceTransform(std::move(component), clone, typeid(T).name());
    } else {
        Attach(std::move(component), clone, typeid(T).name());
    }
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
}

template <class T>
void GameObject::CollectInChildren(const Transform* t, std::vector<T*>& out, bool includeInactive) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) return;
    for (const auto& c : go->components_) {
        if (auto* hit = dynamic_cast<T*>(c.get())) out.push_back(hit);
    }
    for (Transform* child : t->children()) CollectInChildren<T>(child, out, includeInactive);
}

template <class T>
T* GameObject::FirstInChildren(const Transform* t, bool includeInactive) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) return nullptr;
    if (T* hit = go->GetComponent<T>()) return hit;
    for (Transform* child : t->children()) {
        if (T* hit = FirstInChildren<T>(child, includeInactive)) return hit;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return FirstInChildren<T>(transform_, includeInactive);
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    CollectInChildren<T>(transform_, out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (T* hit = t->gameObject()->GetComponent<T>()) return hit;
    }
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType() {
    for (GameObject* go : allObjects()) {
        if (!go || !go->activeInHierarchy()) continue;
        if (T* hit = go->GetComponent<T>()) return hit;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType() {
    std::vector<T*> out;
    for (GameObject* go : allObjects()) {
        if (!go || !go->activeInHierarchy()) continue;
        go->GetComponents<T>(out);
    }
    return out;
}

template <class T, class>
T* Instantiate(const T* original, Transform* parent) {
    if (!original) return nullptr;
    const GameObject* source = original->gameObject();
    size_t index = 0;
    while (index < source->componentCount() && source->componentAt(index) != original) ++index;
    GameObject* copy = Instantiate(source, parent);
    if (!copy) return nullptr;
    // Components that could not be copied are skipped, so match by type among the copy's own.
    if (index < copy->componentCount()) {
        if (auto* same = dynamic_cast<T*>(copy->componentAt(index))) return same;
    }
    return copy->GetComponent<T>();
}

// Component conveniences.
inline const std::string& Component::name() const { return gameObject_->name(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }
inline bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    gameObject_->GetComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace gf
