// The generator's steps on small hand-made worlds.
#include <gtest/gtest.h>

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/WorldDump.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "support/EngineTest.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {
namespace {

// Runs single steps of the generator on small worlds built block by block, and the whole
// generation where the tree of chunks matters. The fixture brings a record into force with zero
// chances for high-risk chunks, spikes, turrets, elevators and crystals, so a test turns on just
// what it needs through UseRecord or the GeneratorValues statics. Put fills the shared world, a
// step changes it, and the grid or block set shows the outcome. Steps that draw at random run over
// many rounds, or until the wanted case turns up.
class GeneratorStepsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both are statics that outlive a generator; a tutorial generation, for one, leaves the
        // zero point at row 17.
        ChunkGenerator::GenerateTutorial = false;
        ChunkGenerator::SemanticZeroPoint = 0;
        manager = GameObject::Create("Difficulty")->AddComponent<BDifficultyManager>();
        record = DifficultyData::BuiltIn();
        // Start and end are both zero, so the chance is 0 in whatever row it is read.
        record.HighRiskHighRewardChance = {0.0f, 0.0f, 0};
        record.SpikeChance = record.TurretChance = record.ElevatorChance = {0.0f, 0.0f, 0};
        record.Crystal2Chance = record.Crystal3Chance = {0.0f, 0.0f, 0};
        record.KeyMinY = 0;
        manager->GameDifficulty = {record};
        // Called by hand so that the record is in force at once; many tests call a generator step
        // without running a frame first.
        manager->Start();
        generator = std::make_unique<ChunkGenerator>();
    }
    void UseRecord(const SingleEnvironmentValues& r) {
        manager->GameDifficulty = {r};
        manager->IncreaseBaseDifficulty();  // the last (only) record comes into force
    }
    // Runs the whole generation and waits for it.
    void GenerateAll(int32_t levels) {
        auto h = RoutineRunner::Instance().StartRoutine(generator->CreateCurrentEnvironment(world(), levels));
        // The generation is a routine that advances with the frames. The cap of 1000 turns one
        // that never finishes into a failure instead of a hang.
        for (int i = 0; i < 1000 && RoutineRunner::IsRunning(h); ++i) RunFrames(1);
        ASSERT_FALSE(RoutineRunner::IsRunning(h));
    }
    // The returned pointer keeps the block alive after the world has dropped it, so a test can
    // still ask the set about its address.
    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        world().AddBlock(b);
        return b;
    }
    // Gives the steps a copy in rising rows, because they add and remove blocks while they walk
    // the list, which could upset a walk over the live set. Blocks of one row keep the set's
    // order.
    std::vector<std::shared_ptr<Block>> Sorted() {
        std::vector<std::shared_ptr<Block>> v(world().AllBlocksSet().begin(), world().AllBlocksSet().end());
        std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a->y < b->y; });
        return v;
    }
    template <class T>
    int Count() {
        int n = 0;
        for (const auto& b : world().AllBlocksSet()) n += b->Is<T>() ? 1 : 0;
        return n;
    }
    World& world() { return World::Instance(); }
    BDifficultyManager* manager = nullptr;
    SingleEnvironmentValues record;
    std::unique_ptr<ChunkGenerator> generator;
};

TEST_F(GeneratorStepsTest, ZeroLevelsForkTheRootOnceIntoTwoChunks) {
    GenerateAll(0);
    EXPECT_EQ(generator->Chunks().size(), 3u);  // the zero-length root and its two children
    ASSERT_TRUE(generator->Root()->NextLeft && generator->Root()->NextRight);
    // The children start one column to either side of the root, in row 4, right above the base.
    EXPECT_EQ(generator->Root()->NextLeft->Start, IntVector(-1, 4));
    EXPECT_EQ(generator->Root()->NextRight->Start, IntVector(1, 4));
    EXPECT_EQ(generator->Root()->NextLeft->NextLeft, nullptr);
}

TEST_F(GeneratorStepsTest, TheTreeIsCompleteForTwoLevels) {
    GenerateAll(2);
    // 2^(L+2) - 1 chunks including the root, unless two branches made exactly equal chunks.
    EXPECT_LE(generator->Chunks().size(), 15u);
    // Two levels give 1 + 2 + 4 + 8 = 15 chunks. Chunks with equal Start and End count once in the
    // set, so each such pair costs one, and two losses are allowed for.
    EXPECT_GE(generator->Chunks().size(), 13u);
}

TEST_F(GeneratorStepsTest, NewChunksStartBesideTheirParentAndFollowTheSlope) {
    Chunk parent(IntVector(0, 10), IntVector(3, 14));
    for (int i = 0; i < 50; ++i) {
        Chunk* c = generator->createNewChunk(&parent, 1, 2.0f);
        // One column on and one row up from the parent's end at (3, 14).
        EXPECT_EQ(c->Start, IntVector(4, 15));
        const int rows = c->End.y - parent.End.y;
        EXPECT_GE(rows, record.Generation.MinRowsBeforeFork);
        EXPECT_LE(rows, record.Generation.MaxRowsBeforeFork);
        // Slope 2 means two rows for each column, rounded down: a chunk that ends 7 rows up, in
        // row 21, ends in column 3 + 3 = 6.
        EXPECT_EQ(c->End.x, 3 + rows / 2);
        // The newest chunk takes over the parent's right link, so one parent can serve all the
        // rounds.
        EXPECT_EQ(parent.NextRight, c);
        EXPECT_EQ(c->Parent, &parent);
    }
}

TEST_F(GeneratorStepsTest, CleaningClearsSurfacesButKeepsPickupsAndDoors) {
    const uint32_t base = ChunkGenerator::BaseRow();
    Put<TraversableBlock>(0, base + 2);
    auto onTop = Put<BreakableBlock>(0, base + 3, 1u);
    Put<TraversableBlock>(1, base + 2);
    auto coin = Put<CoinBlock>(1, base + 3);
    Put<TraversableBlock>(2, base + 2);
    auto door = Put<DoorBlock>(2, base + 3, true);
    Put<TraversableBlock>(3, base);  // at the base row: never cleaned
    auto onBase = Put<BreakableBlock>(3, base + 1, 1u);
    // Of the four surfaces, only the one in column 0 has something to clear: a breakable block
    // above the base row.
    generator->cleanBlocks(world(), Sorted(), 0, 1000);
    EXPECT_FALSE(world().AllBlocksSet().Contains(onTop.get()));
    EXPECT_TRUE(world().AllBlocksSet().Contains(coin.get()));
    EXPECT_TRUE(world().AllBlocksSet().Contains(door.get()));
    EXPECT_TRUE(world().AllBlocksSet().Contains(onBase.get()));
}

TEST_F(GeneratorStepsTest, InteractablesGoOnlyIntoEmptyCellsAboveTheBase) {
    const uint32_t base = ChunkGenerator::BaseRow();
    for (int32_t x = -30; x <= 30; ++x) {
        Put<TraversableBlock>(x, base);       // base row: never decorated
        Put<TraversableBlock>(x, base + 5);   // free surface
        Put<TraversableBlock>(x, base + 10);  // covered surface
        Put<BreakableBlock>(x, base + 11, 1u);
    }
    // Later passes meet the pickups and doors of earlier ones, so putting something into a taken
    // cell or on top of another item would show up below.
    for (int round = 0; round < 20; ++round) generator->addInteractables(world(), Sorted(), 0, 1000);
    int decorated = 0;
    for (const auto& b : world().AllBlocksSet()) {
        if (!b->Is<PickupBlock>() && !b->Is<DoorBlock>()) continue;
        ++decorated;
        // Base + 6 is the cell over the free surface. Base + 1 would mean a decorated base row,
        // and base + 12 something stacked on the covered surface.
        EXPECT_EQ(b->y, base + 6) << b->ToString();
    }
    EXPECT_GT(decorated, 20);
    EXPECT_LE(Count<KeyBlock>(), 3) << "keys keep their distance from each other";
}

TEST_F(GeneratorStepsTest, KeysBecomeDoorsWhileThePlayerHoldsAKey) {
    Player::SetKeyCount(1);
    const uint32_t base = ChunkGenerator::BaseRow();
    // 401 surfaces give the random draw enough tries for a door to turn up; with a handful of
    // columns the last check could fail by chance.
    for (int32_t x = -200; x <= 200; ++x) Put<TraversableBlock>(x, base + 5);
    generator->addInteractables(world(), Sorted(), 0, 1000);
    EXPECT_EQ(Count<KeyBlock>(), 0);
    EXPECT_GT(Count<DoorBlock>(), 0);
}

TEST_F(GeneratorStepsTest, ElevatorNeedsSomethingAtLeastSixRowsAbove) {
    auto keeps = Put<ElevatorBlock>(0, 10);
    Put<BreakableBlock>(0, 16, 1u);
    auto goes = Put<ElevatorBlock>(5, 10);
    Put<BreakableBlock>(5, 15, 1u);
    // Row 16 is six rows above the first elevator, so it stays. Row 15 is only five above the
    // second, so that one goes.
    generator->checkElevators(world(), world().MaxRow());
    EXPECT_EQ(world().Item(0, 10), keeps.get());
    ASSERT_NE(world().Item(5, 10), nullptr);
    // The elevator is exchanged for a plain walkable block instead of being taken out, so the path
    // has no hole there.
    EXPECT_TRUE(world().Item(5, 10)->isBase<TraversableBlock>());
}

TEST_F(GeneratorStepsTest, PortalsGoOnBranchTopsOnePerChunkAndKeepTheirDistance) {
    auto chunkA = std::make_shared<Chunk>(IntVector(0, 0), IntVector(0, 1));
    auto chunkB = std::make_shared<Chunk>(IntVector(0, 0), IntVector(0, 2));
    // A block holds its chunk weakly and has to lock the handle to read it, so the chunks are kept
    // alive by the test's own variables until the portals are placed.
    auto top = [&](int32_t x, uint32_t y, const std::shared_ptr<Chunk>& c) {
        auto b = Put<TraversableBlock>(x, y);
        b->ChunkHandle = c;
    };
    top(0, 20, chunkA);
    top(1, 20, chunkA);   // same chunk: no second portal
    top(10, 20, chunkB);
    top(12, 24, chunkB);  // other chunk? no: same chunk B
    auto c = std::make_shared<Chunk>(IntVector(1, 1), IntVector(1, 1));
    // Its portal would stand at (14, 23), only 4 columns and 2 rows away from the one at (10, 21),
    // so this chunk gets none.
    top(14, 22, c);       // within 5 columns and 8 rows of the portal at (10, 21)
    auto d = std::make_shared<Chunk>(IntVector(2, 2), IntVector(2, 2));
    top(30, 22, d);
    Put<BreakableBlock>(40, 22, 1u);  // a breakable top gets no portal
    generator->addPortals(world());
    std::vector<std::pair<int32_t, uint32_t>> portals;
    for (const auto& b : world().AllBlocksSet())
        if (b->Is<PortalBlock>()) portals.emplace_back(b->x, b->y);
    // The block set promises no order by column or row, so the cells are sorted before they are
    // compared.
    std::sort(portals.begin(), portals.end());
    // A portal stands one row above its block: 20 gives 21 and 22 gives 23. Chunk B gets its
    // portal at column 10 and none at (12, 25).
    EXPECT_EQ(portals, (std::vector<std::pair<int32_t, uint32_t>>{{0, 21}, {10, 21}, {30, 23}}));
}

TEST_F(GeneratorStepsTest, HighRiskKeyDoorChunkGivesNoKeyToAPlayerWhoHoldsOne) {
    SingleEnvironmentValues r = record;
    r.Generation.MinRowsBeforeFork = r.Generation.MaxRowsBeforeFork = 4;
    UseRecord(r);
    int doors = 0, keys = 0, tries = 0;
    Player::SetKeyCount(1);
    Chunk parent(IntVector(0, 10), IntVector(0, 10));
    // What kind of high-risk chunk comes out is drawn at random, so the loop empties the world and
    // tries again until one has a door. The counts thus belong to a single chunk, and the limit of
    // 200 ends the search as a failure.
    while (doors == 0 && tries++ < 200) {
        world().DestroyWorld();
        generator->fillChunkHRHR(&parent, world(), 1);
        doors = Count<DoorBlock>();
        keys = Count<KeyBlock>();
    }
    EXPECT_EQ(doors, 1);
    EXPECT_EQ(keys, 0);
    Player::SetKeyCount(0);
    // The same search with no key in hand, this time walking left.
    for (doors = 0, tries = 0; doors == 0 && tries < 200; ++tries) {
        world().DestroyWorld();
        generator->fillChunkHRHR(&parent, world(), -1);
        doors = Count<DoorBlock>();
        keys = Count<KeyBlock>();
    }
    EXPECT_EQ(doors, 1);
    EXPECT_EQ(keys, 1) << "the key stands beside the door, one column back along the walk";
}

TEST_F(GeneratorStepsTest, OneColumnKeyDoorChunkGetsADoorAndNoKey) {
    SingleEnvironmentValues r = record;
    // One row of climb makes the chunk a single column, which leaves no column before the door for
    // a key to stand in.
    r.Generation.MinRowsBeforeFork = r.Generation.MaxRowsBeforeFork = 1;
    UseRecord(r);
    Chunk parent(IntVector(0, 10), IntVector(0, 10));
    int doors = 0;
    for (int tries = 0; doors == 0 && tries < 200; ++tries) {
        world().DestroyWorld();
        generator->fillChunkHRHR(&parent, world(), 1);
        doors = Count<DoorBlock>();
        // Only the try that produced a door says anything about its key; other kinds of chunk are
        // passed over.
        if (doors) {
            EXPECT_EQ(Count<KeyBlock>(), 0);
        }
    }
    EXPECT_EQ(doors, 1);
}

TEST_F(GeneratorStepsTest, HighRiskWallsAreHarderAndHazardsNeverComeThreeInARow) {
    SingleEnvironmentValues r = record;
    r.AllowedHazards.Spikes = r.AllowedHazards.Turret = true;
    // Equal limits fix the length, so the chunk reaches from column 1 to column 12 in every round
    // and the loop can demand each of these columns.
    r.Generation.MinRowsBeforeFork = r.Generation.MaxRowsBeforeFork = 12;
    UseRecord(r);
    Chunk parent(IntVector(0, 10), IntVector(0, 10));
    for (int round = 0; round < 30; ++round) {
        world().DestroyWorld();
        generator->fillChunkHRHR(&parent, world(), 1);
        int run = 0;
        for (int32_t x = 1; x <= 12; ++x) {
            const auto col = world().Blocks().find(x);
            ASSERT_NE(col, world().Blocks().end());
            const Block* top = nullptr;
            for (const auto& [row, b] : col->second) {
                if (b->Is<TraversableBlock>()) {
                    top = b.get();
                } else if (b->isBase<BreakableBlock>()) {
                    // High-risk walls need at least two hits, although the fixture's crystal
                    // chances are zero.
                    EXPECT_GE(static_cast<BreakableBlock*>(b.get())->breakCount, 2u);
                }
            }
            ASSERT_NE(top, nullptr);
            // A plain top sets the run back to 0. Spike, turret, spike would count 1, 2, 3 and
            // fail at the third, while two hazards side by side are allowed.
            run = (top->Is<SpikeBlock>() || top->Is<TurretBlock>()) ? run + 1 : 0;
            EXPECT_LE(run, 2);
        }
    }
}

TEST_F(GeneratorStepsTest, HighRiskChanceIsReadAtTheForksMiddleRowAboveTheBase) {
    // Walls of ordinary chunks need one hit here (no crystals); high-risk walls need two.
    SingleEnvironmentValues r = record;
    // The chance falls from 1 at the base to 0 ten rows above it, so the two forks below land on
    // opposite ends of the slide.
    r.HighRiskHighRewardChance = {1.0f, 0.0f, 10};
    r.Generation.MinAddHeight = r.Generation.MaxAddHeight = 2;
    UseRecord(r);
    auto hardWalls = [&] {
        int n = 0;
        for (const auto& b : world().AllBlocksSet())
            if (b->Is<BreakableBlock>() && static_cast<BreakableBlock*>(b.get())->breakCount >= 2) ++n;
        return n;
    };
    const int32_t base = int32_t(ChunkGenerator::BaseRow());
    for (int round = 0; round < 20; ++round) {
        world().DestroyWorld();
        // The middle between base - 2 and base + 1 is less than the base, which makes the height
        // above it negative. It has to count as the start of the slide; taken as an unsigned row
        // it would wrap round to a huge one and give the end chance.
        Chunk low(IntVector(0, base - 2), IntVector(0, base + 1));  // middle row below the base: Start applies
        generator->createForkInTheWorldAt(&low, world());
        EXPECT_GT(hardWalls(), 0);
        world().DestroyWorld();
        Chunk high(IntVector(0, base + 10), IntVector(0, base + 12));  // 11 rows up: End (0) applies
        generator->createForkInTheWorldAt(&high, world());
        EXPECT_EQ(hardWalls(), 0);
    }
}

TEST_F(GeneratorStepsTest, RemoveChunkUnlinksItFromItsParentAndChildren) {
    GenerateAll(1);
    Chunk* left = generator->Root()->NextLeft;
    ASSERT_TRUE(left && left->NextLeft);
    Chunk* grandchild = left->NextLeft;
    generator->RemoveChunk(left->shared_from_this());
    // Both links to the removed chunk are cut: the parent no longer points down to it, and its
    // child no longer points up.
    EXPECT_EQ(generator->Root()->NextLeft, nullptr);
    EXPECT_EQ(grandchild->Parent, nullptr);
    const size_t n = generator->Chunks().size();
    generator->RemoveChunk(left->shared_from_this());  // not in the set any more
    generator->RemoveChunk(nullptr);
    EXPECT_EQ(generator->Chunks().size(), n);
}

TEST_F(GeneratorStepsTest, ColumnFillIsBoundedAndStopsAtThePath) {
    GenerateAll(0);
    // Columns beside the start are solid from the base up to their first path block...
    for (int32_t x : {-4, -3, -2, -1, 1, 2, 3, 4}) {
        const auto col = world().Blocks().find(x);
        if (col == world().Blocks().end()) continue;
        uint32_t first = 0;
        for (uint32_t r = 4; r <= world().MaxRow(); ++r)
            if (!world().Exists(x, r)) {
                first = r;
                break;
            }
        // ...so there is no hole below the first gap.
        for (uint32_t r = 4; r < first; ++r) EXPECT_TRUE(world().Exists(x, r));
    }
    // A column with nothing above the base stays empty (no pillar to the top of the world).
    world().DestroyWorld();
    // The world reaches up to row 30, but column 2 holds no block at all. A fill that ran on to
    // the world's top row would put one at (2, 4).
    Put<BreakableBlock>(0, 3, 1u);
    Put<TraversableBlock>(0, 30);
    generator->fillColumns(world(), 3, 4);
    EXPECT_FALSE(world().Exists(2, 4));
}

TEST_F(GeneratorStepsTest, FloatingPlatformsReplaceUnsupportedWalkableBlocks) {
    auto chunk = std::make_shared<Chunk>(IntVector(0, 0), IntVector(1, 1));
    auto lonely = Put<TraversableBlock>(0, 10);
    lonely->ChunkHandle = chunk;
    Put<TraversableBlock>(5, 10);  // supported
    Put<BreakableBlock>(5, 9, 1u);
    // Nothing lies under this block, but its neighbours in columns 8 and 10 hold it, so it stays
    // as it is; the one in column 0 has neither.
    Put<TraversableBlock>(9, 10);  // unsupported but walled in on both sides
    Put<BreakableBlock>(8, 10, 1u);
    Put<BreakableBlock>(10, 10, 1u);
    generator->makeFloatingPlatforms(world());
    ASSERT_TRUE(world().Item(0, 10)->Is<FloatingBlock>());
    // The replacement takes over the chunk of the old block, which matters to steps that work per
    // chunk, as addPortals does.
    EXPECT_EQ(world().Item(0, 10)->ChunkHandle.lock(), chunk);
    EXPECT_TRUE(world().Item(5, 10)->isBase<TraversableBlock>());
    EXPECT_TRUE(world().Item(9, 10)->isBase<TraversableBlock>());
}

TEST_F(GeneratorStepsTest, BreakCountsAndBlockKindsFollowTheChances) {
    GeneratorValues::Crystal2SpawnChance = 0.0f;
    GeneratorValues::Crystal3SpawnChance = 1.0f;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(generator->getBreakCount(), 3u);
    GeneratorValues::Crystal2SpawnChance = 1.0f;
    // Crystal3SpawnChance is still 1 here, so an answer of 2 shows that the two-hit chance is
    // tried before the three-hit one.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(generator->getBreakCount(), 2u);
    // With the last argument true, no crate may come out in any of the draws.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(generator->determineBreakableType(world(), 0, 0, true)->Is<CrateBlock>());

    SingleEnvironmentValues r = record;
    r.AllowedHazards.Spikes = false;
    UseRecord(r);
    GeneratorValues::SpikeSpawnChance = 1.0f;
    // The record's permission outranks the chance: even at 1, a hazard that is not allowed gives a
    // plain walkable block.
    EXPECT_TRUE(generator->determineTraverableType(world(), 0, 5)->isBase<TraversableBlock>()) << "spikes not allowed";
    GeneratorValues::SpikeSpawnChance = 0.0f;
    GeneratorValues::ElevatorSpawnChance = 1.0f;
    auto first = generator->determineTraverableType(world(), 0, 5);
    EXPECT_TRUE(first->Is<ElevatorBlock>());
    // The distance is measured to elevators already in the world, so the first one has to be added
    // before the next calls can notice it.
    world().AddBlock(first);
    // From the elevator at (0, 5) this cell is 12 columns and 10 rows away, which is still too
    // near even at a chance of 1. One column further, at 13, an elevator is allowed again.
    EXPECT_TRUE(generator->determineTraverableType(world(), 12, 15)->isBase<TraversableBlock>()) << "inside the buffer";
    EXPECT_TRUE(generator->determineTraverableType(world(), 13, 5)->Is<ElevatorBlock>()) << "outside the buffer";
}

}  // namespace
}  // namespace gf
