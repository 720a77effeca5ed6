// Scenery whose pictures are missing from the install: the camera's own colour shows through and
// the frame goes on being drawn; nothing is left half-made in front of the camera.
#include <gtest/gtest.h>

#include "generation/EnvironmentManager.h"
#include "generation/GameEnvironment.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/SceneryTemplates.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

constexpr uint32_t kCameraColour = 0x336699FF;

class MissingSceneryArtTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An install with no pictures at all: every sprite lookup comes back empty.
        Resources::SetRootsForTests({dataDir()});
        Graphics::SetDrawEveryFrame(true);
        SceneryTemplates::Register();
        EnvironmentManager::Reset();
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0.0f, 2000.0f, -10.0f});
        camera = go->AddComponent<Camera>();
        camera->backgroundColor = Color::FromBytes(0x33, 0x66, 0x99);
    }
    void TearDown() override {
        Resources::SetRootsForTests({});
        EnvironmentManager::Reset();
        EngineTest::TearDown();
    }
    Camera* camera = nullptr;
};

TEST_F(MissingSceneryArtTest, EveryEnvironmentFallsBackToTheCameraColour) {
    SceneryTemplates::CreateLayers(camera->transform());
    for (int e = 0; e < kGameEnvironmentCount; ++e) {
        const auto env = static_cast<GameEnvironment>(e);
        SCOPED_TRACE(GameEnvironmentName(env));
        EnvironmentManager::CurrentEnvironment = env;
        BBackgroundPicker* picker = SceneryTemplates::AttachToCamera(*camera);
        picker->DestroyCurrentBackground();
        picker->CreateBackgroundForEnvironment();
        RunFrames(2);
        Image frame;
        ASSERT_TRUE(Graphics::CaptureLastFrame(frame));
        ASSERT_GT(frame.width(), 0);
        // A grid of samples over the whole view: nothing but the camera's colour.
        for (int gy = 1; gy < 8; ++gy)
            for (int gx = 1; gx < 8; ++gx) {
                const int x = frame.width() * gx / 8, y = frame.height() * gy / 8;
                ASSERT_EQ(frame.GetPixel(x, y), kCameraColour) << "at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace gf
