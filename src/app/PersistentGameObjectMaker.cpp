/*
 * Creates a persistent object from its template unless a copy is already live, then removes
 * itself.
 */
#include "app/PersistentGameObjectMaker.h"

#include "app/PersistentGameObject.h"
#include "platform/GameObject.h"

namespace gf {

void BPersistentGameObjectMaker::Awake() {
    const std::string cloneName = NameToCheck + "(Clone)";
    bool found = false;
    // Only active copies are found; a deactivated one would not prevent a second.
    for (BPersistentGameObject* existing : GameObject::FindObjectsOfType<BPersistentGameObject>())
        if (existing->name() == cloneName) found = true;
    if (!found) Instantiate("Prefabs/" + NameToCheck);
    Destroy(gameObject());
}

}  // namespace gf
