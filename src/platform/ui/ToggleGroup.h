#pragma once
// ToggleGroup: at most one of its toggles is on (exactly one when allowSwitchOff is false and
// any is on). Toggles join with Toggle::SetGroup.

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off (with their callbacks).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    // The first toggle that is on, or null.
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    size_t toggleCount() const { return toggles_.size(); }

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace gf
