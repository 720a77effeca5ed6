#pragma once
// Camera: the orthographic view of the world.
//
// The visible world height is 2 * orthographicSize world units (1024 -> 2048), the width is that
// times the screen aspect (1152 at 9:16). The camera looks along +z from its transform position:
// objects with a larger z are farther away. Rotation about z is applied; scale is ignored.
//
// Screen points are in pixels of the game view (Graphics::screenWidth() x screenHeight()),
// origin at the bottom-left, y up. A screen point's z is the distance in front of the camera:
// ScreenToWorldPoint returns world z = camera z + screen z, WorldToScreenPoint returns
// z = world z - camera z.
//
// Camera::main() is the first enabled camera (in the order they were enabled) on an active object
// tagged "MainCamera", else the first enabled camera, else null. Graphics draws the world
// through it; without one, only Screen-space and overlay items are drawn on black.

#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

// World -> target-pixel mapping for one frame; built by Graphics from the main camera.
struct CameraView {
    float centerX = 0, centerY = 0, centerZ = 0;
    float cosAngle = 1, sinAngle = 0;  // camera rotation about z
    float halfWidth = 576, halfHeight = 1024;  // visible half extents in world units
    float pixelsPerUnit = 0.5f;
    float viewportX = 0, viewportY = 0, viewportW = 576, viewportH = 1024;  // target pixels, top-left origin
    // Axis-aligned world bounds of what is visible (rotation included), for culling.
    float minX = -576, minY = -1024, maxX = 576, maxY = 1024;

    // World point to target pixels (top-left origin, y down).
    void ToTarget(float wx, float wy, float& tx, float& ty) const {
        const float dx = wx - centerX, dy = wy - centerY;
        const float lx = dx * cosAngle + dy * sinAngle, ly = -dx * sinAngle + dy * cosAngle;
        tx = viewportX + (lx + halfWidth) * pixelsPerUnit;
        ty = viewportY + (halfHeight - ly) * pixelsPerUnit;
    }
    bool Overlaps(float x0, float y0, float x1, float y1) const {
        return x1 >= minX && x0 <= maxX && y1 >= minY && y0 <= maxY;
    }
};

class Camera : public Component {
public:
    static constexpr float kDesignWidth = 1152.0f;
    static constexpr float kDesignHeight = 2048.0f;
    static constexpr float kDefaultOrthographicSize = 1024.0f;

    float orthographicSize = kDefaultOrthographicSize;  // half the visible height, world units
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    static Camera* main();

    float aspect() const;  // screen width / height
    float visibleWidth() const { return 2.0f * orthographicSize * aspect(); }
    float visibleHeight() const { return 2.0f * orthographicSize; }
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    // The mapping Graphics uses this frame (viewport from Graphics::viewport()).
    CameraView MakeView() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reset();
};

} // namespace gf
