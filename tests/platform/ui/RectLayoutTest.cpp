// Anchored layout: RectTransform maths, the canvas scaler and aspect-ratio fitting, checked in
// screen pixels under several screen sizes.
#include <gtest/gtest.h>

#include "platform/Graphics.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

using uitest::MakeCanvas;
using uitest::MakeRect;

// Builds small trees of rects, reads back where they landed and compares that with worked numbers.
// The tests of plain rects hang children under a parent of fixed size, so no canvas or screen
// takes part. The canvas tests set the target size first and then call Canvas::UpdateCanvases,
// because the scale factor and the root rect come out of that update, and positions read earlier
// would belong to the previous screen. The scaler formula is also tested alone, with the screen
// size passed in as an argument.
class RectLayoutTest : public EngineTest {};

// Each axis is its own non-fatal check, so one run can report both x and y. Callers also pass
// localPosition(), of which only x and y are compared. A failure is reported at these lines, not
// at the caller's.
void ExpectNear(Vector2 actual, Vector2 expected, float tol = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST_F(RectLayoutTest, RectTransformPlacesByAnchorsPivotAndSize) {
    // Parent 400 x 300 centred pivot: its rect spans (-200,-150)..(200,150).
    GameObject* root = GameObject::Create("root");
    auto* parent = root->AddComponent<RectTransform>();
    parent->SetSizeDelta(Vector2{400, 300});

    // The first five fields go into MakeRect and the last three are expected results. localPos is
    // the child's pivot measured from the parent's pivot. rectMin is measured from the child's own
    // pivot, so it equals -pivot * size: a pivot of (1, 1) with size (100, 50) gives (-100, -50).
    struct Case {
        Vector2 amin, amax, pivot, pos, size;
        Vector2 localPos, rectMin, rectSize;
    };
    const Case cases[] = {
        // Point anchors at the centre: sizeDelta is the size, pos is the offset from the centre.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {10, 20}, {-50, -25}, {100, 50}},
        // Top-right corner, pivot top-right, pulled in by (-20, -30).
        {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {180, 120}, {-100, -50}, {100, 50}},
        // Stretched horizontally at the bottom: width = parent width + sizeDelta.x.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-40, 60}, {0, -110}, {-180, 0}, {360, 60}},
        // Full stretch with a lower-left pivot: the reference point is the parent's min corner.
        {{0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}, {-195, -145}, {0, 0}, {390, 290}},
    };
    // Every round adds one more child to the same parent. Placement depends on the parent's rect
    // and not on siblings, so earlier cases do not disturb later ones.
    for (const Case& c : cases) {
        RectTransform* rt = MakeRect("child", parent, c.pos, c.size, c.amin, c.amax, c.pivot);
        ExpectNear(rt->localPosition(), c.localPos);
        ExpectNear(rt->rect().min(), c.rectMin);
        ExpectNear(rt->rect().size(), c.rectSize);
        ExpectNear(rt->anchoredPosition(), c.pos);
        // offsetMin/offsetMax are the corners relative to the anchor corners.
        const Vector2 amin{-200 + c.amin.x * 400, -150 + c.amin.y * 300};
        // The child's lower-left corner in parent space, minus the lower anchor corner. For the
        // bottom-stretched case x is 0 - 180 + 200 = 20 and y is -110 + 0 + 150 = 40.
        ExpectNear(rt->offsetMin(), Vector2{c.localPos.x + c.rectMin.x - amin.x, c.localPos.y + c.rectMin.y - amin.y});
    }
}

TEST_F(RectLayoutTest, MovingTheTransformMovesTheAnchoredPositionAndOffsetsRoundTrip) {
    GameObject* root = GameObject::Create("root");
    auto* parent = root->AddComponent<RectTransform>();
    parent->SetSizeDelta(Vector2{400, 300});
    RectTransform* rt = MakeRect("child", parent, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // Offsets and sizeDelta describe the same rect: sizeDelta is offsetMax - offsetMin = (-40,
    // -60), which leaves 360 x 240 of the 400 x 300 parent. The centred pivot then sits at the
    // mean of the two offsets, (-10, -10), where the move below starts.
    rt->SetOffsetMin(Vector2{10, 20});
    rt->SetOffsetMax(Vector2{-30, -40});
    ExpectNear(rt->rect().size(), Vector2{360, 240});
    ExpectNear(rt->offsetMin(), Vector2{10, 20});
    ExpectNear(rt->offsetMax(), Vector2{-30, -40});

    // Tweens and plain code move localPosition; anchoredPosition follows it.
    rt->SetLocalPosition(rt->localPosition() + Vector3{7, -3, 0});
    ExpectNear(rt->anchoredPosition(), Vector2{-10 + 7, -10 - 3});

    // The anchors stay stretched, so a width of 100 has to be stored as the difference from the
    // parent's width: 100 - 400 = -300.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_NEAR(rt->rect().width, 100, 0.01f);
    EXPECT_NEAR(rt->sizeDelta().x, -300, 0.01f);
}

TEST_F(RectLayoutTest, ChildrenKeepAnchoredPositionWhenTheParentResizes) {
    GameObject* root = GameObject::Create("root");
    auto* parent = root->AddComponent<RectTransform>();
    parent->SetSizeDelta(Vector2{400, 300});
    RectTransform* panel = MakeRect("panel", parent, {0, 0}, {-20, -20}, {0, 0}, {1, 1});
    RectTransform* badge = MakeRect("badge", panel, {-5, -5}, {40, 40}, {1, 1}, {1, 1}, {1, 1});

    // No update call comes between this resize and the reads, yet the new size must reach the
    // badge through two levels. The panel becomes 800 - 20 by 600 - 20, which puts its top-right
    // corner at (390, 290) from its centre.
    parent->SetSizeDelta(Vector2{800, 600});
    ExpectNear(panel->rect().size(), Vector2{780, 580});
    ExpectNear(badge->anchoredPosition(), Vector2{-5, -5});
    // The badge's top-right corner stays 5 units inside the panel's top-right corner.
    ExpectNear(badge->localPosition(), Vector2{390 - 5, 290 - 5});
}

TEST_F(RectLayoutTest, ScalerFormulaMatchesLogBlendExpandAndShrink) {
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = Vector2{1152, 2048};
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        Vector2 screen;
        float scale;
    };
    // Against the 1152 x 2048 reference, a 2304 x 1024 screen has a width ratio of 2 and a height
    // ratio of 0.5. Expand takes the smaller and Shrink the larger. Match 0 uses the width alone,
    // so a height of 1000 changes nothing.
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, {576, 1024}, 0.5f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, {1152, 1000}, 1.0f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, {1152, 1024}, 0.5f},
        // Half way in log space: sqrt(2 * 0.5) = 1.
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, {2304, 1024}, 1.0f},
        {CanvasScaler::ScreenMatchMode::Expand, 0.0f, {2304, 1024}, 0.5f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0.0f, {2304, 1024}, 2.0f},
    };
    for (const Case& c : cases) {
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScale(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " m=" << c.match;
    }
    // Constant pixel size ignores the screen, and a factor of zero comes out as the floor of 0.01.
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 0.0f;
    EXPECT_FLOAT_EQ(s.ComputeScale(Vector2{100, 100}), 0.01f);
}

TEST_F(RectLayoutTest, AnchoredElementsLandOnTheSameDesignSpotAtEveryScreenSize) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* root = canvas->rectTransform();
    RectTransform* badge = MakeRect("badge", root, {-20, -30}, {100, 50}, {1, 1}, {1, 1}, {1, 1});
    RectTransform* panel = MakeRect("panel", root, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    panel->SetOffsetMin(Vector2{10, 20});
    panel->SetOffsetMax(Vector2{-10, -20});

    // All three screens have the reference's 9:16 shape, so the root stays 1152 x 2048 units while
    // the scale changes. At 720 x 1280 the scale is 0.625 and the badge's corner lands at (707.5,
    // 1261.25) pixels.
    for (Vector2 screen : {Vector2{576, 1024}, Vector2{1152, 2048}, Vector2{720, 1280}}) {
        Graphics::SetTargetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Canvas::UpdateCanvases();
        const float scale = screen.x / 1152.0f;
        EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-5f);
        ExpectNear(root->rect().size(), Vector2{1152, 2048}, 0.05f);
        Vector3 c[4];
        // Corners start at the bottom left, so index 0 is bottom left and index 2 is top right.
        badge->GetWorldCorners(c);
        // Top-right corner of the badge, in screen pixels.
        ExpectNear(Vector2{c[2].x, c[2].y}, Vector2{(1152 - 20) * scale, (2048 - 30) * scale}, 0.05f);
        panel->GetWorldCorners(c);
        ExpectNear(Vector2{c[0].x, c[0].y}, Vector2{10 * scale, 20 * scale}, 0.05f);
        ExpectNear(Vector2{c[2].x, c[2].y}, Vector2{screen.x - 10 * scale, screen.y - 20 * scale}, 0.05f);
    }

    // Matching the height with a wider reference changes the canvas width, and the stretched
    // panel follows it.
    auto* scaler = canvas->gameObject()->GetComponent<CanvasScaler>();
    // The height now gives 1024 / 1024 = 1, whereas matching the width would give 0.576, so the
    // result shows which axis was used.
    scaler->referenceResolution = Vector2{1000, 1024};
    scaler->matchWidthOrHeight = 1.0f;
    Graphics::SetTargetSize(576, 1024);
    Canvas::UpdateCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
    ExpectNear(panel->rect().size(), Vector2{576 - 20, 1024 - 40}, 0.05f);
}

TEST_F(RectLayoutTest, ACanvasOnAPlainObjectGetsARectFittedToTheScreen) {
    GameObject* go = GameObject::Create("Bare");
    go->transform()->SetLocalPosition(Vector3{3, 4, 0});
    auto* canvas = go->AddComponent<Canvas>();
    // Fatal, because the lines below dereference the rect.
    ASSERT_NE(canvas->rectTransform(), nullptr);
    Graphics::SetTargetSize(576, 1024);
    Canvas::UpdateCanvases();
    // No scaler: one canvas unit per pixel, centred on the screen.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    ExpectNear(canvas->rectTransform()->rect().size(), Vector2{576, 1024});
    // The position set before the canvas was added, (3, 4), is replaced by the screen centre.
    ExpectNear(canvas->rectTransform()->localPosition(), Vector2{288, 512});
}

TEST_F(RectLayoutTest, AspectRatioFitterModes) {
    GameObject* root = GameObject::Create("root");
    auto* parent = root->AddComponent<RectTransform>();
    parent->SetSizeDelta(Vector2{400, 200});
    struct Case {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        Vector2 size;  // expected rect size
    };
    const Case cases[] = {
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 2.0f, {100, 50}},
        {AspectRatioFitter::AspectMode::HeightControlsWidth, 2.0f, {120, 60}},
        // 1:1 inside 400 x 200: fit gives 200 x 200, envelope 400 x 400.
        {AspectRatioFitter::AspectMode::FitInParent, 1.0f, {200, 200}},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 1.0f, {400, 400}},
        {AspectRatioFitter::AspectMode::FitInParent, 4.0f, {400, 100}},
        // Ratios are clamped to [0.001, 1000].
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 0.0f, {100, 100000}},
    };
    for (const Case& c : cases) {
        // The non-zero position makes the later check for (0, 0) meaningful.
        RectTransform* rt = MakeRect("fitted", parent, {13, 7}, {100, 60});
        auto* f = rt->gameObject()->AddComponent<AspectRatioFitter>();
        f->aspectMode = c.mode;
        f->aspectRatio = c.ratio;
        f->Apply();
        // Near 100000 neighbouring floats are about 0.008 apart, so the default tolerance of 0.01
        // would leave almost no room for rounding.
        ExpectNear(rt->rect().size(), c.size, 0.5f);
        // These two modes also take over position and anchors, centring the rect in its parent.
        if (c.mode == AspectRatioFitter::AspectMode::FitInParent || c.mode == AspectRatioFitter::AspectMode::EnvelopeParent) {
            ExpectNear(rt->anchoredPosition(), Vector2{0, 0});
            ExpectNear(rt->anchorMax(), Vector2{1, 1});
        }
    }
}

}  // namespace
}  // namespace gf
