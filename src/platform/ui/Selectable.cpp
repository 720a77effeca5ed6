/*
 * Turns pointer events and the interactable state into one selection state and shows it on a
 * target graphic. Handlers and setters update the flags, currentSelectionState ranks them, and
 * DoStateTransition applies the result and remembers it in shown_. LateUpdate compares that memory
 * with the present state, which catches changes no handler reported, and clearing shownValid_
 * forces a new application. Enabling applies the state at once, and disabling restores the
 * graphic's neutral look.
 */
#include "platform/ui/Selectable.h"

#include "platform/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIImage.h"

namespace gf {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Drops a held press, so enabling the widget again does not bring it back in the pressed
    // state.
    if (!on) pointerDown_ = false;
    // An inactive widget is skipped here because OnEnable applies the state later.
    if (isActiveAndEnabled()) DoStateTransition(currentSelectionState(), false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::EffectOn(gameObject()).interactable;
}

void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    // The new graphic has not been given the state yet; the next LateUpdate does so even if the
    // state itself is unchanged.
    shownValid_ = false;
}

// The order of the tests is the priority: disabled hides a press, and a press hides hovering. A
// pointer that leaves while held therefore still shows Pressed.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins over the one on this object.
    if (!targetGraphic_) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { DoStateTransition(currentSelectionState(), true); }

void Selectable::OnDisable() {
    // The flags are cleared because an up or exit event may not arrive while disabled; a stale one
    // would show as soon as the widget is enabled again.
    pointerDown_ = false;
    pointerInside_ = false;
    shownValid_ = false;
    if (Graphic* g = targetGraphic()) {
        if (transition == Transition::ColorTint) g->CrossFadeColor(Color{1, 1, 1, 1}, 0, true);
        if (transition == Transition::SpriteSwap) {
            if (auto* img = dynamic_cast<UIImage*>(g)) img->overrideSprite.reset();
        }
    }
}

void Selectable::LateUpdate() {
    const SelectionState s = currentSelectionState();
    if (!shownValid_ || s != shown_) DoStateTransition(s, false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = true;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // Recorded even when there is no graphic, so that LateUpdate does not repeat the transition
    // each frame.
    shown_ = state;
    shownValid_ = true;
    Graphic* g = targetGraphic();
    if (!g) return;
    switch (transition) {
        case Transition::None: break;
        case Transition::ColorTint: {
            Color c = colors.normalColor;
            switch (state) {
                case SelectionState::Normal: c = colors.normalColor; break;
                case SelectionState::Highlighted: c = colors.highlightedColor; break;
                case SelectionState::Pressed: c = colors.pressedColor; break;
                case SelectionState::Selected: c = colors.selectedColor; break;
                case SelectionState::Disabled: c = colors.disabledColor; break;
            }
            // The multiplier scales the state's colour before the fade. An instant transition is a
            // fade of zero seconds.
            g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
            break;
        }
        case Transition::SpriteSwap: {
            auto* img = dynamic_cast<UIImage*>(g);
            // A target that is not an image has no sprite to swap and is left alone.
            if (!img) break;
            switch (state) {
                case SelectionState::Highlighted: img->overrideSprite = spriteState.highlightedSprite; break;
                case SelectionState::Pressed: img->overrideSprite = spriteState.pressedSprite; break;
                case SelectionState::Selected: img->overrideSprite = spriteState.selectedSprite; break;
                case SelectionState::Disabled: img->overrideSprite = spriteState.disabledSprite; break;
                // Clearing the override brings back the image's own sprite. Sprite changes take
                // effect without a fade, so `instant` plays no part here.
                case SelectionState::Normal: img->overrideSprite.reset(); break;
            }
            break;
        }
    }
}

}  // namespace gf
