#pragma once
// Toggle: an on/off switch. Clicking flips isOn. Setting isOn:
//   - to the value it has: nothing, no callback;
//   - off, while it is the active toggle of a group that does not allow switching off: it stays
//     on, and onValueChanged(true) still fires;
//   - otherwise it changes and onValueChanged(isOn) fires; in a group, turning one on turns the
//     others off.
// The checkmark graphic fades its alpha in 0.1 s of unscaled time (Fade), or at once (None).
// SetIsOnWithoutNotify changes the value without the callback.

#include "platform/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIEvent.h"

namespace gf {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition : uint8_t { None, Fade };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowCheck(bool instant);

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
};

}  // namespace gf
