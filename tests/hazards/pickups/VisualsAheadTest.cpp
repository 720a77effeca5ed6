// Coin and key visuals made ahead of play: hidden until the sweep shows them, and starting their
// idle animation from wherever they stand when first shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "PickupFixture.h"
#include "hazards/Pickup.h"
#include "platform/Routine.h"
#include "world/TraversableBlock.h"

namespace gf::testing {
namespace {

// Adds nothing to PickupTest but a suite name of its own.
class VisualsAheadTest : public PickupTest {};

TEST_F(VisualsAheadTest, EveryCoinAndKeyGetsAHiddenVisualUnderTheParentAFewPerFrame) {
    GameObject* parent = GameObject::Create("regularParent");
    std::vector<std::shared_ptr<Block>> pickups;
    for (uint32_t y = 1; y <= 5; ++y) pickups.push_back(Put<CoinBlock>(3, y));
    pickups.push_back(Put<KeyBlock>(4, 1));
    auto ground = Put<TraversableBlock>(5, 1);
    auto gone = Put<CoinBlock>(6, 1);
    auto shown = PutWithVisual<CoinBlock>(7, 1);
    Ref<GameObject> shownVisual = shown->TransformHandle;

    // Starting the routine already runs its first step: the count below finds two visuals before
    // any frame has been run. The six wanted pickups need three steps at two each, so the four
    // frames that follow are enough.
    RoutineRunner::Instance().StartRoutine(BPickup::MakeVisualsAhead(parent->transform(), 2));
    World::Instance().RemoveBlock(gone.get(), false, 0.0f);  // left the grid before its turn
    int made = 0;
    for (const auto& p : pickups) made += p->TransformHandle ? 1 : 0;
    EXPECT_EQ(made, 2) << "two in the first frame";
    RunFrames(4);

    for (const auto& p : pickups) {
        GameObject* visual = p->TransformHandle.get();
        ASSERT_NE(visual, nullptr) << p->ToString();
        EXPECT_FALSE(visual->activeSelf());
        EXPECT_EQ(visual->transform()->parent(), parent->transform());
        EXPECT_EQ(visual->transform()->position().y, Block::BlockSpaceToWorldSpace(p->x, p->y).y);
    }
    EXPECT_FALSE(ground->TransformHandle) << "other kinds are the pools' business";
    EXPECT_FALSE(gone->TransformHandle);
    EXPECT_EQ(shown->TransformHandle.get(), shownVisual.get()) << "a visual already made is kept";
}

TEST_F(VisualsAheadTest, AHiddenCoinMovedBeforeItIsShownBobsFromItsNewCell) {
    auto coin = Put<CoinBlock>(1, 3);
    // With room for ten per frame, the single coin has its visual as soon as StartRoutine returns,
    // so it can be read without running a frame.
    RoutineRunner::Instance().StartRoutine(BPickup::MakeVisualsAhead(nullptr, 10));
    GameObject* visual = coin->TransformHandle.get();
    ASSERT_NE(visual, nullptr);
    RunSeconds(0.5f);
    // Dropped a row while nobody sees it (a block broken below), then shown by the sweep.
    World::Instance().MoveBlockTo(coin.get(), 1, 2, true);
    RunSeconds(0.5f);
    coin->SetActive(true);
    RunSeconds(0.2f);
    // The range is measured from row 2, where the coin was moved, and not from row 3, where its
    // visual was made.
    const float floor = Block::BlockSpaceToWorldSpace(1, 2).y;
    // Both start beyond any real height, so the first sampled frame replaces them.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, visual->transform()->position().y);
        highest = std::max(highest, visual->transform()->position().y);
    }
    EXPECT_GE(lowest, floor - 0.01f);
    EXPECT_LE(highest, floor + BPickup::BobHeight + 0.01f);
    // A coin standing still on the floor would pass both bounds above; this check demands that it
    // covers more than half of the bob.
    EXPECT_GT(highest - lowest, 0.5f * BPickup::BobHeight) << "it bobs once shown";
}

}  // namespace
}  // namespace gf::testing
