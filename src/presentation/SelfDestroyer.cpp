/*
 * Looks the CanvasGroup up once in Awake; later fade steps write through a Ref that is tested each
 * time.
 */
#include "presentation/SelfDestroyer.h"

#include "platform/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace gf {

void BSelfDestroyer::Awake() { group = GetComponent<CanvasGroup>(); }

void BSelfDestroyer::DestroySelf() { Destroy(gameObject()); }

void BSelfDestroyer::UpdateAlpha(float alpha) {
    if (CanvasGroup* g = group.get()) g->alpha = alpha;
}

}  // namespace gf
