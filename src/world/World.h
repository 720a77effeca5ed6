#pragma once
// World: the sparse grid of blocks the game is played on.
//
// Blocks is a map from column to a map from row to block; a column entry exists only while it
// holds at least one block. AllBlocksSet holds every block added to the grid and not removed from
// it since; it is kept by block identity, so a block stays correctly filed while it moves, and
// it also keeps the blocks MoveBlockTo pushed out of their cell (they keep their visuals and are
// cleared with the world). Columns are enumerated in the order they were created, blocks of the
// set in a fixed order given by the sequence of insertions and removals, so the same operations
// always give the same enumeration (reproducible worlds under a fixed seed).
//
// One live instance (Instance), created on first use. The secret-room swap replaces it for the
// duration of a visit and sets InSpecial meanwhile.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Recycler.h"
#include "world/Block.h"

namespace gf {

class ChunkGenerator;

// The identity set behind World::AllBlocksSet: O(1) insert, erase and membership.
class BlockSet {
public:
    using const_iterator = std::vector<std::shared_ptr<Block>>::const_iterator;
    // false when the block is already in the set.
    bool Insert(const std::shared_ptr<Block>& block);
    bool Erase(const Block* block);
    bool Contains(const Block* block) const { return index.count(block) != 0; }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    void Clear();
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

private:
    std::vector<std::shared_ptr<Block>> items;
    // Nodes recycled: blocks come and go while playing (incoming blocks, pruning).
    std::unordered_map<const Block*, size_t, std::hash<const Block*>, std::equal_to<const Block*>,
                       RecyclingAllocator<std::pair<const Block* const, size_t>>>
        index;
};

class World {
public:
    // Cells and columns are recycled node memory (see Recycler.h): adding a block while playing
    // reuses the node of one pruned before.
    using Column = std::unordered_map<uint32_t, std::shared_ptr<Block>, std::hash<uint32_t>, std::equal_to<uint32_t>,
                                      RecyclingAllocator<std::pair<const uint32_t, std::shared_ptr<Block>>>>;
    using Columns = std::unordered_map<int32_t, Column, std::hash<int32_t>, std::equal_to<int32_t>,
                                       RecyclingAllocator<std::pair<const int32_t, Column>>>;

    World();

    // The live grid; created empty on first access.
    static World& Instance();
    // Installs another grid as the live one (the secret-room swap); returns the previous one.
    static std::unique_ptr<World> ReplaceInstance(std::unique_ptr<World> world);
    // True while the secret room replaces the grid (set by the swap).
    static inline bool InSpecial = false;

    const Columns& Blocks() const { return blocks; }
    // Existing columns in creation order.
    const std::vector<int32_t>& ColumnOrder() const { return columnOrder; }
    const BlockSet& AllBlocksSet() const { return allBlocks; }

    // The block in a cell, or nullptr (valid for this call only).
    Block* Item(int32_t x, uint32_t y) const;
    bool Exists(int32_t x, uint32_t y) const { return Item(x, y) != nullptr; }
    // The shared owner of the block in a cell, or none.
    std::shared_ptr<Block> ItemShared(int32_t x, uint32_t y) const;

    // Puts the block in its cell, replacing the occupant (removed with its visual, no delay).
    void AddBlock(std::shared_ptr<Block> block);
    // Puts the block in its cell only when the cell is empty; false and no change otherwise.
    bool SafeAddBlock(std::shared_ptr<Block> block);
    // Removes the block when it is the very block the grid holds at its cell (the character's
    // block is never removed: "can't remove playerBlock" is logged). With removeVisual the visual
    // goes back to its pool, or without a pool is destroyed after destroyDelay game seconds.
    bool RemoveBlock(Block* block, bool removeVisual, float destroyDelay);
    // Moves the block's grid entry to (x, y); the occupant of (x, y) is dropped from the column
    // only (it stays in AllBlocksSet with its visual). The block's own x, y change only with
    // updateTransform (UpdateLocationAndTransform follows, not immediate); otherwise the caller
    // updates them.
    void MoveBlockTo(Block* block, int32_t x, uint32_t y, bool updateTransform);
    void MoveBlockDown(Block* block);

    // The block a tap towards that side refers to: in the neighbouring column, from the target's
    // row down while the row is above (player row - 10) and not below 0, the first walkable or
    // breakable block; pickups, doors and portals are passed over. nullptr when none.
    Block* GetBlockLeftOf(const Block& target) const;
    Block* GetBlockRightOf(const Block& target) const;
    // The unbroken run of blocks directly above the target, lowest first.
    std::vector<Block*> GetAllBlocksAbove(const Block& target) const;
    // The same into `out` (cleared first), for callers that keep a buffer.
    void GetAllBlocksAbove(const Block& target, std::vector<Block*>& out) const;

    // Places the character on top of the lowest unbroken run of column 0 (which the generator
    // guarantees; an empty column 0 logs an error and places nobody).
    void AddPlayer();
    // Removes what lies below row y in the seven columns around the character (see .cpp).
    void PruneChunks(uint32_t y, ChunkGenerator* generator);
    // Empties the grid and the set without touching visuals.
    void DestroyWorld();

    // Highest row holding a block, 0 for an empty world.
    uint32_t MaxRow() const;
    int32_t MinColumn() const;
    int32_t MaxColumn() const;

    // Engine reset: a fresh empty grid, InSpecial false.
    static void Reset();

private:
    Block* GetBlockBeside(const Block& target, int32_t offset) const;
    Column& ColumnFor(int32_t x);
    void DropColumnIfEmpty(int32_t x);

    Columns blocks;
    std::vector<int32_t> columnOrder;
    BlockSet allBlocks;
    // PruneChunks' list of one column's blocks to drop; a member so its capacity survives the
    // prunes of a climb. Empty between calls.
    std::vector<std::shared_ptr<Block>> pruneScratch;
};

}  // namespace gf
