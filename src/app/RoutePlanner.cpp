#include "app/RoutePlanner.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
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
// A hazard seen quiet gives at least its warning (about a second) before it can hit, so passing
// over one costs little; standing on one is what hurts.
constexpr float kHazardCost = 1.0f;      // per landing on (or break while standing on) a hazard
constexpr float kEndOnHazardCost = 2.0f; // the bot will stand there while it reacts
// Below this many rows of air the creep is close: every row less costs extra, so the bot climbs
// away rather than wait for something better.
constexpr float kTightRows = 2.0f;
constexpr float kTightWeight = 2.0f;
// Standing still never helps a climber against the creep: a plan that waits pays a little per tap
// it lets pass, so a move that keeps the reachable height beats waiting.
constexpr float kIdleCost = 0.1f;
// Height held after each tap counts again, a little: the same climb made sooner scores higher.
constexpr float kEarlyWeight = 0.05f;
constexpr float kDeathValue = -1000.0f;

bool IsWalkable(CellKind k) {
    return k == CellKind::Walk || k == CellKind::Elevator || k == CellKind::Floating || k == CellKind::Spike ||
           k == CellKind::Turret;
}
bool IsBreakable(CellKind k) { return k == CellKind::Breakable || k == CellKind::Crate; }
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

// Whether the hazard on a spike or turret block's visual is warning or firing now.
bool IsHot(const Block& block) {
    const GameObject* visual = block.TransformHandle.get();
    if (!visual) return false;
    if (block.kind() == BlockKind::Spike) {
        const BSpikesHazard* spikes = visual->GetComponentInChildren<BSpikesHazard>();
        const Animator* anim = spikes ? spikes->gameObject()->GetComponent<Animator>() : nullptr;
        return anim && (anim->IsInState("Rattle") || anim->IsInState("Extend") || anim->IsInState("UpHold"));
    }
    const BTurretHazard* turret = visual->GetComponent<BTurretHazard>();
    if (!turret) return false;
    const GameObject* beam = turret->Beam.get();
    const GameObject* cloud = turret->Cloud.get();
    return (beam && beam->activeSelf()) || (cloud && cloud->activeSelf());
}

}  // namespace

// ---- BasicGrid ---------------------------------------------------------------------------------
template <int32_t C, int32_t B, int32_t A>
void BasicGrid<C, B, A>::Capture(const World& world, int32_t x, int32_t y) {
    Centre(x, y);
    for (int32_t cx = 0; cx < kColumns; ++cx) {
        const int32_t column = originX + cx;
        const auto it = world.Blocks().find(column);
        if (it == world.Blocks().end()) continue;
        for (const auto& [row, block] : it->second) {
            const int32_t r = static_cast<int32_t>(row);
            if (row > uint32_t(INT32_MAX) || !Contains(column, r) || !block) continue;
            Cell cell{KindOf(*block), 0, false, false};
            if (IsBreakable(cell.kind))
                cell.hits = static_cast<uint8_t>(static_cast<const BreakableBlock&>(*block).breakCount);
            if (cell.kind == CellKind::Spike || cell.kind == CellKind::Turret) cell.hot = IsHot(*block);
            Set(column, r, cell);
        }
    }
}

template <int32_t C, int32_t B, int32_t A>
Danger BasicGrid<C, B, A>::DangerAt(int32_t x, int32_t y) const {
    if (Get(x, y).incoming) return Danger::Hot;
    Danger d = Danger::None;
    const Cell below = Get(x, y - 1);
    if (below.kind == CellKind::Spike) d = below.hot ? Danger::Hot : Danger::Risky;
    for (int32_t k = 1; k <= kBeamRows && d != Danger::Hot; ++k) {
        const Cell c = Get(x, y - k);
        if (c.kind == CellKind::Turret) d = c.hot ? Danger::Hot : Danger::Risky;
    }
    return d;
}

template class BasicGrid<11, 12, 27>;
template class BasicGrid<30, 12, 43>;

// ---- ReachMap ----------------------------------------------------------------------------------
namespace {

// Where a tap towards `side` would put a character standing at (x, y), on a grid that does not
// change; a wall counts as passable when a walkable block sits in the run above it (breaking
// the wall lets that block drop into reach). False when the tap leads nowhere.
bool StaticStep(const WideGrid& g, const PlannerView& view, int32_t x, int32_t y, int32_t side, int32_t& outX,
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

void ReachMap::Build(const GridSnapshot& grid, const PlannerView& view) {
    copy.Centre(grid.CentreX(), grid.CentreY());
    for (int32_t y = grid.OriginY(); y < grid.OriginY() + GridSnapshot::kRows; ++y)
        for (int32_t x = grid.OriginX(); x < grid.OriginX() + GridSnapshot::kColumns; ++x) copy.Set(x, y, grid.Get(x, y));
    Build(copy, view);
}

void ReachMap::Build(const WideGrid& g, const PlannerView& view) {
    originX = g.OriginX();
    originY = g.OriginY();
    // Successors once, then relax "best row" over them until nothing changes (the graph has
    // cycles: left and right undo each other).
    for (int32_t i = 0; i < kCells; ++i) {
        const int32_t x = originX + i % WideGrid::kColumns;
        const int32_t y = originY + i / WideGrid::kColumns;
        best[size_t(i)] = float(y);
        const GridCell here = g.Get(x, y);
        const bool portal = view.enterables && here.kind == CellKind::Portal;
        if (portal) best[size_t(i)] = float(y + kPortalRows);
        for (int side = 0; side < 2; ++side) {
            int16_t& n = next[size_t(i) * 2 + size_t(side)];
            n = -1;
            int32_t nx = 0;
            int32_t ny = 0;
            if (portal || y < 0 || !StaticStep(g, view, x, y, side == 0 ? -1 : 1, nx, ny)) continue;
            if (g.Contains(nx, ny)) {
                n = int16_t((ny - originY) * WideGrid::kColumns + (nx - originX));
            } else {
                best[size_t(i)] = std::max(best[size_t(i)], float(ny) - kStepCost);  // leaves the map
            }
        }
    }
    // Longest path with a cost per tap: every cycle loses height, so the relaxation settles.
    for (int pass = 0; pass < kCells; ++pass) {
        bool changed = false;
        for (int32_t i = 0; i < kCells; ++i) {
            for (int side = 0; side < 2; ++side) {
                const int16_t n = next[size_t(i) * 2 + size_t(side)];
                if (n >= 0 && best[size_t(n)] - kStepCost > best[size_t(i)]) {
                    best[size_t(i)] = best[size_t(n)] - kStepCost;
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
}

float ReachMap::BestRow(int32_t x, int32_t y) const {
    const int32_t cx = x - originX;
    const int32_t cy = y - originY;
    if (cx < 0 || cx >= WideGrid::kColumns || cy < 0 || cy >= WideGrid::kRows) return float(y);
    return best[size_t(cy * WideGrid::kColumns + cx)];
}

// ---- RoutePlanner ------------------------------------------------------------------------------
float RoutePlanner::DeathRowAt(const Sim& s, const PlannerView& view) {
    return s.deathRow + view.cameraAboveRows * std::exp(-view.cameraFollowRate * s.time);
}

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
        if (s.onHot && s.time <= view.hotSeconds) s.dead = true;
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
        // The character takes the cell over (a block flying in still comes).
        s.grid.Set(column, land, {CellKind::Empty, 0, false, occupant.incoming});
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
            s.onHot = false;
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
            const Danger danger = s.grid.DangerAt(s.x, s.y);
            s.onHazard = danger != Danger::None;
            s.onHot = danger == Danger::Hot && s.time <= view.hotSeconds;
            if (s.onHazard) ++s.hazards;
            if (s.onHot) s.dead = true;  // landing in a firing hazard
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
    if (!s.entered && float(s.y) < DeathRowAt(s, view) + view.safetyRows) s.dead = true;
    s.early += float(s.y - s.startY);
    return true;
}

float RoutePlanner::Evaluate(const Sim& s, const ReachMap& reach) {
    const float climbed = float(s.y - s.startY);
    if (s.dead) return kDeathValue + climbed + s.time;  // a later end is the lesser evil
    const float margin = float(s.y) - s.deathRow;
    float v = climbed + kEarlyWeight * s.early + kMarginWeight * std::min(margin, kMarginCap) - kTimeWeight * s.time +
              s.bonus - kHazardCost * float(s.hazards);
    if (!s.entered && margin < kTightRows) v -= kTightWeight * (kTightRows - margin);
    if (s.onHazard && !s.entered) v -= kEndOnHazardCost;
    if (!s.entered) v += reach.BestRow(s.x, s.y) - float(s.y);
    return v;
}

float RoutePlanner::StandStill(Sim s, int taps, const PlannerView& view, const ReachMap& reach) {
    if (taps <= 0 || s.dead || s.entered) return Evaluate(s, reach);
    const float dt = float(taps) * (view.reactionSeconds + view.jumpSeconds);
    s.time += dt;
    s.deathRow += view.creepRowsPerSecond * dt;
    if (float(s.y) < DeathRowAt(s, view) + view.safetyRows) s.dead = true;
    if (s.onHazard) s.hazards += taps;
    if (s.onHot) s.dead = true;  // waiting where a hazard is about to fire
    s.early += float(taps) * float(s.y - s.startY);
    return Evaluate(s, reach) - kIdleCost * float(taps);
}

float RoutePlanner::Search(const Sim& s, int depth, const PlannerView& view, const ReachMap& reach, Line& line) {
    // Standing still for the rest of the horizon is always an option; a tap has to beat it.
    line.count = 0;
    float best = StandStill(s, depth, view, reach);
    line.safe = best > kDeathValue * 0.5f;
    if (s.dead || s.entered || depth == 0) return best;
    Line child;
    for (TapSide side : {TapSide::Right, TapSide::Left}) {
        Sim next = s;
        if (!Apply(next, side, view)) continue;
        const float v = Search(next, depth - 1, view, reach, child);
        // At the root a tap wins a tie with standing still; deeper down the first found wins.
        const bool better = (line.count == 0 && depth == kDepth) ? v >= best : v > best;
        if (!better) continue;
        best = v;
        line.safe = child.safe;
        line.count = child.count + 1;
        line.steps[0] = {side, next.x, next.y};
        for (int i = 0; i < child.count; ++i) line.steps[size_t(i) + 1] = child.steps[size_t(i)];
    }
    return best;
}

PlanResult RoutePlanner::Choose(const GridSnapshot& grid, int32_t x, int32_t y, const PlannerView& view) {
    static ReachMap reach;  // large: kept off the stack, rebuilt on every call
    reach.Build(grid, view);
    return Choose(grid, reach, x, y, view);
}

PlanResult RoutePlanner::Choose(const GridSnapshot& grid, const ReachMap& reach, int32_t x, int32_t y,
                                const PlannerView& view) {
    Sim start;
    start.grid = grid;
    start.x = x;
    start.y = y;
    start.startY = y;
    start.deathRow = view.deathRow;
    start.keys = view.keys;
    const Danger danger = grid.DangerAt(x, y);
    start.onHazard = danger != Danger::None;
    start.onHot = danger == Danger::Hot;

    PlanResult result;
    Line line;
    result.value = Search(start, kDepth, view, reach, line);
    result.safe = line.safe;
    result.taps = line.count;
    result.first = line.count > 0 ? line.steps[0].side : TapSide::None;
    result.steps = line.steps;
    return result;
}

}  // namespace gf
