#pragma once
// RoutePlanner: the autoplay bot's look-ahead. Given the grid around the character and where the
// camera's bottom edge is heading, it picks the next tap (left or right) by trying every sequence
// of up to kDepth taps on a copy of the neighbourhood and keeping the best outcome.
//
// The copy follows the game's own move rules: a tap refers to the first walkable or breakable
// block in the neighbouring column from the character's row down through the nine rows below; a
// walkable target puts the character in the cell above it (an elevator then carries it to its
// stop), a breakable one loses a hit and, once broken, lets the run of blocks above it drop one
// row. Hazard timing is not visible to the planner, so standing on a spike or turret block is
// scored as a risk rather than a death.
//
// Units: rows and columns are cells; times are game seconds; "death row" is the feet row below
// which the character's middle has left the bottom of the screen.
//
// Pure logic: it reads the grid once per call (Snapshot) and never touches the scene, so it is
// tested on hand-made grids. Planning allocates nothing.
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
};

// The grid near the character: kColumns x kRows cells, origin at the bottom-left cell. Cells
// outside it read as empty; rows below 0 do not exist.
class GridSnapshot {
public:
    static constexpr int32_t kColumnsEachSide = 8;
    static constexpr int32_t kColumns = 2 * kColumnsEachSide + 1;
    static constexpr int32_t kRowsBelow = 12;
    static constexpr int32_t kRowsAbove = 27;
    static constexpr int32_t kRows = kRowsBelow + 1 + kRowsAbove;

    using Cell = GridCell;

    // An empty snapshot centred on (x, y).
    void Centre(int32_t x, int32_t y);
    // Reads the live grid around (x, y); the character's own block reads as empty.
    void Capture(const World& world, int32_t x, int32_t y);

    Cell Get(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, Cell cell);
    bool Contains(int32_t x, int32_t y) const;
    // The bottom-left cell of the snapshot.
    int32_t OriginX() const { return originX; }
    int32_t OriginY() const { return originY; }

private:
    int32_t originX = 0;
    int32_t originY = 0;
    std::array<Cell, std::size_t(kColumns * kRows)> cells{};
};

// The run as the bot sees it when it is about to tap.
struct PlannerView {
    // Feet row below which the character is lost, for where the camera is heading now.
    float deathRow = -1.0e9f;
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
    uint32_t keys = 0;
    // The IronFist boost is charged: the first hit breaks any block.
    bool ironFist = false;
    // Whether landing on an elevator starts a ride, and landing in a door's or portal's cell
    // enters it. Without them those are plain walkable blocks and plain landings.
    bool elevatorRides = true;
    bool enterables = true;
};

// How high the character could get from each cell of a snapshot if the grid stayed as it is
// (breaks count as clearing the way for the walkable block above to drop in): the look-ahead's
// sense of where a branch of the tower leads beyond the taps it simulates, so it turns away
// from a branch that ends in a dead end before it has climbed into it. A portal counts as
// kPortalRows above its cell. Built once per decision.
class ReachMap {
public:
    static constexpr int32_t kPortalRows = 12;
    void Build(const GridSnapshot& grid, const struct PlannerView& view);
    // The best row reachable from a character standing at (x, y); y itself outside the map.
    int32_t BestRow(int32_t x, int32_t y) const;

private:
    static constexpr int32_t kCells = GridSnapshot::kColumns * GridSnapshot::kRows;
    int32_t originX = 0;
    int32_t originY = 0;
    std::array<int16_t, std::size_t(kCells)> best{};
};

struct PlanResult {
    // None: standing still scores best (or no tap refers to anything).
    TapSide first = TapSide::None;
    float value = 0.0f;
    // Taps in the best sequence found (0 when it is to stand still).
    int taps = 0;
    // The best sequence keeps the character above the death row all the way.
    bool safe = false;
};

class RoutePlanner {
public:
    static constexpr int kDepth = 8;
    // Elevator rides: seconds, and the stop search (rows above the character).
    static constexpr float kRideSeconds = 1.3f;
    static constexpr int32_t kStopMin = 5;
    static constexpr int32_t kStopMax = 10;
    static constexpr int32_t kMadeStop = 11;

    // Chooses the next tap for a character standing at (x, y) in `grid`.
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
        bool dead = false;
        bool entered = false;  // a portal or door took the character out of this grid
    };
    // Applies one tap; false when the tap refers to nothing (the state is unchanged then).
    static bool Apply(Sim& sim, TapSide side, const PlannerView& view);

private:
    static float Search(const Sim& sim, int depth, const PlannerView& view, const ReachMap& reach, int& taps,
                        bool& safe);
    static float Evaluate(const Sim& sim, const ReachMap& reach);
    // The value of letting `taps` tap-times pass without tapping.
    static float StandStill(Sim sim, int taps, const PlannerView& view, const ReachMap& reach);
};

}  // namespace gf
