/*
 * Finds a curve by scanning the components afresh on each call, matching Context by case-sensitive
 * substring.
 */
#include "app/InspectorAnimationCurve.h"

#include "platform/GameObject.h"

namespace gf {

BInspectorAnimationCurve* BInspectorAnimationCurve::FindByContext(std::string_view part) {
    // An empty part matches the first curve.
    for (BInspectorAnimationCurve* c : GameObject::FindObjectsOfType<BInspectorAnimationCurve>())
        if (c->Context.find(part) != std::string::npos) return c;
    return nullptr;
}

}  // namespace gf
