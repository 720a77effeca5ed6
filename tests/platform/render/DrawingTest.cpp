// The draw list: sort order, batching, culling, clipping, overlay pass and frame capture.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Graphics.h"
#include "platform/RenderDevice.h"
#include "platform/Time.h"
#include "platform/Tween.h"

#include <filesystem>

namespace gf {
namespace {

// Builds small scenes of solid-colour sprites, runs frames and checks the outcome in one of three
// ways: pixels of the captured frame, the frame statistics, or the batches handed to a recording
// device. Pixel checks go through Frame and At, which turn a world position into a colour using
// the fixture's camera. A scene must therefore be set up before Frame runs, and the camera must
// belong to the current engine state. Colours are packed as 0xRRGGBBAA, so the low byte is alpha.
constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kGreen = 0x00FF00FF, kBlack = 0x000000FF;

class DrawingTest : public EngineTest {
protected:
    // Headless runs draw just the captured frames by default, so without this switch Frame would
    // have nothing to read.
    void SetUp() override {
        EngineTest::SetUp();
        Graphics::SetDrawEveryFrame(true);
        camera = test::MakeCamera();
    }
    // Each call advances the game by one step before reading the picture, so changes made
    // beforehand are visible in it. The check is non-fatal because GoogleTest's fatal assertions
    // cannot be used in a function that returns a value.
    Image Frame() {
        RunFrames(1);
        Image img;
        EXPECT_TRUE(Graphics::CaptureLastFrame(img));
        return img;
    }
    // Reads through the camera member, so a test that resets the engine must assign a new camera
    // before calling it.
    uint32_t At(const Image& img, Vector3 world) { return test::PixelAtWorld(img, *camera, world); }
    Camera* camera = nullptr;
};

// Records what Graphics hands to a device, to check batching without looking at pixels.
class RecordingDevice final : public RenderDevice {
public:
    // Holds what is needed to compare batches after the frame. The texture pointer serves for
    // identity and is not owned, and the index count stands in for the geometry, whose spans
    // merely view the caller's data.
    struct Batch {
        const Texture* texture;
        BlendMode blend;
        PixelRect clip;
        size_t indices;
    };
    // Clearing here means the list describes the latest frame, not a running total.
    bool BeginFrame(int, int, uint32_t, bool) override {
        batches.clear();
        return true;
    }
    void Draw(const Texture* t, BlendMode b, const PixelRect& clip, std::span<const Vertex>,
              std::span<const int> idx) override {
        batches.push_back({t, b, clip, idx.size()});
    }
    void EndFrame() override {}
    // No picture exists behind this device, so tests that install it look at batches and
    // statistics instead of pixels.
    bool ReadPixels(Image&) override { return false; }
    std::vector<Batch> batches;
};

// The red square reaches 50 units from the centre and the blue one 100, so (80, 80) hits blue
// alone and (300, 300) misses both.
TEST_F(DrawingTest, RedSpriteOverBlueSpriteGivesRedPixels) {
    auto blue = test::SolidSprite(kBlue, 200, 200);
    auto red = test::SolidSprite(kRed, 100, 100);
    test::MakeSpriteObject("Blue", blue, {0, 0, 0}, "Default", 0);
    test::MakeSpriteObject("Red", red, {0, 0, 0}, "Default", 1);
    const Image img = Frame();
    EXPECT_EQ(img.width(), 576);
    EXPECT_EQ(img.height(), 1024);
    EXPECT_EQ(At(img, {0, 0, 0}), kRed);
    EXPECT_EQ(At(img, {80, 80, 0}), kBlue);    // outside the red square, inside the blue one
    EXPECT_EQ(At(img, {300, 300, 0}), kBlack);  // camera background
}

// Sorting goes by layer, then by order within the layer, then by z, where the smaller z is in
// front. A is created before B, so in the cases where A should win, plain submission order would
// give the opposite result.
TEST_F(DrawingTest, SortKeysDecideWhichSpriteIsOnTop) {
    struct Case {
        const char* name;
        const char* layerA;
        int orderA;
        float zA;
        const char* layerB;
        int orderB;
        float zB;
        bool aOnTop;
    } cases[] = {
        {"later layer wins over order", "Player", -5, 0, "Terrain", 100, 0, true},
        {"order wins within a layer", "Effects", 2, 50, "Effects", 1, -50, true},
        {"nearer z wins at equal order", "Default", 0, -1, "Default", 0, 1, true},
        {"farther z loses", "Default", 0, 5, "Default", 0, 0, false},
        {"UI is the last layer", "UI", 0, 0, "PortalLines", 32767, 0, true},
        {"Background is the first", "Background", 10, 0, "Default", 0, 0, false},
    };
    auto a = test::SolidSprite(kRed, 64, 64), b = test::SolidSprite(kGreen, 64, 64);
    for (const Case& c : cases) {
        // The reset clears the previous pair, and with it the draw switch and the camera, so both
        // are set up again. The two sprites are held by shared pointers here and are reused across
        // rounds.
        Engine::Reset();
        Graphics::SetDrawEveryFrame(true);
        camera = test::MakeCamera();
        test::MakeSpriteObject("A", a, {0, 0, c.zA}, c.layerA, c.orderA);
        test::MakeSpriteObject("B", b, {0, 0, c.zB}, c.layerB, c.orderB);
        EXPECT_EQ(At(Frame(), {0, 0, 0}), c.aOnTop ? kRed : kGreen) << c.name;
    }
}

// With layer, order and z all equal, the sprite submitted later covers the earlier one, so the
// sort must keep ties in sequence.
TEST_F(DrawingTest, EqualKeysDrawInSubmissionOrder) {
    auto a = test::SolidSprite(kRed, 64, 64), b = test::SolidSprite(kGreen, 64, 64);
    test::MakeSpriteObject("First", a, {0, 0, 0});
    test::MakeSpriteObject("Second", b, {0, 0, 0});
    EXPECT_EQ(At(Frame(), {0, 0, 0}), kGreen);
}

TEST_F(DrawingTest, UnknownSortingLayerDrawsAsDefaultAndLogsOnce) {
    test::LogCapture log;
    auto a = test::SolidSprite(kRed, 64, 64), b = test::SolidSprite(kGreen, 64, 64);
    auto* r = test::MakeSpriteObject("A", a, {0, 0, 0}, "NoSuchLayer", 1);
    test::MakeSpriteObject("B", b, {0, 0, 0}, "Default", 0);
    test::MakeSpriteObject("C", a, {0, 0, 0}, "NoSuchLayer", 0);
    EXPECT_EQ(r->sortingLayerIndex(), SortingLayer::IndexOf("Default"));
    EXPECT_EQ(At(Frame(), {0, 0, 0}), kRed);  // order 1 in Default beats order 0
    // Two sprites carry the unknown name, yet it is logged once.
    EXPECT_EQ(log.Count("NoSuchLayer"), 1);
}

TEST_F(DrawingTest, SpritesOfOneTextureShareABatch) {
    RecordingDevice device;
    Graphics::SetDevice(&device);
    auto sheet = Texture::FromImage(Image(64, 64, kRed), "Sheet");
    auto left = Sprite::Create(sheet, {0, 0, 32, 64}, 0.5f, 0.5f, 1.0f, "L");
    auto right = Sprite::Create(sheet, {32, 0, 32, 64}, 0.5f, 0.5f, 1.0f, "R");
    auto other = test::SolidSprite(kBlue, 16, 16);
    // Neighbours alternate between the two halves of the sheet. They share one texture, so
    // differing rectangles do not break the batch.
    for (int i = 0; i < 10; ++i) test::MakeSpriteObject("S", i % 2 ? left : right, {float(i * 40), 0, 0});
    RunFrames(1);
    EXPECT_EQ(Graphics::lastFrameStats().items, 10);
    // The statistics leave out the camera background, which the device does receive as a batch of
    // its own; hence 1 here and 2 below.
    EXPECT_EQ(Graphics::lastFrameStats().batches, 1);
    ASSERT_EQ(device.batches.size(), 2u);  // the camera background, then the sprites
    EXPECT_EQ(device.batches[1].texture, sheet.get());
    // Ten quads of two triangles need 10 * 6 = 60 indices.
    EXPECT_EQ(device.batches[1].indices, 60u);

    // A sprite of another texture between two runs of the sheet splits them; sorted before
    // them it does not.
    auto* between = test::MakeSpriteObject("Between", other, {0, 0, 0}, "Default", 0);
    test::MakeSpriteObject("Top", left, {0, 0, 0}, "Default", 1);
    RunFrames(1);
    // The order is now ten sheet sprites, "Between", then "Top": sheet, other, sheet.
    EXPECT_EQ(Graphics::lastFrameStats().batches, 3);
    between->SetSortingOrder(-1);
    RunFrames(1);
    // At order -1 the other texture comes first, and all eleven sheet sprites form one run again.
    EXPECT_EQ(Graphics::lastFrameStats().batches, 2);
    // The device is a local object, so Graphics must let go of it before the test returns.
    Graphics::SetDevice(nullptr);
}

TEST_F(DrawingTest, SpritesOutsideTheCameraAreCulled) {
    auto s = test::SolidSprite(kRed, 32, 32);
    test::MakeSpriteObject("In", s, {500, 0, 0});
    test::MakeSpriteObject("Out", s, {700, 0, 0});      // 576 + 16 < 700 - 16: fully outside
    test::MakeSpriteObject("Edge", s, {590, 0, 0});     // overlaps the right edge
    test::MakeSpriteObject("Below", s, {0, -1100, 0});
    RunFrames(1);
    // The sprites reach 16 units from their centres. "Edge" starts at 590 - 16 = 574, inside the
    // limit of 576, while "Below" ends at -1100 + 16 = -1084, beneath -1024. Items counts what is
    // left after culling.
    EXPECT_EQ(Graphics::lastFrameStats().items, 2);
    EXPECT_EQ(Graphics::lastFrameStats().culled, 2);
}

TEST_F(DrawingTest, FlipMirrorsAboutThePivotOnly) {
    // Left half red, right half blue; pivot at the left edge.
    Image img(64, 32, kRed);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) img.SetPixel(x, y, kBlue);
    auto tex = Texture::FromImage(std::move(img));
    tex->SetFilter(TextureFilter::Nearest);
    // At 2 units per pixel the sprite is 128 wide and, with its pivot on the left, spans x from 0
    // to 128, changing colour at 64. Flipped, it spans -128 to 0 with red next to the pivot.
    auto sprite = Sprite::Create(tex, {0, 0, 64, 32}, 0.0f, 0.5f, 2.0f, "Half");
    auto* r = test::MakeSpriteObject("Flip", sprite, {0, 0, 0});
    Image frame = Frame();
    EXPECT_EQ(At(frame, {20, 0, 0}), kRed);
    EXPECT_EQ(At(frame, {100, 0, 0}), kBlue);
    EXPECT_EQ(At(frame, {-20, 0, 0}), kBlack);
    r->flipX = true;
    frame = Frame();
    EXPECT_EQ(At(frame, {-20, 0, 0}), kRed);    // now extends to the left of the pivot
    EXPECT_EQ(At(frame, {-100, 0, 0}), kBlue);
    EXPECT_EQ(At(frame, {20, 0, 0}), kBlack);
    // Flipping must not go through the transform, where a negative scale would also affect
    // children.
    EXPECT_EQ(r->transform()->localScale(), Vector3::one());
}

// Tint multiplies the white sprite to red, then half of it is mixed with the blue beneath: 255 *
// 0.5 = 127.5, hence the tolerance of 1. The result stays opaque.
TEST_F(DrawingTest, ColourTintAndAlphaBlend) {
    auto white = test::SolidSprite(0xFFFFFFFF, 64, 64);
    test::MakeSpriteObject("Under", test::SolidSprite(kBlue, 64, 64), {0, 0, 0});
    auto* top = test::MakeSpriteObject("Over", white, {0, 0, 0}, "Default", 1);
    top->color = Color(1.0f, 0.0f, 0.0f, 0.5f);
    const uint32_t px = At(Frame(), {0, 0, 0});
    EXPECT_NEAR(int(px >> 24), 128, 1);          // red half
    EXPECT_EQ(int((px >> 16) & 0xFF), 0);
    EXPECT_NEAR(int((px >> 8) & 0xFF), 127, 1);  // blue half
    EXPECT_EQ(int(px & 0xFF), 255);
}

TEST_F(DrawingTest, TweensFadeAndTintSpritesThroughTheirHooks) {
    auto* r = test::MakeSpriteObject("Fade", test::SolidSprite(0xFFFFFFFF, 64, 64), {0, 0, 0});
    Tween::Alpha(r, 0.0f, 0.5f);
    // Halfway through a 0.5 s fade. The next 0.3 s take it to 0.55 s, past the end, where the
    // value must be exactly 0.
    RunSeconds(0.25f);
    EXPECT_NEAR(r->color.a, 0.5f, 0.05f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(r->color.a, 0.0f);
    EXPECT_EQ(At(Frame(), {0, 0, 0}), kBlack);  // fully faded sprites are not drawn
    r->color.a = 1.0f;
    Tween::ColorTo(r, Color(1.0f, 0.0f, 0.0f, 1.0f), 0.2f);
    RunSeconds(0.3f);
    EXPECT_EQ(At(Frame(), {0, 0, 0}), kRed);
}

// The world sprite uses the last layer and a very high order, so nothing but the pass can put the
// overlay above it. At half a pixel per unit, its 400 units cover the same 200 pixel square as the
// overlay rectangle.
TEST_F(DrawingTest, ScreenSpaceOverlayDrawsOverEveryLayerAndClips) {
    test::MakeSpriteObject("World", test::SolidSprite(kRed, 400, 400), {0, 0, 0}, "UI", 32767);
    const int hook = Graphics::AddSubmitHook([] {
        DrawState st;
        st.space = DrawSpace::Screen;
        st.pass = DrawPass::Overlay;
        st.clipped = true;
        st.clip = {288, 0, 288, 1024};  // right half of the screen only
        Graphics::SubmitRect(st, 188, 412, 388, 612, 0, 0, 1, 1, Color::green());
    });
    const Image img = Frame();
    // The hook stays registered across frames, so it is removed as soon as the picture is taken.
    Graphics::RemoveSubmitHook(hook);
    // World x = -50 is pixel 288 - 25 = 263, within the rectangle but left of the clip at 288; x =
    // 50 is pixel 313, inside both.
    EXPECT_EQ(At(img, {-50, 0, 0}), kRed);   // left of the clip: the world sprite shows
    EXPECT_EQ(At(img, {50, 0, 0}), kGreen);  // overlay on top of the top sorting layer
}

TEST_F(DrawingTest, MissingTextureDrawsNothingAndLogsOnce) {
    test::LogCapture log;
    auto empty = Sprite(Texture::Create(0, 0), {0, 0, 8, 8}, 0.5f, 0.5f, 1.0f, "Ghost");
    auto* r = test::MakeSpriteObject("Ghost", std::make_shared<Sprite>(empty), {0, 0, 0});
    ASSERT_NE(r, nullptr);
    // Three frames submit the same unusable sprite, which tells one message per sprite from one
    // per frame.
    RunFrames(3);
    EXPECT_EQ(Graphics::lastFrameStats().items, 0);
    EXPECT_EQ(log.Count("Ghost"), 1);
}

TEST_F(DrawingTest, ScreenshotWritesTheRequestedFrameAsPng) {
    Graphics::SetDrawEveryFrame(false);  // the game's headless default: only captured frames
    auto* r = test::MakeSpriteObject("Mover", test::SolidSprite(kRed, 64, 64), {0, 0, 0});
    const std::string path = dataDir() + "/shot.png";
    Graphics::RequestScreenshot(path, 3);
    RunFrames(2);
    // Waiting for a requested frame does not cause the earlier ones to be drawn.
    EXPECT_FALSE(Graphics::lastFrameStats().drawn);
    r->transform()->SetPosition({200, 0, 0});  // frame 3 shows it here
    RunFrames(1);
    EXPECT_TRUE(Graphics::lastFrameStats().drawn);
    RunFrames(1);
    // The file is read after one further frame has run, not straight after the captured one.
    auto shot = Image::LoadPng(path);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width(), 576);
    EXPECT_EQ(test::PixelAtWorld(*shot, *camera, {200, 0, 0}), kRed);
    // The old position is empty, so the picture shows the third frame and not the state at the
    // time of the request.
    EXPECT_EQ(test::PixelAtWorld(*shot, *camera, {0, 0, 0}), kBlack);
}

} // namespace
} // namespace gf
