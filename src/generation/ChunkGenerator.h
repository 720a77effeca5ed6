#pragma once
// ChunkGenerator: builds the climbable world of one environment.
//
// A funnel-shaped base under the start (1, 3, 5 and 7 blocks wide), on the first run the fixed
// tutorial layout, and above it a complete binary tree of sloped path segments (chunks) that fork
// left and right. Each chunk is drawn as a line of columns of breakable blocks capped by a
// walkable block; one child of a fork may be a high-risk chunk ending in a locked door, a stack of
// crates or an elevator. Then, spread over frames in 20-row windows, blocks resting on walking
// surfaces are cleaned away and keys, doors and coins placed on the surfaces; last, elevators with
// nowhere to go are removed, each branch top gets a portal, the columns beside the start are
// filled solid and unsupported surfaces become floating platforms.
//
// Rows are the grid's; "base row" below is SemanticZeroPoint + OriginYOffset. All draws use the
// process-wide generator, reseeded when a generator is made (reproducible under --seed).
//
// Frames: the base, tree and chunk blocks are made in the frame the routine starts; each 20-row
// window costs two frames; elevators, portals, column fill and floating platforms come in the
// frame the routine ends. One generator per world, owned by the world renderer.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "generation/Chunk.h"
#include "generation/GeneratorValues.h"
#include "platform/Routine.h"

namespace gf {

class Block;
class World;
class BDifficultyManager;
struct SingleEnvironmentValues;

enum class HRHRType : int32_t { KeyDoor = 0, StackOCrates = 1, Elevator = 2 };

class ChunkGenerator {
public:
    using Chunk = gf::Chunk;

    // The height of the base above SemanticZeroPoint.
    static constexpr uint32_t OriginYOffset = 3;
    // Row the tutorial layout roots the tree at.
    static constexpr uint32_t TutorialRootRow = 17;

    // True at program start; cleared (and saved) when the tutorial's first elevator ride ends.
    static inline bool GenerateTutorial = true;
    // Row the world stands on: 0 for a run's first world, the highest row reached for later ones.
    static inline uint32_t SemanticZeroPoint = 0;

    // Reseeds the process-wide random generator and logs it.
    ChunkGenerator();
    ChunkGenerator(const ChunkGenerator&) = delete;
    ChunkGenerator& operator=(const ChunkGenerator&) = delete;

    // Builds the world into `world` with `levels` fork levels (Generation.Forks of the current
    // difficulty record). Needs a BDifficultyManager with a record in force; without one it logs
    // an error and builds nothing. The generator must outlive the routine.
    Routine CreateCurrentEnvironment(World& world, int32_t levels);

    // Forgets a chunk: out of Chunks, its children lose their parent, its parent loses the link.
    // A chunk not in Chunks (or none) changes nothing.
    void RemoveChunk(const std::shared_ptr<Chunk>& chunk);

    struct ChunkHash {
        size_t operator()(const Chunk* c) const { return c->Hash(); }
    };
    struct ChunkEq {
        bool operator()(const Chunk* a, const Chunk* b) const { return a->Equals(*b); }
    };
    // The live chunks of the world, by chunk equality.
    const std::unordered_set<Chunk*, ChunkHash, ChunkEq>& Chunks() const { return chunks; }
    Chunk* Root() const { return root; }
    // The base row of the world being generated (SemanticZeroPoint + OriginYOffset).
    static uint32_t BaseRow() { return SemanticZeroPoint + OriginYOffset; }

    // Engine reset: tutorial on, zero point 0.
    static void Reset();

    // ---- the steps, named as the rest of the game refers to them --------------------------
    void createForkInTheWorldAt(Chunk* parent, World& world);
    void fillRecursiveLeftRight(Chunk* cur, World& world, int32_t depth);
    Chunk* createNewChunk(Chunk* parent, int32_t dir, float forceSlope);
    void fillChunkHRHR(Chunk* parent, World& world, int32_t dir);
    void createWorldBlocksFromChunk(Chunk* chunk, World& world);
    // Lays the tutorial out; returns the row the tree is rooted at (17).
    uint32_t createTutorialChunk(World& world);
    uint32_t getBreakCount();
    std::shared_ptr<Block> determineBreakableType(World& world, int32_t x, uint32_t y, bool skipCrate);
    std::shared_ptr<Block> determineTraverableType(World& world, int32_t x, uint32_t y);
    // A block of kind T (or derived) within +-buffer of (x, y), the cell itself excluded.
    template <class T>
    static bool blocksOfTypeInBuffer(const World& world, int32_t x, uint32_t y, SpawnConstraints buffer);
    Routine cleanAndAddInteractables(World& world);
    void cleanBlocks(World& world, const std::vector<std::shared_ptr<Block>>& ordered, uint32_t startY,
                     uint32_t endY);
    void addInteractables(World& world, const std::vector<std::shared_ptr<Block>>& ordered, uint32_t startY,
                          uint32_t endY);
    // The last steps: elevator check and portals (end of the cleaning routine), column fill and
    // floating platforms (end of generation).
    void checkElevators(World& world, uint32_t maxY);
    void addPortals(World& world);
    void fillColumns(World& world, uint32_t upperBaseY, int32_t maxX);
    void makeFloatingPlatforms(World& world);

private:
    std::shared_ptr<Block> hazardOrSurface(int32_t x, uint32_t y, int& dangerCount);
    // The manager whose record is in force: the one generation started with, else the live one.
    BDifficultyManager* Manager() const;
    const SingleEnvironmentValues& Difficulty() const;

    std::unordered_set<Chunk*, ChunkHash, ChunkEq> chunks;
    // Every chunk made by this generator (equal chunks may exist twice; the set holds the first).
    std::vector<std::shared_ptr<Chunk>> owned;
    Chunk* root = nullptr;
    BDifficultyManager* difficulty = nullptr;
};

}  // namespace gf
