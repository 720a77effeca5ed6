#pragma once
// TextGridLayout: the steps shared by the two text-grid generators (secret rooms and designed
// sets). A layout is text, one character per cell, one line per row, the first line the top.
//
// Rows are kept in text order (index 0 = top) until they are laid out. Cells are characters:
// '0' empty, '1' a fill block, '2' a walkable block, '9' a solid block that is never capped,
// '*' the top of an empty run whose ground rises by a random amount. The steps never read past
// the end of a row: a row shorter than the column being processed simply has no cell there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class TextGridLayout {
public:
    using Rows = std::vector<std::string>;

    // Splits at '\n'. A line ending on the last row does not make an extra empty row (files
    // usually end with one).
    static Rows SplitRows(std::string_view text);
    static std::string JoinRows(const Rows& rows);

    // Each '*' (top of an empty run in its column) becomes '0', and the ground under the run
    // rises: the first non-empty cell below it (or the last row) and 1..run-length cells above
    // it become '1'. Columns run over the first row's width. Draws one random integer per '*'.
    static void covertVariableHeightToFixedHeight(Rows& lines);
    // Every '1' with a '0' directly above it, and every '1' in the top row, becomes '2' (layouts of
    // at least two rows).
    static void capBreakableWithTraversable(Rows& lines);
    // Replaces the character at column _x of row _y (text order); out of range does nothing.
    static void changeValueAtIndex(Rows& lines, size_t _x, size_t _y, char val);

    // The first cell of the laid-out rows that is not a decimal digit, as (text row, column),
    // or none. Rows shorter than minWidth count as malformed at their end.
    struct BadCell {
        size_t row = 0;
        size_t column = 0;
        bool tooShort = false;
    };
    static std::optional<BadCell> FindBadCell(const Rows& lines, size_t minWidth);
};

}  // namespace gf
