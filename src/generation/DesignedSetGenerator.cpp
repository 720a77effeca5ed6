/*
 * Turns a text grid into blocks of a world. The resource text is sanitized, split into rows and
 * checked cell by cell while the rows still stand in text order; only then is it turned upside
 * down and each digit made into a block. Nothing is kept between calls, and the world is changed
 * only in the last loop.
 */
#include "generation/DesignedSetGenerator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "generation/TextGridLayout.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

void DesignedSetGenerator::UpdateChunk(World& _ch) {
    if (_ch.Blocks().empty()) fillChunk(_ch, types::valley);
}

void DesignedSetGenerator::fillChunk(World& _ch, types _type) {
    if (_type != types::valley) return;
    // A missing resource is logged once by Resources.
    std::shared_ptr<TextAsset> asset = Resources::Load<TextAsset>(ValleyPath);
    if (!asset) return;
    // Log lines name the real file where the asset knows it, else the resource path.
    const std::string source = asset->filePath().empty() ? std::string(ValleyPath) : asset->filePath();
    fillChunkWithValley(_ch, asset->text(), source);
}

std::string DesignedSetGenerator::sanitizeChunkBlock(std::string_view _text) {
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(_text);
    // Raising comes before capping, so that the caps land on the final ground height.
    TextGridLayout::covertVariableHeightToFixedHeight(rows);
    TextGridLayout::capBreakableWithTraversable(rows);
    return TextGridLayout::JoinRows(rows);
}

std::shared_ptr<Block> DesignedSetGenerator::getTypeFromNumber(int number, int32_t x, uint32_t y) {
    switch (number) {
        // The upper bound is exclusive, giving 1 to 3 hits. Each such cell takes a draw from the
        // shared generator, so the grid's content shifts later draws.
        case 1: return std::make_shared<BreakableBlock>(x, y, static_cast<uint32_t>(Random::Range(1, 4)));
        case 2: return std::make_shared<TraversableBlock>(x, y);
        case 9: return std::make_shared<Block>(x, y);
        default: return nullptr;
    }
}

bool DesignedSetGenerator::fillChunkWithValley(World& _ch, std::string_view text, std::string_view source) {
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(sanitizeChunkBlock(text));
    char line[192];
    const int sourceLen = static_cast<int>(source.size());
    if (rows.empty() || rows.back().empty()) {
        std::snprintf(line, sizeof line, "%.*s: designed set has no bottom row; nothing built", sourceLen, source.data());
        Log::Error(line);
        return false;
    }
    // Taken before the rows are reversed, while the bottom row is still the last one.
    const size_t width = rows.back().size();
    // A faulty cell is reported with its place in the file and left empty; the rest of the set is
    // still built. Only the first few are logged so that a wrong file does not flood the log.
    constexpr int kLoggedFaults = 8;
    int faults = 0;
    auto report = [&](size_t textRow, size_t column, const char* what) {
        // Counting goes on past the logging limit: 11 faults give 8 lines and a closing "3 more".
        if (++faults <= kLoggedFaults) {
            std::snprintf(line, sizeof line, "%.*s:%zu:%zu: %s; cell left empty", sourceLen, source.data(), textRow + 1,
                          column + 1, what);
            Log::Error(line);
        }
    };
    // Sanitizing only rewrites digits and '*', so rows and columns still match the file's.
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string& row = rows[r];
        // Characters beyond the width are neither checked nor counted as faults.
        for (size_t i = 0; i < std::min(width, row.size()); ++i)
            if (row[i] < '0' || row[i] > '9') {
                report(r, i, "not a digit");
                // Keeps the later subtraction of '0' within 0 to 9.
                row[i] = '0';
            }
        // One fault per short row, placed at its first missing cell: 5 characters under a width of
        // 8 report column 6.
        if (row.size() < width) report(r, row.size(), "row shorter than the bottom row");
    }
    if (faults > kLoggedFaults) {
        std::snprintf(line, sizeof line, "%.*s: %d more faulty cells left empty", sourceLen, source.data(),
                      faults - kLoggedFaults);
        Log::Error(line);
    }
    // World rows count upward from 0, so the bottom line has to come first. Reversing any earlier
    // would spoil the reported line numbers.
    std::reverse(rows.begin(), rows.end());
    // Width 7 gives x from -3 to 3; width 8 gives -4 to 3, the extra column falling on the left.
    const int32_t half = static_cast<int32_t>(width / 2);
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string& row = rows[y];
        for (size_t i = 0; i < std::min(width, row.size()); ++i)
            if (auto block = getTypeFromNumber(row[i] - '0', static_cast<int32_t>(i) - half, static_cast<uint32_t>(y)))
                _ch.AddBlock(std::move(block));
    }
    return faults == 0;
}

}  // namespace gf
