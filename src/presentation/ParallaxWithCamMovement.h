#pragma once
// BParallaxWithCamMovement: a scenery layer that drifts against the camera's movement.
//
// When created it finds the camera tagged "MainCamera"; with a screen anchor set (cameraAnchor)
// it anchors it to that camera, places the layer once and switches the anchor off, so the layer
// starts at its anchored place and from then on is moved only by parallax. When it first
// becomes active it remembers the camera position C0 and its own local position P0; every
// frame (LateUpdate, after the camera moved) its local position is
//   P0 + (XDeltaScalar (C0.x - cam.x) if horizontal, YDeltaScalar (C0.y - cam.y) if vertical, 0).
// A scalar of 0 keeps the layer fixed in the world; -1 carries it with the camera; values in
// between make it look farther away.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class BCameraAnchor;
class Camera;

class BParallaxWithCamMovement : public Component {
public:
    bool HasHorizontalParallax = true;
    bool HasVerticalParallax = false;
    float XDeltaScalar = 0.0f;
    float YDeltaScalar = 0.0f;
    // Optional screen anchor placing the layer once at creation.
    Ref<BCameraAnchor> cameraAnchor;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    Ref<Camera> mainCamera;
    Vector3 camStart;      // C0
    Vector3 layerStart;    // P0
    bool started = false;
};

}  // namespace gf
