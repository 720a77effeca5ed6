#include "generation/TextGridLayout.h"

#include "platform/Random.h"

namespace gf {

TextGridLayout::Rows TextGridLayout::SplitRows(std::string_view text) {
    Rows rows;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // The piece after the final line ending is a row only when it holds something.
            if (start < text.size()) rows.emplace_back(text.substr(start));
            break;
        }
        rows.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

std::string TextGridLayout::JoinRows(const Rows& rows) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) text += '\n';
        text += rows[i];
    }
    return text;
}

void TextGridLayout::changeValueAtIndex(Rows& lines, size_t _x, size_t _y, char val) {
    if (_y < lines.size() && _x < lines[_y].size()) lines[_y][_x] = val;
}

void TextGridLayout::covertVariableHeightToFixedHeight(Rows& lines) {
    if (lines.empty()) return;
    const size_t width = lines.front().size();
    const size_t last = lines.size() - 1;
    auto at = [&](size_t row, size_t c) { return c < lines[row].size() ? lines[row][c] : '\0'; };
    for (size_t c = 0; c < width; ++c) {
        bool inRun = false;
        int counter = 0;
        size_t row = 0;
        while (row < lines.size()) {
            if (!inRun) {
                if (at(row, c) == '*') {
                    changeValueAtIndex(lines, c, row, '0');
                    inRun = true;
                    continue;  // the same row again, now inside the run
                }
                ++row;
                continue;
            }
            if (at(row, c) == '0' && row != last) {
                ++counter;
                ++row;
                continue;
            }
            // The run ends on ground (or at the bottom): raise the ground by 1..counter cells.
            // A '*' right on top of ground (counter 0) still raises it by one.
            const int n = Random::Range(1, counter + 1);
            for (int k = 0; k <= n && size_t(k) <= row; ++k) changeValueAtIndex(lines, c, row - size_t(k), '1');
            inRun = false;
            counter = 0;
            ++row;
        }
    }
}

void TextGridLayout::capBreakableWithTraversable(Rows& lines) {
    if (lines.empty()) return;
    const size_t width = lines.front().size();
    auto at = [&](size_t row, size_t c) { return c < lines[row].size() ? lines[row][c] : '\0'; };
    for (size_t c = 0; c < width; ++c) {
        // A single-row layout has no pair of rows, so nothing is capped.
        for (size_t j = lines.size() - 1; j-- > 0;) {
            const size_t i = j + 1;
            if (j == 0 && at(0, c) == '1') changeValueAtIndex(lines, c, 0, '2');
            else if (at(j, c) == '0' && at(i, c) == '1') changeValueAtIndex(lines, c, i, '2');
        }
    }
}

std::optional<TextGridLayout::BadCell> TextGridLayout::FindBadCell(const Rows& lines, size_t minWidth) {
    for (size_t r = 0; r < lines.size(); ++r) {
        const std::string& row = lines[r];
        for (size_t c = 0; c < row.size(); ++c)
            if (row[c] < '0' || row[c] > '9') return BadCell{r, c, false};
        if (row.size() < minWidth) return BadCell{r, row.size(), true};
    }
    return std::nullopt;
}

}  // namespace gf
