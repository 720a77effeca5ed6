#pragma once
// SpecialWorldGenerator: fills an empty world with one of the three secret rooms (class-wide,
// no state). Called by the secret-room swap on the fresh world it makes for a visit.
//
// A room is a text grid (see TextGridLayout): the last line is row 0, a row of width w covers
// columns -w/2 .. w-1-w/2 (each row its own width), and cells are added bottom row first, left to
// right, so the bottom row creates every column left to right. That order decides which door is
// the entry: the first door met walking columns in creation order, each from row 0 up.
//
//   0 empty   1 / 9 solid Block   2 walkable   3 floating   4 coin   5 door (unlocked)
//   6 crate (one hit)   7 elevator   anything else empty
// '9' is never capped; after sanitizing every room's top row is walkable.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gf {

class Block;
class World;

class SpecialWorldGenerator {
public:
    static constexpr int LayoutCount = 3;

    // Fills the world only when it has no columns yet.
    static void UpdateChunk(World& _world);
    // Draws a layout and adds its cells.
    static void fillChunk(World& _world);
    // Adds the cells of one room's text (sanitized first). A cell that is not a digit logs its
    // line and column, and a bare room (a floor with the entry door left, the exit door right)
    // is built instead, so the character always has a way out.
    static void fillChunkWithLayout(World& _world, std::string_view layout);

    // Debug (--secret-room): every room drawn is this layout (0..LayoutCount-1) instead of a
    // random one. Cleared by the engine reset.
    static inline std::optional<int> ForcedLayout;

    // One of the three rooms, uniformly (1 of Random::Range(1, 4)), or the forced layout.
    static std::string getStringChunkForType();
    // The raw text of room 0 (walled coin chamber), 1 (crate room) or 2 (elevator shaft).
    static std::string_view LayoutText(int index);

    // Carriage returns dropped, ground raised under '*', tops capped; rows joined with '\n'.
    static std::string sanitizeChunkBlock(std::string_view _text);
    // The block for a cell digit at (x, y), or null for an empty cell.
    static std::shared_ptr<Block> getTypeFromNumber(int number, int32_t x, uint32_t y);
};

}  // namespace gf
