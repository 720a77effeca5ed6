#include "presentation/RepositionWhenFarFromCam.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"

namespace gf {

namespace {

// The move along one axis for camera coordinate c, tile coordinate p and tile extent `size`.
float WrapStep(float c, float p, float size) {
    if (c - p < -1.5f * size) return -3.0f * size;
    if (c - p > 1.5f * size) return 3.0f * size;
    return 0.0f;
}

}  // namespace

void BRepositionWhenFarFromCam::LateUpdate() {
    Camera* cam = Camera::main();
    if (!cam || !cam->CompareTag("MainCamera")) return;
    const Vector3 c = cam->transform()->position();
    Transform* t = transform();
    const Vector3 p = t->position();
    const Vector3 s = t->localScale();
    Vector3 move{0.0f, 0.0f, 0.0f};
    if (CheckWidth) move.x = WrapStep(c.x, p.x, s.x * static_cast<float>(WidthToUse));
    if (CheckHeight) move.y = WrapStep(c.y, p.y, s.y * static_cast<float>(HeightToUse));
    if (move.x != 0.0f || move.y != 0.0f) t->SetPosition(p + move);
}

}  // namespace gf
