#include "app/RoutePlanner.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "world/Block.h"
#include "world/BreakableBlock.h"
#include "world/EnterableBlock.h"
#include "world/World.h"

namespace gf {

namespace {

// Scoring weights, in "rows climbed" units.
constexpr float kMarginWeight = 0.25f;   // per row of air above the death row (capped)
constexpr float kMarginCap = 5.0f;
constexpr float kTimeWeight = 0.15f;     // per game second spent
// Coins are worth a short detour, a crate (one to four coins) a tap; a key opens a room full of
// coins, and the room pays off on entry: the climb waits at its door meanwhile.
constexpr float kCoinBonus = 0.6f;
constexpr float kCrateBonus = 0.8f;
constexpr float kKeyBonus = 3.0f;
constexpr float kRoomBonus = 5.0f;
constexpr float kPortalBonus = 12.0f;    // a portal means a fresh world above
// The way out of a room, the only goal in there: worth more than the reach map makes of
// standing next to it.
constexpr float kExitBonus = float(ReachMap::kExitRows) + 10.0f;
// A hazard of unknown timing gives at least its warning (about a second) before it can hit, so
// passing over one costs little; standing on one is what hurts. One whose timing is known is
// only avoided where its strike falls while the character stays, plus a little for the error
// of the estimate.
constexpr float kHazardCost = 1.0f;      // per landing on (or break while standing on) a hazard
constexpr float kEndOnHazardCost = 2.0f; // the bot will stand there while it reacts
constexpr float kTimedHazardCost = 0.15f;
// How long the character counts as in a cell around a jump (shares of the jump's time): it
// leaves its cell early in the jump and is in the next one well before it lands. A stay is
// widened by the view's stayPad seconds each side for timing error.
constexpr float kLeaveShare = 0.5f;
constexpr float kArriveShare = 0.35f;
// A hazard seen hot without a timing strikes soon, but not before the character can jump away.
constexpr float kHotLead = 0.45f;
// A plan's end where a strike falls within kPressureSeconds after the character could leave.
constexpr float kPressureSeconds = 2.5f;
constexpr float kPressureCost = 3.0f;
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
// Among plans that all end in a hit or a fall, the one lost latest.
constexpr float kLaterDeathWeight = 2.0f;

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
    // A door that has been entered opens no more: the room's own entry is a plain cell.
    if (b.kind() == BlockKind::Door && static_cast<const DoorBlock&>(b).HasBeenEntered) return CellKind::Empty;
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

// When the spikes on a spike block's visual strike next, from where their animation stands (the
// cycle runs DownHold, Rattle, Extend, UpHold, Retract; they hit from Extend to Retract). In
// DownHold it matters which half: the first half of a cycle (since its start), the closing half
// of the last one (since the clip began), or no cycle running, when the next one would start with
// its first half.
StrikeWindow SpikeWindow(const BSpikesHazard& spikes, const Animator& anim) {
    const float down = spikes.DownTime;
    const float rattle = spikes.RattleTime;
    const float up = spikes.UpTime;
    const float extend = spikes.extendTime > 0.0f ? spikes.extendTime : anim.GetClipLength("Extend");
    const float retract = spikes.retractTime > 0.0f ? spikes.retractTime : anim.GetClipLength("Retract");
    const float cycle = down + rattle + extend + up + retract;
    const float e = anim.stateTime();
    float start = 0.0f;
    if (anim.IsInState("Rattle")) start = rattle - e;
    else if (anim.IsInState("Extend")) start = -e;
    else if (anim.IsInState("UpHold")) start = -(extend + e);
    else if (anim.IsInState("Retract")) start = retract - e + down + rattle;
    else {
        const float since = spikes.CycleStartTime() >= 0.0f ? Time::time() - spikes.CycleStartTime() : 1.0e9f;
        if (since < 0.5f * down) start = 0.5f * down - since + rattle;
        else if (since < cycle + 0.5f * down) start = std::max(down - e, 0.0f) + rattle;
        else start = 0.5f * down + rattle;
    }
    return StrikeWindow::Make(start, extend + up, cycle);
}

// When a turret's beam strikes next, from the step its cycle is in (telegraph, then the beam's
// hit area 0.125 s into the fire for beamTime). Out of its cycle (off screen, or play held) a
// shown beam or cloud is taken to fire now; otherwise the cycle starts from the top.
StrikeWindow TurretWindow(const BTurretHazard& turret) {
    using P = BTurretHazard::CyclePhase;
    const float down = turret.downTime;
    const float cloud = turret.cloudTime;
    const float fire = BTurretHazard::fireDelay;
    const float beam = turret.beamTime;
    const float cycle = down + cloud + fire + beam + 1.0f / 60.0f;
    const float e = Time::time() - turret.PhaseStartTime();
    switch (turret.Phase()) {
        case P::Down: return StrikeWindow::Make(0.5f * down - e + cloud + fire, beam, cycle);
        case P::Telegraph: return StrikeWindow::Make(cloud - e + fire, beam, cycle);
        case P::Fire: return StrikeWindow::Make(fire - e, beam, cycle);
        case P::Cooldown: return StrikeWindow::Make(down - e + cloud + fire, beam, cycle);
        case P::Idle: break;
    }
    const GameObject* beamObject = turret.Beam.get();
    const GameObject* cloudObject = turret.Cloud.get();
    if (beamObject && beamObject->activeSelf()) return StrikeWindow::Make(0.0f, fire + beam, 0.0f);
    if (cloudObject && cloudObject->activeSelf()) return StrikeWindow::Make(0.0f, cloud + fire + beam, 0.0f);
    return StrikeWindow::Make(0.5f * down + cloud + fire, beam, cycle);
}

StrikeWindow WindowOf(const Block& block) {
    const GameObject* visual = block.TransformHandle.get();
    if (!visual) return {};
    if (block.kind() == BlockKind::Spike) {
        const BSpikesHazard* spikes = visual->GetComponentInChildren<BSpikesHazard>();
        const Animator* anim = spikes ? spikes->gameObject()->GetComponent<Animator>() : nullptr;
        return anim ? SpikeWindow(*spikes, *anim) : StrikeWindow{};
    }
    const BTurretHazard* turret = visual->GetComponent<BTurretHazard>();
    return turret ? TurretWindow(*turret) : StrikeWindow{};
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

// ---- StrikeWindow, Sweep -----------------------------------------------------------------------
StrikeWindow StrikeWindow::Make(float start, float length, float every) {
    StrikeWindow w;
    if (every > 0.0f) {
        // A strike already over: the next one counts.
        while (length >= 0.0f && start + length < 0.0f) start += every;
        w.period = uint8_t(std::clamp(std::lround(every / kPeriodTick), 1L, 255L));
    } else if (length >= 0.0f && start + length < 0.0f) {
        return w;
    }
    constexpr float kLimit = 30000.0f;  // ticks: well inside int16, far beyond any plan
    w.from = int16_t(std::clamp(std::floor(start / kTick), -kLimit, kLimit));
    w.until = length < 0.0f ? kOpen : int16_t(std::clamp(std::ceil((start + length) / kTick), -kLimit, kLimit));
    return w;
}

bool StrikeWindow::During(float t0, float t1) const {
    if (!Known() || t1 < t0) return false;
    const float f = float(from) * kTick;
    const float u = until == kOpen ? 1.0e9f : float(until) * kTick;
    if (period == 0) return t1 >= f && t0 <= u;
    const float p = float(period) * kPeriodTick;
    // The first repeat that can still reach t0, then each one until they start after t1.
    float k = std::max(0.0f, std::floor((t0 - u) / p));
    for (int guard = 0; guard < 256 && f + k * p <= t1; ++guard, k += 1.0f)
        if (t0 <= u + k * p) return true;
    return false;
}

bool Sweep::Hits(int32_t x, float t0, float t1) const {
    if (count <= 0 || spacing <= 0.0f || t1 < t0) return false;
    // Ball k sweeps [f + k s + a, f + k s + b] over the stay; it hits when that comes within
    // reach of x.
    const float a = std::min(columnsPerSecond * t0, columnsPerSecond * t1);
    const float b = std::max(columnsPerSecond * t0, columnsPerSecond * t1);
    const float lo = (float(x) - kReach - firstColumn - b) / spacing;
    const float hi = (float(x) + kReach - firstColumn - a) / spacing;
    const float k = std::max(0.0f, std::floor(lo) + 1.0f);
    return k < hi && k < float(count);
}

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
            if (cell.kind == CellKind::Spike || cell.kind == CellKind::Turret) {
                cell.hot = IsHot(*block);
                cell.strike = WindowOf(*block);
            }
            Set(column, r, cell);
        }
    }
}

namespace {
// The window a hazard cell strikes in, with the stand-ins for cells read without a timing.
StrikeWindow EffectiveWindow(const GridCell& c, float hotSeconds) {
    if (c.strike.Known()) return c.strike;
    if (c.hot) return StrikeWindow::Make(kHotLead, std::max(0.0f, hotSeconds - kHotLead), 0.0f);
    return {};
}
// What reaches a character standing in (x, y): nothing, a hazard of unknown timing, or only
// hazards whose timing is known.
enum class Reach : uint8_t { None, Timed, Unknown };
template <class Grid>
Reach ReachOf(const Grid& g, int32_t x, int32_t y) {
    Reach r = g.Get(x, y).incoming ? Reach::Timed : Reach::None;
    auto note = [&r](const GridCell& c) {
        const Reach here = (c.strike.Known() || c.hot) ? Reach::Timed : Reach::Unknown;
        if (here > r) r = here;
    };
    if (g.Get(x, y - 1).kind == CellKind::Spike) note(g.Get(x, y - 1));
    for (int32_t k = 1; k <= Grid::kBeamRows; ++k)
        if (g.Get(x, y - k).kind == CellKind::Turret) note(g.Get(x, y - k));
    for (int i = 0; i < g.SweepCount(); ++i)
        if (g.SweepAt(i).row == y && r == Reach::None) r = Reach::Timed;
    return r;
}
}  // namespace

template <int32_t C, int32_t B, int32_t A>
bool BasicGrid<C, B, A>::StrikesDuring(int32_t x, int32_t y, float t0, float t1, float hotSeconds) const {
    const Cell here = Get(x, y);
    if (here.incoming) {
        const StrikeWindow landing = here.strike.Known() ? here.strike : StrikeWindow::Make(kIncomingLand, -1.0f, 0.0f);
        if (landing.During(t0, t1)) return true;
    }
    const Cell below = Get(x, y - 1);
    if (below.kind == CellKind::Spike && EffectiveWindow(below, hotSeconds).During(t0, t1)) return true;
    for (int32_t k = 1; k <= kBeamRows; ++k) {
        const Cell c = Get(x, y - k);
        if (c.kind == CellKind::Turret && EffectiveWindow(c, hotSeconds).During(t0, t1)) return true;
    }
    for (int i = 0; i < sweepCount; ++i)
        if (sweeps[size_t(i)].row == y && sweeps[size_t(i)].Hits(x, t0, t1)) return true;
    return false;
}

template <int32_t C, int32_t B, int32_t A>
Danger BasicGrid<C, B, A>::DangerAt(int32_t x, int32_t y, float hotSeconds) const {
    if (StrikesDuring(x, y, 0.0f, hotSeconds, hotSeconds)) return Danger::Hot;
    return ReachOf(*this, x, y) == Reach::None ? Danger::None : Danger::Risky;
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
        // A room's way out ends the climb of the room; a door of the climb (with a key) is worth
        // a detour and the climb goes on from it.
        const bool door = view.enterables && here.kind == CellKind::Door && (view.inRoom || view.keys > 0);
        const bool exit = door && view.inRoom;
        if (portal) best[size_t(i)] = float(y + kPortalRows);
        if (door) best[size_t(i)] = float(y + (exit ? kExitRows : kDoorRows));
        for (int side = 0; side < 2; ++side) {
            int16_t& n = next[size_t(i) * 2 + size_t(side)];
            n = -1;
            int32_t nx = 0;
            int32_t ny = 0;
            if (portal || exit || y < 0 || !StaticStep(g, view, x, y, side == 0 ? -1 : 1, nx, ny)) continue;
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

void RoutePlanner::Die(Sim& s, float at) {
    if (s.dead) return;
    s.dead = true;
    s.deadAt = at;
}

void RoutePlanner::Stay(Sim& s, float until, const PlannerView& view) {
    if (s.dead || s.entered) return;
    const float from = s.arrive - view.stayPad;
    const float to = until + view.stayPad;
    if (!s.grid.StrikesDuring(s.x, s.y, from, to, view.hotSeconds)) return;
    // When the strike comes, to a few hundredths of the stay (a hit is monotone in the stay's
    // end): only lost plans pay for this.
    float lo = from;
    float hi = to;
    for (int i = 0; i < 6; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (s.grid.StrikesDuring(s.x, s.y, from, mid, view.hotSeconds)) hi = mid;
        else lo = mid;
    }
    Die(s, std::max(hi, 0.0f));
}

namespace {
// Landing in a door's cell: a room's way out (the plan ends in the fade), or in the climb a door
// that takes a key. The room behind it is played through and the character comes back to the
// door's cell with the climb as it was, so the plan goes on from there.
void EnterDoor(RoutePlanner::Sim& s, const PlannerView& view) {
    if (!view.enterables) return;
    if (view.inRoom) {
        s.bonus += kExitBonus;
        s.entered = true;
    } else if (s.keys > 0) {
        --s.keys;
        s.bonus += kRoomBonus;
    }
}

// Landing cost of the hazards reaching a cell.
void NoteHazards(RoutePlanner::Sim& s) {
    switch (ReachOf(s.grid, s.x, s.y)) {
        case Reach::Unknown:
            s.onHazard = true;
            ++s.hazards;
            break;
        case Reach::Timed:
            s.onHazard = false;
            s.bonus -= kTimedHazardCost;
            break;
        case Reach::None: s.onHazard = false; break;
    }
}
}  // namespace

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
    // The jump or the hit starts once the bot has reacted.
    const float delay = s.taps == 0 ? view.firstTapSeconds : view.reactionSeconds;
    const float tapAt = s.time + delay;
    ++s.taps;

    if (IsBreakable(target.kind)) {
        const float dt = delay + view.breakSeconds;
        s.time += dt;
        s.deathRow += view.creepRowsPerSecond * dt;
        if (s.onHazard) ++s.hazards;
        // The character stands where it is through the hit.
        Stay(s, s.time, view);
        const uint8_t hits = (view.ironFist || target.hits <= 1) ? uint8_t(0) : uint8_t(target.hits - 1);
        if (hits > 0) {
            GridSnapshot::Cell hit = target;
            hit.hits = hits;
            s.grid.Set(column, row, hit);
        } else {
            if (target.kind == CellKind::Crate) s.bonus += kCrateBonus;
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
        // The character leaves its cell early in the jump.
        Stay(s, tapAt + kLeaveShare * view.jumpSeconds, view);
        const int32_t land = row + 1;
        const GridSnapshot::Cell occupant = s.grid.Get(column, land);
        // The character takes the cell over (a block flying in still comes).
        GridSnapshot::Cell taken{};
        if (occupant.incoming) {
            taken.incoming = true;
            taken.strike = occupant.strike;
        }
        s.grid.Set(column, land, taken);
        // In the air the character crosses between the two columns: a ball in the row it leaves
        // can meet it on its way out, one in the row it lands in on its way in.
        if (s.grid.SweptDuring(column, s.y, tapAt, tapAt + kLeaveShare * view.jumpSeconds + view.stayPad) ||
            s.grid.SweptDuring(s.x, land, tapAt + kArriveShare * view.jumpSeconds - view.stayPad,
                               tapAt + view.jumpSeconds + view.stayPad))
            Die(s, tapAt);
        s.x = column;
        s.y = land;
        const float dt = delay + view.jumpSeconds;
        s.time += dt;
        s.deathRow += view.creepRowsPerSecond * dt;
        s.arrive = tapAt + kArriveShare * view.jumpSeconds;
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
            // Hazards never hit a rider: the stay at the top starts when the ride ends.
            s.arrive = s.time;
            // The camera follows the ride up, then settles with its bottom edge below the feet.
            s.deathRow = std::max(s.deathRow + view.creepRowsPerSecond * kRideSeconds,
                                  float(s.y) + 1.5f - view.halfScreenRows);
            s.onHazard = false;
            if (view.enterables && above.kind == CellKind::Portal) {
                s.entered = true;
                s.bonus += kPortalBonus;
            } else if (above.kind == CellKind::Door) {
                EnterDoor(s, view);
            }
            if (!s.entered) {
                NoteHazards(s);
                Stay(s, s.time, view);
            }
        } else {
            // The camera's target rises to the target block's row; its bottom edge settles
            // (half a screen - 2 blocks - half a block) below the new feet.
            s.deathRow = std::max(s.deathRow, float(land) + 0.5f - view.halfScreenRows);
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
                case CellKind::Door: EnterDoor(s, view); break;
                default: break;
            }
            // Entering starts a fade: nothing hits during it.
            if (!s.entered) {
                NoteHazards(s);
                Stay(s, s.time, view);  // landing where a hazard strikes
            }
        }
    }
    if (!s.entered && float(s.y) < DeathRowAt(s, view) + view.safetyRows) Die(s, s.time);
    s.early += float(s.y - s.startY);
    return true;
}

float RoutePlanner::Evaluate(const Sim& s, const ReachMap& reach) {
    const float climbed = float(s.y - s.startY);
    if (s.dead) return kDeathValue + climbed + kLaterDeathWeight * s.deadAt;  // a later end is the lesser evil
    const float margin = float(s.y) - s.deathRow;
    float v = climbed + kEarlyWeight * s.early + kMarginWeight * std::min(margin, kMarginCap) - kTimeWeight * s.time +
              s.bonus - kHazardCost * float(s.hazards);
    if (!s.entered && margin < kTightRows) v -= kTightWeight * (kTightRows - margin);
    if (s.onHazard && !s.entered) v -= kEndOnHazardCost;
    if (!s.entered) v += reach.BestRow(s.x, s.y) - float(s.y);
    return v;
}

float RoutePlanner::StandStill(Sim s, int taps, const PlannerView& view, const ReachMap& reach) {
    if (s.dead || s.entered) return Evaluate(s, reach);
    const float dt = float(taps) * (view.reactionSeconds + view.jumpSeconds);
    s.time += dt;
    s.deathRow += view.creepRowsPerSecond * dt;
    if (float(s.y) < DeathRowAt(s, view) + view.safetyRows) Die(s, s.time);
    if (s.onHazard) s.hazards += taps;
    // However the plan ends, the character stays until its next jump can take it away.
    const float leaves = s.time + view.reactionSeconds + kLeaveShare * view.jumpSeconds;
    Stay(s, leaves, view);
    s.early += float(taps) * float(s.y - s.startY);
    float v = Evaluate(s, reach) - kIdleCost * float(taps);
    // A plan that ends where a strike is coming leaves the next plan little room.
    if (!s.dead && !s.entered && s.grid.StrikesDuring(s.x, s.y, leaves, leaves + kPressureSeconds, view.hotSeconds))
        v -= kPressureCost;
    return v;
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
    start.onHazard = ReachOf(grid, x, y) == Reach::Unknown;

    PlanResult result;
    Line line;
    result.value = Search(start, kDepth, view, reach, line);
    // Cornered with the margins for timing error: a player would still try the way out that
    // works if the timing is as read.
    if (!line.safe && view.stayPad > 0.0f) {
        PlannerView exact = view;
        exact.stayPad = 0.0f;
        const PlanResult tight = Choose(grid, reach, x, y, exact);
        if (tight.safe) return tight;
    }
    result.safe = line.safe;
    result.taps = line.count;
    result.first = line.count > 0 ? line.steps[0].side : TapSide::None;
    result.steps = line.steps;

    // Or wait a moment and then go: lets a spike retract or a ball pass before the way on.
    Sim waited = start;
    waited.time += view.waitSeconds;
    waited.deathRow += view.creepRowsPerSecond * view.waitSeconds;
    Stay(waited, waited.time, view);
    if (!waited.dead && float(waited.y) < DeathRowAt(waited, view) + view.safetyRows) Die(waited, waited.time);
    if (waited.onHazard) ++waited.hazards;
    if (waited.dead) return result;
    Line after;
    const float v = Search(waited, kDepth - 1, view, reach, after) - kIdleCost;
    // Only for a clear gain: a climber does not dither.
    constexpr float kWaitGain = 0.5f;
    if (v > result.value + kWaitGain && after.count > 0) {
        result.value = v;
        result.safe = after.safe;
        result.first = TapSide::None;
        result.waits = true;
        result.taps = 0;
        result.steps = {};
    }
    return result;
}

}  // namespace gf
