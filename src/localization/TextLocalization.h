#pragma once
// Localizes the text widget on its own object once, when the component first becomes active
// (Start). For widgets created after the scene's localization pass that should not wait for
// the next one.
#include "platform/Component.h"

namespace gf {

class TextLocalization : public Component {
public:
    void Start() override;
};

}  // namespace gf
