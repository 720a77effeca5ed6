#include "app/RoutePlanner.h"

#include <algorithm>
#include <climits>

#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/World.h"

namespace gf {

namespace {

// Scoring weights, in "rows climbed" units.
constexpr float kMarginWeight = 0.25f;   // per row of air above the death row (capped)
constexpr float kMarginCap = 5.0f;
constexpr float kTimeWeight = 0.15f;     // per game second spent
constexpr float kCoinBonus = 0.3f;
constexpr float kKeyBonus = 0.3f;
constexpr float kPortalBonus = 12.0f;    // a portal means a fresh world above
constexpr float kDoorCost = 0.5f;        // a secret room is a detour, not progress
constexpr float kHazardCost = 2.5f;      // per landing on (or break while standing on) a hazard
constexpr float kEndOnHazardCost = 3.0f; // the bot will stand there while it reacts
// Standing still never helps a climber against the creep: a plan that waits pays a row per tap
// it lets pass, so any move that keeps the character alive and off hazards beats waiting.
constexpr float kIdleCost = 1.0f;
// Height held after each tap counts again, so the same climb made sooner scores higher.
constexpr float kEarlyWeight = 0.1f;
// Per row the grid beyond the plan still offers above where the plan ends.
constexpr float kReachWeight = 0.5f;
constexpr float kDeathValue = -1000.0f;

bool IsWalkable(CellKind k) {
    return k == CellKind::Walk || k == CellKind::Elevator || k == CellKind::Floating || k == CellKind::Spike ||
           k == CellKind::Turret;
}
bool IsBreakable(CellKind k) { return k == CellKind::Breakable || k == CellKind::Crate; }
bool IsHazard(CellKind k) { return k == CellKind::Spike || k == CellKind::Turret; }
// Kinds that ride down on top of a dropping walkable block.
bool RidesOnTop(CellKind k) {
    return k == CellKind::Coin || k == CellKind::Key || k == CellKind::Door || k == CellKind::Portal ||
           k == CellKind::Elevator;
}

CellKind KindOf(const Block& b) {
    switch (b.kind()) {
        case BlockKind::Block: return CellKind::Solid;
        case BlockKind::Traversable: return CellKind::Walk;
        case BlockKind::Elevator: return CellKind::Elevator;
        case BlockKind::Floating: return CellKind::Floating;
        case BlockKind::Spike: return CellKind::Spike;
        case BlockKind::Turret: return CellKind::Turret;
        case BlockKind::Breakable: return CellKind::Breakable;
        case BlockKind::Crate: return CellKind::Crate;
        case BlockKind::Door: return CellKind::Door;
        case BlockKind::Portal: return CellKind::Portal;
        case BlockKind::Coin:
        case BlockKind::Pickup: return CellKind::Coin;
        case BlockKind::Key: return CellKind::Key;
        case BlockKind::Enterable: return CellKind::Solid;
        case BlockKind::Player: return CellKind::Empty;
    }
    return CellKind::Empty;
}

}  // namespace

// ---- GridSnapshot ------------------------------------------------------------------------------
void GridSnapshot::Centre(int32_t x, int32_t y) {
    originX = x - kColumnsEachSide;
    originY = y - kRowsBelow;
    cells.fill(Cell{});
}

void GridSnapshot::Capture(const World& world, int32_t x, int32_t y) {
    Centre(x, y);
    for (int32_t cx = 0; cx < kColumns; ++cx) {
        const int32_t column = originX + cx;
        const auto it = world.Blocks().find(column);
        if (it == world.Blocks().end()) continue;
        for (const auto& [row, block] : it->second) {
            const int32_t r = static_cast<int32_t>(row);
            if (row > uint32_t(INT32_MAX) || !Contains(column, r) || !block) continue;
            Cell cell{KindOf(*block), 0};
            if (IsBreakable(cell.kind))
                cell.hits = static_cast<uint8_t>(static_cast<const BreakableBlock&>(*block).breakCount);
            Set(column, r, cell);
        }
    }
}

bool GridSnapshot::Contains(int32_t x, int32_t y) const {
    return x >= originX && x < originX + kColumns && y >= originY && y < originY + kRows && y >= 0;
}

GridSnapshot::Cell GridSnapshot::Get(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return Cell{};
    return cells[size_t((y - originY) * kColumns + (x - originX))];
}

void GridSnapshot::Set(int32_t x, int32_t y, Cell cell) {
    if (!Contains(x, y)) return;
    cells[size_t((y - originY) * kColumns + (x - originX))] = cell;
}

// ---- ReachMap ----------------------------------------------------------------------------------
namespace {

// Where a tap towards `side` would put a character standing at (x, y), on a grid that does not
// change; a wall counts as passable when a walkable block sits in the run above it (breaking
// the wall lets that block drop into reach). False when the tap leads nowhere.
bool StaticStep(const GridSnapshot& g, const PlannerView& view, int32_t x, int32_t y, int32_t side, int32_t& outX,
                int32_t& outY) {
    const int32_t column = x + side;
    for (int32_t row = y; row > y - 10 && row >= 0; --row) {
        const CellKind k = g.Get(column, row).kind;
        if (IsBreakable(k)) {
            for (int32_t q = row + 1; g.Get(column, q).kind != CellKind::Empty; ++q) {
                if (IsWalkable(g.Get(column, q).kind)) {
                    outX = column;
                    outY = row + 1;
                    return true;
                }
            }
            continue;  // broken through: the scan goes on below it
        }
        if (!IsWalkable(k)) continue;
        outX = column;
        outY = row + 1;
        if (k == CellKind::Elevator && view.elevatorRides) {
            int32_t stop = outY + RoutePlanner::kMadeStop;
            for (int32_t s = RoutePlanner::kStopMin; s <= RoutePlanner::kStopMax; ++s) {
                const CellKind c = g.Get(column, outY + s).kind;
                if (c == CellKind::Walk || c == CellKind::Floating) {
                    stop = outY + s;
                    break;
                }
            }
            outY = stop + 1;
        }
        return true;
    }
    return false;
}

}  // namespace

void ReachMap::Build(const GridSnapshot& g, const PlannerView& view) {
    originX = g.OriginX();
    originY = g.OriginY();
    // Successors once, then relax "best row" over them until nothing changes (the graph has
    // cycles: left and right undo each other).
    std::array<int16_t, size_t(kCells) * 2> next{};
    for (int32_t i = 0; i < kCells; ++i) {
        const int32_t x = originX + i % GridSnapshot::kColumns;
        const int32_t y = originY + i / GridSnapshot::kColumns;
        best[size_t(i)] = int16_t(y);
        const GridCell here = g.Get(x, y);
        const bool portal = view.enterables && here.kind == CellKind::Portal;
        if (portal) best[size_t(i)] = int16_t(y + kPortalRows);
        for (int side = 0; side < 2; ++side) {
            int16_t& n = next[size_t(i) * 2 + size_t(side)];
            n = -1;
            int32_t nx = 0;
            int32_t ny = 0;
            if (portal || y < 0 || !StaticStep(g, view, x, y, side == 0 ? -1 : 1, nx, ny)) continue;
            if (g.Contains(nx, ny)) {
                n = int16_t((ny - originY) * GridSnapshot::kColumns + (nx - originX));
            } else if (ny > best[size_t(i)]) {
                best[size_t(i)] = int16_t(std::min<int32_t>(ny, INT16_MAX));  // leaves the map upward
            }
        }
    }
    for (int pass = 0; pass < kCells; ++pass) {
        bool changed = false;
        for (int32_t i = 0; i < kCells; ++i) {
            for (int side = 0; side < 2; ++side) {
                const int16_t n = next[size_t(i) * 2 + size_t(side)];
                if (n >= 0 && best[size_t(n)] > best[size_t(i)]) {
                    best[size_t(i)] = best[size_t(n)];
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
}

int32_t ReachMap::BestRow(int32_t x, int32_t y) const {
    const int32_t cx = x - originX;
    const int32_t cy = y - originY;
    if (cx < 0 || cx >= GridSnapshot::kColumns || cy < 0 || cy >= GridSnapshot::kRows) return y;
    return best[size_t(cy * GridSnapshot::kColumns + cx)];
}

// ---- RoutePlanner ------------------------------------------------------------------------------
bool RoutePlanner::Apply(Sim& s, TapSide side, const PlannerView& view) {
    if (side == TapSide::None || s.dead || s.entered) return false;
    const int32_t column = s.x + static_cast<int32_t>(side);
    // The tap's target: own row and the nine below, never below row 0.
    int32_t row = s.y;
    GridSnapshot::Cell target;
    for (; row > s.y - 10 && row >= 0; --row) {
        target = s.grid.Get(column, row);
        if (IsWalkable(target.kind) || IsBreakable(target.kind)) break;
    }
    if (!(row > s.y - 10 && row >= 0)) return false;

    if (IsBreakable(target.kind)) {
        const float dt = view.reactionSeconds + view.breakSeconds;
        s.time += dt;
        s.deathRow += view.creepRowsPerSecond * dt;
        if (s.onHazard) ++s.hazards;
        const uint8_t hits = (view.ironFist || target.hits <= 1) ? uint8_t(0) : uint8_t(target.hits - 1);
        if (hits > 0) {
            s.grid.Set(column, row, {target.kind, hits});
        } else {
            // Broken: the unbroken run above drops one row, up to the first walkable block and
            // whatever rides on top of that one.
            s.grid.Set(column, row, {});
            for (int32_t q = row + 1;; ++q) {
                const GridSnapshot::Cell b = s.grid.Get(column, q);
                if (b.kind == CellKind::Empty) break;
                s.grid.Set(column, q - 1, b);
                s.grid.Set(column, q, {});
                if (!IsWalkable(b.kind)) continue;
                const GridSnapshot::Cell top = s.grid.Get(column, q + 1);
                if (RidesOnTop(top.kind)) {
                    s.grid.Set(column, q, top);
                    s.grid.Set(column, q + 1, {});
                }
                break;
            }
        }
    } else {
        const int32_t land = row + 1;
        const GridSnapshot::Cell occupant = s.grid.Get(column, land);
        s.grid.Set(column, land, {});  // the character takes the cell over
        s.x = column;
        s.y = land;
        const float dt = view.reactionSeconds + view.jumpSeconds;
        s.time += dt;
        s.deathRow += view.creepRowsPerSecond * dt;
        if (target.kind == CellKind::Elevator && view.elevatorRides) {
            // The ride: the elevator leaves the grid, the stop is the first plain walkable or
            // floating block 5..10 rows up, else one is made 11 rows up with the cell above cleared.
            s.grid.Set(column, row, {});
            int32_t stop = -1;
            for (int32_t k = kStopMin; k <= kStopMax; ++k) {
                const CellKind c = s.grid.Get(column, land + k).kind;
                if (c == CellKind::Walk || c == CellKind::Floating) {
                    stop = land + k;
                    break;
                }
            }
            if (stop < 0) {
                stop = land + kMadeStop;
                s.grid.Set(column, stop, {CellKind::Walk, 0});
                s.grid.Set(column, stop + 1, {});
            }
            const GridSnapshot::Cell above = s.grid.Get(column, stop + 1);
            s.grid.Set(column, stop + 1, {});
            s.y = stop + 1;
            s.time += kRideSeconds;
            // The camera follows the ride up, then settles with its bottom edge below the feet.
            s.deathRow = std::max(s.deathRow + view.creepRowsPerSecond * kRideSeconds,
                                  float(s.y) + 1.5f - view.halfScreenRows);
            s.onHazard = false;
            if (view.enterables && above.kind == CellKind::Portal) {
                s.entered = true;
                s.bonus += kPortalBonus;
            } else if (view.enterables && above.kind == CellKind::Door && s.keys > 0) {
                --s.keys;
                s.entered = true;
                s.bonus -= kDoorCost;
            }
        } else {
            // The camera's target rises to the target block's row; its bottom edge settles
            // (half a screen - 2 blocks - half a block) below the new feet.
            s.deathRow = std::max(s.deathRow, float(land) + 0.5f - view.halfScreenRows);
            s.onHazard = IsHazard(target.kind);
            if (s.onHazard) ++s.hazards;
            switch (occupant.kind) {
                case CellKind::Coin: s.bonus += kCoinBonus; break;
                case CellKind::Key:
                    ++s.keys;
                    s.bonus += kKeyBonus;
                    break;
                case CellKind::Portal:
                    if (!view.enterables) break;
                    s.entered = true;
                    s.bonus += kPortalBonus;
                    break;
                case CellKind::Door:
                    if (view.enterables && s.keys > 0) {
                        --s.keys;
                        s.entered = true;
                        s.bonus -= kDoorCost;
                    }
                    break;
                default: break;
            }
        }
    }
    if (!s.entered && float(s.y) < s.deathRow + view.safetyRows) s.dead = true;
    s.early += float(s.y - s.startY);
    return true;
}

float RoutePlanner::Evaluate(const Sim& s, const ReachMap& reach) {
    const float climbed = float(s.y - s.startY);
    if (s.dead) return kDeathValue + climbed + s.time;  // a later end is the lesser evil
    float v = climbed + kEarlyWeight * s.early + kMarginWeight * std::min(float(s.y) - s.deathRow, kMarginCap) - kTimeWeight * s.time + s.bonus -
              kHazardCost * float(s.hazards);
    if (s.onHazard && !s.entered) v -= kEndOnHazardCost;
    if (!s.entered) v += kReachWeight * float(reach.BestRow(s.x, s.y) - s.y);
    return v;
}

float RoutePlanner::StandStill(Sim s, int taps, const PlannerView& view, const ReachMap& reach) {
    if (taps <= 0 || s.dead || s.entered) return Evaluate(s, reach);
    const float dt = float(taps) * (view.reactionSeconds + view.jumpSeconds);
    s.time += dt;
    s.deathRow += view.creepRowsPerSecond * dt;
    if (float(s.y) < s.deathRow + view.safetyRows) s.dead = true;
    if (s.onHazard) s.hazards += taps;
    s.early += float(taps) * float(s.y - s.startY);
    return Evaluate(s, reach) - kIdleCost * float(taps);
}

float RoutePlanner::Search(const Sim& s, int depth, const PlannerView& view, const ReachMap& reach, int& taps,
                           bool& safe) {
    // Standing still for the rest of the horizon is always an option; a tap has to beat it.
    taps = 0;
    float best = StandStill(s, depth, view, reach);
    safe = best > kDeathValue * 0.5f;
    if (s.dead || s.entered || depth == 0) return best;
    for (TapSide side : {TapSide::Right, TapSide::Left}) {
        Sim next = s;
        if (!Apply(next, side, view)) continue;
        int t = 0;
        bool ok = false;
        const float v = Search(next, depth - 1, view, reach, t, ok);
        if (v > best) {
            best = v;
            taps = t + 1;
            safe = ok;
        }
    }
    return best;
}

PlanResult RoutePlanner::Choose(const GridSnapshot& grid, int32_t x, int32_t y, const PlannerView& view) {
    Sim start;
    start.grid = grid;
    start.x = x;
    start.y = y;
    start.startY = y;
    start.deathRow = view.deathRow;
    start.keys = view.keys;
    start.onHazard = IsHazard(grid.Get(x, y - 1).kind);
    ReachMap reach;
    reach.Build(grid, view);

    // Standing still is the plan to beat; a tap wins ties.
    PlanResult result;
    result.value = StandStill(start, kDepth, view, reach);
    result.safe = result.value > kDeathValue * 0.5f;
    for (TapSide side : {TapSide::Right, TapSide::Left}) {
        Sim next = start;
        if (!Apply(next, side, view)) continue;
        int t = 0;
        bool ok = false;
        const float v = Search(next, kDepth - 1, view, reach, t, ok);
        const bool better = result.first == TapSide::None ? v >= result.value : v > result.value;
        if (!better) continue;
        result.first = side;
        result.value = v;
        result.taps = t + 1;
        result.safe = ok;
    }
    return result;
}

}  // namespace gf
