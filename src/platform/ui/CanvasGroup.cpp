/*
 * Combines the enabled groups from an object upwards, multiplying alphas and and-ing the input
 * switches; a null object gives the defaults.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace gf {

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject* object) {
    Effect e;
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        const GameObject* go = t->gameObject();
        for (size_t i = 0; i < go->componentCount(); ++i) {
            const auto* g = dynamic_cast<const CanvasGroup*>(go->componentAt(i));
            if (!g || !g->enabled()) continue;
            e.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            // Only noted here, so other groups on the same object still count before the climb
            // ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return e;
}

}  // namespace gf
