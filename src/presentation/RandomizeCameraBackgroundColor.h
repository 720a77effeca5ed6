#pragma once
// BRandomizeCameraBackgroundColor: a test button behaviour. When created it finds the main
// camera; RandomizeColorOnClick() gives that camera an opaque background colour whose red,
// green and blue are each a random value in [0, 1] (the game's random generator).
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class Camera;

class BRandomizeCameraBackgroundColor : public Component {
public:
    void Awake() override;
    void RandomizeColorOnClick();

private:
    Ref<Camera> mainCamera;
};

}  // namespace gf
