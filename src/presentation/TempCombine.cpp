/*
 * A MergedMesh already on the object is reused, so Start adds one only when none exists.
 */
#include "presentation/TempCombine.h"

#include "platform/GameObject.h"
#include "platform/MergedMesh.h"

namespace gf {

void BTempCombine::Start() {
    MergedMesh* mesh = GetComponent<MergedMesh>();
    if (!mesh) mesh = gameObject()->AddComponent<MergedMesh>();
    mesh->Merge();
    gameObject()->SetActive(true);
}

}  // namespace gf
