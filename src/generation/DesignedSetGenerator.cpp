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
    const std::string source = asset->filePath().empty() ? std::string(ValleyPath) : asset->filePath();
    fillChunkWithValley(_ch, asset->text(), source);
}

std::string DesignedSetGenerator::sanitizeChunkBlock(std::string_view _text) {
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(_text);
    TextGridLayout::covertVariableHeightToFixedHeight(rows);
    TextGridLayout::capBreakableWithTraversable(rows);
    return TextGridLayout::JoinRows(rows);
}

std::shared_ptr<Block> DesignedSetGenerator::getTypeFromNumber(int number, int32_t x, uint32_t y) {
    switch (number) {
        case 1: return std::make_shared<BreakableBlock>(x, y, static_cast<uint32_t>(Random::Range(1, 4)));
        case 2: return std::make_shared<TraversableBlock>(x, y);
        case 9: return std::make_shared<Block>(x, y);
        default: return nullptr;
    }
}

bool DesignedSetGenerator::fillChunkWithValley(World& _ch, std::string_view text, std::string_view source) {
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(sanitizeChunkBlock(text));
    char line[160];
    if (rows.empty() || rows.back().empty()) {
        std::snprintf(line, sizeof line, "%.*s: designed set has no bottom row; nothing built",
                      static_cast<int>(source.size()), source.data());
        Log::Error(line);
        return false;
    }
    const size_t width = rows.back().size();
    if (auto bad = TextGridLayout::FindBadCell(rows, width)) {
        if (bad->tooShort)
            std::snprintf(line, sizeof line, "%.*s:%zu: row has %zu cells, the bottom row %zu; nothing built",
                          static_cast<int>(source.size()), source.data(), bad->row + 1, bad->column, width);
        else
            std::snprintf(line, sizeof line, "%.*s:%zu: cell %zu is not a digit; nothing built",
                          static_cast<int>(source.size()), source.data(), bad->row + 1, bad->column + 1);
        Log::Error(line);
        return false;
    }
    std::reverse(rows.begin(), rows.end());
    const int32_t half = static_cast<int32_t>(width / 2);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t i = 0; i < width; ++i)
            if (auto block = getTypeFromNumber(rows[y][i] - '0', static_cast<int32_t>(i) - half, static_cast<uint32_t>(y)))
                _ch.AddBlock(std::move(block));
    return true;
}

}  // namespace gf
