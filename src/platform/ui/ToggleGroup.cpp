/*
 * Keeps the member list of a toggle group and switches members off through Toggle's own setters.
 * An entry can read as null, so the loops test it before using it.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace gf {

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (const auto& t : toggles_) {
        if (t.get() == toggle) return;
    }
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Null entries are swept out along with the toggle that leaves.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Copy: callbacks may add or remove toggles.
    const std::vector<Ref<Toggle>> others = toggles_;
    for (const auto& ref : others) {
        Toggle* t = ref.get();
        if (!t || t == toggle) continue;
        if (notify) t->SetIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.get(); t && t->isOn()) return t;
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool old = allowSwitchOff;
    // A toggle that is on refuses to switch off while this is false, so it is raised for the loop
    // and put back afterwards.
    allowSwitchOff = true;
    const std::vector<Ref<Toggle>> all = toggles_;
    for (const auto& ref : all) {
        if (Toggle* t = ref.get()) {
            if (notify) t->SetIsOn(false);
            else t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff = old;
}

}  // namespace gf
