#pragma once
// RoutePlanner: the autoplay bot's look-ahead. Given the grid around the character and where the
// camera's bottom edge is heading, it picks the next tap (left or right) by trying every sequence
// of up to kDepth taps on a copy of the neighbourhood and keeping the best outcome.
//
// The copy follows the game's own move rules: a tap refers to the first walkable or breakable
// block in the neighbouring column from the character's row down through the nine rows below; a
// walkable target puts the character in the cell above it (an elevator then carries it to its
// stop), a breakable one loses a hit and, once broken, lets the run of blocks above it drop one
// row. Hazards are read with their timing: spikes and turret beams from where their cycles stand
// (when they strike next, for how long, and how often), slime-ball trains as rows of balls moving
// at a known speed, blocks flying in as cells that are deadly from their landing on. The search
// follows how long the character stays in each cell and never keeps it where a strike falls in
// that stay; a hazard whose timing is unknown is a risk to pass over, not to stand on. Beyond the
// simulated taps, a reach map of the wider grid tells how high each cell can still lead, so the
// search does not climb into a branch that ends in a dead end.
//
// Units: rows and columns are cells; times are game seconds; "death row" is the feet row below
// which the character's middle has left the bottom of the screen.
//
// The windows read the grid once per decision (Capture); planning itself is pure logic on them,
// tested on hand-made grids, and allocates nothing.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace gf {

class World;

enum class TapSide : int8_t { Left = -1, None = 0, Right = 1 };

// What a cell of the snapshot holds, as far as moves care.
enum class CellKind : uint8_t {
    Empty,
    Solid,  // a filler block: never a tap target, never walked on
    Walk,   // a plain walkable top
    Elevator,
    Floating,
    Spike,
    Turret,
    Breakable,
    Crate,
    Door,
    Portal,
    Coin,
    Key,
};

// When a hazard strikes, in game seconds from the capture, packed into a cell: from `from` to
// `until` (ticks of kTick seconds, negative for a strike under way; until == kOpen: from then on),
// repeating every `period` ticks of kPeriodTick seconds (0: once). from == kNone: no timing.
struct StrikeWindow {
    static constexpr float kTick = 0.05f;
    static constexpr float kPeriodTick = 0.1f;
    static constexpr int16_t kNone = INT16_MIN;
    static constexpr int16_t kOpen = INT16_MAX;
    int16_t from = kNone;
    int16_t until = 0;
    uint8_t period = 0;

    bool Known() const { return from != kNone; }
    // A window from `start` for `length` seconds, repeating every `every` seconds (0: once);
    // times are rounded outwards. length < 0: open-ended.
    static StrikeWindow Make(float start, float length, float every);
    // Whether a strike falls anywhere in [t0, t1] (seconds from the capture).
    bool During(float t0, float t1) const;
};

// One cell of the snapshot.
struct GridCell {
    CellKind kind = CellKind::Empty;
    uint8_t hits = 0;  // breakable kinds: hits left (1..3)
    // Spikes and turrets: warning or firing right now (rattling or out; cloud or beam shown).
    // Without a strike window this alone makes them deadly for the view's hotSeconds.
    bool hot = false;
    // A block flying in will land in this cell (its reticle is showing). The window, if known,
    // starts at its landing and stays open; without one the cell is deadly from kIncomingLand.
    bool incoming = false;
    // Spikes and turrets: when they strike the cells above them. Incoming cells: the landing.
    StrikeWindow strike{};
};

// A row of slime balls sweeping along a row: ball k (0 <= k < count) is at column
// firstColumn + k * spacing + columnsPerSecond * t at t seconds from the capture (columns are
// fractional; the cell's middle is the whole number). A ball hits a character standing in the
// row whose column it comes within kReach columns of.
struct Sweep {
    static constexpr float kReach = 0.6f;
    int32_t row = 0;
    float firstColumn = 0.0f;
    float spacing = 6.0f;
    int32_t count = 0;
    float columnsPerSecond = 0.0f;
    // Whether a ball comes within reach of (x, row) in [t0, t1].
    bool Hits(int32_t x, float t0, float t1) const;
};

// How dangerous it is to stand in a cell: on a spike block, in the beam of a turret up to
// kBeamRows below, in a row a train sweeps, or where a block is flying in. Hot: a strike falls in
// the next hotSeconds; Risky: a hazard reaches the cell, later or at an unknown time.
enum class Danger : uint8_t { None, Risky, Hot };

// A window of the grid around a cell: kColumns x kRows cells, origin at the bottom-left cell.
// Cells outside it read as empty; rows below 0 do not exist. Two sizes: the look-ahead's
// (copied for every simulated tap, so small) and the reach map's (wide enough to hold a whole
// world's width, so routes do not drop out of view as the character moves).
template <int32_t ColumnsEachSide, int32_t RowsBelow, int32_t RowsAbove>
class BasicGrid {
public:
    static constexpr int32_t kColumnsEachSide = ColumnsEachSide;
    static constexpr int32_t kColumns = 2 * ColumnsEachSide + 1;
    static constexpr int32_t kRowsBelow = RowsBelow;
    static constexpr int32_t kRowsAbove = RowsAbove;
    static constexpr int32_t kRows = RowsBelow + 1 + RowsAbove;
    static constexpr int32_t kCells = kColumns * kRows;
    // The turret beam's reach: 800 world units from the dome, a little over four rows.
    static constexpr int32_t kBeamRows = 4;
    // Slime-ball trains kept per window: the spawner keeps them at least two rows apart, so
    // this covers the rows a plan can reach (the caller keeps the nearest).
    static constexpr int kMaxSweeps = 8;
    // Seconds after which a reticle seen without a known landing time is taken to have landed.
    static constexpr float kIncomingLand = 0.6f;

    using Cell = GridCell;

    // An empty window centred on (x, y).
    void Centre(int32_t x, int32_t y) {
        originX = x - ColumnsEachSide;
        originY = y - RowsBelow;
        cells.fill(Cell{});
        sweepCount = 0;
    }
    // Reads the live grid around (x, y); the character's own block, and a door that has been
    // entered (the room's own entry), read as empty. Spikes and turrets get their strike windows
    // (and the hot flag) from the state of their hazard behaviours.
    void Capture(const World& world, int32_t x, int32_t y);
    // Danger of standing in (x, y), with strikes in the next `hotSeconds` counting as hot.
    Danger DangerAt(int32_t x, int32_t y, float hotSeconds = 1.2f) const;
    // Whether something strikes a character standing in (x, y) at any time in [t0, t1] (seconds
    // from the capture); hotSeconds: how long a hot hazard without a window stays deadly.
    bool StrikesDuring(int32_t x, int32_t y, float t0, float t1, float hotSeconds) const;

    // Whether a train's ball comes within reach of (x, y) in [t0, t1].
    bool SweptDuring(int32_t x, int32_t y, float t0, float t1) const {
        for (int i = 0; i < sweepCount; ++i)
            if (sweeps[size_t(i)].row == y && sweeps[size_t(i)].Hits(x, t0, t1)) return true;
        return false;
    }
    // Trains; a full list keeps the ones nearest the window's centre row.
    void AddSweep(const Sweep& sweep) {
        if (sweepCount < kMaxSweeps) {
            sweeps[size_t(sweepCount++)] = sweep;
            return;
        }
        auto distance = [this](const Sweep& w) { return w.row > CentreY() ? w.row - CentreY() : CentreY() - w.row; };
        Sweep* farthest = &sweeps[0];
        for (Sweep& w : sweeps)
            if (distance(w) > distance(*farthest)) farthest = &w;
        if (distance(sweep) < distance(*farthest)) *farthest = sweep;
    }
    int SweepCount() const { return sweepCount; }
    const Sweep& SweepAt(int i) const { return sweeps[size_t(i)]; }

    bool Contains(int32_t x, int32_t y) const {
        return x >= originX && x < originX + kColumns && y >= originY && y < originY + kRows && y >= 0;
    }
    Cell Get(int32_t x, int32_t y) const {
        return Contains(x, y) ? cells[std::size_t((y - originY) * kColumns + (x - originX))] : Cell{};
    }
    void Set(int32_t x, int32_t y, Cell cell) {
        if (Contains(x, y)) cells[std::size_t((y - originY) * kColumns + (x - originX))] = cell;
    }
    // The bottom-left cell of the window, and its centre.
    int32_t OriginX() const { return originX; }
    int32_t OriginY() const { return originY; }
    int32_t CentreX() const { return originX + ColumnsEachSide; }
    int32_t CentreY() const { return originY + RowsBelow; }

private:
    int32_t originX = 0;
    int32_t originY = 0;
    std::array<Cell, std::size_t(kCells)> cells{};
    std::array<Sweep, kMaxSweeps> sweeps{};
    int sweepCount = 0;
};

using GridSnapshot = BasicGrid<11, 12, 27>;
using WideGrid = BasicGrid<30, 12, 43>;

// The run as the bot sees it when it is about to tap.
struct PlannerView {
    // Feet row below which the character is lost, for where the camera is heading now.
    float deathRow = -1.0e9f;
    // Rows the camera's bottom edge is above that now (after a portal places the camera high it
    // comes down to its target), and the rate it closes the gap at (per second, exponential).
    float cameraAboveRows = 0.0f;
    float cameraFollowRate = 2.5f;
    // Half the visible height in rows (1024 / 192): how far below the camera's target the bottom
    // edge settles.
    float halfScreenRows = 1024.0f / 192.0f;
    // The camera's creep in rows per second (0 while it does not creep).
    float creepRowsPerSecond = 0.0f;
    float jumpSeconds = 1.0f / 3.0f;
    float breakSeconds = 1.0f / 3.0f;
    // Seconds the bot waits before it looks again when it chooses to wait.
    float waitSeconds = 0.25f;
    // The bot's own pause before each tap after the first; the first comes as soon as the tap
    // reaches the game (the bot has reacted before it plans).
    float reactionSeconds = 0.2f;
    float firstTapSeconds = 1.0f / 30.0f;
    // Rows of air the planner keeps between the feet and the death row.
    float safetyRows = 0.35f;
    // Seconds for which a hazard seen hot without a timing is taken to stay deadly (the warnings
    // last about one second); it strikes no sooner than the character can jump away.
    float hotSeconds = 1.2f;
    // Seconds a stay in a cell is widened by, each side, against timing error in the reading of
    // hazards. When every plan is hit with it, the planner looks again with none.
    float stayPad = 0.1f;
    uint32_t keys = 0;
    // The character is in a secret room: every door not yet entered is the way back out, and
    // reaching it is the goal.
    bool inRoom = false;
    // The IronFist boost is charged: the first hit breaks any block.
    bool ironFist = false;
    // Whether landing on an elevator starts a ride, and landing in a door's or portal's cell
    // enters it. Without them those are plain walkable blocks and plain landings.
    bool elevatorRides = true;
    bool enterables = true;
};

// How high the character could get from each cell of a snapshot if the grid stayed as it is
// (breaks count as clearing the way for the walkable block above to drop in), less kStepCost
// rows per tap on the way: the look-ahead's sense of where a branch of the tower leads beyond
// the taps it simulates, so it turns away from a branch that ends in a dead end before it has
// climbed into it, and a route far away counts for less than one close by. A portal counts as
// kPortalRows above its cell, a room's way out kExitRows, and a door of the climb (with a key)
// at least kDoorRows (the climb goes on from it after the room). Built once per decision.
class ReachMap {
public:
    static constexpr int32_t kPortalRows = 12;
    static constexpr int32_t kDoorRows = 5;
    static constexpr int32_t kExitRows = 40;
    static constexpr float kStepCost = 0.25f;
    void Build(const WideGrid& grid, const struct PlannerView& view);
    // From a look-ahead window only (hand-made grids).
    void Build(const GridSnapshot& grid, const struct PlannerView& view);
    // The discounted best row reachable from a character standing at (x, y); y itself outside
    // the map.
    float BestRow(int32_t x, int32_t y) const;

private:
    static constexpr int32_t kCells = WideGrid::kCells;
    int32_t originX = 0;
    int32_t originY = 0;
    std::array<float, std::size_t(kCells)> best{};
    std::array<int16_t, std::size_t(kCells) * 2> next{};  // successor per side, -1: none
    WideGrid copy;  // for Build from a look-ahead window
};

// One tap of a plan and where it leaves the character (a break leaves it where it was).
struct PlanStep {
    TapSide side = TapSide::None;
    int32_t x = 0;
    int32_t y = 0;
};

struct PlanResult {
    static constexpr int kMaxSteps = 8;
    // None: standing still scores best (or no tap refers to anything), or (waits) a moment's
    // wait (the view's waitSeconds) before tapping scores best; taps is 0 then.
    TapSide first = TapSide::None;
    bool waits = false;
    float value = 0.0f;
    // Taps in the best sequence found (0 when it is to stand still), and the sequence.
    int taps = 0;
    std::array<PlanStep, kMaxSteps> steps{};
    // The best sequence keeps the character above the death row all the way.
    bool safe = false;
};

class RoutePlanner {
public:
    static constexpr int kDepth = PlanResult::kMaxSteps;
    // Elevator rides: seconds, and the stop search (rows above the character).
    static constexpr float kRideSeconds = 1.3f;
    static constexpr int32_t kStopMin = 5;
    static constexpr int32_t kStopMax = 10;
    static constexpr int32_t kMadeStop = 11;

    // Chooses the next tap for a character standing at (x, y) in `grid`, with the reach map of
    // the wider grid around it.
    static PlanResult Choose(const GridSnapshot& grid, const ReachMap& reach, int32_t x, int32_t y,
                             const PlannerView& view);
    // The same with a reach map built from `grid` alone (hand-made grids).
    static PlanResult Choose(const GridSnapshot& grid, int32_t x, int32_t y, const PlannerView& view);

    // One simulated state; public for the tests of single moves.
    struct Sim {
        GridSnapshot grid;
        int32_t x = 0;
        int32_t y = 0;
        int32_t startY = 0;  // the row the plan started from
        float time = 0.0f;
        float deathRow = 0.0f;
        // When the character arrived in its current cell (it stands there until its next jump).
        float arrive = 0.0f;
        int taps = 0;  // taps made so far
        uint32_t keys = 0;
        float bonus = 0.0f;
        float early = 0.0f;  // rows above the start, summed after every tap
        int hazards = 0;
        bool onHazard = false;  // standing where a hazard of unknown timing reaches
        bool dead = false;
        float deadAt = 0.0f;  // when the hit or the fall is taken to come (dead only)
        bool entered = false;  // a portal or a room's way out took the character out of this grid
    };
    // Applies one tap; false when the tap refers to nothing (the state is unchanged then).
    static bool Apply(Sim& sim, TapSide side, const PlannerView& view);

private:
    struct Line {
        int count = 0;
        bool safe = true;
        std::array<PlanStep, PlanResult::kMaxSteps> steps{};
    };
    static float Search(const Sim& sim, int depth, const PlannerView& view, const ReachMap& reach, Line& line);
    static float Evaluate(const Sim& sim, const ReachMap& reach);
    // The death row at the sim's time, with the camera still coming down to its target.
    static float DeathRowAt(const Sim& sim, const PlannerView& view);
    // The value of letting `taps` tap-times pass without tapping.
    static float StandStill(Sim sim, int taps, const PlannerView& view, const ReachMap& reach);
    // Marks the plan lost, at `at` seconds (the first loss counts).
    static void Die(Sim& sim, float at);
    // The character stays in its cell until `until`: dead when something strikes it meanwhile.
    static void Stay(Sim& sim, float until, const PlannerView& view);
};

}  // namespace gf
