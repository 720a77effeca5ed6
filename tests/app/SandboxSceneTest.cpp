// The Sandbox scene: it builds, draws its layers from one sheet, and reacts to taps and triggers.

#include "support/EngineTest.h"

#include "app/SandboxScene.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

namespace gf {
namespace {

class SandboxSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterSandboxScene();
        SceneManager::LoadScene("Sandbox");
        Graphics::SetDrawEveryFrame(true);
        RunFrames(1);
        Graphics::SetDrawEveryFrame(false);  // the rest only needs the lists, not pixels
    }
};

TEST_F(SandboxSceneTest, DrawsTheWorldAndTheWidgets) {
    EXPECT_EQ(SceneManager::activeSceneName(), "Sandbox");
    const FrameStats& stats = Graphics::lastFrameStats();
    EXPECT_GE(stats.items, 10);
    EXPECT_LT(stats.batches, stats.items);  // neighbours from one sheet share batches
 // one sheet; only the additive sparks break the run
    Image frame;
    ASSERT_TRUE(Graphics::CaptureLastFrame(frame));
    EXPECT_NE(frame.GetPixel(288, 100), 0x000000FFu);  // the backdrop covers the view
}

TEST_F(SandboxSceneTest, RightTapMovesAndJumpsTheCharacter) {
    GameObject* gloop = GameObject::Find("Gloop");
    ASSERT_NE(gloop, nullptr);
    Input::InjectDesignTap({1000, 1000});
    RunFrames(2);
    EXPECT_FLOAT_EQ(gloop->transform()->localPosition().x, 192.0f);
    EXPECT_TRUE(gloop->GetComponent<Animator>()->IsInState("Jump"));
    EXPECT_GT(GameObject::Find("SparkBurst")->GetComponent<ParticleSystem>()->particleCount(), 0);
    RunSeconds(1.0f);
    EXPECT_TRUE(gloop->GetComponent<Animator>()->IsInState("Idle"));
}

TEST_F(SandboxSceneTest, SwingingRingLightsTheLampWhileTouching) {
    auto* lamp = GameObject::Find("TriggerLamp")->GetComponent<SpriteRenderer>();
    bool sawRed = false, sawWhite = false;
    for (int i = 0; i < 180; ++i) {
        RunFrames(1);
        sawRed |= lamp->color.g < 0.9f;
        sawWhite |= lamp->color == Color::white();
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawWhite);
}

} // namespace
} // namespace gf
