// Animator: frame timing against the fixed 1/60 s step, loops, triggers, exit transitions.

#include "RenderTestUtil.h"
#include "support/EngineTest.h"

#include "platform/Animator.h"
#include "platform/Time.h"

namespace gf {
namespace {

std::shared_ptr<AnimationClip> MakeClip(const char* name, int frames, float fps, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->frameRate = fps;
    clip->loop = loop;
    for (int i = 0; i < frames; ++i) clip->frames.push_back(test::SolidSprite(0xFF000000u | uint32_t(i), 4, 4, name));
    return clip;
}

class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        idle = MakeClip("Sprites/Gloop/Idle", 4, 12.0f, true);
        jump = MakeClip("Sprites/Gloop/Jump", 3, 12.0f, false);
        GameObject* go = GameObject::Create("Gloop");
        renderer = go->AddComponent<SpriteRenderer>();
        animator = go->AddComponent<Animator>();
        animator->AddState(idle);
        animator->AddState(jump);
    }
    int ShownFrame(const AnimationClip& clip) const {
        for (int i = 0; i < clip.frameCount(); ++i)
            if (renderer->sprite() == clip.frames[size_t(i)]) return i;
        return -1;
    }
    std::shared_ptr<AnimationClip> idle, jump;
    SpriteRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, FramesAdvanceAtTheClipRateAndLoop) {
    EXPECT_EQ(animator->currentStateName(), "Idle");  // first state, named after the clip
    EXPECT_EQ(animator->defaultStateName(), "Idle");
    EXPECT_EQ(ShownFrame(*idle), 0);
    // 12 fps on a 60 Hz step: a new frame every 5 frames; 4 frames loop every 20.
    const struct {
        int frames;
        int expected;
    } steps[] = {{4, 0}, {1, 1}, {5, 2}, {5, 3}, {5, 0}, {24, 0}, {1, 1}};
    for (const auto& s : steps) {
        RunFrames(s.frames);
        EXPECT_EQ(ShownFrame(*idle), s.expected) << "after frame " << Time::frameCount();
        EXPECT_EQ(animator->currentFrame(), s.expected);
    }
    EXPECT_EQ(animator->GetClipFrameCount(), 4);
    EXPECT_FLOAT_EQ(animator->GetClipFrameRate("Idle"), 12.0f);
    EXPECT_FALSE(animator->IsFinished());
}

TEST_F(AnimatorTest, NonLoopingClipHoldsItsLastFrameAndFinishes) {
    animator->Play("Jump");
    RunFrames(14);  // 14/60 s < 3/12 s
    EXPECT_FALSE(animator->IsFinished());
    EXPECT_EQ(ShownFrame(*jump), 2);
    RunFrames(1);  // exactly 0.25 s
    EXPECT_TRUE(animator->IsFinished());
    RunFrames(30);
    EXPECT_EQ(ShownFrame(*jump), 2);
    EXPECT_EQ(animator->currentStateName(), "Jump");
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
    animator->SetTrigger("Unused");
    animator->AddTransition("Idle", "Jump", "JumpTrigger");
    animator->AddExitTransition("Jump", "Idle");
    RunFrames(3);
    EXPECT_TRUE(animator->IsTriggerSet("Unused"));  // nobody consumes it

    animator->SetTrigger("JumpTrigger");
    RunFrames(1);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    EXPECT_FALSE(animator->IsTriggerSet("JumpTrigger"));
    EXPECT_EQ(ShownFrame(*jump), 0);

    // A trigger set while in a state without a transition for it waits for one.
    animator->SetTrigger("JumpTrigger");
    RunFrames(16);  // the jump ends after 0.25 s, the exit returns to Idle...
    EXPECT_EQ(animator->currentStateName(), "Jump");  // ...where the pending trigger fires again
    EXPECT_FALSE(animator->IsTriggerSet("JumpTrigger"));

    animator->ResetTrigger("Unused");
    EXPECT_FALSE(animator->IsTriggerSet("Unused"));
}

TEST_F(AnimatorTest, AnyStateTransitionAndExitBackToIdle) {
    animator->AddTransition("", "Jump", "Go");
    animator->AddExitTransition("Jump", "Idle");
    animator->SetTrigger("Go");
    RunFrames(1);
    EXPECT_TRUE(animator->IsInState("Jump"));
    RunFrames(15);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, PlayKeepsOrRestartsTime) {
    RunFrames(12);
    const float t = animator->stateTime();
    animator->Play("Idle");  // already there: keeps the time
    EXPECT_FLOAT_EQ(animator->stateTime(), t);
    animator->Play("Idle", 0.0f);
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
    animator->Play("Idle", 0.5f);  // half of 4 frames at 12 fps
    EXPECT_EQ(animator->currentFrame(), 2);
    animator->Play("Idle", 2.75f);  // another animator's time, three quarters into its third pass
    EXPECT_EQ(animator->currentFrame(), 3);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 2.75f);
    test::LogCapture log;
    animator->Play("Nope");
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_EQ(log.Count("Nope"), 1);
}

TEST_F(AnimatorTest, FrameRateChangeIsPerAnimatorAndKeepsTheFrame) {
    RunFrames(10);  // frame 2 at 12 fps
    EXPECT_EQ(animator->currentFrame(), 2);
    animator->SetClipFrameRate("Idle", 24.0f);
    EXPECT_EQ(animator->currentFrame(), 2);
    EXPECT_FLOAT_EQ(idle->frameRate, 12.0f);  // the shared clip is untouched
    RunFrames(5);  // 5/60 s at 24 fps = 2 frames
    EXPECT_EQ(animator->currentFrame(), 0);
    EXPECT_FLOAT_EQ(animator->GetClipLength("Idle"), 4.0f / 24.0f);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesUnlessUnscaled) {
    Time::SetTimeScale(0.0f);
    RunFrames(30);
    EXPECT_EQ(animator->currentFrame(), 0);
    animator->useUnscaledTime = true;
    RunFrames(5);
    EXPECT_EQ(animator->currentFrame(), 1);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsFrame) {
    RunFrames(6);
    EXPECT_EQ(animator->currentFrame(), 1);
    animator->SetEnabled(false);
    RunFrames(20);
    EXPECT_EQ(animator->currentFrame(), 1);
    animator->SetEnabled(true);
    RunFrames(5);
    EXPECT_EQ(animator->currentFrame(), 2);
}

} // namespace
} // namespace gf
