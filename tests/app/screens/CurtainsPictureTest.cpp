// What the player sees of the curtains and the HUD, drawn headless over the Grass backdrop. Each
// test also leaves its frame as a PNG under the test folder (screens/*.png) for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/CurtainsCanvas.h"
#include "app/LoadingScreen.h"
#include "generation/EnvironmentManager.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/SceneryTemplates.h"
#include "progression/HudCanvas.h"
#include "support/EngineTest.h"
#include "world/Player.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

class Opener : public Component {
public:
    void Run(std::function<Routine()> make) { StartRoutine(Await(std::move(make))); }

private:
    Routine Await(std::function<Routine()> make) { co_await make(); }
};

class CurtainsPictureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneryTemplates::Register();
        EnvironmentManager::Reset();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        SceneryTemplates::AttachToCamera(*cam->GetComponent<Camera>())->CreateBackgroundForEnvironment();
    }
    // Draws the next frame to screens/<name>.png (the software renderer draws only the frames
    // asked for) and keeps it for PixelAt.
    void Capture(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(TempRoot()) / "screens";
        std::filesystem::create_directories(dir);
        Graphics::RequestScreenshot((dir / (name + ".png")).string(), Time::frameCount() + 1);
        RunFrames(1);
        ASSERT_FALSE(Graphics::isScreenshotPending());
        ASSERT_TRUE(Graphics::CaptureLastFrame(frame));
    }
    // Pixel at a canvas point (design units from the centre, y up), as 0xRRGGBBAA.
    uint32_t PixelAt(float x, float y) const {
        const float s = frame.height() / 2048.0f;
        const int px = static_cast<int>(frame.width() * 0.5f + x * s);
        const int py = static_cast<int>(frame.height() * 0.5f - y * s);
        return frame.GetPixel(px, py);
    }
    static bool IsCurtainRed(uint32_t p) {
        const int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
        return r > 60 && r > g + 40 && r > b + 25;  // velvet, from its lit folds to its dark valleys
    }
    // Hidden behind a curtain: its velvet or its gold trim.
    static bool IsCovered(uint32_t p) { return IsCurtainRed(p) || IsGold(p); }
    static bool IsGold(uint32_t p) {
        const int r = int(p >> 24), g = int((p >> 16) & 0xFF), b = int((p >> 8) & 0xFF);
        return r > 190 && g > 120 && b < 120;
    }

    Image frame;
};

TEST_F(CurtainsPictureTest, ClosedCurtainsCoverTheScreenAndHalfOpenOnesShowTheMiddle) {
    CurtainsCanvasOptions options;
    options.startClosed = true;
    BLoadingScreen* screen = CurtainsCanvas::Create(options);
    auto* opener = GameObject::Create("Opener")->AddComponent<Opener>();
    RunFrames(2);
    opener->Run([screen] { return screen->ShowLoadingText(); });
    RunSeconds(0.3f);
    Capture("curtains_closed");
    for (float x : {-540.0f, -300.0f, -60.0f, 60.0f, 300.0f, 540.0f})
        for (float y : {900.0f, -300.0f, -900.0f}) EXPECT_TRUE(IsCovered(PixelAt(x, y))) << x << ", " << y;

    opener->Run([screen] { return screen->OpenCurtains(); });
    RunSeconds(0.2f + 0.2f);  // text gone, curtains halfway through their (ease-in) slide
    Capture("curtains_half_open");
    EXPECT_FALSE(IsCovered(PixelAt(0, 0)));
    EXPECT_FALSE(IsCovered(PixelAt(0, -600)));
    EXPECT_TRUE(IsCurtainRed(PixelAt(-540, 0)));
    EXPECT_TRUE(IsCurtainRed(PixelAt(540, 0)));
    RunSeconds(0.3f);
    Capture("curtains_open");
    for (float x : {-540.0f, 0.0f, 540.0f}) EXPECT_FALSE(IsCovered(PixelAt(x, 0)));
}

TEST_F(CurtainsPictureTest, HudShowsScoreCoinsAndKeysAtTheTop) {
    Player::SetCoinCountFromLoad(1250);
    Player::SetKeyCount(0);
    ScoreManager::SetCurrentScore(0);
    HudCanvas::Create();
    RunFrames(2);
    Player::SetKeyCount(2);
    ScoreManager::SetCurrentScore(37);
    RunSeconds(1.6f);  // pops over
    Capture("hud");
    // Icons sit 64 units into each pill: pills are 300 x 120, 40 units from the top-right corner.
    EXPECT_TRUE(IsGold(PixelAt(300, 924))) << "coin icon";
    EXPECT_TRUE(IsGold(PixelAt(300, 784))) << "key icon";
    EXPECT_FALSE(IsCurtainRed(PixelAt(0, 0)));
}

}  // namespace
}  // namespace gf
