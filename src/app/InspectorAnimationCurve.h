#pragma once
// BInspectorAnimationCurve: a named animation curve, several of them on the "Static Behaviours"
// object. Context names the user (the elevator takes the one whose Context contains "Elevator").
#include <string>
#include <string_view>

#include "platform/AnimationCurve.h"
#include "platform/Component.h"

namespace gf {

class BInspectorAnimationCurve : public Component {
public:
    std::string Context;
    AnimationCurve Curve;

    // The first active curve whose Context contains `part`, or nullptr.
    static BInspectorAnimationCurve* FindByContext(std::string_view part);
};

}  // namespace gf
