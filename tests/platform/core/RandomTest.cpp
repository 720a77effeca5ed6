// The process-wide random generator's ranges and seeding.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/Random.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Draws large samples from the shared generator and checks their bounds, the share of weighted
// picks and the repeatability of seeded sequences. The generator's state is global, so tests that
// compare sequences seed it first.
class RandomTest : public EngineTest {};

TEST_F(RandomTest, RangesFollowTheConventions) {
    std::set<int> ints;
    for (int i = 0; i < 20000; ++i) {
        const int n = Random::Range(3, 7);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 7) << "the upper bound of an int range is excluded";
        ints.insert(n);
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // With 20000 draws over four values, a missing one means it cannot be drawn, not bad luck.
    EXPECT_EQ(ints, (std::set<int>{3, 4, 5, 6}));
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        const int r = Random::Range(7, 3);  // reversed: swapped, still half-open
        ASSERT_GE(r, 3);
        ASSERT_LT(r, 7);
    }
    EXPECT_TRUE(Random::Chance(1.0f));
}

TEST_F(RandomTest, WeightedIndexNeverPicksZeroWeights) {
    const float weights[] = {0.0f, 1.0f, 0.0f, 3.0f, 0.0f};
    int counts[5] = {};
    for (int i = 0; i < 8000; ++i) {
        const int k = Random::WeightedIndex(weights);
        ASSERT_GE(k, 0);
        ++counts[k];
    }
    EXPECT_EQ(counts[0] + counts[2] + counts[4], 0);
    // Weight 3 out of a sum of 4 gives a share of 0.75, with 0.03 allowed for chance.
    EXPECT_NEAR(counts[3] / 8000.0, 0.75, 0.03);
    const float none[] = {0.0f, 0.0f};
    // With nothing to pick, by zero weights or an empty list, the answer is -1, so callers must
    // check before indexing.
    EXPECT_EQ(Random::WeightedIndex(none), -1);
    EXPECT_EQ(Random::WeightedIndex({}), -1);
}

TEST_F(RandomTest, SeedsReproduceSequencesAndReseedsDeriveFromTheLaunchSeed) {
    auto draw = [] {
        std::vector<int> out;
        for (int i = 0; i < 16; ++i) out.push_back(Random::Range(0, 1000000));
        return out;
    };
    Random::InitState(42);
    const auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), a);
    Random::InitState(43);
    EXPECT_NE(draw(), a);

    // With a launch seed, every reseed is reproducible and they differ from each other.
    Random::SetLaunchSeed(7);
    Random::ReseedFromTicks();
    const auto first = draw();
    Random::ReseedFromTicks();
    const auto second = draw();
    EXPECT_NE(first, second);
    // Setting the same launch seed again also restarts the series of reseeds, so the first and
    // second sequences return in the same order.
    Random::SetLaunchSeed(7);
    Random::ReseedFromTicks();
    EXPECT_EQ(draw(), first);
    Random::ReseedFromTicks();
    EXPECT_EQ(draw(), second);
}

}  // namespace
}  // namespace gf
