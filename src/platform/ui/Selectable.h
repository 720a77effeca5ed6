#pragma once
// Selectable: base of the widgets a player presses (Button, Toggle, Dropdown). Tracks whether
// the pointer holds it down and shows its state on a target graphic:
//   ColorTint   the target's renderer tint fades to the state's colour x colorMultiplier in
//               fadeDuration seconds of unscaled time (0.1 s by default)
//   SpriteSwap  the target image shows the pressed / disabled sprite instead of its own
//   None        nothing
// Hovering shows the highlighted state, a held press the pressed state. A selectable is
// interactable when its own flag is set and no canvas group above it says
// otherwise; a non-interactable one shows the disabled state and ignores presses.

#include <memory>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEventData.h"

namespace gf {

struct ColorBlock {
    Color normalColor = Color::FromBytes(255, 255, 255, 255);
    Color highlightedColor = Color::FromBytes(245, 245, 245, 255);
    Color pressedColor = Color::FromBytes(200, 200, 200, 255);
    Color selectedColor = Color::FromBytes(245, 245, 245, 255);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // seconds, unscaled
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition : uint8_t { None, ColorTint, SpriteSwap };
    enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Own flag and the canvas groups above.
    bool IsInteractable() const;
    // Active in the hierarchy, enabled and interactable.
    bool IsActiveAndInteractable() const { return isActiveAndEnabled() && IsInteractable(); }

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g);
    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    bool isPointerInside() const { return pointerInside_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Re-applies the transition when the interactable state changed from outside (a canvas
    // group); cheap when nothing changed.
    void LateUpdate() override;

protected:
    // Applies the visual of the current state; `instant` skips the fade.
    void DoStateTransition(SelectionState state, bool instant);

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    Ref<Graphic> targetGraphic_;
    SelectionState shown_ = SelectionState::Normal;
    bool shownValid_ = false;
};

}  // namespace gf
