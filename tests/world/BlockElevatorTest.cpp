// The elevator ride curve: the scene's authored curve when there is one, the game's own otherwise,
// and never a curve whose holder is gone.
#include <gtest/gtest.h>

#include "app/InspectorAnimationCurve.h"
#include "platform/GameObject.h"
#include "support/EngineTest.h"
#include "world/BlockElevator.h"

namespace gf {
namespace {

class BlockElevatorTest : public EngineTest {};

// A flat curve at `value`, easy to tell from the default ease.
BInspectorAnimationCurve* AuthoredCurve(GameObject* holder, float value) {
    auto* curve = holder->AddComponent<BInspectorAnimationCurve>();
    curve->Context = "Elevator ride";
    curve->Curve = AnimationCurve({Keyframe(0.0f, value, 0.0f, 0.0f), Keyframe(1.0f, value, 0.0f, 0.0f)});
    return curve;
}

TEST_F(BlockElevatorTest, TheRideFollowsTheLiveCurveAndMakesItsOwnOnceTheAuthoredOneIsGone) {
    GameObject* scene = GameObject::Create("Authored curves");
    AuthoredCurve(scene, 0.25f);
    EXPECT_FLOAT_EQ(BBlockElevator::RideCurve().Evaluate(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(BBlockElevator::RideCurve().Evaluate(0.9f), 0.25f) << "asked again, the same curve";

    // Its holder switched off, then destroyed: the ride never reads the old curve again.
    scene->SetActive(false);
    const float fallback = BBlockElevator::RideCurve().Evaluate(0.5f);
    EXPECT_GT(fallback, 0.5f) << "the game's own quick launch";
    EXPECT_NE(GameObject::Find("Static Behaviours"), nullptr);
    DestroyImmediate(scene);
    DestroyImmediate(GameObject::Find("Static Behaviours"));
    EXPECT_FLOAT_EQ(BBlockElevator::RideCurve().Evaluate(0.5f), fallback) << "made afresh on a new holder";
    EXPECT_NE(GameObject::Find("Static Behaviours"), nullptr);

    // A curve authored later, with the default gone, is the one ridden.
    DestroyImmediate(GameObject::Find("Static Behaviours"));
    AuthoredCurve(GameObject::Create("Later curves"), 0.75f);
    EXPECT_FLOAT_EQ(BBlockElevator::RideCurve().Evaluate(0.5f), 0.75f);
}

}  // namespace
}  // namespace gf
