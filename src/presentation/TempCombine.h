#pragma once
// BTempCombine: when it first becomes active, bakes the sprites of all its children (each with
// its world placement) into one mesh drawn by a MergedMesh on its own object (added when there
// is none), deactivates the children and makes sure its own object is active.
#include "platform/Component.h"

namespace gf {

class BTempCombine : public Component {
public:
    void Start() override;
};

}  // namespace gf
