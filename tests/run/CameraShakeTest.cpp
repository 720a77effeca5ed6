/*
 * Measures how far the object tagged "Scaffolding" strays from its starting place while the shared
 * shaker runs. The first test overlaps two shakes and checks the exact return to rest. The second
 * shakes with nothing tagged, then loads a scene that has a tagged object and shakes again through
 * the same instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "run/CameraShake.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class CameraShakeTest : public EngineTest {};

TEST_F(CameraShakeTest, ShakesTheScaffoldingAndLandsItBackWhereItWas) {
    GameObject* scaffolding = GameObject::Create("Scenery");
    scaffolding->SetTag("Scaffolding");
    const Vector3 rest{5.0f, 7.0f, 0.0f};
    scaffolding->transform()->SetLocalPosition(rest);
    BCameraShake* shaker = BCameraShake::Instance();
    EXPECT_EQ(shaker->gameObject()->name(), "Static Behaviours");
    EXPECT_EQ(BCameraShake::Instance(), shaker);

    shaker->BigShake();
    float furthest = 0.0f;
    // The largest distance over 12 frames is kept, since a single sampled frame could happen to
    // lie close to rest.
    for (int i = 0; i < 12; ++i) {
        RunFrames(1);
        furthest = std::max(furthest, (scaffolding->transform()->localPosition() - rest).magnitude());
        // A medium shake in the middle of the big one starts over from the rest position.
        if (i == 5) shaker->MediumShake();
    }
    EXPECT_GT(furthest, 5.0f);
    // Leaves the restarted shake time to finish. A rest position taken again in mid-shake would
    // leave the object displaced here.
    RunSeconds(0.2f);
    EXPECT_EQ(scaffolding->transform()->localPosition(), rest);
}

TEST_F(CameraShakeTest, FindsTheNextScenesScaffoldingAndWarnsWhenThereIsNone) {
    std::vector<std::string> warnings;
    Log::AddHandler([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Warning) warnings.emplace_back(m);
    });
    BCameraShake* shaker = BCameraShake::Instance();
    shaker->MediumShake();
    EXPECT_EQ(warnings, std::vector<std::string>{"CANNOT SHAKE CAMERA - camera reference is null"});

    // The shaker outlives scene loads; the scaffolding of the scene now on shows the shake.
    SceneManager::RegisterScene("Next", [] { GameObject::Create("Scenery")->SetTag("Scaffolding"); });
    SceneManager::LoadScene("Next");
    EXPECT_EQ(BCameraShake::Instance(), shaker);
    shaker->BigShake();
    RunFrames(3);
    EXPECT_NE(GameObject::FindWithTag("Scaffolding")->transform()->localPosition(), Vector3::zero());
    // Still the one warning from before the load, so the shake that found its object added none.
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
}  // namespace gf
