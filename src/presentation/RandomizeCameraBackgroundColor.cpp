/*
 * Keeps the main camera found in Awake and recolours it on each call with three separate draws,
 * one per channel; without a camera nothing is drawn or changed.
 */
#include "presentation/RandomizeCameraBackgroundColor.h"

#include "platform/Camera.h"
#include "platform/Random.h"

namespace gf {

void BRandomizeCameraBackgroundColor::Awake() { mainCamera = Camera::main(); }

void BRandomizeCameraBackgroundColor::RandomizeColorOnClick() {
    Camera* cam = mainCamera.get();
    if (!cam) return;
    const float r = Random::value();
    const float g = Random::value();
    const float b = Random::value();
    cam->backgroundColor = Color{r, g, b, 1.0f};
}

}  // namespace gf
