// Designed sets: the shared sanitizing steps (raised ground under '*', capping), the valley set
// read from its resource and laid out, and faulty cells that are logged and left empty.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generation/DesignedSetGenerator.h"
#include "generation/TextGridLayout.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

class DesignedSetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::AddHandler([this](LogLevel level, std::string_view m) {
            if (level == LogLevel::Error) errors.emplace_back(m);
        });
    }
    std::vector<std::string> errors;
};

// Column text top to bottom.
std::string Column(const TextGridLayout::Rows& rows) {
    std::string s;
    for (const auto& r : rows) s += r.at(0);
    return s;
}

TEST_F(DesignedSetTest, StarRaisesTheGroundUnderItByOneToTheRunLength) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto rows = TextGridLayout::SplitRows(DesignedSetGenerator::sanitizeChunkBlock("0\n*\n0\n0\n1"));
        seen.insert(Column(rows));
    }
    // 1 to 3 cells rise from the bottom '1'; the topmost of the column has air above it.
    EXPECT_EQ(seen, (std::set<std::string>{"00021", "00211", "02111"}));
}

TEST_F(DesignedSetTest, CappingTurnsExposedFillWalkableAndLeavesSolidAlone) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"1\n1\n1", "2\n1\n1"},         // the top row is walkable
        {"0\n1\n1", "0\n2\n1"},         // fill under air
        {"0\n9\n1", "0\n9\n1"},         // solid never changes, nor what it covers
        {"00\n10\n11", "00\n20\n12"},   // per column
        {"0\n2\n1", "0\n2\n1"},         // already walkable: the fill under it stays fill
    };
    for (const Case& c : cases) EXPECT_EQ(DesignedSetGenerator::sanitizeChunkBlock(c.in), c.out) << c.in;
}

TEST_F(DesignedSetTest, TheValleyIsReadAndLaidOutCentredOnTheBottomRow) {
    auto asset = Resources::Load<TextAsset>(DesignedSetGenerator::ValleyPath);
    ASSERT_NE(asset, nullptr);
    const auto raw = TextGridLayout::SplitRows(asset->text());
    ASSERT_FALSE(raw.empty());
    const size_t width = raw.back().size();
    const int32_t half = static_cast<int32_t>(width / 2);

    World world;
    DesignedSetGenerator::UpdateChunk(world);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(world.MinColumn(), -half);
    EXPECT_EQ(world.MaxColumn(), static_cast<int32_t>(width) - 1 - half);
    EXPECT_EQ(world.ColumnOrder().front(), -half) << "the bottom row makes the columns left to right";

    // Cells outside '*' columns keep their kind: solid for 9, walkable or breakable for 1.
    for (size_t r = 0; r < raw.size(); ++r) {
        const uint32_t y = static_cast<uint32_t>(raw.size() - 1 - r);
        for (size_t i = 0; i < width; ++i) {
            const Block* b = world.Item(static_cast<int32_t>(i) - half, y);
            if (raw[r][i] == '9') {
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->kind(), BlockKind::Block);
            }
            if (raw[r][i] == '1') {
                ASSERT_NE(b, nullptr) << r << "," << i;
                EXPECT_TRUE(b->kind() == BlockKind::Breakable || b->kind() == BlockKind::Traversable);
            }
        }
    }
    std::set<uint32_t> counts;
    for (const auto& b : world.AllBlocksSet())
        if (b->kind() == BlockKind::Breakable) counts.insert(static_cast<BreakableBlock*>(b.get())->breakCount);
    EXPECT_EQ(counts, (std::set<uint32_t>{1, 2, 3}));

    // Column 0 carries a walkable top for the character to start on.
    uint32_t top = 0;
    for (const auto& [row, block] : world.Blocks().at(0)) top = std::max(top, row);
    EXPECT_EQ(world.Item(0, top)->kind(), BlockKind::Traversable);

    // A second call leaves the filled world alone.
    const size_t filled = world.AllBlocksSet().size();
    DesignedSetGenerator::UpdateChunk(world);
    EXPECT_EQ(world.AllBlocksSet().size(), filled);
}

TEST_F(DesignedSetTest, RowsLongerThanTheBottomRowAreCutToItsWidth) {
    World world;
    ASSERT_TRUE(DesignedSetGenerator::fillChunkWithValley(world, "0990\n9009", "test"));
    EXPECT_EQ(world.MinColumn(), -2);
    EXPECT_EQ(world.MaxColumn(), 1);
    EXPECT_NE(world.Item(-1, 1), nullptr);
    EXPECT_NE(world.Item(1, 0), nullptr);

    World wider;
    ASSERT_TRUE(DesignedSetGenerator::fillChunkWithValley(wider, "99999\n99", "test"));
    EXPECT_EQ(wider.MinColumn(), -1);
    EXPECT_EQ(wider.MaxColumn(), 0) << "only the bottom row's two cells per row";
}

TEST_F(DesignedSetTest, AFaultyCellIsLoggedWithItsPlaceAndLeftEmptyTheRestIsBuilt) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;   // the start of the one error line
        size_t blocks;       // what is still built
        bool emptyAtOrigin;  // the faulty cell (column 0, row 1) is left empty
    };
    const Case cases[] = {
        {"letter", "000\n1x1\n999", "sets/bad.txt:2:2: not a digit", 5, true},
        {"short row", "000\n11\n999", "sets/bad.txt:2:3: row shorter", 5, false},
        {"carriage returns with the bottom row's", "000\r\n000\r\n999\r\n", "sets/bad.txt:1:4: not a digit", 3, true},
        {"blank line", "000\n\n999", "sets/bad.txt:2:1: row shorter", 3, true},
        // Sanitizing spans the top row's width only, so the star beyond it stays and is a fault too.
        {"top row narrower than the bottom row", "00\n000*\n9999", "sets/bad.txt:1:3: row shorter", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        World world;
        EXPECT_FALSE(DesignedSetGenerator::fillChunkWithValley(world, c.text, "sets/bad.txt"));
        EXPECT_EQ(world.AllBlocksSet().size(), c.blocks);
        if (c.emptyAtOrigin) {
            EXPECT_EQ(world.Item(0, 1), nullptr);
        }
        ASSERT_GE(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.where, 0), 0u) << errors[0];
    }
    // The carriage return sits in column 4 of each of the three rows: all three are reported.
    errors.clear();
    World crlf;
    DesignedSetGenerator::fillChunkWithValley(crlf, "000\r\n000\r\n999\r\n", "sets/bad.txt");
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(DesignedSetTest, ATextWithoutABottomRowBuildsNothingAndAFloodOfFaultsIsLoggedBriefly) {
    World world;
    EXPECT_FALSE(DesignedSetGenerator::fillChunkWithValley(world, "", "sets/bad.txt"));
    EXPECT_TRUE(world.Blocks().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("sets/bad.txt", 0), 0u);

    errors.clear();
    World letters;
    EXPECT_FALSE(DesignedSetGenerator::fillChunkWithValley(letters, "xxxxxxxxxxxxxxxxxxxx\n99999999999999999999", "sets/bad.txt"));
    EXPECT_EQ(letters.AllBlocksSet().size(), 20u);
    ASSERT_EQ(errors.size(), 9u) << "eight faults and a count of the rest";
    EXPECT_NE(errors.back().find("12 more"), std::string::npos) << errors.back();
}

TEST_F(DesignedSetTest, AMissingSetBuildsNothing) {
    Resources::SetRootsForTests({dataDir()});
    World world;
    DesignedSetGenerator::UpdateChunk(world);
    EXPECT_TRUE(world.Blocks().empty());
    Resources::SetRootsForTests({});
}

}  // namespace
}  // namespace gf
