#include "app/PersistentGameObject.h"

#include "platform/GameObject.h"

namespace gf {

void BPersistentGameObject::Awake() {
    int sameName = 0;
    for (BPersistentGameObject* other : GameObject::FindObjectsOfType<BPersistentGameObject>())
        if (other->name() == name()) ++sameName;
    // FindObjectsOfType sees active objects only; Awake runs on an active one, so this copy is
    // always among them.
    if (sameName != 1) return;
    isPrimary = true;
    GameObject::DontDestroyOnLoad(gameObject());
}

void BPersistentGameObject::Start() {
    if (!isPrimary) Destroy(gameObject());
}

}  // namespace gf
