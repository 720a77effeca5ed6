/*
 * Sends left clicks through Press, so pointer and submit activation share one interactability
 * check.
 */
#include "platform/ui/Button.h"

namespace gf {

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

bool Button::Press() {
    if (!IsActiveAndInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace gf
