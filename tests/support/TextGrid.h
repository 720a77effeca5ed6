#pragma once
// Hand-made grids as text, for the bot's tests: one string per row, top row first, the last
// string is row 0. The column of 'P' (the character) is column 0.
//
//   .  empty        #  breakable (1 hit)   2 3  crystal with 2 / 3 hits   C  crate
//   =  walkable     ~  floating            E    elevator                  ^  spikes   T  turret
//   D  door         O  portal              $    coin                      k  key      B  solid
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/RoutePlanner.h"
#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/EnterableBlock.h"
#include "world/PickupBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf::testing {

struct TextGrid {
    std::vector<std::string> rows;  // top first
    int32_t playerX = 0;            // always 0 once parsed
    int32_t playerY = 0;
    int32_t columnOffset = 0;       // text column of 'P'

    explicit TextGrid(std::vector<std::string> text) : rows(std::move(text)) {
        bool found = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            const size_t c = rows[i].find('P');
            if (c == std::string::npos) continue;
            columnOffset = int32_t(c);
            playerY = int32_t(rows.size() - 1 - i);
            found = true;
        }
        if (!found) throw std::invalid_argument("grid without a character");
    }

    // (column, row, character) of every non-empty cell except the character.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (size_t i = 0; i < rows.size(); ++i) {
            const int32_t y = int32_t(rows.size() - 1 - i);
            for (size_t c = 0; c < rows[i].size(); ++c) {
                const char ch = rows[i][c];
                if (ch == '.' || ch == 'P' || ch == ' ') continue;
                fn(int32_t(c) - columnOffset, y, ch);
            }
        }
    }

    static GridCell CellOf(char ch) {
        switch (ch) {
            case '#': return {CellKind::Breakable, 1};
            case '2': return {CellKind::Breakable, 2};
            case '3': return {CellKind::Breakable, 3};
            case 'C': return {CellKind::Crate, 1};
            case '=': return {CellKind::Walk, 0};
            case '~': return {CellKind::Floating, 0};
            case 'E': return {CellKind::Elevator, 0};
            case '^': return {CellKind::Spike, 0};
            case 'T': return {CellKind::Turret, 0};
            case 'D': return {CellKind::Door, 0};
            case 'O': return {CellKind::Portal, 0};
            case '$': return {CellKind::Coin, 0};
            case 'k': return {CellKind::Key, 0};
            case 'B': return {CellKind::Solid, 0};
        }
        throw std::invalid_argument(std::string("unknown cell '") + ch + "'");
    }

    GridSnapshot Snapshot() const {
        GridSnapshot g;
        g.Centre(playerX, playerY);
        ForEach([&](int32_t x, int32_t y, char ch) { g.Set(x, y, CellOf(ch)); });
        return g;
    }

    static std::shared_ptr<Block> BlockOf(int32_t x, uint32_t y, char ch) {
        switch (ch) {
            case '#': return std::make_shared<BreakableBlock>(x, y, 1);
            case '2': return std::make_shared<BreakableBlock>(x, y, 2);
            case '3': return std::make_shared<BreakableBlock>(x, y, 3);
            case 'C': return std::make_shared<CrateBlock>(x, y, 1);
            case '=': return std::make_shared<TraversableBlock>(x, y);
            case '~': return std::make_shared<FloatingBlock>(x, y);
            case 'E': return std::make_shared<ElevatorBlock>(x, y);
            case '^': return std::make_shared<SpikeBlock>(x, y);
            case 'T': return std::make_shared<TurretBlock>(x, y);
            case 'D': return std::make_shared<DoorBlock>(x, y, false);
            case 'O': return std::make_shared<PortalBlock>(x, y);
            case '$': return std::make_shared<CoinBlock>(x, y);
            case 'k': return std::make_shared<KeyBlock>(x, y);
            case 'B': return std::make_shared<Block>(x, y);
        }
        throw std::invalid_argument(std::string("unknown cell '") + ch + "'");
    }

    // Fills the live grid (without visuals); the character is not added.
    void Build(World& world) const {
        ForEach([&](int32_t x, int32_t y, char ch) { world.AddBlock(BlockOf(x, uint32_t(y), ch)); });
    }
};

}  // namespace gf::testing
