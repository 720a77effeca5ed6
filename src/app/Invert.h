#pragma once
// Invert: shows its object exactly when told the opposite (wired to toggles whose "on" means
// "hide this").
#include "platform/Component.h"

namespace gf {

class Invert : public Component {
public:
    // Active exactly when `value` is false.
    void SetInactive(bool value);
};

}  // namespace gf
