#pragma once
// BAppInit: asks for the game's frame rate, 60 frames per second, when its object first becomes
// active (Start). See Application::targetFrameRate for what the backends make of it: on the
// desktop the vsync'd present sets the pace.
#include "platform/Component.h"

namespace gf {

class BAppInit : public Component {
public:
    static constexpr int TargetFrameRate = 60;

    void Start() override;
};

}  // namespace gf
