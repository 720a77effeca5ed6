/*
 * Moves a layer by a scaled share of the camera's offset from its starting point. Awake places the
 * layer before Start records it, and LateUpdate works from that record, so rounding errors do not
 * add up.
 */
#include "presentation/ParallaxWithCamMovement.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "presentation/CameraAnchor.h"

namespace gf {

namespace {

Camera* FindMainCamera() {
    GameObject* go = GameObject::FindWithTag("MainCamera");
    return go ? go->GetComponent<Camera>() : nullptr;
}

}  // namespace

void BParallaxWithCamMovement::Awake() {
    mainCamera = FindMainCamera();
    if (BCameraAnchor* anchor = cameraAnchor.get()) {
        anchor->AnchorTo(mainCamera.get());
        anchor->UpdateAnchor();
        anchor->SetEnabled(false);
    }
}

void BParallaxWithCamMovement::Start() {
    // Retries for a camera missing at Awake; if none turns up, LateUpdate does nothing.
    if (!mainCamera) mainCamera = FindMainCamera();
    Camera* cam = mainCamera.get();
    if (!cam) return;
    camStart = cam->transform()->position();
    layerStart = transform()->localPosition();
    started = true;
}

void BParallaxWithCamMovement::LateUpdate() {
    Camera* cam = mainCamera.get();
    if (!started || !cam) return;
    const Vector3 c = cam->transform()->position();
    Vector3 p = layerStart;
    // Scalar -0.5 with the camera 4 units right of its start shifts the layer by +2.
    if (HasHorizontalParallax) p.x += XDeltaScalar * (camStart.x - c.x);
    if (HasVerticalParallax) p.y += YDeltaScalar * (camStart.y - c.y);
    transform()->SetLocalPosition(p);
}

}  // namespace gf
