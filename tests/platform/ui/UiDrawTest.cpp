// What the canvases put on screen (headless software drawing), the text widget's layout
// lifecycle, and the tween hooks of UI elements.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"
#include "platform/Texture.h"
#include "platform/ui/EventSystem.h"
#include "platform/Image.h"
#include "platform/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"
#include "UiTestKit.h"

namespace gf {
namespace {

using namespace uitest;

// Builds a small UI tree on a new canvas, runs frames with drawing switched on, then checks pixels
// or widget state. SetUp makes the canvas, and PixelAt links canvas units to the picture: it
// captures the last frame, maps the point through root_ and returns the colour there. A change to
// the tree shows up in PixelAt only after another frame has run. The draw-every-frame switch
// belongs to Graphics rather than to the fixture, so TearDown turns it off before the base class
// cleans up.
class UiDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Graphics::SetDrawEveryFrame(true);
        canvas_ = MakeCanvas("Canvas");
        root_ = canvas_->rectTransform();
    }
    void TearDown() override {
        Graphics::SetDrawEveryFrame(false);
        EngineTest::TearDown();
    }
    // Pixel at a canvas point (units from the canvas centre) of the last frame, as 0xRRGGBBAA.
    uint32_t PixelAt(Vector2 canvasPoint) {
        Image frame;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(Graphics::CaptureLastFrame(frame));
        const Vector2 s = ToScreen(root_, canvasPoint);
        // Images count rows from the top; screen points from the bottom.
        return frame.GetPixel(static_cast<int>(s.x), frame.height() - 1 - static_cast<int>(s.y));
    }
    static int R(uint32_t p) { return static_cast<int>(p >> 24); }
    static int G(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
    static int B(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }

    Canvas* canvas_ = nullptr;
    RectTransform* root_ = nullptr;
};

TEST_F(UiDrawTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    // Red spans x -300 to 100 and Blue -100 to 300, so -250 hits only Red, 250 only Blue, and 0
    // lies in both.
    MakeImage("Red", root_, {-100, 0}, {400, 400}, Color{1, 0, 0, 1});
    MakeImage("Blue", root_, {100, 0}, {400, 400}, Color{0, 0, 1, 1});
    RunFrames(1);
    // The shift drops the alpha byte, so 0xFF0000FF compares as 0xFF0000.
    EXPECT_EQ(PixelAt({-250, 0}) >> 8, 0xFF0000u);
    EXPECT_EQ(PixelAt({0, 0}) >> 8, 0x0000FFu);   // overlap: the later sibling
    EXPECT_EQ(PixelAt({250, 0}) >> 8, 0x0000FFu);
    EXPECT_EQ(PixelAt({0, 500}) >> 8, 0x000000u);  // nothing there

    // A canvas of higher order covers this one wherever they overlap.
    Canvas* top = MakeCanvas("Top", RenderMode::ScreenSpaceOverlay, 3);
    MakeImage("Green", top->rectTransform(), {-250, 0}, {100, 100}, Color{0, 1, 0, 1});
    RunFrames(1);
    EXPECT_EQ(PixelAt({-250, 0}) >> 8, 0x00FF00u);
}

TEST_F(UiDrawTest, GroupAlphaBlendsAndMasksClipTheirChildren) {
    GameObject* faded = MakeImage("White", root_, {-300, 0}, {200, 200}, Color{1, 1, 1, 1})->gameObject();
    // White at half alpha over black gives about 127.5 per channel; the tolerance of 3 below
    // absorbs rounding.
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;

    // The mask covers x 150 to 250 and y -50 to 50, while Big reaches x -100 to 500 and y -300 to
    // 300. The two black probes lie inside Big, one past the mask's top edge and one past its
    // right edge.
    RectTransform* mask = MakeRect("Mask", root_, {200, 0}, {100, 100});
    mask->gameObject()->AddComponent<RectMask2D>();
    MakeImage("Big", mask, {0, 0}, {600, 600}, Color{0, 1, 0, 1});
    RunFrames(1);
    EXPECT_NEAR(G(PixelAt({-300, 0})), 128, 3);
    EXPECT_EQ(PixelAt({200, 0}) >> 8, 0x00FF00u);
    EXPECT_EQ(PixelAt({200, 120}) >> 8, 0x000000u);  // inside Big, outside the mask
    EXPECT_EQ(PixelAt({330, 0}) >> 8, 0x000000u);
}

TEST_F(UiDrawTest, TextDrawsGlyphsInItsColourAndTagColours) {
    RectTransform* rt = MakeRect("Label", root_, {0, 0}, {1000, 300});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetFontSize(200);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetText("<color=#ff0000>I</color>I");
    text->SetColor(Color{0, 0, 1, 1});
    RunFrames(1);
    const TextLayout& l = text->cachedTextGenerator();
    ASSERT_EQ(l.quads().size(), 2u);
    const float scale = canvas_->scaleFactor();
    // Quads are in generator pixels, so dividing by the scale gives canvas units, which PixelAt
    // scales again. The label sits at the canvas centre, so its local points are also canvas
    // points.
    auto centreOf = [&](const TextQuad& q) {
        return Vector2{(q.left + q.right) * 0.5f / scale, (q.bottom + q.top) * 0.5f / scale};
    };
    const uint32_t red = PixelAt(centreOf(l.quads()[0]));
    const uint32_t blue = PixelAt(centreOf(l.quads()[1]));
    EXPECT_GT(R(red), 200);
    EXPECT_LT(B(red), 40);
    EXPECT_GT(B(blue), 200);
    EXPECT_LT(R(blue), 40);
    // Fading the element fades the tagged part too.
    text->SetTweenAlpha(0.0f);
    RunFrames(1);
    EXPECT_EQ(PixelAt(centreOf(l.quads()[0])) >> 8, 0x000000u);
}

TEST_F(UiDrawTest, TextLayoutIsStaleUntilTheCanvasUpdatesAndUsesCanvasPixels) {
    RectTransform* rt = MakeRect("Label", root_, {0, 0}, {400, 200});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("one two three four five six");
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 0);
    // Lays the text out at once, without running a frame.
    Canvas::ForceUpdateCanvases();
    const TextLayout& l = text->cachedTextGenerator();
    // Copied as a number so that it can be compared after the text has changed.
    const int lines = l.lineCount();
    EXPECT_GE(lines, 2);
    // Generator pixels are canvas units times the scale factor (0.5 on the 576-pixel screen).
    const float scale = canvas_->scaleFactor();
    // The rect is 200 high around its centre, so its top is at 100 units, or 50 generator pixels
    // at scale 0.5. In the same way the left edge is at -200 units, or -100 pixels.
    EXPECT_NEAR(l.lines()[0].topY / scale, 100.0f, 1.0f);
    EXPECT_NEAR(l.characters()[0].cursorPos.x / scale, -200.0f, 1.0f);

    text->SetText("one");
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), lines);  // still the old layout
    RunFrames(1);
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 1);
    // A wider rect re-lays out on its own.
    text->SetText("one two three four five six");
    rt->SetSizeDelta(Vector2{4000, 200});
    RunFrames(1);
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 1);
    // The words need more than the old 400-unit width, which is why they wrapped before.
    EXPECT_GT(text->preferredWidth(), 400.0f);
}

TEST_F(UiDrawTest, TweensDriveAlphaColourAndAnchoredPosition) {
    UIImage* img = MakeImage("Img", root_, {0, 0}, {100, 100});
    auto* group = img->gameObject()->AddComponent<CanvasGroup>();
    RectTransform* rt = img->rectTransform();
    RectTransform* labelRect = MakeRect("Label", root_, {0, 300}, {300, 100});
    auto* text = labelRect->gameObject()->AddComponent<Text>();

    Tween::Alpha(img, 0.25f, 0.5f);
    Tween::ColorTo(text, Color{1, 0, 0, 1}, 0.5f);
    Tween::Alpha(group, 0.0f, 0.5f);
    Tween::MoveAnchored(rt, Vector3{120, -40, 0}, 0.5f);
    // Halfway through the 0.5 s tweens. The checks only ask for a value strictly between start and
    // end, so they do not depend on the easing curve.
    RunSeconds(0.25f);
    EXPECT_GT(img->color().a, 0.25f);
    EXPECT_LT(img->color().a, 1.0f);
    // 0.75 s have now passed, beyond the 0.5 s duration, so the end values must be reached.
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(img->color().a, 0.25f);
    EXPECT_FLOAT_EQ(text->color().g, 0.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_NEAR(rt->anchoredPosition().x, 120.0f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, -40.0f, 1e-3f);
}

// A sprite of one colour, w x h pixels.
std::shared_ptr<Sprite> SolidSprite(int w, int h, uint32_t rgba) {
    return Sprite::FromTexture(Texture::FromImage(Image(w, h, rgba)), 1.0f, "solid");
}

TEST_F(UiDrawTest, PreserveAspectLetterboxesTheSpriteInsideTheRect) {
    UIImage* img = MakeImage("Wide", root_, {0, 0}, {400, 400});
    img->sprite = SolidSprite(4, 2, 0xFF0000FFu);
    img->preserveAspect = true;
    // The 4 x 2 sprite grows by the smaller of 400/4 and 400/2, which is 100, giving 400 x 200
    // centred from y -100 to 100. The probe at y 150 therefore falls in the empty band until the
    // aspect is released.
    const Rect drawn = img->DrawnRect();
    EXPECT_FLOAT_EQ(drawn.width, 400.0f);
    EXPECT_FLOAT_EQ(drawn.height, 200.0f);
    EXPECT_FLOAT_EQ(drawn.y, -100.0f);
    RunFrames(1);
    EXPECT_EQ(PixelAt({0, 0}) >> 8, 0xFF0000u);
    EXPECT_EQ(PixelAt({0, 150}) >> 8, 0x000000u);
    img->preserveAspect = false;
    RunFrames(1);
    EXPECT_EQ(PixelAt({0, 150}) >> 8, 0xFF0000u);
}

TEST_F(UiDrawTest, SpriteSwapShowsThePressedAndDisabledSprites) {
    Button* b = MakeButton("Swap", root_, {0, 0}, {300, 300});
    b->transition = Selectable::Transition::SpriteSwap;
    b->spriteState.pressedSprite = SolidSprite(2, 2, 0x00FF00FFu);
    b->spriteState.disabledSprite = SolidSprite(2, 2, 0x808080FFu);
    auto* img = dynamic_cast<UIImage*>(b->targetGraphic());
    ASSERT_NE(img, nullptr);
    img->sprite = SolidSprite(2, 2, 0x0000FFFFu);
    RunFrames(1);
    EXPECT_EQ(PixelAt({0, 0}) >> 8, 0x0000FFu);
    EventSystem::PointerDown(ScreenCentre(b));
    RunFrames(1);
    EXPECT_EQ(img->overrideSprite, b->spriteState.pressedSprite);
    EXPECT_EQ(PixelAt({0, 0}) >> 8, 0x00FF00u);
    EventSystem::PointerUp(ScreenCentre(b));
    // No frame runs between the release and this check, so the override must be cleared during the
    // event itself. The same holds for the disabled sprite below.
    EXPECT_EQ(img->overrideSprite, nullptr);
    b->SetInteractable(false);
    EXPECT_EQ(img->overrideSprite, b->spriteState.disabledSprite);
}

TEST_F(UiDrawTest, WorldSpaceCanvasDrawsInTheWorldAndTakesTouchesThroughTheCamera) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->backgroundColor = Color{0, 0, 0, 1};
    // Hides the fixture's canvas so that only the world canvas is left to draw and take taps.
    canvas_->gameObject()->SetActive(false);

    GameObject* worldCanvas = GameObject::Create("WorldCanvas");
    auto* rt = worldCanvas->AddComponent<RectTransform>();
    rt->SetSizeDelta(Vector2{400, 400});
    // The canvas covers x 100 to 500 in the world, off centre, so a position that ignored the
    // camera would miss it.
    rt->SetPosition(Vector3{300, 0, 0});
    worldCanvas->AddComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
    int clicks = 0;
    Button* b = MakeButton("WorldButton", rt, {0, 0}, {400, 400}, &clicks);
    dynamic_cast<UIImage*>(b->targetGraphic())->SetColor(Color{1, 1, 0, 1});
    RunFrames(1);
    // PixelAt maps through the fixture's screen-space canvas, so the pixel is found through the
    // camera here, with the same row flip.
    const Vector3 screen = cam->GetComponent<Camera>()->WorldToScreenPoint(Vector3{300, 0, 0});
    Image frame;
    ASSERT_TRUE(Graphics::CaptureLastFrame(frame));
    const uint32_t p = frame.GetPixel(static_cast<int>(screen.x), frame.height() - 1 - static_cast<int>(screen.y));
    EXPECT_EQ(p >> 8, 0xFFFF00u);
    EventSystem::Tap(Vector2{screen.x, screen.y});
    EXPECT_EQ(clicks, 1);
    // A point near the bottom-left corner of the screen is off the button, so the count stays at
    // 1.
    EventSystem::Tap(Vector2{5, 5});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace gf
