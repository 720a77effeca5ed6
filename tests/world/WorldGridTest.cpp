// The grid: taps, removal, moves, the character's spawn and pruning.
#include <gtest/gtest.h>

#include "generation/ChunkGenerator.h"
#include "platform/GameObject.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

// Files blocks in the shared World and checks its two records against each other: the cell map,
// read through Item, Exists and Blocks, and the set of all blocks, which goes by identity. They
// can differ, since a cell holds one block while the set can also keep one that was covered. Tests
// that loop over layouts call DestroyWorld before each one.
class WorldGridTest : public EngineTest {
protected:
    World& world() { return World::Instance(); }
    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        world().AddBlock(b);
        return b;
    }
    // Stores the character in Player::PlayerBlock as well as in the grid, so that code reaching it
    // by either route gets the same block.
    std::shared_ptr<PlayerBlock> PutPlayer(int32_t x, uint32_t y) {
        Player::PlayerBlock = std::make_shared<PlayerBlock>(x, y, false);
        world().AddBlock(Player::PlayerBlock);
        return Player::PlayerBlock;
    }
};

TEST_F(WorldGridTest, TapSearchFindsTheFirstWalkableOrBreakableWithinTenRows) {
    struct Case {
        const char* what;
        uint32_t playerRow;
        std::vector<std::pair<uint32_t, char>> column;  // rows in the column to the right: 'w' walkable, 'b' breakable, 'c' coin
        int expectRow;                                  // -1: none
    };
    // The search starts at the character's own row and goes down through ten rows. From row 20 it
    // covers 20 to 11, so row 10 is missed and row 25 is not looked at. From row 3 it must stop at
    // row 0, because rows are unsigned and cannot go below it.
    const std::vector<Case> cases = {
        {"breakable at own row wins over lower walkable", 20, {{20, 'b'}, {15, 'w'}}, 20},
        {"walkable nine rows below", 20, {{11, 'w'}}, 11},
        {"ten rows below is out of reach", 20, {{10, 'w'}}, -1},
        {"a coin is passed over", 20, {{19, 'c'}, {18, 'w'}}, 18},
        {"nothing in reach", 20, {{25, 'w'}}, -1},
        {"near row 0 the search runs out at row 0", 3, {{0, 'w'}}, 0},
        {"row 0 reached from row 3 even with nothing above", 3, {{1, 'c'}, {0, 'b'}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().DestroyWorld();
        auto player = PutPlayer(0, c.playerRow);
        for (auto [row, kind] : c.column) {
            if (kind == 'w') Put<TraversableBlock>(1, row);
            else if (kind == 'b') Put<BreakableBlock>(1, row, 1u);
            else Put<CoinBlock>(1, row);
        }
        Block* found = world().GetBlockRightOf(*player);
        if (c.expectRow < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->y, uint32_t(c.expectRow));
            EXPECT_EQ(found->x, 1);
        }
        // The column to the left is empty in each layout, so a block found on the right must not
        // turn up here.
        EXPECT_EQ(world().GetBlockLeftOf(*player), nullptr);
    }
}

TEST_F(WorldGridTest, RemoveBlockRefusesTheCharacterAndStaleBlocks) {
    auto player = PutPlayer(0, 5);
    EXPECT_FALSE(world().RemoveBlock(player.get(), true, 0.0f));
    EXPECT_EQ(world().Item(0, 5), player.get());

    auto old = Put<BreakableBlock>(2, 2, 1u);
    auto newer = Put<TraversableBlock>(2, 2);  // replaces the old one
    // The test's shared_ptr keeps the replaced block alive. Its coordinates still name a filled
    // cell, so the refusal has to compare identity and not position.
    EXPECT_FALSE(world().RemoveBlock(old.get(), true, 0.0f));
    EXPECT_EQ(world().Item(2, 2), newer.get());
    EXPECT_FALSE(world().AllBlocksSet().Contains(old.get()));
    EXPECT_TRUE(world().RemoveBlock(newer.get(), true, 0.0f));
    EXPECT_EQ(world().Blocks().count(2), 0u) << "an emptied column is dropped";
    EXPECT_FALSE(world().RemoveBlock(nullptr, true, 0.0f));
}

TEST_F(WorldGridTest, SafeAddBlockNeverReplaces) {
    auto first = Put<BreakableBlock>(0, 0, 1u);
    EXPECT_FALSE(world().SafeAddBlock(std::make_shared<TraversableBlock>(0, 0)));
    EXPECT_EQ(world().Item(0, 0), first.get());
    // The refused block must not be left in the set either, or the set would hold a block with no
    // cell.
    EXPECT_EQ(world().AllBlocksSet().size(), 1u);
}

TEST_F(WorldGridTest, MovingOntoACoinKeepsTheCoinInTheSetAndTheSetFollowsTheMover) {
    auto player = PutPlayer(0, 1);
    Put<TraversableBlock>(0, 0);
    Put<TraversableBlock>(1, 0);
    auto coin = Put<CoinBlock>(1, 1);
    world().MoveBlockTo(player.get(), 1, 1, true);
    EXPECT_EQ(world().Item(1, 1), player.get());
    // The character takes the coin's cell in the map, so from here on the coin can be reached
    // through the set but not through its cell.
    EXPECT_TRUE(world().AllBlocksSet().Contains(coin.get()));
    EXPECT_TRUE(world().AllBlocksSet().Contains(player.get()));
    EXPECT_FALSE(world().Exists(0, 1));
    EXPECT_EQ(player->x, 1);
    // The moved block is still found and removable by identity after its cell changed.
    auto b = Put<BreakableBlock>(3, 4, 1u);
    // A block's hash code is computed from its cell, so a set that relied on it would lose this
    // block once its row changes from 4 to 3.
    world().MoveBlockDown(b.get());
    EXPECT_EQ(world().Item(3, 3), b.get());
    EXPECT_EQ(b->y, 3u);
    EXPECT_TRUE(world().RemoveBlock(b.get(), true, 0.0f));
    EXPECT_FALSE(world().AllBlocksSet().Contains(b.get()));
}

TEST_F(WorldGridTest, AddPlayerStandsOnTheLowestUnbrokenRunOfColumnZero) {
    struct Case {
        std::vector<uint32_t> rows;
        uint32_t expect;
    };
    // The run starts at the lowest block present, wherever that is: blocks 0 to 4 and a gap give
    // row 5, ten unbroken rows give row 10, and a lone block at row 3 gives row 4.
    for (const Case& c : std::vector<Case>{{{0, 1, 2, 3, 4, 7, 8, 9}, 5}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10}, {{3}, 4}}) {
        world().DestroyWorld();
        for (uint32_t r : c.rows) Put<BreakableBlock>(0, r, 1u);
        world().AddPlayer();
        ASSERT_TRUE(Player::PlayerBlock);
        EXPECT_EQ(Player::PlayerBlock->y, c.expect);
        EXPECT_EQ(world().Item(0, c.expect), Player::PlayerBlock.get());
    }
}

TEST_F(WorldGridTest, PruneRemovesBelowTheRowColumnByColumnWithGrowingDelay) {
    PutPlayer(0, 30);
    auto low0 = Put<BreakableBlock>(0, 5, 1u);
    auto low1 = Put<BreakableBlock>(1, 5, 1u);
    // This block sits exactly on the pruning row. The limit is exclusive, so it stays.
    auto kept = Put<BreakableBlock>(1, 20, 1u);
    // Column 4 is four columns from the character in column 0, one beyond the reach of three.
    auto far = Put<BreakableBlock>(4, 5, 1u);
    world().PruneChunks(20, nullptr);
    // The cells are empty as soon as the call returns, with no frame run; the growing delay
    // concerns the visuals, as the next test shows.
    EXPECT_FALSE(world().Exists(0, 5));
    EXPECT_FALSE(world().Exists(1, 5));
    EXPECT_TRUE(world().Exists(1, 20));
    EXPECT_TRUE(world().Exists(4, 5)) << "columns farther than three from the character stay";
}

TEST_F(WorldGridTest, PruneGivesTheSecondExistingColumnAQuarterSecondDelay) {
    // Visuals made outside a pool are destroyed after the column's delay.
    PutPlayer(0, 30);
    auto a = Put<BreakableBlock>(0, 5, 1u);
    auto b = Put<BreakableBlock>(1, 5, 1u);
    GameObject* va = GameObject::Create("a");
    GameObject* vb = GameObject::Create("b");
    a->TransformHandle = va;
    b->TransformHandle = vb;
    // Refs show when an object has been destroyed, while the raw pointers must not be used after
    // that.
    Ref<GameObject> ra = va, rb = vb;
    world().PruneChunks(20, nullptr);
    // Two frames are enough for an undelayed destruction, but well short of the quarter second
    // that the second column waits.
    RunFrames(2);
    EXPECT_FALSE(ra) << "first column: no delay";
    EXPECT_TRUE(rb);
    // Takes the total past 0.25 s. The missing columns left of the character add no delay, or the
    // first visual would have waited too.
    RunSeconds(0.3f);
    EXPECT_FALSE(rb);
}

TEST_F(WorldGridTest, BreakCountIsClampedAndHashFollowsTheCell) {
    // Break counts are held between 1 and 3, so 0 becomes 1 and 7 becomes 3.
    EXPECT_EQ(BreakableBlock(0, 0, 0).breakCount, 1u);
    EXPECT_EQ(BreakableBlock(0, 0, 7).breakCount, 3u);
    BreakableBlock b(-2, 5, 2);
    EXPECT_EQ(b.GetHashCode(), 8993 + 23 * -2 + 5);
    EXPECT_EQ(b.ToString(), "BreakableBlock at -2, 5");
    // Starting from 2, the first break leaves 1 and the second one breaks the block.
    b.Break();
    EXPECT_EQ(b.breakCount, 1u);
    b.Break();
    EXPECT_TRUE(b.IsBroken());
}

TEST_F(WorldGridTest, GetAllBlocksAboveStopsAtTheFirstGap) {
    auto base = Put<BreakableBlock>(0, 0, 1u);
    Put<BreakableBlock>(0, 1, 1u);
    Put<TraversableBlock>(0, 2);
    Put<CoinBlock>(0, 3);
    Put<TraversableBlock>(0, 5);
    const auto run = world().GetAllBlocksAbove(*base);
    // Rows 1, 2 and 3 are returned, without the base itself and whatever the kind of block. Row 4
    // is empty, so row 5 is not reached. The size is asserted first because the lines below index
    // into the result.
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[0]->y, 1u);
    EXPECT_EQ(run[2]->y, 3u);
}

}  // namespace
}  // namespace gf
