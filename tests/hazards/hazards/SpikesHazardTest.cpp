// The spike cycle: its timing (and the record's multiplier), the hit window, the hit on a
// character already standing there, bailing out when play stops, and spikes off screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hazards/SpikesHazard.h"
#include "HazardFixture.h"
#include "platform/Time.h"

namespace gf::testing {
namespace {

constexpr float kFrame = Time::kHeadlessStep;
constexpr float kClip = 4.0f / 12.0f;  // Extend and Retract: 4 frames at 12 fps

class Spikes : public HazardTest {
protected:
    // Spikes beside the character (never touching it), on screen.
    BSpikesHazard* MakeBesideCharacter() {
        GameObject* strip = MakeSpikes(feet() + Vector3(3.0f * kBlock, 0.0f, 0.0f));
        return strip->AddComponent<BSpikesHazard>();
    }

    struct Change {
        std::string state;
        float time;
    };
    // Runs `frames` frames and records every change of the animator's state with the game time
    // of the frame it was first seen in; also checks each frame that the hit area is on exactly
    // while the spikes are out ("Extend" and "UpHold").
    std::vector<Change> Record(BSpikesHazard* spikes, int frames) {
        auto* animator = spikes->GetComponent<Animator>();
        auto* box = spikes->GetComponent<BoxCollider2D>();
        std::vector<Change> out;
        std::string last = animator->currentStateName();
        for (int i = 0; i < frames; ++i) {
            RunFrames(1);
            const std::string now = animator->currentStateName();
            const bool out_ = now == "Extend" || now == "UpHold";
            EXPECT_EQ(box->enabled(), out_) << "in " << now << " at " << Time::time();
            if (now != last) out.push_back({now, Time::time()});
            last = now;
        }
        return out;
    }
};

struct TimingCase {
    float difficulty;
};

TEST_F(Spikes, CycleFollowsItsTimesDividedByTheRecordsMultiplier) {
    for (const TimingCase c : {TimingCase{1.0f}, TimingCase{2.0f}}) {
        SCOPED_TRACE(c.difficulty);
        AllowedHazards hazards;
        hazards.Spikes = true;
        hazards.SpikesDifficulty = c.difficulty;
        UseRecord(hazards);
        BSpikesHazard* spikes = MakeBesideCharacter();
        const float down = 2.0f / c.difficulty, rattle = 1.0f / c.difficulty, up = 0.5f / c.difficulty;

        // Two whole cycles after the first rattle (stagger up to 1 s, then half a down time).
        const std::vector<Change> seen = Record(spikes, static_cast<int>((2.5f + 2.0f * 4.2f / c.difficulty) * 60.0f));
        const std::vector<std::string> order = {"Rattle", "Extend", "UpHold", "Retract", "DownHold"};
        ASSERT_GE(seen.size(), 2 * order.size() + 1);
        size_t first = 0;
        while (first < seen.size() && seen[first].state != "Rattle") ++first;
        ASSERT_LT(first + 2 * order.size(), seen.size());
        const float expected[] = {rattle, kClip, up, kClip, down};
        for (size_t i = 0; i < 2 * order.size(); ++i) {
            const Change& a = seen[first + i];
            const Change& b = seen[first + i + 1];
            EXPECT_EQ(a.state, order[i % order.size()]);
            // Each wait ends on the first frame at or after its time; the gap before the next
            // rattle also holds the loop's one-frame look at the screen.
            EXPECT_NEAR(b.time - a.time, expected[i % order.size()], 2.5f * kFrame) << a.state << " -> " << b.state;
        }
        EXPECT_NEAR(spikes->extendTime, kClip, 1e-5f);
        EXPECT_NEAR(spikes->retractTime, kClip, 1e-5f);
        // A fresh engine for the next multiplier.
        TearDown();
        SetUp();
    }
}

TEST_F(Spikes, CharacterStandingInThemIsHitWhenTheyExtend) {
    GameObject* strip = MakeSpikes(feet());
    auto* spikes = strip->AddComponent<BSpikesHazard>();
    auto* animator = strip->GetComponent<Animator>();
    ASSERT_TRUE(RunUntil([&] { return animator->IsInState("Extend"); }, 400));
    EXPECT_EQ(hitCount, 0);  // rattling does not hurt
    RunFrames(2);
    EXPECT_EQ(hitCount, 1);
    EXPECT_EQ(lastHazard, spikes->gameObject());
}

TEST_F(Spikes, BailOutRetractsAndWaitsForGameplayAgain) {
    BSpikesHazard* spikes = MakeBesideCharacter();
    auto* animator = spikes->GetComponent<Animator>();
    auto* box = spikes->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(RunUntil([&] { return animator->IsInState("UpHold"); }, 400));
    ASSERT_TRUE(box->enabled());

    BGameStateManager::SetCurrentGameState(GameState::Purgatory);
    RunFrames(1);
    EXPECT_FALSE(box->enabled());  // off at once, not only when the cycle looks
    ASSERT_TRUE(RunUntil([&] { return animator->IsInState("Retract"); }, 60));
    RunSeconds(5.0f);
    EXPECT_FALSE(animator->IsInState("Rattle"));
    EXPECT_FALSE(animator->IsInState("Extend"));
    EXPECT_FALSE(box->enabled());

    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    EXPECT_TRUE(RunUntil([&] { return animator->IsInState("Rattle"); }, 300));
}

TEST_F(Spikes, OffScreenSpikesNeitherCycleNorArm) {
    GameObject* strip = MakeSpikes(feet() + Vector3(20.0f * kBlock, 0.0f, 0.0f));
    strip->AddComponent<BSpikesHazard>();
    auto* animator = strip->GetComponent<Animator>();
    auto* box = strip->GetComponent<BoxCollider2D>();
    for (int i = 0; i < 6 * 60; ++i) {
        RunFrames(1);
        ASSERT_TRUE(animator->IsInState("DownHold")) << Time::time();
        ASSERT_FALSE(box->enabled());
    }
    // Brought on screen, it starts cycling.
    strip->transform()->SetPosition(feet() + Vector3(3.0f * kBlock, 0.0f, 0.0f));
    EXPECT_TRUE(RunUntil([&] { return animator->IsInState("Rattle"); }, 200));
}

}  // namespace
}  // namespace gf::testing
