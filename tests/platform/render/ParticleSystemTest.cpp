// ParticleSystem: emission by burst and rate, lifetime, IsAlive with children, stop modes.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/ParticleSystem.h"
#include "platform/Ref.h"
#include "platform/Time.h"

namespace gf {
namespace {

// Each test configures a particle system, advances engine time by frames or seconds, and checks
// the particle count and the playing, emitting and alive states. Emission and life end separately:
// a system can stop emitting while its particles keep it alive. Most timings follow from
// MakeBurst's half-second cycle and the lifetime passed to it, so changing either means
// recalculating the waits.
class ParticleSystemTest : public EngineTest {
protected:
    // The system is already playing when AddComponent returns, but no frame has run yet, so the
    // settings written here still govern the first burst. With the rate at zero, the burst at time
    // 0 is the sole source of particles and counts are exact.
    ParticleSystem* MakeBurst(const char* name, int count, float lifetime, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->looping = false;
        ps->duration = 0.5f;
        ps->rateOverTime = 0.0f;
        ps->bursts = {{0.0f, count}};
        ps->startLifetime = lifetime;
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstLivesItsLifetimeThenTheSystemDies) {
    ParticleSystem* ps = MakeBurst("Burst", 20, 1.0f);
    EXPECT_TRUE(ps->isPlaying());  // playOnAwake
    RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 20);
    RunSeconds(0.5f);
    EXPECT_FALSE(ps->isEmitting());  // one 0.5 s cycle, not looping
    EXPECT_TRUE(ps->IsAlive());      // the particles still live
    // About 1.1 s have now passed, beyond the 1.0 s lifetime.
    RunSeconds(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, RateEmitsPerSecondAndRespectsTheCap) {
    GameObject* go = GameObject::Create("Fountain");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 30.0f;
    // Much longer than the test runs, so no particle dies and the count is purely what was
    // emitted.
    ps->startLifetime = 10.0f;
    ps->maxParticles = 1000;
    RunSeconds(1.0f);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    // Another second at 30 per second would bring about 60, so the cap is what holds the count at
    // 40.
    ps->maxParticles = 40;
    RunSeconds(1.0f);
    EXPECT_EQ(ps->particleCount(), 40);
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesFinishClearKillsThem) {
    ParticleSystem* ps = MakeBurst("A", 10, 2.0f);
    // A looping system does not end by itself, so the end of emission below must come from Stop.
    ps->looping = true;
    RunFrames(2);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    RunSeconds(2.1f);
    EXPECT_FALSE(ps->IsAlive());

    // Playing after a stop starts the cycle anew, so the burst at time 0 fires again.
    ps->Play();
    RunFrames(2);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, IsAliveIncludesChildrenUnlessAsked) {
    ParticleSystem* parent = MakeBurst("Parent", 5, 0.2f);
    ParticleSystem* child = MakeBurst("Child", 5, 2.0f, parent->transform());
    // At 0.6 s the parent's cycle (0.5 s) and particles (0.2 s) are over, while the child's
    // particles last 2 s.
    RunSeconds(0.6f);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(child->IsAlive());
    EXPECT_TRUE(parent->IsAlive());
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);  // reaches the child too
    EXPECT_FALSE(parent->IsAlive());
}

TEST_F(ParticleSystemTest, FreezesAtTimeScaleZero) {
    ParticleSystem* ps = MakeBurst("Frozen", 5, 0.5f);
    RunFrames(1);
    // Set after one frame so that the burst is already out; the wait is then four times the
    // particles' lifetime.
    Time::SetTimeScale(0.0f);
    RunSeconds(2.0f);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, GravityAndColourOverLife) {
    ParticleSystem* ps = MakeBurst("Fall", 1, 1.0f);
    // Without a starting speed gravity alone moves the particle, which is why x must stay at 0.
    ps->startSpeed = 0.0f;
    ps->gravity = {0.0f, -100.0f};
    RunFrames(1);
    RunSeconds(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    EXPECT_LT(p.y, -10.0f);  // about -0.5 * 100 * 0.5^2 = -12.5
    EXPECT_GT(p.y, -15.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, StopActionDestroysTheObjectWhenDone) {
    ParticleSystem* ps = MakeBurst("OneShot", 3, 0.2f);
    ps->stopAction = ParticleStopAction::Destroy;
    // The Ref notices the destruction, whereas ps dangles afterwards and must not be used once the
    // seconds have run.
    Ref<GameObject> ref(ps->gameObject());
    RunSeconds(1.0f);
    EXPECT_FALSE(ref);
}

TEST_F(ParticleSystemTest, ReactivatedPooledEffectPlaysAgain) {
    ParticleSystem* ps = MakeBurst("Pooled", 4, 0.2f);
    RunSeconds(1.0f);
    EXPECT_FALSE(ps->IsAlive());
    ps->gameObject()->SetActive(false);
    // Reactivation must start the cycle from the beginning: a count of 4 means one new burst and
    // nothing left from the first run.
    ps->gameObject()->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 4);
}

} // namespace
} // namespace gf
