/*
 * Builds a block world in passes that read what earlier ones placed. CreateCurrentEnvironment lays
 * a base and perhaps a tutorial, then grows a tree of chunks: createNewChunk picks a segment's
 * ends, and its cells are drawn as stacks of walls topped by a surface. A cleaning routine then
 * works upward over several frames, clearing room above surfaces and adding keys, doors and coins,
 * before elevators, portals and floating platforms are settled. The plain chunk pointers in the
 * set and the tree stay usable because owned holds the shared pointers.
 */
#include "generation/ChunkGenerator.h"

#include <algorithm>

#include "generation/DifficultyManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "world/BreakableBlock.h"
#include "world/BresenhamLine.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { ChunkGenerator::Reset(); });
    return true;
}();

// Rows are unsigned in the grid; chunk corners are signed. Generation never goes below row 0.
uint32_t Row(int32_t y) { return y < 0 ? 0u : static_cast<uint32_t>(y); }

// Clamps before subtracting, as unsigned rows would wrap: with a base of 5, row 12 gives 7 and row
// 3 gives 0.
uint32_t HeightAboveBase(uint32_t y) {
    const uint32_t base = ChunkGenerator::BaseRow();
    return std::max(y, base) - base;
}

bool IsPickupOrEnterable(const Block& b) { return b.Is<PickupBlock>() || b.Is<EnterableBlock>(); }

bool IsPlainSurface(const Block& b) { return b.isBase<TraversableBlock>() || b.isBase<FloatingBlock>(); }

const SingleEnvironmentValues& EmptyRecord() {
    static const SingleEnvironmentValues record;
    return record;
}
}  // namespace

void ChunkGenerator::Reset() {
    GenerateTutorial = true;
    SemanticZeroPoint = 0;
}

ChunkGenerator::ChunkGenerator() {
    Random::ReseedFromTicks();
    const Random::State s = Random::state();
    char text[96];
    std::snprintf(text, sizeof text, "ChunkGenerator: random generator reseeded (state %08x %08x %08x %08x)",
                  s.s[0], s.s[1], s.s[2], s.s[3]);
    Log::Info(text);
}

BDifficultyManager* ChunkGenerator::Manager() const {
    return difficulty ? difficulty : BDifficultyManager::Instance();
}

const SingleEnvironmentValues& ChunkGenerator::Difficulty() const {
    BDifficultyManager* m = Manager();
    return m && m->HasDifficulty() ? m->CurrentDifficulty() : EmptyRecord();
}

// ---- the whole world ---------------------------------------------------------------------------

Routine ChunkGenerator::CreateCurrentEnvironment(World& world, int32_t levels) {
    difficulty = BDifficultyManager::Instance();
    if (!difficulty || !difficulty->HasDifficulty()) {
        Log::Error("ChunkGenerator: no difficulty record in force; no world is generated");
        co_return;
    }

    // 1. The funnel base.
    uint32_t upperBaseY = SemanticZeroPoint + OriginYOffset;
    int32_t maxX = 0;
    // Each row reaches one column further to both sides. With an OriginYOffset of 4 the rows are
    // 1, 3, 5, 7 and 9 cells wide, and maxX ends at 5, one past the widest row's reach, for
    // fillColumns to use.
    for (uint32_t r = SemanticZeroPoint; r <= upperBaseY; ++r) {
        for (int32_t k = -maxX; k <= maxX; ++k) {
            if (k == 0 && r == upperBaseY) world.AddBlock(std::make_shared<TraversableBlock>(k, r));
            else world.AddBlock(std::make_shared<BreakableBlock>(k, r, 1));
        }
        ++maxX;
    }

    // 2. The tutorial.
    if (GenerateTutorial) {
        upperBaseY = createTutorialChunk(world);
        SemanticZeroPoint = upperBaseY;
        world.AddBlock(std::make_shared<TraversableBlock>(0, upperBaseY));
    }

    // 3. The fork tree.
    auto rootChunk = std::make_shared<Chunk>(IntVector(0, static_cast<int32_t>(upperBaseY)),
                                             IntVector(0, static_cast<int32_t>(upperBaseY)));
    owned.push_back(rootChunk);
    root = rootChunk.get();
    chunks.insert(root);
    // The root's own fork comes first because fillRecursiveLeftRight only forks children that
    // exist. Each level adds a generation twice as large: levels 0 gives 2 chunks below the root,
    // 1 gives 6 and 2 gives 14.
    createForkInTheWorldAt(root, world);
    fillRecursiveLeftRight(root, world, levels);

    // 4. Cleaning and interactables, over frames. Awaited as a child so that it stops with this
    // routine (its renderer) instead of outliving the generator.
    co_await cleanAndAddInteractables(world);

    // 5. Column fill, 6. floating platforms.
    if (!GenerateTutorial) fillColumns(world, upperBaseY, maxX);
    // Has to follow fillColumns: a surface that just got a block beneath it is supported and must
    // not turn into a floating one.
    makeFloatingPlatforms(world);
}

// Places a fixed layout at absolute rows: four columns of one-hit blocks on both sides of column
// 0, a surface on them in row 7, steps closing in from row 8 to the centre in row 10, and an
// elevator above. The returned row is where the fork tree starts.
uint32_t ChunkGenerator::createTutorialChunk(World& world) {
    for (uint32_t r = 4; r <= 6; ++r)
        for (int32_t k = 1; k <= 4; ++k) {
            world.AddBlock(std::make_shared<BreakableBlock>(-k, r, 1));
            world.AddBlock(std::make_shared<BreakableBlock>(k, r, 1));
        }
    for (int32_t k = 1; k <= 4; ++k) {
        world.AddBlock(std::make_shared<TraversableBlock>(-k, 7));
        world.AddBlock(std::make_shared<TraversableBlock>(k, 7));
    }
    const IntVector steps[] = {{-3, 8}, {3, 8}, {-2, 9}, {2, 9}, {-1, 10}, {1, 10}, {0, 10}};
    for (IntVector s : steps) world.AddBlock(std::make_shared<FloatingBlock>(s.x, Row(s.y)));
    world.AddBlock(std::make_shared<ElevatorBlock>(0, 11));
    return TutorialRootRow;
}

// ---- the tree ----------------------------------------------------------------------------------

void ChunkGenerator::createForkInTheWorldAt(Chunk* parent, World& world) {
    const int32_t mid = (parent->Start.y + parent->End.y) / 2;
    const uint32_t row = HeightAboveBase(Row(mid));
    const float p = Random::value();
    const float chance = BDifficultyManager::GetLerpedValue(Difficulty().HighRiskHighRewardChance, row);
    // Drawn even when no risky side is chosen. With a chance of 0.2, p = 0.1 and q = 0.7 make the
    // right child the risky one; p = 0.5 gives 0, which matches neither side.
    const float q = Random::value();
    const int32_t highRiskDir = p <= chance ? (q <= 0.5f ? -1 : 1) : 0;
    for (int32_t dir : {-1, 1}) {
        if (dir == highRiskDir) fillChunkHRHR(parent, world, dir);
        else createWorldBlocksFromChunk(createNewChunk(parent, dir, -1.0f), world);
    }
}

// Forks both children before descending into either. The caller must already have forked cur, and
// a chunk must not be forked twice, since that would overwrite its child links.
void ChunkGenerator::fillRecursiveLeftRight(Chunk* cur, World& world, int32_t depth) {
    if (depth < 1 || !cur) return;
    if (cur->NextLeft) createForkInTheWorldAt(cur->NextLeft, world);
    if (cur->NextRight) createForkInTheWorldAt(cur->NextRight, world);
    fillRecursiveLeftRight(cur->NextLeft, world, depth - 1);
    fillRecursiveLeftRight(cur->NextRight, world, depth - 1);
}

ChunkGenerator::Chunk* ChunkGenerator::createNewChunk(Chunk* parent, int32_t dir, float forceSlope) {
    const GenerationMetrics& g = Difficulty().Generation;
    const float slope = forceSlope >= 0.0f ? forceSlope : Random::Range(g.MinSlope, g.MaxSlope);
    const int32_t rows = Random::Range(g.MinRowsBeforeFork, g.MaxRowsBeforeFork + 1);
    // The loader keeps slopes above 0; a zero slope here would mean an endless segment.
    const int32_t t = slope > 0.0f ? static_cast<int32_t>(static_cast<float>(rows) / slope) : 0;
    // With rows 10 and slope 0.5, t is 20: from a parent ending at (0, 10), the right child runs
    // from (1, 11) to (20, 20), so it covers t columns and the drawn number of rows.
    auto chunk = std::make_shared<Chunk>(IntVector(parent->End.x + dir, parent->End.y + 1),
                                         IntVector(parent->End.x + dir * t, parent->End.y + rows));
    chunk->Parent = parent;
    if (dir == 1) parent->NextRight = chunk.get();
    else parent->NextLeft = chunk.get();
    owned.push_back(chunk);
    chunks.insert(chunk.get());
    return chunk.get();
}

// ---- drawing chunks ----------------------------------------------------------------------------

void ChunkGenerator::createWorldBlocksFromChunk(Chunk* chunk, World& world) {
    const GenerationMetrics& g = Difficulty().Generation;
    // Blocks do not keep their chunk alive. The handle needs a chunk already owned by a shared
    // pointer, which createNewChunk ensures.
    const std::weak_ptr<Chunk> handle = chunk->weak_from_this();
    BresenhamLine::Line(chunk->Start.x, chunk->Start.y, chunk->End.x, chunk->End.y, [&](int32_t x, int32_t y) {
        const int32_t count = Random::Range(g.MinAddHeight, g.MaxAddHeight + 1);
        // Runs to count inclusive: the first count blocks are wall and the last is the surface. At
        // y = 11 with count 3, rows 11 to 13 are wall and row 14 is the surface; count 0 gives a
        // surface alone.
        for (int32_t i = 0; i <= count; ++i) {
            const uint32_t row = Row(y + i);
            if (BDifficultyManager* m = Manager()) m->UpdateMicroValues(HeightAboveBase(row));
            std::shared_ptr<Block> b =
                i == count ? determineTraverableType(world, x, row) : determineBreakableType(world, x, row, false);
            b->ChunkHandle = handle;
            world.SafeAddBlock(std::move(b));
        }
        return true;
    });
}

uint32_t ChunkGenerator::getBreakCount() {
    const float v = Random::value();
    if (v <= GeneratorValues::Crystal2SpawnChance) return 2;
    if (v - GeneratorValues::Crystal2SpawnChance <= GeneratorValues::Crystal3SpawnChance) return 3;
    return 1;
}

std::shared_ptr<Block> ChunkGenerator::determineBreakableType(World&, int32_t x, uint32_t y, bool skipCrate) {
    const float v = Random::value();
    const uint32_t b = getBreakCount();
    if (v <= GeneratorValues::CrateSpawnChance && !skipCrate) return std::make_shared<CrateBlock>(x, y, b);
    return std::make_shared<BreakableBlock>(x, y, b);
}

// Splits one draw into bands for spikes, elevators and turrets, in that order. With s = 0.05 and e
// = 0.1, v = 0.12 lies 0.07 past the spike band and asks for an elevator. A block refused by the
// difficulty or by a near one of its kind becomes a plain surface, not the next band's block.
std::shared_ptr<Block> ChunkGenerator::determineTraverableType(World& world, int32_t x, uint32_t y) {
    const float v = Random::value();
    const float s = GeneratorValues::SpikeSpawnChance;
    const AllowedHazards& allowed = Difficulty().AllowedHazards;
    if (v <= s) {
        if (allowed.Spikes) return std::make_shared<SpikeBlock>(x, y);
        return std::make_shared<TraversableBlock>(x, y);
    }
    const float e = GeneratorValues::ElevatorChance();
    if (v - s <= e) {
        if (blocksOfTypeInBuffer<ElevatorBlock>(world, x, y, GeneratorValues::ElevatorConstraints))
            return std::make_shared<TraversableBlock>(x, y);
        return std::make_shared<ElevatorBlock>(x, y);
    }
    if (v - s - GeneratorValues::ElevatorChance() <= GeneratorValues::TurretSpawnChance && allowed.Turret &&
        !blocksOfTypeInBuffer<TurretBlock>(world, x, y, GeneratorValues::TurretConstraints))
        return std::make_shared<TurretBlock>(x, y);
    return std::make_shared<TraversableBlock>(x, y);
}

// Looks for a T in a rectangle around the cell, the cell itself excluded. At (10, 1) with BufferX
// 3 and BufferY 2 it scans columns 7 to 13 and rows 0 to 3, as rows below 0 are cut off.
template <class T>
bool ChunkGenerator::blocksOfTypeInBuffer(const World& world, int32_t x, uint32_t y, SpawnConstraints buffer) {
    const int64_t rowLo = std::max<int64_t>(0, int64_t(y) - int64_t(buffer.BufferY));
    const int64_t rowHi = int64_t(y) + int64_t(buffer.BufferY);
    for (int32_t cx = x - buffer.BufferX; cx <= x + buffer.BufferX; ++cx) {
        auto col = world.Blocks().find(cx);
        if (col == world.Blocks().end()) continue;
        for (int64_t r = rowLo; r <= rowHi; ++r) {
            if (cx == x && r == int64_t(y)) continue;
            auto cell = col->second.find(static_cast<uint32_t>(r));
            if (cell != col->second.end() && cell->second->Is<T>()) return true;
        }
    }
    return false;
}

// The template's body lives in this source file, so a type used from elsewhere needs its own line
// here or it fails to link.
template bool ChunkGenerator::blocksOfTypeInBuffer<ElevatorBlock>(const World&, int32_t, uint32_t, SpawnConstraints);
template bool ChunkGenerator::blocksOfTypeInBuffer<TurretBlock>(const World&, int32_t, uint32_t, SpawnConstraints);
template bool ChunkGenerator::blocksOfTypeInBuffer<DoorBlock>(const World&, int32_t, uint32_t, SpawnConstraints);
template bool ChunkGenerator::blocksOfTypeInBuffer<KeyBlock>(const World&, int32_t, uint32_t, SpawnConstraints);
template bool ChunkGenerator::blocksOfTypeInBuffer<PortalBlock>(const World&, int32_t, uint32_t, SpawnConstraints);

std::shared_ptr<Block> ChunkGenerator::hazardOrSurface(int32_t x, uint32_t y, int& dangerCount) {
    const float v = Random::value();
    const AllowedHazards& allowed = Difficulty().AllowedHazards;
    if (dangerCount <= 1) {
        if (v <= 0.2f && allowed.Spikes) {
            ++dangerCount;
            return std::make_shared<SpikeBlock>(x, y);
        }
        if (v <= 0.4f && allowed.Turret) {
            ++dangerCount;
            return std::make_shared<TurretBlock>(x, y);
        }
    }
    dangerCount = 0;
    return std::make_shared<TraversableBlock>(x, y);
}

void ChunkGenerator::fillChunkHRHR(Chunk* parent, World& world, int32_t dir) {
    Chunk* chunk = createNewChunk(parent, dir, 1.0f);
    const GenerationMetrics& g = Difficulty().Generation;
    const std::weak_ptr<Chunk> handle = chunk->weak_from_this();

    const float v = Random::value();
    const HRHRType reward = v <= 0.33f ? HRHRType::KeyDoor : (v <= 0.66f ? HRHRType::StackOCrates : HRHRType::Elevator);
    const int32_t walkDir = chunk->End.x - chunk->Start.x > 0 ? 1 : -1;
    // Kept outside the callback so the limit on hazards in a row holds across columns.
    int dangerCount = 0;
    std::shared_ptr<Block> keySpot;
    std::shared_ptr<Block> doorSpot;

    BresenhamLine::Line(chunk->Start.x, chunk->Start.y, chunk->End.x, chunk->End.y, [&](int32_t x, int32_t y) {
        const int32_t count = Random::Range(g.MinAddHeight, g.MaxAddHeight + 1);
        const bool endColumn = x == chunk->End.x;
        for (int32_t i = 0; i <= count; ++i) {
            const uint32_t row = Row(y + i);
            std::shared_ptr<Block> b;
            if (i < count) {
                const uint32_t hits = getBreakCount();
                if (endColumn && reward == HRHRType::StackOCrates) b = std::make_shared<CrateBlock>(x, row, 1);
                // One hit harder than an ordinary wall (the block clamps to 3).
                else b = std::make_shared<BreakableBlock>(x, row, hits + 1);
            } else if (!endColumn) {
                b = hazardOrSurface(x, row, dangerCount);
                if (x == chunk->End.x - walkDir) keySpot = b;
            } else if (reward == HRHRType::Elevator) {
                b = std::make_shared<ElevatorBlock>(x, row);
            } else {
                b = hazardOrSurface(x, row, dangerCount);
                doorSpot = b;
            }
            b->ChunkHandle = handle;
            world.AddBlock(std::move(b));
        }
        return true;
    });

    if (reward != HRHRType::KeyDoor || !doorSpot) return;
    auto door = std::make_shared<DoorBlock>(doorSpot->x, doorSpot->y + 1, true);
    door->ChunkHandle = handle;
    world.AddBlock(std::move(door));
    // A one-column chunk has no key spot (its only column is the door's): it gets the door only.
    if (Player::KeyCount() == 0 && keySpot) {
        auto key = std::make_shared<KeyBlock>(keySpot->x, keySpot->y + 1);
        key->ChunkHandle = handle;
        world.AddBlock(std::move(key));
    }
}

// ---- cleaning, interactables, elevators, portals -------------------------------------------------

Routine ChunkGenerator::cleanAndAddInteractables(World& world) {
    const uint32_t maxY = world.MaxRow();
    uint32_t counter = BaseRow();
    std::vector<std::shared_ptr<Block>> ordered;
    auto sortWorld = [&] {
        // Copies the shared pointers, so a block removed during a pass stays valid until the list
        // is refilled.
        ordered.assign(world.AllBlocksSet().begin(), world.AllBlocksSet().end());
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const std::shared_ptr<Block>& a, const std::shared_ptr<Block>& b) { return a->y < b->y; });
    };
    // Works in windows of 20 rows, two frames each. With BaseRow 10 and a top row of 47 they are
    // rows 10 to 29 and then, after the loop, 30 to 47. Sorting anew brings in the blocks the
    // previous window added.
    while (counter + 20 < maxY) {
        sortWorld();
        co_await NextFrame();
        cleanBlocks(world, ordered, counter, counter + 20);
        addInteractables(world, ordered, counter, counter + 20);
        co_await NextFrame();
        counter += 20;
    }
    if (counter < maxY) {
        sortWorld();
        co_await NextFrame();
        cleanBlocks(world, ordered, counter, maxY + 1);
        addInteractables(world, ordered, counter, maxY + 1);
        co_await NextFrame();
    }
    ordered.clear();
    // Needs the cleaned world, because cleaning may have removed the block that an elevator was to
    // reach.
    checkElevators(world, maxY);
    addPortals(world);
}

void ChunkGenerator::cleanBlocks(World& world, const std::vector<std::shared_ptr<Block>>& ordered, uint32_t startY,
                                 uint32_t endY) {
    const uint32_t base = BaseRow();
    for (const std::shared_ptr<Block>& block : ordered) {
        if (block->y >= endY) break;
        if (block->y < startY || block->y <= base) continue;
        // The list is a snapshot: a block since removed or replaced is no longer the one in its
        // cell and is passed over.
        if (world.Item(block->x, block->y) != block.get()) continue;
        Block* below = block->y > 0 ? world.Item(block->x, block->y - 1) : nullptr;
        Block* above = world.Item(block->x, block->y + 1);
        if (Player::PlayerBlock && above == Player::PlayerBlock.get()) continue;
        // Keeps the cell above a surface free for anything but pickups and enterable blocks; the
        // next test covers the same pair from the upper block's side.
        if (block->Is<TraversableBlock>() && above && !IsPickupOrEnterable(*above)) world.RemoveBlock(above, true, 0.0f);
        if (below && below->Is<TraversableBlock>() && below->y > base && !IsPickupOrEnterable(*block))
            world.RemoveBlock(block.get(), true, 0.0f);
    }
}

void ChunkGenerator::addInteractables(World& world, const std::vector<std::shared_ptr<Block>>& ordered,
                                      uint32_t startY, uint32_t endY) {
    const uint32_t base = BaseRow();
    const uint32_t keyMinY = Difficulty().KeyMinY;
    for (const std::shared_ptr<Block>& block : ordered) {
        // Drawn before the tests, so a block uses one number whether or not it qualifies; moving
        // it would change the sequence of draws.
        const float v = Random::value();
        if (block->y >= endY) break;
        if (block->y < startY || !IsPlainSurface(*block) || block->y < base + 1) continue;
        if (world.Exists(block->x, block->y + 1)) continue;
        if (world.Item(block->x, block->y) != block.get()) continue;
        const int32_t x = block->x;
        const uint32_t j = block->y + 1;
        if (v <= GeneratorValues::KeySpawnChance) {
            // With SemanticZeroPoint 10 and keyMinY 20, a surface in row 29 is too low and one in
            // row 30 qualifies. A spot refused here gets no coin either.
            if (j - SemanticZeroPoint <= keyMinY) continue;
            if (blocksOfTypeInBuffer<DoorBlock>(world, x, j, GeneratorValues::KeyConstraints)) continue;
            if (Player::KeyCount() >= 1) world.SafeAddBlock(std::make_shared<DoorBlock>(x, j, true));
            else if (!blocksOfTypeInBuffer<KeyBlock>(world, x, j, GeneratorValues::KeyConstraints))
                world.SafeAddBlock(std::make_shared<KeyBlock>(x, j));
        } else if (v - GeneratorValues::KeySpawnChance <= GeneratorValues::CoinChance()) {
            world.SafeAddBlock(std::make_shared<CoinBlock>(x, j));
        }
    }
}

void ChunkGenerator::checkElevators(World& world, uint32_t maxY) {
    std::vector<std::shared_ptr<Block>> elevators;
    for (const auto& b : world.AllBlocksSet())
        if (b->Is<ElevatorBlock>()) elevators.push_back(b);
    for (const auto& e : elevators) {
        if (world.Item(e->x, e->y) != e.get()) continue;
        const auto col = world.Blocks().find(e->x);
        bool stopFound = false;
        // An elevator needs some block at least 6 rows up in its own column: from row 40, one in
        // row 46 counts and one in row 45 does not. Without it the elevator becomes a plain
        // surface.
        for (const auto& [row, b] : col->second)
            if (row >= e->y + 6 && row <= maxY) {
                stopFound = true;
                break;
            }
        if (stopFound) continue;
        const int32_t x = e->x;
        const uint32_t y = e->y;
        world.RemoveBlock(e.get(), true, 0.0f);
        world.AddBlock(std::make_shared<TraversableBlock>(x, y));
    }
}

// Puts portals on column tops, at most one for each chunk and one in total for tops that belong to
// no chunk. The first column in ColumnOrder that passes the tests wins.
void ChunkGenerator::addPortals(World& world) {
    std::vector<const Chunk*> portalChunks;
    bool portalForNoChunk = false;
    // A copy: adding portals never creates columns, but keep the walk independent of the map.
    const std::vector<int32_t> columns = world.ColumnOrder();
    for (int32_t x : columns) {
        const auto col = world.Blocks().find(x);
        if (col == world.Blocks().end() || col->second.empty()) continue;
        const Block* top = nullptr;
        for (const auto& [row, b] : col->second)
            if (!top || row > top->y) top = b.get();
        const std::shared_ptr<Chunk> chunk = top->ChunkHandle.lock();
        if (chunk ? std::find(portalChunks.begin(), portalChunks.end(), chunk.get()) != portalChunks.end()
                  : portalForNoChunk)
            continue;
        if (blocksOfTypeInBuffer<PortalBlock>(world, x, top->y + 1, GeneratorValues::PortalConstraints)) continue;
        if (!IsPlainSurface(*top)) continue;
        // Recorded only after all tests have passed, so a refused column leaves the chunk's portal
        // to a later one.
        if (chunk) portalChunks.push_back(chunk.get());
        else portalForNoChunk = true;
        world.AddBlock(std::make_shared<PortalBlock>(x, top->y + 1));
    }
}

// Closes the gap between the base and what hangs over it. With upperBaseY 5 and the first block of
// a column in row 9, rows 6 to 8 are filled. Column 0 is left open.
void ChunkGenerator::fillColumns(World& world, uint32_t upperBaseY, int32_t maxX) {
    const uint32_t maxY = world.MaxRow();
    for (int32_t x = -maxX; x <= maxX; ++x) {
        if (x == 0) continue;
        // Bounded: find the first occupied cell up to the top of the world. A column with nothing
        // above the base stays empty instead of becoming a pillar the height of the world.
        uint32_t firstOccupied = 0;
        bool found = false;
        for (uint32_t r = upperBaseY + 1; r <= maxY; ++r)
            if (world.Exists(x, r)) {
                firstOccupied = r;
                found = true;
                break;
            }
        if (!found) continue;
        for (uint32_t r = upperBaseY + 1; r < firstOccupied; ++r)
            world.AddBlock(std::make_shared<BreakableBlock>(x, r, 1));
    }
}

// Turns a surface with nothing below it and a free cell on at least one side into a floating
// block; one with neighbours on both sides stays.
void ChunkGenerator::makeFloatingPlatforms(World& world) {
    std::vector<std::shared_ptr<Block>> floating;
    for (const auto& b : world.AllBlocksSet()) {
        if (!b->isBase<TraversableBlock>()) continue;
        if (b->y > 0 && world.Exists(b->x, b->y - 1)) continue;
        if (b->y == 0) continue;
        if (world.Exists(b->x + 1, b->y) && world.Exists(b->x - 1, b->y)) continue;
        auto f = std::make_shared<FloatingBlock>(b->x, b->y);
        f->ChunkHandle = b->ChunkHandle;
        floating.push_back(std::move(f));
    }
    // Added after the walk, so the set does not change under the loop and each decision sees the
    // world as it was before.
    for (auto& f : floating) world.AddBlock(std::move(f));
}

// Takes a chunk out of the set and the tree; null or a chunk already removed changes nothing. Its
// children stay, now without a parent. owned is not touched here, so the object itself lives on.
void ChunkGenerator::RemoveChunk(const std::shared_ptr<Chunk>& chunk) {
    if (!chunk) return;
    auto it = chunks.find(chunk.get());
    if (it == chunks.end()) return;
    chunks.erase(it);
    if (chunk->NextLeft) chunk->NextLeft->Parent = nullptr;
    if (chunk->NextRight) chunk->NextRight->Parent = nullptr;
    if (Chunk* parent = chunk->Parent) {
        if (parent->NextLeft == chunk.get()) parent->NextLeft = nullptr;
        if (parent->NextRight == chunk.get()) parent->NextRight = nullptr;
    }
}

}  // namespace gf
