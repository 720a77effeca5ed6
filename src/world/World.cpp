/*
 * Keeps the block grid and its three records in step: the column map, the list of columns in
 * creation order and the identity set. Columns come into being only through ColumnFor and go
 * through DropColumnIfEmpty or DestroyWorld, which keeps map and order list in agreement. Adding
 * and removing update grid and set together, while a move touches the grid alone. Pruning and
 * replacing an occupant both go through RemoveBlock, which also sees to the visual.
 */
#include "world/World.h"

#include <algorithm>

#include "generation/ChunkGenerator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "world/BreakableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"

namespace gf {

// ---- BlockSet ----------------------------------------------------------------------------------

bool BlockSet::Insert(const std::shared_ptr<Block>& block) {
    if (!block || index.count(block.get())) return false;
    index.emplace(block.get(), items.size());
    items.push_back(block);
    return true;
}

// Constant-time removal that fills the hole with the last item, so order is not kept: erasing B
// from A, B, C, D leaves A, D, C.
bool BlockSet::Erase(const Block* block) {
    auto it = index.find(block);
    if (it == index.end()) return false;
    const size_t at = it->second;
    index.erase(it);
    // Skipped when the erased block is itself the last item; otherwise the line that refiles the
    // moved item would put the erased key back into the index.
    if (at + 1 != items.size()) {
        items[at] = std::move(items.back());
        index[items[at].get()] = at;
    }
    items.pop_back();
    return true;
}

void BlockSet::Clear() {
    items.clear();
    index.clear();
}

// ---- World -------------------------------------------------------------------------------------

namespace {
// A function-local static exists from its first use, so it does not depend on the initialisation
// order of other source files.
std::unique_ptr<World>& InstanceSlot() {
    static std::unique_ptr<World> instance;
    return instance;
}

// Its initialiser runs during static initialisation and registers the hook; the value itself
// carries no information.
const bool registered = [] {
    Engine::AddResetHook([] { World::Reset(); });
    return true;
}();
}  // namespace

// Room for the blocks of one column a prune drops, so that pruning while playing allocates nothing.
World::World() { pruneScratch.reserve(256); }

World& World::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<World>();
    return *slot;
}

// The old grid is moved out before the slot is overwritten, since assigning straight away would
// destroy it. The result is null if no grid was live, and passing null makes the next Instance
// call create an empty one.
std::unique_ptr<World> World::ReplaceInstance(std::unique_ptr<World> world) {
    auto& slot = InstanceSlot();
    std::unique_ptr<World> previous = std::move(slot);
    slot = std::move(world);
    return previous;
}

void World::Reset() {
    InstanceSlot().reset();
    InSpecial = false;
}

Block* World::Item(int32_t x, uint32_t y) const {
    auto col = blocks.find(x);
    if (col == blocks.end()) return nullptr;
    auto cell = col->second.find(y);
    return cell == col->second.end() ? nullptr : cell->second.get();
}

std::shared_ptr<Block> World::ItemShared(int32_t x, uint32_t y) const {
    auto col = blocks.find(x);
    if (col == blocks.end()) return nullptr;
    auto cell = col->second.find(y);
    return cell == col->second.end() ? nullptr : cell->second;
}

// The only place a column is created, so each new column is appended to columnOrder exactly once.
// The returned reference survives a rehash of the map, but not the removal of that column.
World::Column& World::ColumnFor(int32_t x) {
    auto [it, inserted] = blocks.try_emplace(x);
    if (inserted) columnOrder.push_back(x);
    return it->second;
}

void World::DropColumnIfEmpty(int32_t x) {
    auto col = blocks.find(x);
    if (col == blocks.end() || !col->second.empty()) return;
    blocks.erase(col);
    // Erasing from the middle keeps the creation order of the remaining columns, at the cost of a
    // linear search.
    columnOrder.erase(std::find(columnOrder.begin(), columnOrder.end(), x));
}

void World::AddBlock(std::shared_ptr<Block> block) {
    if (!block) return;
    // Adding a block again to the cell it already holds must not remove it, hence the identity
    // test. Removing an occupant may drop the whole column, so ColumnFor is called only
    // afterwards.
    if (Block* occupant = Item(block->x, block->y); occupant && occupant != block.get())
        RemoveBlock(occupant, true, 0.0f);
    ColumnFor(block->x)[block->y] = block;
    allBlocks.Insert(block);
}

bool World::SafeAddBlock(std::shared_ptr<Block> block) {
    if (!block || Exists(block->x, block->y)) return false;
    ColumnFor(block->x)[block->y] = block;
    allBlocks.Insert(block);
    return true;
}

bool World::RemoveBlock(Block* block, bool removeVisual, float destroyDelay) {
    if (!block) return false;
    if (block->kind() == BlockKind::Player) {
        Log::Warning("can't remove playerBlock");
        return false;
    }
    auto col = blocks.find(block->x);
    if (col == blocks.end()) return false;
    auto cell = col->second.find(block->y);
    // Coordinates alone do not prove that the block is filed here: one pushed out of its cell by
    // MoveBlockTo may still carry the coordinates of its successor. Such a block is refused and
    // the successor stays.
    if (cell == col->second.end() || cell->second.get() != block) return false;

    // Keep the block alive until this call is done with it.
    const std::shared_ptr<Block> keep = cell->second;
    col->second.erase(cell);
    allBlocks.Erase(block);
    block->ChunkHandle.reset();
    // This may destroy the column, so col must not be used from here on.
    DropColumnIfEmpty(block->x);

    if (removeVisual) {
        if (GameObject* visual = block->TransformHandle.get()) {
            // The delay counts only for a visual that no pool takes back; a pooled one is released
            // at once.
            if (!block->ReleaseInPool()) Destroy(visual, destroyDelay);
        }
    }
    return true;
}

void World::MoveBlockTo(Block* block, int32_t x, uint32_t y, bool updateTransform) {
    if (!block) return;
    if (block->x == x && block->y == y) return;

    // The grid entry is moved as a node, so a move allocates nothing.
    Column::node_type node;
    auto from = blocks.find(block->x);
    if (from != blocks.end()) {
        auto cell = from->second.find(block->y);
        // Extracts the entry only if it is this block's own, so another block now filed at the old
        // coordinates stays put.
        if (cell != from->second.end() && cell->second.get() == block) node = from->second.extract(cell);
    }
    const int32_t oldColumn = block->x;
    Column& to = ColumnFor(x);
    // The occupant of the destination leaves the column map only: it stays in the set.
    to.erase(y);
    if (node) {
        node.key() = y;
        to.insert(std::move(node));
    } else {
        to.emplace(y, block->shared_from_this());
    }
    // Dropping comes after the insertion. For a move within a column that holds just this block,
    // dropping earlier would delete the column and send it to the end of the creation order.
    DropColumnIfEmpty(oldColumn);

    if (updateTransform) block->UpdateLocationAndTransform(x, y, false);
}

void World::MoveBlockDown(Block* block) {
    // Row 0 is the floor; subtracting from it would wrap the unsigned row to its maximum.
    if (!block || block->y == 0) return;
    MoveBlockTo(block, block->x, block->y - 1, true);
}

Block* World::GetBlockBeside(const Block& target, int32_t offset) const {
    auto col = blocks.find(target.x + offset);
    if (col == blocks.end()) return nullptr;
    const int64_t playerRow =
        Player::PlayerBlock ? static_cast<int64_t>(Player::PlayerBlock->y) : static_cast<int64_t>(target.y);
    // Rows r, r-1, ... while row > p - 10, computed in signed 64-bit so a character below row 10
    // simply runs out at row 0 instead of wrapping around.
    for (int64_t row = target.y; row > playerRow - 10 && row >= 0; --row) {
        auto cell = col->second.find(static_cast<uint32_t>(row));
        if (cell == col->second.end()) continue;
        Block* b = cell->second.get();
        if (b->Is<TraversableBlock>() || b->Is<BreakableBlock>()) return b;
    }
    return nullptr;
}

Block* World::GetBlockLeftOf(const Block& target) const { return GetBlockBeside(target, -1); }
Block* World::GetBlockRightOf(const Block& target) const { return GetBlockBeside(target, +1); }

std::vector<Block*> World::GetAllBlocksAbove(const Block& target) const {
    std::vector<Block*> run;
    GetAllBlocksAbove(target, run);
    return run;
}

void World::GetAllBlocksAbove(const Block& target, std::vector<Block*>& out) const {
    out.clear();
    auto col = blocks.find(target.x);
    if (col == blocks.end()) return;
    // The test against 0 ends the loop when the row number wraps past its maximum.
    for (uint32_t row = target.y + 1; row != 0; ++row) {
        auto cell = col->second.find(row);
        if (cell == col->second.end()) break;
        out.push_back(cell->second.get());
    }
}

void World::AddPlayer() {
    auto col = blocks.find(0);
    if (col == blocks.end() || col->second.empty()) {
        Log::Error("World::AddPlayer: column 0 holds no block; the character cannot be placed");
        return;
    }
    std::vector<uint32_t> rows;
    rows.reserve(col->second.size());
    for (const auto& [row, b] : col->second) rows.push_back(row);
    // The column is a hash map and yields its rows in no useful order, while the gap search needs
    // them ascending.
    std::sort(rows.begin(), rows.end());
    // The top of the lowest unbroken run: the last row before the first gap.
    uint32_t spawn = rows.front();
    // Rows 0, 1, 2, 4 stop at 2, because 4 is not 3, and the character is placed at row 3.
    for (size_t i = 1; i < rows.size() && rows[i] == spawn + 1; ++i) spawn = rows[i];

    std::shared_ptr<PlayerBlock> player = Player::InitPlayer(0, spawn + 1);
    AddBlock(player);
}

// Works through the columns from left to right, adding 0.25 to the delay for each existing column
// after the first, so seven columns end at 1.5. A column with nothing below y still adds its step,
// and missing columns add none. Does nothing without a character.
void World::PruneChunks(uint32_t y, ChunkGenerator* generator) {
    if (!Player::PlayerBlock) return;
    const int32_t px = Player::PlayerBlock->x;
    float delay = 0.0f;
    bool first = true;
    std::vector<std::shared_ptr<Block>>& snapshot = pruneScratch;
    for (int32_t x = px - 3; x <= px + 3; ++x) {
        auto col = blocks.find(x);
        if (col == blocks.end()) continue;
        if (!first) delay += 0.25f;
        first = false;
        snapshot.clear();
        for (const auto& [row, b] : col->second)
            if (row < y) snapshot.push_back(b);
        // RemoveBlock erases from the column and may drop it, which would break a loop running
        // over the column itself; the list also keeps each block alive meanwhile.
        for (const auto& b : snapshot) {
            // Must come before RemoveBlock, which resets ChunkHandle.
            if (generator) generator->RemoveChunk(b->ChunkHandle.lock());
            RemoveBlock(b.get(), true, delay);
        }
    }
    // Releases the last column's blocks now, while the vector keeps its capacity for the next
    // prune.
    snapshot.clear();
}

void World::DestroyWorld() {
    blocks.clear();
    columnOrder.clear();
    allBlocks.Clear();
}

// Visits every cell. A result of 0 can mean an empty world or one with blocks only in row 0.
uint32_t World::MaxRow() const {
    uint32_t top = 0;
    for (const auto& [x, col] : blocks)
        for (const auto& [row, b] : col) top = std::max(top, row);
    return top;
}

int32_t World::MinColumn() const {
    if (columnOrder.empty()) return 0;
    // columnOrder follows creation, not position, so the whole list is searched.
    return *std::min_element(columnOrder.begin(), columnOrder.end());
}

int32_t World::MaxColumn() const {
    if (columnOrder.empty()) return 0;
    return *std::max_element(columnOrder.begin(), columnOrder.end());
}

}  // namespace gf
