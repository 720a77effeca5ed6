#pragma once
// DesignedSetGenerator: fills an empty world from a hand-made text grid, the designed set
// "Chunks/valley1" (class-wide, no state). A utility: the regular generation never calls it.
//
// Format (see TextGridLayout): one character per cell, one line per row, the first line the top.
// Every row is laid out over the bottom row's width w, column x = i - w/2, so a row shorter than
// the bottom row has empty cells at its end; extra characters of a longer row are ignored.
//   0 empty   1 breakable (1 to 3 hits, random)   2 walkable   9 solid   other digits empty
//   * (before sanitizing) the top of an empty run; the ground under it rises 1..run cells
// Any 1 left with air above it (and any 1 in the top row) becomes walkable. Lines are separated by
// '\n' only: a carriage return is a bad cell.
//
// A faulty cell (not a digit, or missing from a short row) is logged as file:line:column and
// left empty; the rest of the set is built. A text with no bottom row builds nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gf {

class Block;
class World;

class DesignedSetGenerator {
public:
    static constexpr const char* ValleyPath = "Chunks/valley1";

    enum class types : int32_t { random = 0, valley = 1 };

    // Fills the world with the valley only when it has no columns yet.
    static void UpdateChunk(World& _ch);
    // valley: loads ValleyPath and lays it out; random: nothing (no random sets exist).
    static void fillChunk(World& _ch, types _type);
    // Sanitizes `text` and adds its cells; `source` names it in log lines. False when the text is
    // empty (nothing added) or had faulty cells (added as empty).
    static bool fillChunkWithValley(World& _ch, std::string_view text, std::string_view source);

    // Ground raised under '*', tops capped; rows joined with '\n' (carriage returns are kept).
    static std::string sanitizeChunkBlock(std::string_view _text);
    // The block for a cell digit at (x, y), or null for an empty cell.
    static std::shared_ptr<Block> getTypeFromNumber(int number, int32_t x, uint32_t y);
};

}  // namespace gf
