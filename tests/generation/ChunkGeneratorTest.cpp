// Generated worlds checked for what the generator promises, over many seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/WorldDump.h"
#include "platform/Random.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

// Generates whole first worlds from fixed seeds and reads the finished grid back through
// World::Instance(). Generate seeds the random source and builds a world from one difficulty
// record; CheckInvariants then walks its blocks and returns a text for the first broken rule, or
// an empty string. The world and Player::PlayerBlock are shared statics, so a test that generates
// more than once clears both before the next run. Two tests need no fixture: one runs the built
// game as a process, the other checks how a value slides over rows.
class ChunkGeneratorTest : public EngineTest {
protected:
    WorldGenerationResult Generate(int32_t seed, const SingleEnvironmentValues& record, bool tutorial = false) {
        // The seed is set before each generation, so draws made for an earlier world do not carry
        // over into this one.
        Random::SetLaunchSeed(seed);
        return WorldDump::GenerateFirstWorld(record, tutorial);
    }
    static const std::vector<SingleEnvironmentValues>& Records() {
        // Loaded once, on the first call, and then shared by the tests of this process, hence
        // const.
        static const std::vector<SingleEnvironmentValues> records = [] {
            auto r = DifficultyData::Load();
            return r;
        }();
        return records;
    }
};

// Every invariant the finished world must hold; returns the first broken one.
std::string CheckInvariants(const World& world, uint32_t baseRow) {
    for (const auto& b : world.AllBlocksSet()) {
        if (world.Item(b->x, b->y) != b.get()) continue;  // pushed out by the character, kept in the set
        const Block* above = world.Item(b->x, b->y + 1);
        // Above the base row, the cell over a walkable block may be empty or hold a pickup, an
        // enterable block or the character; anything else would block the path.
        if (b->Is<TraversableBlock>() && b->y > baseRow && above && !above->Is<PickupBlock>() &&
            !above->Is<EnterableBlock>() && !above->Is<PlayerBlock>())
            return "a " + std::string(above->ClassName()) + " rests on the walking surface " + b->ToString();
        if (b->Is<ElevatorBlock>()) {
            bool stop = false;
            // Any block in the elevator's own column counts as a stop if it is six or more rows
            // up: for an elevator in row 11 a block in row 17 will do, one in row 16 will not.
            for (const auto& [row, o] : world.Blocks().at(b->x)) stop = stop || row >= b->y + 6;
            if (!stop) return "elevator without a stop: " + b->ToString();
        }
        if (b->Is<PortalBlock>()) {
            // Two portals clash only when both distances are within the limit: 5 columns and 8
            // rows apart fails, 6 columns apart passes at any height. Rows are unsigned, so they
            // are widened before subtracting; 10 - 12 would otherwise wrap round.
            for (const auto& o : world.AllBlocksSet())
                if (o != b && o->Is<PortalBlock>() && std::abs(o->x - b->x) <= 5 &&
                    std::abs(int64_t(o->y) - int64_t(b->y)) <= 8)
                    return "portals too close: " + b->ToString() + " and " + o->ToString();
            // In row 0, y - 1 would wrap round to the largest row, so a portal there is treated as
            // having no surface.
            const Block* below = b->y > 0 ? world.Item(b->x, b->y - 1) : nullptr;
            if (!below || !below->Is<TraversableBlock>()) return "portal not on a surface: " + b->ToString();
        }
        // The row right above the base is barred too, so the lowest pickup or door stands at
        // baseRow + 2.
        if ((b->Is<PickupBlock>() || b->Is<DoorBlock>()) && b->y <= baseRow + 1 && !b->Is<PlayerBlock>())
            return "pickup or door on the base: " + b->ToString();
    }
    return {};
}

TEST_F(ChunkGeneratorTest, GeneratedWorldsKeepTheirPromisesForEveryRecordOverManySeeds) {
    for (size_t r = 0; r < Records().size(); ++r) {
        for (int32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("record " + std::to_string(r) + " seed " + std::to_string(seed));
            // Without this, blocks of the previous seed would mix with the new ones, and the
            // character check below could pass on the old character.
            World::Instance().DestroyWorld();
            Player::PlayerBlock = nullptr;
            const WorldGenerationResult result = Generate(seed, Records()[r]);
            ASSERT_TRUE(result.ok);
            World& world = World::Instance();
            EXPECT_EQ(CheckInvariants(world, ChunkGenerator::BaseRow()), "") << WorldDump::Text(world);
            // The funnel base: 1, 3, 5, 7 wide; its middle top is walkable, the rest breakable.
            for (uint32_t row = 0; row <= 3; ++row)
                for (int32_t x = -int32_t(row); x <= int32_t(row); ++x) {
                    const Block* b = world.Item(x, row);
                    ASSERT_NE(b, nullptr) << x << "," << row;
                    if (row == 3 && x == 0) EXPECT_TRUE(b->Is<TraversableBlock>());
                    else EXPECT_TRUE(b->isBase<BreakableBlock>()) << b->ToString();
                }
            ASSERT_TRUE(Player::PlayerBlock);
            EXPECT_EQ(Player::PlayerBlock->x, 0);
            // Row 4 is the cell on top of the walkable middle block in row 3.
            EXPECT_EQ(Player::PlayerBlock->y, 4u);
            // Something to climb to and a way out.
            EXPECT_GT(world.MaxRow(), 20u);
            bool portal = false;
            for (const auto& b : world.AllBlocksSet()) portal = portal || b->Is<PortalBlock>();
            EXPECT_TRUE(portal);
        }
    }
}

TEST_F(ChunkGeneratorTest, TutorialWorldsKeepTheSamePromisesAboveTheLayout) {
    for (int32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        World::Instance().DestroyWorld();
        Player::PlayerBlock = nullptr;
        ASSERT_TRUE(Generate(seed, Records().front(), true).ok);
        EXPECT_EQ(CheckInvariants(World::Instance(), ChunkGenerator::BaseRow()), "")
            << WorldDump::Text(World::Instance());
        ASSERT_TRUE(Player::PlayerBlock);
        EXPECT_EQ(Player::PlayerBlock->y, 4u) << "boxed in on the base, below the tutorial rows";
    }
}

// Worlds are compared as text. Seed 78 at the end shows that the text does depend on the seed, so
// the equality for 77 means something.
TEST_F(ChunkGeneratorTest, SameSeedGivesTheSameWorld) {
    Generate(77, Records().front());
    const std::string first = WorldDump::Text(World::Instance());
    World::Instance().DestroyWorld();
    Player::PlayerBlock = nullptr;
    Generate(77, Records().front());
    EXPECT_EQ(first, WorldDump::Text(World::Instance()));
    World::Instance().DestroyWorld();
    Player::PlayerBlock = nullptr;
    Generate(78, Records().front());
    EXPECT_NE(first, WorldDump::Text(World::Instance()));
}

TEST_F(ChunkGeneratorTest, TutorialLayoutRootsTheTreeAtRow17AndSkipsTheColumnFill) {
    Generate(5, Records().front(), true);
    World& world = World::Instance();
    EXPECT_EQ(ChunkGenerator::SemanticZeroPoint, 17u);
    // Both sides of the start, with column 0 left out: three breakable rows carry a walkable row
    // 7, and the shaft between them stays open.
    for (int32_t k : {-4, -3, -2, -1, 1, 2, 3, 4}) {
        for (uint32_t r = 4; r <= 6; ++r) EXPECT_TRUE(world.Item(k, r) && world.Item(k, r)->Is<BreakableBlock>());
        ASSERT_TRUE(world.Item(k, 7));
        EXPECT_TRUE(world.Item(k, 7)->Is<TraversableBlock>());
    }
    EXPECT_FALSE(world.Exists(0, 5));
    for (auto [x, y] : std::vector<std::pair<int32_t, uint32_t>>{{-3, 8}, {3, 8}, {-2, 9}, {2, 9}, {-1, 10}, {1, 10}})
        EXPECT_TRUE(world.Item(x, y) && world.Item(x, y)->Is<FloatingBlock>()) << x << "," << y;
    ASSERT_TRUE(world.Item(0, 11));
    EXPECT_TRUE(world.Item(0, 11)->Is<ElevatorBlock>());
    // Row 17 is exactly six rows above the elevator in row 11, the nearest stop that
    // CheckInvariants accepts.
    ASSERT_TRUE(world.Item(0, 17));
    EXPECT_TRUE(world.Item(0, 17)->Is<TraversableBlock>());
    // No fill beside the start: the cells right above the base's sides stay as the layout left them.
    EXPECT_FALSE(world.Exists(1, 12));
    EXPECT_FALSE(world.Exists(-1, 12));
}

TEST(DumpWorldCommand, WritesAClimbableLookingWorldWithALegend) {
    const std::string exe = std::string(GF_BUILD_DIR) + "/gloopfall";
    // The stream converts to false when the file can't be opened, so a tree without the game skips
    // this test instead of failing it.
    if (!std::ifstream(exe)) GTEST_SKIP() << "the game is not built in this tree";
    const std::string out = std::string(GF_BUILD_DIR) + "/test-tmp/dump-world.txt";
    const std::string data = std::string(GF_BUILD_DIR) + "/test-tmp/dump-world-data";
    // A file left by an earlier run must not stand in for one this run failed to write.
    std::remove(out.c_str());
    const std::string cmd = exe + " --headless --data-dir " + data + " --seed 11 --log-level error --dump-world " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    EXPECT_NE(s.find("legend:"), std::string::npos);
    EXPECT_NE(s.find('P'), std::string::npos);
    EXPECT_NE(s.find('O'), std::string::npos) << "a portal to leave by";
    // The same seed gives the same file.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The second run writes to the same path, which is why the first text was read into s
    // beforehand.
    std::ifstream again(out);
    std::stringstream text2;
    text2 << again.rdbuf();
    EXPECT_EQ(s, text2.str());
}

TEST(GetLerpedValue, SlidesFromStartToEndOverRows) {
    const MacroValues v{0.0f, 1.0f, 10};
    EXPECT_FLOAT_EQ(BDifficultyManager::GetLerpedValue(v, 0), 0.0f);
    EXPECT_FLOAT_EQ(BDifficultyManager::GetLerpedValue(v, 5), 0.5f);
    EXPECT_FLOAT_EQ(BDifficultyManager::GetLerpedValue(v, 10), 1.0f);
    EXPECT_FLOAT_EQ(BDifficultyManager::GetLerpedValue(v, 400), 1.0f);
    // With a span of zero rows the end value applies at once, even in row 0, where row / rows
    // would divide by zero.
    EXPECT_FLOAT_EQ(BDifficultyManager::GetLerpedValue({0.3f, 0.7f, 0}, 0), 0.7f);
}

}  // namespace
}  // namespace gf
