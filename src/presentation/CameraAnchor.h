#pragma once
// BCameraAnchor: pins an object to a point of a camera's view (a screen anchor for world
// objects such as backdrops and parallax layers).
//
// The point is `viewportPoint` of the camera's visible rectangle ((0, 0) bottom-left, (1, 1)
// top-right) plus `offset` in world units; z is the camera's z plus offset.z. While enabled
// and anchored, the object follows the camera every LateUpdate; UpdateAnchor() places it once
// (a parallax layer anchors, updates once and then switches the anchor off).
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace gf {

class Camera;

class BCameraAnchor : public Component {
public:
    Vector2 viewportPoint{0.5f, 0.5f};
    Vector3 offset{0.0f, 0.0f, 0.0f};

    // Anchors to `camera` (null: no camera, the object stays put).
    void AnchorTo(Camera* camera);
    Camera* anchoredCamera() const { return camera.get(); }
    // Places the object at its anchored point now.
    void UpdateAnchor();

    void LateUpdate() override;

private:
    Ref<Camera> camera;
};

}  // namespace gf
