// The three secret rooms: their extent, their doors (which one the character enters by), what
// sanitizing does to them, and the uniform pick among them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "generation/SpecialWorldGenerator.h"
#include "generation/TextGridLayout.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/SpecialRoomSwap.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

// Builds secret rooms from their layout texts and reads the finished World back cell by cell.
// LayoutText picks a room by index, fillChunkWithLayout turns its digits into blocks, and kRooms
// holds the expected extent, doors and contents. Other tests take single stages of that path:
// sanitizing the text, mapping one digit to a block, drawing a room, and falling back when the
// text is faulty. Each test that needs a World makes its own, so rooms do not mix.
class SecretRoomLayoutTest : public EngineTest {};

using Cell = std::pair<int32_t, uint32_t>;

// Expected facts of one room. Column bounds are inclusive and sit around column 0: -12 to 11 is 24
// columns, -11 to 10 is 22. Cells are column first, then row, with row 0 at the bottom.
struct RoomCase {
    const char* name;
    int index;
    int32_t minX, maxX;
    uint32_t maxRow;
    Cell entry, exit;
    size_t coins, crates, elevators;
};

// The door pairs test the choice of entry in different ways: the coin chamber's doors share column
// -6 and differ by row (6 and 15), while the crate room's share row 6 and differ by column (-3 and
// 3). A rule that looks at one axis alone would fail one of them.
const RoomCase kRooms[] = {
    {"coin chamber", 0, -12, 11, 22, {-6, 6}, {-6, 15}, 43, 0, 0},
    {"crate room", 1, -11, 10, 15, {-3, 6}, {3, 6}, 0, 20, 0},
    {"elevator shaft", 2, -11, 10, 58, {-1, 6}, {-1, 51}, 35, 0, 5},
};

// Gives door cells in the iteration order of the block set, which says nothing about entry or
// exit, so callers must accept either order.
std::vector<Cell> DoorsOf(const World& world) {
    std::vector<Cell> doors;
    for (const auto& block : world.AllBlocksSet())
        if (block->kind() == BlockKind::Door) doors.emplace_back(block->x, block->y);
    return doors;
}

TEST_F(SecretRoomLayoutTest, EachRoomHasItsExtentDoorsAndContents) {
    for (const RoomCase& c : kRooms) {
        SCOPED_TRACE(c.name);
        World world;
        SpecialWorldGenerator::fillChunkWithLayout(world, SpecialWorldGenerator::LayoutText(c.index));
        EXPECT_EQ(world.MinColumn(), c.minX);
        EXPECT_EQ(world.MaxColumn(), c.maxX);
        EXPECT_EQ(world.MaxRow(), c.maxRow);

        // Columns are created by the bottom row, left to right.
        std::vector<int32_t> expectedOrder;
        for (int32_t x = c.minX; x <= c.maxX; ++x) expectedOrder.push_back(x);
        EXPECT_EQ(world.ColumnOrder(), expectedOrder);

        // Two doors, neither locked, and the entry is the lower-left one of the walk.
        auto doors = DoorsOf(world);
        // Stops the test here if the count is wrong, because the next line indexes both elements.
        ASSERT_EQ(doors.size(), 2u);
        EXPECT_TRUE((doors[0] == c.entry && doors[1] == c.exit) || (doors[0] == c.exit && doors[1] == c.entry));
        auto entry = SpecialRoomSwap::FindEntryDoor(world);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Cell(entry->x, entry->y), c.entry);
        EXPECT_FALSE(entry->locked);

        size_t coins = 0, crates = 0, elevators = 0;
        for (const auto& block : world.AllBlocksSet()) {
            if (block->kind() == BlockKind::Coin) ++coins;
            if (block->kind() == BlockKind::Elevator) ++elevators;
            if (block->kind() == BlockKind::Crate) {
                ++crates;
                // The cast is valid only because the kind was checked first. A count of 1 means
                // one hit breaks the crate.
                EXPECT_EQ(static_cast<BreakableBlock*>(block.get())->breakCount, 1u);
            }
        }
        EXPECT_EQ(coins, c.coins);
        EXPECT_EQ(crates, c.crates);
        EXPECT_EQ(elevators, c.elevators);

        // The ceiling's top row is walkable; right under it stays solid.
        for (int32_t x = c.minX; x <= c.maxX; ++x) {
            ASSERT_NE(world.Item(x, c.maxRow), nullptr);
            EXPECT_EQ(world.Item(x, c.maxRow)->kind(), BlockKind::Traversable) << x;
            EXPECT_EQ(world.Item(x, c.maxRow - 1)->kind(), BlockKind::Block) << x;
        }
    }
}

// The elevators stand 9 rows apart: floor at row 5, elevator at 6, coins at 7 to 13, next floor at
// 14. Five runs of 7 coins give the 35 listed for this room in kRooms, and one more step of 9 from
// row 42 reaches the exit door's row 51.
TEST_F(SecretRoomLayoutTest, ShaftElevatorsAlternateSidesOnTwoBlockFloors) {
    World world;
    SpecialWorldGenerator::fillChunkWithLayout(world, SpecialWorldGenerator::LayoutText(2));
    const std::array<Cell, 5> elevators{{{0, 6}, {-1, 15}, {0, 24}, {-1, 33}, {0, 42}}};
    for (const Cell& e : elevators) {
        SCOPED_TRACE(e.second);
        ASSERT_NE(world.Item(e.first, e.second), nullptr);
        EXPECT_EQ(world.Item(e.first, e.second)->kind(), BlockKind::Elevator);
        // Both floor cells are checked, the one under the elevator and the one beside it.
        for (int32_t x : {-1, 0}) EXPECT_EQ(world.Item(x, e.second - 1)->kind(), BlockKind::Traversable);
        for (uint32_t y = e.second + 1; y <= e.second + 7; ++y) {
            ASSERT_NE(world.Item(e.first, y), nullptr) << y;
            EXPECT_EQ(world.Item(e.first, y)->kind(), BlockKind::Coin) << y;
        }
    }
}

// The layouts must come through sanitizing unchanged below the top row. An edit to a layout that
// leaves fill exposed further down, or adds a '*', would show up here as a changed row.
TEST_F(SecretRoomLayoutTest, SanitizingCapsOnlyTheTopRowAndIgnoresCarriageReturns) {
    for (int index = 0; index < SpecialWorldGenerator::LayoutCount; ++index) {
        SCOPED_TRACE(index);
        const std::string raw(SpecialWorldGenerator::LayoutText(index));
        const auto before = TextGridLayout::SplitRows(raw);
        const auto after = TextGridLayout::SplitRows(SpecialWorldGenerator::sanitizeChunkBlock(raw));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.front(), std::string(before.front().size(), '2'));
        for (size_t r = 1; r < before.size(); ++r) EXPECT_EQ(after[r], before[r]) << "row " << r;

        std::string crlf;
        // Rebuilds the same text with two-character line ends, so a stray carriage return kept as
        // a cell would make the two results differ.
        for (char ch : raw) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        EXPECT_EQ(SpecialWorldGenerator::sanitizeChunkBlock(crlf), SpecialWorldGenerator::sanitizeChunkBlock(raw));
    }
}

// With 600 draws each room is expected 200 times, with a standard deviation of about 11.5. The
// open bounds 150 and 250 lie more than four deviations away, so a fair draw very rarely fails.
TEST_F(SecretRoomLayoutTest, TheRoomIsDrawnUniformlyAmongTheThree) {
    std::array<int, 3> hits{};
    for (int i = 0; i < 600; ++i) {
        const std::string text = SpecialWorldGenerator::getStringChunkForType();
        int found = -1;
        for (int k = 0; k < 3; ++k)
            if (text == SpecialWorldGenerator::LayoutText(k)) found = k;
        // Also guards the array: a text matching no layout leaves found at -1.
        ASSERT_GE(found, 0);
        ++hits[found];
    }
    for (int h : hits) {
        EXPECT_GT(h, 150);
        EXPECT_LT(h, 250);
    }
}

TEST_F(SecretRoomLayoutTest, UpdateChunkFillsOnlyAnEmptyWorld) {
    World world;
    SpecialWorldGenerator::UpdateChunk(world);
    const size_t filled = world.AllBlocksSet().size();
    // A lower bound that has to hold for whichever room was drawn.
    EXPECT_GT(filled, 300u);

    World occupied;
    // One block is enough to make the world count as filled, so the total must stay at 1.
    occupied.AddBlock(std::make_shared<TraversableBlock>(0, 0));
    SpecialWorldGenerator::UpdateChunk(occupied);
    EXPECT_EQ(occupied.AllBlocksSet().size(), 1u);
}

// Digits 1 and 9 both give plain solid blocks, while 0 and 8 give no block at all. The position
// -3, 7 checks that a negative column and the row reach the block unchanged.
TEST_F(SecretRoomLayoutTest, CellLegendBuildsEachKind) {
    const std::pair<int, BlockKind> legend[] = {
        {1, BlockKind::Block}, {2, BlockKind::Traversable}, {3, BlockKind::Floating}, {4, BlockKind::Coin},
        {5, BlockKind::Door},  {6, BlockKind::Crate},       {7, BlockKind::Elevator}, {9, BlockKind::Block},
    };
    for (const auto& [digit, kind] : legend) {
        auto block = SpecialWorldGenerator::getTypeFromNumber(digit, -3, 7);
        ASSERT_NE(block, nullptr) << digit;
        EXPECT_EQ(block->kind(), kind) << digit;
        EXPECT_EQ(block->x, -3);
        EXPECT_EQ(block->y, 7u);
    }
    for (int empty : {0, 8}) EXPECT_EQ(SpecialWorldGenerator::getTypeFromNumber(empty, 0, 0), nullptr);
}

// The 'x' in the second row is the fault. The checks do not compare the result with this text;
// they ask only for a room that can be crossed from door to door.
TEST_F(SecretRoomLayoutTest, AFaultyLayoutGivesABareRoomWithAWayOut) {
    World world;
    SpecialWorldGenerator::fillChunkWithLayout(world, "1111\n15x5\n1221\n1111");
    const std::vector<Cell> doors = DoorsOf(world);
    ASSERT_EQ(doors.size(), 2u);
    const std::shared_ptr<DoorBlock> entry = SpecialRoomSwap::FindEntryDoor(world);
    ASSERT_NE(entry, nullptr);
    // Takes whichever door is not the entry, since the order of the list is not fixed.
    const Cell exit = doors[0] == Cell{entry->x, entry->y} ? doors[1] : doors[0];
    EXPECT_LT(entry->x, exit.first) << "entry on the left, exit on the right";
    EXPECT_EQ(entry->y, exit.second);
    // Walkable ground under every cell from the entry to the exit, nothing in the way.
    for (int32_t x = entry->x; x <= exit.first; ++x) {
        SCOPED_TRACE(x);
        const Block* ground = world.Item(x, entry->y - 1);
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->kind(), BlockKind::Traversable);
        // The two end columns hold the doors themselves, so only the cells between them must be
        // empty.
        if (x != entry->x && x != exit.first) {
            EXPECT_EQ(world.Item(x, entry->y), nullptr);
        }
    }
}

}  // namespace
}  // namespace gf
