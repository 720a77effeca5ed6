#pragma once
// CanvasGroup: alpha and input switches for a whole subtree of UI elements.
//   Effective alpha of a graphic = its own alpha x the alpha of every enabled group on its object
//   and its ancestors, the walk stopping after the first group with ignoreParentGroups.
//   interactable = false on any group of that walk makes selectables non-interactable (they show
//   their disabled look); blocksRaycasts = false makes graphics invisible to UI raycasts, so
//   touches go to whatever is below.

#include "platform/Component.h"
#include "platform/Tween.h"

namespace gf {

class CanvasGroup : public Component, public ITweenAlphaTarget {
public:
    float alpha = 1.0f;  // 0..1 (clamped when read by the walk)
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float GetTweenAlpha() const override { return alpha; }
    void SetTweenAlpha(float a) override { alpha = a; }

    // The combined state of the groups above (and on) `object`.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject* object);
};

}  // namespace gf
