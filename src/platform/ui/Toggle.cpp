/*
 * Keeps a toggle's state, its check graphic and its group in step. Set stores the new state, lets
 * an active group overrule it, fades the graphic and notifies listeners last. Registration follows
 * enabling, disabling and group changes.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace gf {

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    ShowCheck(true);
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Must happen before group_ is replaced, or the old group would keep this toggle.
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
    ShowCheck(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (!IsActiveAndInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The active toggle of a group that must keep one on cannot be switched off.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowCheck(toggleTransition == ToggleTransition::None);
    // Listeners receive the final state, which is still on after a refusal.
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowCheck(bool instant) {
    if (Graphic* g = graphic_.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

}  // namespace gf
