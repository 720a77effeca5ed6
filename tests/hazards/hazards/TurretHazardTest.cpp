// The turret cycle: telegraph, beam and its hit window, the multiplier of the record, and the
// block hiding its visual (interrupt and disable).
#include <gtest/gtest.h>

#include "hazards/TurretHazard.h"
#include "HazardFixture.h"
#include "platform/Time.h"
#include "world/TraversableBlock.h"

namespace gf::testing {
namespace {

// Runs a turret through its cycle frame by frame and checks when the cloud, the beam and the hit
// box switch on and off. The fixture builds the turret by hand, and FirstCycle turns what is
// visible after each frame into timestamps that are compared with the configured times. The
// remaining tests use the same turret to check that the beam hits a character and that hiding its
// block stops the cycle before it fires.
constexpr float kFrame = Time::kHeadlessStep;

class Turret : public HazardTest {
protected:
    // A turret whose beam rises from `base` (on screen) and covers 800 units above it.
    BTurretHazard* MakeTurret(Vector3 base) {
        GameObject* root = GameObject::Create("Turret");
        root->transform()->SetPosition(base);
        root->AddComponent<SpriteRenderer>(MakeClip("pic", 1, true)->frames[0]);
        auto* box = root->AddComponent<BoxCollider2D>(Vector2(0.4f * kBlock, 800.0f));
        box->isTrigger = true;
        // Half of the 800-unit height, so the box's lower edge sits at the turret's base and the
        // hit area extends only upwards.
        box->offset = Vector2(0.0f, 400.0f);
        GameObject* cloud = GameObject::Create("Cloud", root->transform());
        GameObject* beam = GameObject::Create("Beam", root->transform());
        auto* turret = root->AddComponent<BTurretHazard>();
        // Both parts are assigned before any frame runs, so the cycle finds them when it starts.
        turret->Cloud = cloud;
        turret->Beam = beam;
        return turret;
    }

    // A value of -1 means the edge has not been seen; callers check hitOff, the edge that ends the
    // sampling.
    struct Spans {
        float cloudOn = -1, beamOn = -1, hitOn = -1, hitOff = -1, cloudOff = -1;
    };
    // Times of the first cycle's edges, from the first frame the cloud shows.
    Spans FirstCycle(BTurretHazard* turret) {
        GameObject* cloud = turret->Cloud.get();
        GameObject* beam = turret->Beam.get();
        auto* box = turret->GetComponent<BoxCollider2D>();
        Spans s;
        // Stops at the end of the hit window or after 12 seconds, so a turret that never fires
        // fails the caller's assertion instead of hanging.
        for (int i = 0; i < 12 * 60 && s.hitOff < 0; ++i) {
            RunFrames(1);
            const float t = Time::time();
            if (s.cloudOn < 0 && cloud->activeSelf()) s.cloudOn = t;
            if (s.cloudOn < 0) {
                EXPECT_FALSE(box->enabled());
                continue;
            }
            if (s.beamOn < 0 && beam->activeSelf()) s.beamOn = t;
            // The cloud's end counts only after the beam has appeared, as both are shown together
            // while the beam grows.
            if (s.beamOn >= 0 && s.cloudOff < 0 && !cloud->activeSelf()) s.cloudOff = t;
            if (s.hitOn < 0 && box->enabled()) s.hitOn = t;
            if (s.hitOn >= 0 && s.hitOff < 0 && !box->enabled()) s.hitOff = t;
        }
        return s;
    }
};

TEST_F(Turret, TelegraphsThenFiresForBeamTimeScaledByTheRecord) {
    for (float difficulty : {1.0f, 1.5f}) {
        SCOPED_TRACE(difficulty);
        AllowedHazards hazards;
        hazards.Turret = true;
        hazards.TurretDifficulty = difficulty;
        UseRecord(hazards);
        BTurretHazard* turret = MakeTurret(feet() + Vector3(3.0f * kBlock, 0.0f, 0.0f));
        const Spans s = FirstCycle(turret);
        ASSERT_GE(s.hitOff, 0.0f);
        // At difficulty 1.5 the telegraph lasts about 0.67 s and the beam 1 s. The tolerances of
        // two frames cover edges that are sampled only once per frame.
        const float cloudTime = 1.0f / difficulty, beamTime = 1.5f / difficulty;
        EXPECT_NEAR(s.beamOn - s.cloudOn, cloudTime, 2.0f * kFrame);
        EXPECT_NEAR(s.hitOn - s.beamOn, BTurretHazard::fireDelay, 2.0f * kFrame);
        EXPECT_NEAR(s.hitOff - s.hitOn, beamTime, 2.0f * kFrame);
        // The cloud goes once the beam has grown.
        EXPECT_NEAR(s.cloudOff - s.beamOn, BTurretHazard::scaleTime, 2.0f * kFrame);
        // Cooling down, the beam shrinks over scaleTime and goes.
        RunSeconds(BTurretHazard::scaleTime + 2.0f * kFrame);
        EXPECT_FALSE(turret->Beam->activeSelf());
        EXPECT_FLOAT_EQ(turret->Beam->transform()->localScale().y, 0.0f);
        // The framework calls SetUp and TearDown just once around the whole test, so the pair is
        // repeated by hand to give the next difficulty a new scene.
        TearDown();
        SetUp();
    }
}

TEST_F(Turret, BeamHitsACharacterInItsPath) {
    // Starting ten units below the feet puts the character inside the rising beam.
    MakeTurret(feet() - Vector3(0.0f, 10.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return hitCount > 0; }, 8 * 60));
    EXPECT_EQ(hitCount, 1);
}

TEST_F(Turret, HidingTheBlockInterruptsAndDeactivatesTheTurret) {
    BTurretHazard* turret = MakeTurret(feet() - Vector3(0.0f, 10.0f, 0.0f));
    auto* box = turret->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(RunUntil([&] { return turret->Cloud->activeSelf(); }, 8 * 60));

    TurretBlock block(3, 4);
    block.TransformHandle = turret->gameObject();
    block.SetActive(false);
    const float hiddenAt = Time::time();
    ASSERT_TRUE(RunUntil([&] { return !turret->gameObject()->activeSelf(); }, 120));
    // One frame for the turret to notice the interruption, then the time the bail-out takes to
    // scale down.
    EXPECT_NEAR(Time::time() - hiddenAt, kFrame + BTurretHazard::bailScaleTime, 2.0f * kFrame);
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(hitCount, 0);  // interrupted while it was still charging
}

}  // namespace
}  // namespace gf::testing
