// The hazard stream's rhythm: one drop on the character every [3, 6] / IncomingDifficulty seconds
// while the record allows incoming blocks, none otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "IncomingFixture.h"

namespace gf::testing {
namespace {

using HazardStream = IncomingTest;

TEST_F(HazardStream, DropsComeAtIntervalsDrawnFromTheRangeDividedByTheDifficulty) {
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr float kRunSeconds = 240.0f;
    for (float d : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(d);
        TearDown();
        SetUp();
        Walls();
        UseRecord(true, d);
        auto* spawner = MakeSpawner();
        // Short drops, so a drop is always over before the next one is due and every landing on
        // the still character (a hit; nobody ends the run here) marks one spawn.
        spawner->ReticuleBlinkTime = 0.2f;
        spawner->IncomeTime = 0.2f;
        RunSeconds(kRunSeconds);

        ASSERT_GE(hitTimes.size(), 2u);
        std::vector<float> gaps;
        for (size_t i = 1; i < hitTimes.size(); ++i) gaps.push_back(hitTimes[i] - hitTimes[i - 1]);
        const auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
        EXPECT_GE(*lo, 3.0f / d - kFrame);
        EXPECT_LE(*hi, 6.0f / d + 2.0f * kFrame);
        // Drawn, not fixed: the gaps spread over the range.
        EXPECT_LT(*lo, 3.6f / d);
        EXPECT_GT(*hi, 5.4f / d);
        EXPECT_GE(hitTimes.size(), size_t(kRunSeconds / (6.0f / d)));
        EXPECT_LE(hitTimes.size(), size_t(kRunSeconds / (3.0f / d)) + 1);
    }
}

TEST_F(HazardStream, NothingFallsWhenTheRecordForbidsIncomingBlocks) {
    Walls();
    UseRecord(false, 2.0f);
    auto* spawner = MakeSpawner();
    for (int i = 0; i < 30 * 60; ++i) {
        RunFrames(1);
        ASSERT_EQ(spawner->PendingCount(), 0u);
    }
    EXPECT_TRUE(hitTimes.empty());
}

}  // namespace
}  // namespace gf::testing
