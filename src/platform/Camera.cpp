/*
 * Maps points between world units and screen pixels by moving them relative to the camera
 * position, rotating by its z angle and scaling by pixels per unit. The two point conversions and
 * the per-frame view take position and angle from one helper, so they agree on direction and sign.
 * Enabled cameras sit in a static list of non-owning pointers that the enable and disable hooks
 * maintain, and the main-camera lookup scans it in order.
 */
#include "platform/Camera.h"

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {

namespace {
// Enabled cameras in the order they were enabled.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

struct Placement {
    float x, y, z, cosA, sinA;
};

Placement PlacementOf(const Camera& camera) {
    const Vector3 p = camera.transform()->position();
    const float angle = camera.transform()->eulerAngles().z * Mathf::Deg2Rad;
    return {p.x, p.y, p.z, std::cos(angle), std::sin(angle)};
}
} // namespace

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const {
    const int h = Graphics::screenHeight();
    // A screen height of zero would divide by zero, so the design ratio 1152 / 2048 = 0.5625
    // stands in.
    return h > 0 ? float(Graphics::screenWidth()) / float(h) : kDesignWidth / kDesignHeight;
}

int Camera::pixelWidth() const { return Graphics::screenWidth(); }
int Camera::pixelHeight() const { return Graphics::screenHeight(); }

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Placement pl = PlacementOf(*this);
    const float ppu = float(pixelHeight()) / visibleHeight();
    const float dx = world.x - pl.x, dy = world.y - pl.y;
    // Rotates by minus the camera angle. With the camera at 90 degrees (cos 0, sin 1), a point 10
    // units above it gives lx = 10, ly = 0 and so appears to the right.
    const float lx = dx * pl.cosA + dy * pl.sinA, ly = -dx * pl.sinA + dy * pl.cosA;
    return {(lx + visibleWidth() * 0.5f) * ppu, (ly + orthographicSize) * ppu, world.z - pl.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Placement pl = PlacementOf(*this);
    const float ppu = float(pixelHeight()) / visibleHeight();
    // Written as a negated test so that NaN is caught as well as zero; dividing by either would
    // spoil the result.
    if (!(ppu > 0.0f)) return {pl.x, pl.y, pl.z + screen.z};
    const float lx = screen.x / ppu - visibleWidth() * 0.5f, ly = screen.y / ppu - orthographicSize;
    return {pl.x + lx * pl.cosA - ly * pl.sinA, pl.y + lx * pl.sinA + ly * pl.cosA, pl.z + screen.z};
}

CameraView Camera::MakeView() const {
    const Placement pl = PlacementOf(*this);
    const PixelRect vp = Graphics::viewport();
    CameraView v;
    v.centerX = pl.x;
    v.centerY = pl.y;
    v.centerZ = pl.z;
    v.cosAngle = pl.cosA;
    v.sinAngle = pl.sinA;
    v.halfHeight = orthographicSize;
    v.halfWidth = visibleWidth() * 0.5f;
    v.pixelsPerUnit = vp.height > 0 ? float(vp.height) / visibleHeight() : 0.0f;
    v.viewportX = float(vp.x);
    v.viewportY = float(vp.y);
    v.viewportW = float(vp.width);
    v.viewportH = float(vp.height);
    // Half extents of the upright rectangle around the rotated view: at 90 degrees, 576 x 1024
    // becomes ex = 1024, ey = 576.
    const float ex = std::fabs(v.halfWidth * pl.cosA) + std::fabs(v.halfHeight * pl.sinA);
    const float ey = std::fabs(v.halfWidth * pl.sinA) + std::fabs(v.halfHeight * pl.cosA);
    v.minX = pl.x - ex;
    v.maxX = pl.x + ex;
    v.minY = pl.y - ey;
    v.maxY = pl.y + ey;
    return v;
}

void Camera::OnEnable() {
    auto& cams = Cameras();
    if (std::find(cams.begin(), cams.end(), this) == cams.end()) cams.push_back(this);
}

void Camera::OnDisable() {
    auto& cams = Cameras();
    // Erasing this way keeps the remaining cameras in order, which main() relies on.
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

void Camera::Reset() { Cameras().clear(); }

} // namespace gf
