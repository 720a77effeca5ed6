#pragma once
// BDisablePrinter: a diagnostic that logs "<object name> is being disabled" when it is disabled
// and "<object name> is being destroyed" when it is destroyed (a destroy logs both, disable first).
#include "platform/Component.h"

namespace gf {

class BDisablePrinter : public Component {
public:
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace gf
