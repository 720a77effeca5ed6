/*
 * Keeps an object at a fixed point of a camera's view, however the camera moves or zooms.
 */
#include "presentation/CameraAnchor.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"

namespace gf {

void BCameraAnchor::AnchorTo(Camera* cam) { camera = cam; }

void BCameraAnchor::UpdateAnchor() {
    Camera* cam = camera.get();
    if (!cam) return;
    const Vector3 c = cam->transform()->position();
    const float w = cam->visibleWidth(), h = cam->visibleHeight();
    // The camera sits mid-view: viewport x 1 at width 1000 gives c.x + 500.
    transform()->SetPosition({c.x + (viewportPoint.x - 0.5f) * w + offset.x, c.y + (viewportPoint.y - 0.5f) * h + offset.y,
                              c.z + offset.z});
}

void BCameraAnchor::LateUpdate() { UpdateAnchor(); }

}  // namespace gf
