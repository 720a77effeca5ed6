// The assist stream: which gaps beside the character get a quick block, and what it becomes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "IncomingFixture.h"

namespace gf::testing {
namespace {

using Assist = IncomingTest;

struct Cell {
    int32_t x;
    uint32_t y;
};

struct GapCase {
    const char* what;
    int32_t side;             // the side looked at: +1 right, -1 left (the other side is walled)
    std::vector<Cell> extra;  // blocks around the gap, written for side +1 and mirrored for -1
    bool offered;
    BlockKind kind;           // what settles in the gap when offered
};

TEST_F(Assist, OffersABlockOnlyAtTheEdgeOfADropWithGroundWithinReach) {
    const GapCase cases[] = {
        {"ground two up, two over", +1, {{2, 7}}, true, BlockKind::Traversable},
        {"ground one up, three over", +1, {{3, 6}}, true, BlockKind::Traversable},
        {"ground three up, two over", +1, {{2, 8}}, true, BlockKind::Traversable},
        {"a block hanging over the gap: fill under it", +1, {{1, 6}}, true, BlockKind::Breakable},
        {"mirrored: ground two up, two over on the left", -1, {{2, 7}}, true, BlockKind::Traversable},
        {"nothing within reach", +1, {}, false, BlockKind::Block},
        {"ground one up, two over is not a target", +1, {{2, 6}}, false, BlockKind::Block},
        {"ground too far over", +1, {{4, 6}}, false, BlockKind::Block},
        {"the cell below the gap is ground: no drop to bridge", +1, {{1, 4}, {2, 7}}, false, BlockKind::Block},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Put<BreakableBlock>(-c.side, 5, 1u);
        for (const Cell& cell : c.extra) Put<TraversableBlock>(c.side * cell.x, cell.y);
        Block* before = World::Instance().Item(c.side, 4);
        MakeSpawner();
        // Checks start at once and come every 0.5..1 s after a 0..0.5 s delay; a quick drop
        // takes 0.25 s + 0.9 * 0.75 s to land.
        RunSeconds(3.0f);
        const Block* gap = World::Instance().Item(c.side, 5);
        if (c.offered) {
            ASSERT_NE(gap, nullptr);
            EXPECT_EQ(gap->kind(), c.kind);
            EXPECT_NE(gap->TransformHandle.get(), nullptr) << "a settled block keeps its visual";
        } else {
            EXPECT_EQ(gap, nullptr);
        }
        EXPECT_EQ(World::Instance().Item(c.side, 4), before) << "the cell below the gap is never touched";
        EXPECT_TRUE(hitTimes.empty());
    }
}

TEST_F(Assist, NeverTargetsAGapWhoseSideCellIsTaken) {
    // Beside the character stands a crate; ground two up would otherwise invite a block.
    auto crate = Put<CrateBlock>(1, 5, 1u);
    Put<BreakableBlock>(-1, 5, 1u);
    Put<TraversableBlock>(2, 7);
    auto* spawner = MakeSpawner();
    for (int i = 0; i < 180; ++i) {
        RunFrames(1);
        ASSERT_EQ(spawner->PendingCount(), 0u);
    }
    EXPECT_EQ(World::Instance().Item(1, 5), crate.get());
}

TEST_F(Assist, RunsInEveryWorldButOnlyWhilePlayIsOn) {
    UseRecord(false, 1.0f);  // the record forbids the hazard stream, not the assist
    Put<BreakableBlock>(-1, 5, 1u);
    Put<TraversableBlock>(2, 7);
    auto* spawner = MakeSpawner();

    BGameStateManager::SetCurrentGameState(GameState::Tutorial);
    RunSeconds(3.0f);
    EXPECT_EQ(spawner->PendingCount(), 0u);
    EXPECT_FALSE(World::Instance().Exists(1, 5)) << "the tutorial allows moves but play is not on";

    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    World::InSpecial = true;
    RunSeconds(3.0f);
    EXPECT_FALSE(World::Instance().Exists(1, 5)) << "no help in the secret room";

    World::InSpecial = false;
    RunSeconds(3.0f);
    EXPECT_TRUE(World::Instance().Exists(1, 5));
}

}  // namespace
}  // namespace gf::testing
