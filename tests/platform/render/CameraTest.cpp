// World <-> screen mapping of the orthographic camera and the letterboxed game view.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Camera.h"
#include "platform/Graphics.h"

namespace gf {
namespace {

// Checks the numbers that tie window pixels to world units: a target size gives a centred 9:16
// viewport, and the camera maps its 2048 unit tall view onto it. Tests that rely on exact pixels
// set the target size first, since the mapping follows it. The last test covers which camera is
// picked as the main one.
class CameraTest : public EngineTest {};

TEST_F(CameraTest, DesignViewIs1152By2048AtAnySize) {
    Camera* cam = test::MakeCamera();
    struct Case {
        int w, h;
    } cases[] = {{576, 1024}, {1152, 2048}, {540, 960}, {1080, 1920}};
    for (const Case& c : cases) {
        Graphics::SetTargetSize(c.w, c.h);
        EXPECT_NEAR(cam->visibleWidth(), 1152.0f, 2.5f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(cam->visibleHeight(), 2048.0f);
        // Top centre of the screen is half a view above the camera.
        const Vector3 top = cam->ScreenToWorldPoint({float(Graphics::screenWidth() / 2), float(Graphics::screenHeight()), 0});
        EXPECT_NEAR(top.x, 0.0f, 2.0f);
        EXPECT_NEAR(top.y, 1024.0f, 1e-3f);
    }
}

// The points include the bottom-right corner of the view, (300 + 576, -1200 - 1024), and one far
// above it, so the mapping must also invert outside the visible area and with a turned camera.
TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    Camera* cam = test::MakeCamera(300.0f, -1200.0f);
    const Vector3 worlds[] = {{0, 0, 0}, {300, -1200, 5}, {-276, 824, -3}, {876, -2224, 40}, {12.5f, 7.25f, 0}};
    for (float angle : {0.0f, 30.0f, -90.0f}) {
        cam->transform()->SetEulerAngles({0, 0, angle});
        for (const Vector3& w : worlds) {
            const Vector3 s = cam->WorldToScreenPoint(w);
            // Screen z carries depth, here world z plus 10: a point at z = 5 gives 15. Passing it
            // back is what lets the reverse mapping recover z.
            EXPECT_NEAR(s.z, w.z + 10.0f, 1e-4f);
            const Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, w.x, 1e-2f) << angle;
            EXPECT_NEAR(back.y, w.y, 1e-2f) << angle;
            EXPECT_NEAR(back.z, w.z, 1e-4f);
        }
    }
}

TEST_F(CameraTest, CameraCentreMapsToScreenCentre) {
    Camera* cam = test::MakeCamera(100.0f, 50.0f);
    Graphics::SetTargetSize(576, 1024);
    const Vector3 s = cam->WorldToScreenPoint({100.0f, 50.0f, 0.0f});
    // 576 pixels show 1152 units, half a pixel per unit, and the camera's own position lands at
    // half of 576 and half of 1024.
    EXPECT_FLOAT_EQ(s.x, 288.0f);
    EXPECT_FLOAT_EQ(s.y, 512.0f);
    // Bottom-left corner of the view.
    const Vector3 corner = cam->WorldToScreenPoint({100.0f - 576.0f, 50.0f - 1024.0f, 0.0f});
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
}

TEST_F(CameraTest, WideWindowLetterboxesTo9By16) {
    Graphics::SetTargetSize(1920, 1080);
    const PixelRect v = Graphics::viewport();
    EXPECT_EQ(v.height, 1080);
    EXPECT_EQ(v.width, 608);  // 1080 * 9 / 16 = 607.5, rounded
    EXPECT_EQ(v.x, (1920 - 608) / 2);
    EXPECT_EQ(v.y, 0);
    Graphics::SetTargetSize(1000, 3000);
    EXPECT_EQ(Graphics::viewport().width, 1000);
    // Here the width is the limit: 1000 * 16 / 9 = 1777.8, rounded to 1778, which leaves bars of
    // 611 pixels above and below.
    EXPECT_EQ(Graphics::viewport().height, 1778);
    EXPECT_EQ(Graphics::viewport().y, (3000 - 1778) / 2);
}

// The choice follows the current state. An untagged camera serves until a tagged one appears, and
// again once that one is disabled; with its object inactive too, the result is null.
TEST_F(CameraTest, MainCameraPrefersTheTaggedOne) {
    GameObject* plain = GameObject::Create("Plain");
    Camera* first = plain->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    Camera* tagged = test::MakeCamera();
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    plain->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace gf
