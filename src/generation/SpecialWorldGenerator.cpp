/*
 * Holds the secret rooms as digit grids and turns one of them into the blocks of a world. The text
 * of the chosen room is cleaned and capped, split into rows, checked for cells that are not
 * digits, and then flipped so that the bottom text line becomes row 0. Blocks are added only after
 * that check, so a faulty text leaves nothing half built before the bare room takes its place. The
 * one piece of changeable state is the forced layout, which an engine reset clears.
 */
#include "generation/SpecialWorldGenerator.h"

#include <algorithm>
#include <cstdio>

#include "generation/TextGridLayout.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/PickupBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {
// Text rows top first. Around each room lies solid ground and ceiling of '1'.

// A walled chamber: four floors zigzagging up with floating steps at their ends, a run of coins
// on each, the entry door bottom left and the exit door top left.
constexpr std::string_view kCoinChamber =
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111119999999999999911111\n"
    "111119544444444440911111\n"
    "111119222222222234911111\n"
    "111119000000000043911111\n"
    "111119044444444430911111\n"
    "111119432222222220911111\n"
    "111119340000000000911111\n"
    "111119034444444440911111\n"
    "111119222222222234911111\n"
    "111119000000000043911111\n"
    "111119544444444430911111\n"
    "111119222222222222911111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111\n"
    "111111111111111111111111";

// Stacks of one-hit crates between the entry door (left) and the exit door (right).
constexpr std::string_view kCrateRoom =
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111110000011111111111\n"
    "1111116606611111111111\n"
    "1111116606611111111111\n"
    "1111116606611111111111\n"
    "1111116606611111111111\n"
    "1111196656600059111111\n"
    "1111112222222221111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111";

// A two-column shaft: five elevators alternating sides, seven coins above each.
constexpr std::string_view kElevatorShaft =
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111119509111111111\n"
    "1111111119229111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119079111111111\n"
    "1111111119229111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119709111111111\n"
    "1111111119229111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119079111111111\n"
    "1111111119229111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119409111111111\n"
    "1111111119709111111111\n"
    "1111111119229111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119049111111111\n"
    "1111111119579111111111\n"
    "1111111111221111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111\n"
    "1111111111111111111111";

// Built in place of a room whose text is faulty: a bare floor between the entry door (left) and
// the exit door (right), so a visit can never strand the character.
constexpr std::string_view kBareRoom =
    "1111111\n"
    "1500051\n"
    "1222221\n"
    "1111111";
}  // namespace

// The views point at constant text with static lifetime, so they stay valid after the call. An
// index other than 0 or 1, negative ones included, gives the elevator shaft. A new room therefore
// needs its own case here as well as a larger LayoutCount, or its index would return the shaft
// again.
std::string_view SpecialWorldGenerator::LayoutText(int index) {
    switch (index) {
        case 0: return kCoinChamber;
        case 1: return kCrateRoom;
        default: return kElevatorShaft;
    }
}

namespace {
// The lambda runs once during static initialization, which registers the hook without a setup
// call; the bool only gives it a place to run.
const bool registeredReset = [] {
    Engine::AddResetHook([] { SpecialWorldGenerator::ForcedLayout.reset(); });
    return true;
}();
}  // namespace

std::string SpecialWorldGenerator::getStringChunkForType() {
    // A forced value outside 0 to 2 is ignored and the room is drawn at random. A valid one
    // returns before the draw, so it uses up no random number here.
    if (ForcedLayout && *ForcedLayout >= 0 && *ForcedLayout < LayoutCount) return std::string(LayoutText(*ForcedLayout));
    // The upper bound is exclusive: with three layouts the draw is 1, 2 or 3, giving index 0, 1 or
    // 2.
    const int pick = Random::Range(1, LayoutCount + 1);
    return std::string(LayoutText(pick - 1));
}

// Repeated calls do nothing once the world has a column. fillChunk makes no such test itself.
void SpecialWorldGenerator::UpdateChunk(World& _world) {
    if (_world.Blocks().empty()) fillChunk(_world);
}

void SpecialWorldGenerator::fillChunk(World& _world) { fillChunkWithLayout(_world, getStringChunkForType()); }

// Raising must come before capping, because raised ground is written as '1' and its new top still
// has to become walkable. Read from the top, a column 1 * 0 1 with a draw of 1 turns into 1 0 1 1,
// and capping then makes it 2 0 2 1.
std::string SpecialWorldGenerator::sanitizeChunkBlock(std::string_view _text) {
    std::string text(_text);
    // A carriage return left at the end of a row would count as a cell and fail the digit check.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(text);
    TextGridLayout::covertVariableHeightToFixedHeight(rows);
    TextGridLayout::capBreakableWithTraversable(rows);
    return TextGridLayout::JoinRows(rows);
}

// 1 and 9 build the same block; they differ only earlier, when capping turns an exposed 1 into 2
// and leaves 9 alone. 0 and 8 give null, which the caller skips.
std::shared_ptr<Block> SpecialWorldGenerator::getTypeFromNumber(int number, int32_t x, uint32_t y) {
    switch (number) {
        case 1:
        case 9: return std::make_shared<Block>(x, y);
        case 2: return std::make_shared<TraversableBlock>(x, y);
        case 3: return std::make_shared<FloatingBlock>(x, y);
        case 4: return std::make_shared<CoinBlock>(x, y);
        case 5: return std::make_shared<DoorBlock>(x, y, false);
        case 6: return std::make_shared<CrateBlock>(x, y, 1u);
        case 7: return std::make_shared<ElevatorBlock>(x, y);
        default: return nullptr;
    }
}

void SpecialWorldGenerator::fillChunkWithLayout(World& _world, std::string_view layout) {
    TextGridLayout::Rows rows = TextGridLayout::SplitRows(sanitizeChunkBlock(layout));
    // A minimum width of 0 means no row is ever too short, so only a character other than a digit
    // is reported.
    if (auto bad = TextGridLayout::FindBadCell(rows, 0)) {
        char line[112];
        std::snprintf(line, sizeof line, "secret room layout line %zu, column %zu: not a digit; a bare room is built",
                      bad->row + 1, bad->column + 1);
        Log::Error(line);
        // The comparison stops the recursion: if the bare room itself failed the check, the call
        // would otherwise repeat without end.
        if (layout != kBareRoom) fillChunkWithLayout(_world, kBareRoom);
        return;
    }
    // Flipped only after the check, so the reported line counts from the top of the text.
    std::reverse(rows.begin(), rows.end());
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string& row = rows[y];
        // Centres each row on column 0: a width of 22 covers -11 to 10, and a width of 7 covers -3
        // to 3.
        const int32_t half = static_cast<int32_t>(row.size() / 2);
        for (size_t i = 0; i < row.size(); ++i)
            if (auto block = getTypeFromNumber(row[i] - '0', static_cast<int32_t>(i) - half, static_cast<uint32_t>(y)))
                _world.AddBlock(std::move(block));
    }
}

}  // namespace gf
