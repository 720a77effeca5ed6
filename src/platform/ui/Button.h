#pragma once
// Button: onClick fires from a click (press and release on the same button, left button or
// touch, not turned into a drag) while the button is active and interactable. Press() does what
// a keyboard or gamepad submit does: the same checks, then onClick.

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace gf {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Submit: clicks when active and interactable; false (and nothing happens) otherwise.
    bool Press();
};

}  // namespace gf
