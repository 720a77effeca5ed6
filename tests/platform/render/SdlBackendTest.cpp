// The SDL backend on SDL's "dummy" video driver (no display needed): the SDL renderer gives the
// software rasterizer's picture, SDL events reach Input, and the window state is remembered.

#include "RenderTestUtil.h"

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace gf {
namespace {

// These tests run the engine on a real SDL backend and check both directions: what it draws, and
// what its events do to Input and components. StartSdl must come first, as it creates the window
// and hands the backend to the engine. Events are pushed into SDL's own queue and take effect when
// the backend is polled, either directly or by running a frame. The data folder is emptied for
// each test, so no saved window state carries over.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this when its video part starts, so it must be set before the backend is
        // created.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::string(GF_BUILD_DIR) + "/test-tmp/SdlBackendTest." + info->name();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override {
        Engine::Reset();
        EngineConfig config;
        config.dataDir = dataDir;
        // Starting the engine on another backend makes it let go of the SDL one.
        Engine::Init(config, std::make_unique<HeadlessBackend>());  // releases the window
        Engine::Reset();
    }
    // Returns false if the backend cannot be created or the engine does not start, so callers
    // assert on it before doing anything else.
    bool StartSdl(int w, int h) {
        BackendOptions options;
        options.width = w;
        options.height = h;
        options.vsync = false;
        auto backend = SdlBackend::Create(options);
        if (!backend) return false;
        // Taken before ownership moves to the engine. It is borrowed and is valid only while the
        // engine keeps this backend.
        sdl = backend.get();
        EngineConfig config;
        config.dataDir = dataDir;
        config.seed = 1;
        return Engine::Init(config, std::move(backend));
    }
    // The orders 0, 1 and 2 fix what covers what, and the tinted, translucent, rotated sprite
    // brings blending and slanted edges into the comparison.
    void BuildScene() {
        test::MakeCamera();
        test::MakeSpriteObject("Blue", test::SolidSprite(0x0000FFFF, 300, 300), {0, 0, 0});
        test::MakeSpriteObject("Red", test::SolidSprite(0xFF0000FF, 100, 100), {-200, 100, 0}, "Default", 1);
        auto* glass = test::MakeSpriteObject("Glass", test::SolidSprite(0xFFFFFF80, 200, 120), {150, -150, 0}, "Default", 2);
        glass->color = Color(0.2f, 1.0f, 0.4f, 1.0f);
        glass->transform()->SetEulerAngles({0, 0, 20});
    }
    std::string dataDir;
    SdlBackend* sdl = nullptr;
};

TEST_F(SdlBackendTest, SdlRendererDrawsTheSamePictureAsTheSoftwareRasterizer) {
    ASSERT_TRUE(StartSdl(288, 512));
    ASSERT_EQ(Graphics::targetWidth(), 288);
    BuildScene();
    Engine::RunFrame();
    Image windowed;
    // Names the frame that the next call runs, so that its pixels are kept for CaptureLastFrame.
    Graphics::RequestScreenshot(dataDir + "/sdl.png", Time::frameCount() + 1);
    Engine::RunFrame();
    ASSERT_TRUE(Graphics::CaptureLastFrame(windowed));

    EngineConfig config;
    config.dataDir = dataDir;
    BackendOptions options;
    options.width = 288;
    options.height = 512;
    // Replaces the SDL backend, so sdl must not be used after this. The size is the same, so the
    // pictures can be compared pixel by pixel.
    Engine::Init(config, std::make_unique<HeadlessBackend>(options));
    Graphics::SetDrawEveryFrame(true);
    BuildScene();
    Engine::RunFrame();
    Image headless;
    ASSERT_TRUE(Graphics::CaptureLastFrame(headless));
    ASSERT_EQ(windowed.width(), headless.width());
    ASSERT_EQ(windowed.height(), headless.height());

    // Edges may fall on the other side of a pixel centre; everything else must agree.
    int far = 0;
    for (int y = 0; y < headless.height(); ++y)
        for (int x = 0; x < headless.width(); ++x) {
            const uint32_t a = windowed.GetPixel(x, y), b = headless.GetPixel(x, y);
            int worst = 0;
            // The largest difference among red, green and blue; alpha is left out.
            for (int s : {24, 16, 8}) worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
            far += worst > 8;
        }
    // Fewer than 1474 of the 147456 pixels may differ that much, which leaves room for edges but
    // not for a misplaced or wrongly blended sprite.
    EXPECT_LT(far, headless.width() * headless.height() / 100) << "pixels that differ by more than 8 levels";
    EXPECT_EQ(windowed.GetPixel(144, 256) & 0xFFFFFF00u, 0x0000FF00u);  // blue in the middle
}

TEST_F(SdlBackendTest, KeyAndMouseEventsReachInput) {
    ASSERT_TRUE(StartSdl(288, 512));
    Engine::RunFrame();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 200;
    click.button.y = 100;  // window y down: 412 px above the bottom
    SDL_PushEvent(&click);
    std::vector<AppEvent> events;
    // Polled directly instead of through a frame, so the pressed-just-now states are read before
    // another frame can clear them.
    sdl->PollEvents(events);
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::LeftTapPressed());
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_FLOAT_EQ(Input::pointerPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(Input::pointerPosition().y, 412.0f);
    // x = 200 lies beyond the middle at 144. LeftTapPressed holds for the same click, so the two
    // do not exclude each other.
    EXPECT_TRUE(Input::RightTapPressed());  // the click was on the right half
}

TEST_F(SdlBackendTest, WideWindowLetterboxesAndMapsClicksIntoTheGameView) {
    ASSERT_TRUE(StartSdl(400, 400));
    Engine::RunFrame();
    const PixelRect view = Graphics::viewport();
    // The game view keeps 9:16, so a height of 400 gives a width of 400 * 9 / 16 = 225. The rest
    // is split between two bars: 175 / 2 = 87.5, cut to 87.
    EXPECT_EQ(view.width, 225);
    EXPECT_EQ(view.x, 87);
    // Press and release arrive in the same poll, so pointerDown has to report the press even
    // though the button is up again.
    auto click = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    };
    std::vector<AppEvent> events;
    click(20, 200);  // in the left bar
    sdl->PollEvents(events);
    EXPECT_FALSE(Input::pointerDown());
    click(87 + 10, 390);  // 10 px in from the view's left, 10 px above its bottom
    sdl->PollEvents(events);
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_FLOAT_EQ(Input::pointerPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(Input::pointerPosition().y, 10.0f);
    EXPECT_TRUE(Input::LeftTapPressed());
}

// Records the application callbacks it receives.
class AppProbe : public Component {
public:
    void OnApplicationFocus(bool focused) override { calls += focused ? "F+" : "F-"; }
    void OnApplicationPause(bool paused) override { calls += paused ? "P+" : "P-"; }
    // One string keeps the order of the callbacks as well as their number.
    std::string calls;
};

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

TEST_F(SdlBackendTest, FocusAndMinimiseReachComponentsAsFocusAndPause) {
    ASSERT_TRUE(StartSdl(288, 512));
    auto* probe = GameObject::Create("Probe")->AddComponent<AppProbe>();
    Engine::RunFrame();
    // A held key is needed to see that losing focus releases it.
    Input::FeedKey(Key::Left, true);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Engine::RunFrame();
    EXPECT_EQ(probe->calls, "F-P+");
    EXPECT_FALSE(Input::GetKey(Key::Left));  // focus loss releases held keys
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already paused: nothing new
    // Focus returns while the window is still minimised, so the pause lasts until the restore
    // event below.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Engine::RunFrame();
    EXPECT_EQ(probe->calls, "F-P+F+");
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    Engine::RunFrame();
    EXPECT_EQ(probe->calls, "F-P+F+P-");
}

// The check looks for the exact text, including the space after the colon, so it also depends on
// how the JSON is formatted.
TEST_F(SdlBackendTest, WindowSizeIsRememberedInTheDataFolder) {
    ASSERT_TRUE(StartSdl(300, 533));
    Engine::RunFrame();
    Engine::Shutdown();  // closes the window, writing its state
    auto text = Files::Read(dataDir + "/window.json");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\"width\": 300"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"height\": 533"), std::string::npos) << *text;
}

} // namespace
} // namespace gf
