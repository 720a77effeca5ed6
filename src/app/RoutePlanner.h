#pragma once
// RoutePlanner: the autoplay bot's look-ahead. Given the grid around the character and where the
// camera's bottom edge is heading, it picks the next tap (left or right) by trying every sequence
// of up to kDepth taps on a copy of the neighbourhood and keeping the best outcome.
//
// The copy follows the game's own move rules: a tap refers to the first walkable or breakable
// block in the neighbouring column from the character's row down through the nine rows below; a
// walkable target puts the character in the cell above it (an elevator then carries it to its
// stop), a breakable one loses a hit and, once broken, lets the run of blocks above it drop one
// row. Spikes and turret beams are read as they are now: one that is warning or firing is deadly
// for the next second or so, a quiet one is a risk to pass over, not to stand on. Beyond the
// simulated taps, a reach map of the wider grid tells how high each cell can still lead, so the
// search does not climb into a branch that ends in a dead end.
//
// Units: rows and columns are cells; times are game seconds; "death row" is the feet row below
// which the character's middle has left the bottom of the screen.
//
// The windows read the grid once per decision (Capture); planning itself is pure logic on them,
// tested on hand-made grids, and allocates nothing.
#include <array>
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

// One cell of the snapshot.
struct GridCell {
    CellKind kind = CellKind::Empty;
    uint8_t hits = 0;  // breakable kinds: hits left (1..3)
    // Spikes and turrets: warning or firing right now (rattling or out; cloud or beam shown).
    bool hot = false;
    // A block flying in will land in this cell (its reticle is showing).
    bool incoming = false;
};

// How dangerous it is to stand in a cell: on a spike block, in the beam of a turret up to
// kBeamRows below, or where a block is flying in.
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

    using Cell = GridCell;

    // An empty window centred on (x, y).
    void Centre(int32_t x, int32_t y) {
        originX = x - ColumnsEachSide;
        originY = y - RowsBelow;
        cells.fill(Cell{});
    }
    // Reads the live grid around (x, y); the character's own block reads as empty. Spikes and
    // turrets are read as hot from the state of their hazard behaviours.
    void Capture(const World& world, int32_t x, int32_t y);
    Danger DangerAt(int32_t x, int32_t y) const;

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
    // The bot's own pause before each tap.
    float reactionSeconds = 0.2f;
    // Rows of air the planner keeps between the feet and the death row.
    float safetyRows = 0.35f;
    // Seconds for which a hazard seen hot is taken to stay hot (the warnings last about one
    // second); later in a plan it only counts as a risk.
    float hotSeconds = 1.2f;
    uint32_t keys = 0;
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
// kPortalRows above its cell. Built once per decision.
class ReachMap {
public:
    static constexpr int32_t kPortalRows = 12;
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
    // None: standing still scores best (or no tap refers to anything).
    TapSide first = TapSide::None;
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
        uint32_t keys = 0;
        float bonus = 0.0f;
        float early = 0.0f;  // rows above the start, summed after every tap
        int hazards = 0;
        bool onHazard = false;
        bool onHot = false;  // standing where a hazard seen hot will hit
        bool dead = false;
        bool entered = false;  // a portal or door took the character out of this grid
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
};

}  // namespace gf
