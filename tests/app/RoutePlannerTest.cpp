// The bot's look-ahead on hand-made grids: which tap it picks, and that its copy of the move
// rules agrees with the grid's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/RoutePlanner.h"
#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "world/TraversableBlock.h"
#include "support/EngineTest.h"
#include "hazards/hazards/HazardFixture.h"
#include "platform/Collider2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "support/TextGrid.h"
#include "support/WorldFixtures.h"
#include "world/World.h"

namespace gf {
namespace {

using testing::TextGrid;

// A view for a character standing at the top of what it has climbed: the camera's bottom edge
// settles 4.83 rows below the feet (half a screen of 5.33 rows, less 2.5 rows of lead).
PlannerView ViewAt(int32_t row, float creep = 0.0f) {
    PlannerView v;
    v.deathRow = float(row) + 0.5f - v.halfScreenRows;
    v.creepRowsPerSecond = creep;
    return v;
}

struct ChoiceCase {
    const char* name;
    std::vector<std::string> grid;
    TapSide expected;
    bool safe;
};

TEST(RoutePlannerTest, ChoosesTheTapAGoodPlayerWould) {
    const ChoiceCase cases[] = {
        {"climb a step",
         {"....=",
          "...=.",
          ".P=..",
          "==..."},
         TapSide::Right, true},
        {"break a wall in the way",
         {"......=",
          ".....=.",
          "....=..",
          ".P#=...",
          "===...."},
         TapSide::Right, true},
        {"drop down rather than stay in a dead end",
         {"B........",
          "B......=.",
          "B.P...=..",
          "B==..=...",
          "B...=....",
          "B..=.....",
          "B........"},
         TapSide::Right, true},
        {"refuse a drop below the screen's edge",
         {"P===",
          "=...",
          "....",
          "....",
          "....",
          "...=",
          "..=.",
          ".=..",
          "=..."},
         TapSide::Right, true},
        {"avoid a dead end",
         {"B.......BBBB",
          "=.......B...",
          ".=......B.=B",
          "..=.......=B",
          "...=....P=.B",
          "....=..===..",
          ".....=......",
          "......==...."},
         TapSide::Left, true},
        {"ride an elevator",
         {"......",
          "......",
          "......",
          "......",
          ".....=",
          "......",
          "......",
          "......",
          "......",
          "=.....",
          ".=....",
          "..=PE.",
          "...=.."},
         TapSide::Right, true},
        {"step on plain ground rather than spikes",
         {"=.....=",
          ".=...=.",
          "..=P^..",
          "...=..."},
         TapSide::Left, true},
        {"take a portal",
         {".......=",
          "......=.",
          "..O..=..",
          "..=P=...",
          "...=...."},
         TapSide::Left, true},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextGrid g(c.grid);
        const PlanResult r = RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, ViewAt(g.playerY));
        EXPECT_EQ(r.first, c.expected);
        EXPECT_EQ(r.safe, c.safe);
        EXPECT_GE(r.taps, 1);
    }
}

TEST(RoutePlannerTest, TurnsAwayFromADeadEndBeyondTheTapsItSimulates) {
    // Two staircases from the start: the right one ends after nine steps, the left one climbs
    // fourteen. Both look alike for the eight taps the search simulates; the rest decides.
    const int32_t leftSteps = 14, rightSteps = 9, width = leftSteps + rightSteps + 1;
    std::vector<std::string> rows(size_t(leftSteps + 1), std::string(size_t(width), '.'));
    auto put = [&](int32_t x, int32_t y, char c) { rows[rows.size() - 1 - size_t(y)][size_t(x + leftSteps)] = c; };
    put(0, 0, '=');
    put(0, 1, 'P');
    for (int32_t k = 1; k <= leftSteps; ++k) put(-k, k, '=');
    for (int32_t k = 1; k <= rightSteps; ++k) put(k, k, '=');
    const TextGrid g(rows);
    ASSERT_GT(leftSteps - 1, RoutePlanner::kDepth);
    const PlanResult r = RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, ViewAt(g.playerY));
    EXPECT_EQ(r.first, TapSide::Left);
}

TEST(RoutePlannerTest, AQuietSpikeIsPassedOverAFiringOneIsNot) {
    // Left: onto a spike block and up the stairs behind it. Right: flat ground.
    const TextGrid g({"=.......",
                      ".=......",
                      "..^P....",
                      "...====="});
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot ? "firing" : "quiet");
        GridSnapshot snap = g.Snapshot();
        snap.Set(-1, 1, {CellKind::Spike, 0, hot});
        const PlanResult r = RoutePlanner::Choose(snap, g.playerX, g.playerY, ViewAt(g.playerY));
        EXPECT_EQ(r.first, hot ? TapSide::Right : TapSide::Left);
        EXPECT_TRUE(r.safe);
    }
}

TEST(RoutePlannerTest, StandingInAFiringBeamMeansMovingEvenDownhill) {
    // The character stands two rows above a turret whose beam is charging; the only way out is a
    // drop of two rows to the right.
    const TextGrid g({"P..",
                      "=..",
                      "T..",
                      "B=.",
                      "BBB"});
    GridSnapshot snap = g.Snapshot();
    PlannerView v = ViewAt(g.playerY);
    EXPECT_EQ(RoutePlanner::Choose(snap, g.playerX, g.playerY, v).first, TapSide::Right);
    snap.Set(0, 2, {CellKind::Turret, 0, true});
    EXPECT_EQ(snap.DangerAt(0, 4), Danger::Hot);
    const PlanResult r = RoutePlanner::Choose(snap, g.playerX, g.playerY, v);
    EXPECT_EQ(r.first, TapSide::Right);
    EXPECT_TRUE(r.safe);
}

TEST(RoutePlannerTest, GetsOutOfTheWayOfABlockFlyingIn) {
    // Flat ground; a block is about to land on the character's cell, and another on the cell to
    // its right (where the bot goes first when all else is equal).
    const TextGrid g({"..P..", "====="});
    GridSnapshot snap = g.Snapshot();
    const PlannerView v = ViewAt(g.playerY);
    EXPECT_EQ(RoutePlanner::Choose(snap, g.playerX, g.playerY, v).first, TapSide::Right);
    snap.Set(0, 1, {CellKind::Empty, 0, false, true});
    snap.Set(1, 1, {CellKind::Empty, 0, false, true});
    const PlanResult r = RoutePlanner::Choose(snap, g.playerX, g.playerY, v);
    EXPECT_EQ(r.first, TapSide::Left);
    EXPECT_TRUE(r.safe);
}

TEST(RoutePlannerTest, WaitsForACameraThatIsStillComingDownBeforeALongDrop) {
    // The way on is a drop of four rows: safe once the camera has settled on its target, deadly
    // while it is still three rows above it (as right after a portal).
    const TextGrid g({"P......",
                      "=.....=",
                      ".....=.",
                      "....=..",
                      "...=...",
                      ".==...."});
    PlannerView settled = ViewAt(g.playerY);
    EXPECT_EQ(RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, settled).first, TapSide::Right);
    PlannerView high = settled;
    high.cameraAboveRows = 3.0f;
    const PlanResult r = RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, high);
    EXPECT_EQ(r.first, TapSide::None);
    EXPECT_TRUE(r.safe);
}

TEST(RoutePlannerTest, NothingToTapGivesNoTap) {
    const TextGrid g({"B.P.B", "BB=BB"});
    const PlanResult r = RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, ViewAt(g.playerY));
    EXPECT_EQ(r.first, TapSide::None);
    EXPECT_EQ(r.taps, 0);
}

TEST(RoutePlannerTest, TheCreepTurnsAFlatWalkDeadly) {
    // The only way is a long flat walk: fine with a still camera, lost once the camera creeps
    // faster than the walk can outlast (8 taps * 0.53 s = 4.3 s; 1.2 rows/s eats the 4.83 rows).
    const TextGrid g({".P........", "=========="});
    PlannerView still = ViewAt(g.playerY);
    EXPECT_TRUE(RoutePlanner::Choose(g.Snapshot(), 0, g.playerY, still).safe);
    PlannerView creeping = ViewAt(g.playerY, 1.2f);
    const PlanResult r = RoutePlanner::Choose(g.Snapshot(), 0, g.playerY, creeping);
    EXPECT_FALSE(r.safe);
}

// ---- single moves ----------------------------------------------------------------------------
RoutePlanner::Sim SimOf(const TextGrid& g, const PlannerView& v) {
    RoutePlanner::Sim s;
    s.grid = g.Snapshot();
    s.x = g.playerX;
    s.y = g.playerY;
    s.startY = g.playerY;
    s.deathRow = v.deathRow;
    return s;
}

// ---- keys, doors and rooms -------------------------------------------------------------------
TEST(RoutePlannerTest, AKeyMakesADoorWorthTheDetourAndInARoomTheDoorIsTheWayOut) {
    // Left: a door one tap away, then back and up. Right: the same stairs straight away.
    const TextGrid g({"......=",
                      ".....=.",
                      "....=..",
                      ".DP=...",
                      ".==...."});
    struct Case {
        const char* name;
        uint32_t keys;
        bool inRoom;
        TapSide expected;
    };
    for (const Case& c : {Case{"a key: into the door", 1, false, TapSide::Left},
                          Case{"no key: the door is a plain landing, the stairs win", 0, false, TapSide::Right},
                          Case{"in a room the door is the way out, key or not", 0, true, TapSide::Left}}) {
        SCOPED_TRACE(c.name);
        PlannerView v = ViewAt(g.playerY);
        v.keys = c.keys;
        v.inRoom = c.inRoom;
        const PlanResult r = RoutePlanner::Choose(g.Snapshot(), g.playerX, g.playerY, v);
        EXPECT_EQ(r.first, c.expected);
        EXPECT_TRUE(r.safe);
    }
}

TEST(RoutePlannerTest, LandingInADoorSpendsAKeyOnlyWhereOneIsNeeded) {
    const TextGrid g({"DP", "=="});
    struct Case {
        const char* name;
        uint32_t keys;
        bool inRoom;
        bool entered;     // the landing ends the plan in a fade
        uint32_t keysAfter;
    };
    for (const Case& c : {Case{"climb, no key: a plain landing", 0, false, false, 0},
                          Case{"climb, a key: the key goes, the climb goes on after the room", 2, false, false, 1},
                          Case{"room: the way out, no key needed", 0, true, true, 0}}) {
        SCOPED_TRACE(c.name);
        PlannerView v = ViewAt(g.playerY);
        v.keys = c.keys;
        v.inRoom = c.inRoom;
        RoutePlanner::Sim s = SimOf(g, v);
        s.keys = c.keys;
        ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Left, v));
        EXPECT_EQ(s.x, -1);
        EXPECT_EQ(s.entered, c.entered);
        EXPECT_EQ(s.keys, c.keysAfter);
        EXPECT_EQ(s.bonus > 0.0f, c.keys > 0 || c.inRoom) << "a door that opens pays";
        EXPECT_EQ(s.grid.Get(-1, 1).kind, CellKind::Empty) << "the move takes the door's cell over";
    }
}

// ---- hazard timing ----------------------------------------------------------------------------
TEST(RoutePlannerTest, WaitsOutAStrikeOnTheOnlyWayOnAndGoesWhenItIsClear) {
    // A wall on the left; the way on is one step right, onto a spike block or into a row a
    // slime-ball train sweeps, or a cell a block is flying into.
    const TextGrid stairs({"B...=.",
                           "B..=..",
                           "B.=...",
                           "BP^...",
                           "B=...."});
    const TextGrid plain({"B...=.",
                          "B..=..",
                          "B.=...",
                          "BP=...",
                          "B=...."});
    auto spikeAt = [](float from, float length) {
        return [from, length](GridSnapshot& g) {
            GridCell c = g.Get(1, 1);
            c.strike = StrikeWindow::Make(from, length, 4.0f);
            g.Set(1, 1, c);
        };
    };
    // One ball in row 2 moving right, at `column` now.
    auto ballAt = [](float column) {
        return [column](GridSnapshot& g) { g.AddSweep(Sweep{2, column, 6.0f, 1, 1.56f}); };
    };
    auto reticleLanding = [](float in) {
        return [in](GridSnapshot& g) {
            GridCell c = g.Get(1, 2);
            c.incoming = true;
            c.strike = StrikeWindow::Make(in, -1.0f, 0.0f);
            g.Set(1, 2, c);
        };
    };
    struct Case {
        const char* name;
        const TextGrid* grid;
        std::function<void(GridSnapshot&)> setup;
        TapSide expected;
    };
    const Case cases[] = {
        {"spikes about to extend: wait", &stairs, spikeAt(0.1f, 0.7f), TapSide::None},
        {"spikes out now, back in a moment: wait", &stairs, spikeAt(-0.2f, 0.6f), TapSide::None},
        {"spikes quiet for three seconds: step over them", &stairs, spikeAt(3.0f, 0.7f), TapSide::Right},
        {"a ball about to pass the landing cell: wait", &plain, ballAt(0.4f), TapSide::None},
        {"a ball just past, moving away: go", &plain, ballAt(2.0f), TapSide::Right},
        {"the next ball far off: go", &plain, ballAt(-9.0f), TapSide::Right},
        {"a block landing in the landing cell soon: wait", &plain, reticleLanding(0.6f), TapSide::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSnapshot snap = c.grid->Snapshot();
        c.setup(snap);
        const PlanResult r = RoutePlanner::Choose(snap, c.grid->playerX, c.grid->playerY, ViewAt(c.grid->playerY));
        EXPECT_EQ(r.first, c.expected);
        EXPECT_TRUE(r.safe);
    }
}

TEST(RoutePlannerTest, LeavesACellBeforeTheBlockFlyingIntoItLands) {
    // Flat ground, a reticle on the character's own cell: go either way, but go, while there is
    // time; once the block is as good as down every plan ends there.
    const TextGrid g({"B.P.B", "B===B"});
    for (float landing : {2.5f, 0.6f}) {
        SCOPED_TRACE(landing);
        GridSnapshot snap = g.Snapshot();
        GridCell here = snap.Get(0, 1);
        here.incoming = true;
        here.strike = StrikeWindow::Make(landing, -1.0f, 0.0f);
        snap.Set(0, 1, here);
        const PlanResult r = RoutePlanner::Choose(snap, g.playerX, g.playerY, ViewAt(g.playerY));
        EXPECT_NE(r.first, TapSide::None);
        EXPECT_TRUE(r.safe);
    }
    GridSnapshot late = g.Snapshot();
    GridCell here = late.Get(0, 1);
    here.incoming = true;
    here.strike = StrikeWindow::Make(0.0f, -1.0f, 0.0f);
    late.Set(0, 1, here);
    EXPECT_FALSE(RoutePlanner::Choose(late, g.playerX, g.playerY, ViewAt(g.playerY)).safe);
}

TEST(RoutePlannerTest, StrikeWindowsAndSweepsTellWhenAStayIsHit) {
    struct WindowCase {
        const char* name;
        float start, length, every;  // as made
        float t0, t1;                 // the stay
        bool hit;
    };
    const WindowCase windows[] = {
        {"once, the stay before it", 1.0f, 0.5f, 0.0f, 0.2f, 0.9f, false},
        {"once, the stay overlaps its start", 1.0f, 0.5f, 0.0f, 0.8f, 1.1f, true},
        {"once, the stay after it", 1.0f, 0.5f, 0.0f, 1.6f, 3.0f, false},
        {"once and already over: nothing", -2.0f, 0.5f, 0.0f, 0.0f, 9.0f, false},
        {"repeating, between two strikes", 1.0f, 0.5f, 4.0f, 1.6f, 4.9f, false},
        {"repeating, the second strike", 1.0f, 0.5f, 4.0f, 4.9f, 5.2f, true},
        {"repeating, the first one over: the next counts", -1.0f, 0.5f, 4.0f, 0.0f, 2.9f, false},
        {"repeating, the first one over, the next hit", -1.0f, 0.5f, 4.0f, 2.9f, 3.1f, true},
        {"open-ended: deadly from its start on", 2.0f, -1.0f, 0.0f, 7.0f, 7.1f, true},
        {"open-ended, the stay before it", 2.0f, -1.0f, 0.0f, 0.0f, 1.9f, false},
    };
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrikeWindow::Make(c.start, c.length, c.every).During(c.t0, c.t1), c.hit);
    }
    EXPECT_FALSE(StrikeWindow{}.During(0.0f, 100.0f)) << "no timing, no strike";

    struct SweepCase {
        const char* name;
        Sweep sweep;
        int32_t x;
        float t0, t1;
        bool hit;
    };
    const SweepCase sweeps[] = {
        {"a ball coming, not yet in reach", {5, -3.0f, 6.0f, 1, 1.5f}, 0, 0.0f, 1.0f, false},
        {"a ball coming into reach", {5, -3.0f, 6.0f, 1, 1.5f}, 0, 1.0f, 2.0f, true},
        {"a ball gone past", {5, 1.0f, 6.0f, 1, 1.5f}, 0, 0.0f, 5.0f, false},
        {"between two balls", {5, -4.0f, 6.0f, 2, 1.0f}, 0, 0.0f, 1.5f, false},
        {"the second ball of the row", {5, -8.0f, 6.0f, 2, 1.0f}, 0, 1.5f, 2.5f, true},
        {"the row ends before the column", {5, 2.0f, 6.0f, 3, -1.0f}, 20, 0.0f, 3.0f, false},
        {"moving left onto the column", {5, 2.0f, 6.0f, 1, -1.0f}, 0, 1.5f, 1.6f, true},
    };
    for (const SweepCase& c : sweeps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sweep.Hits(c.x, c.t0, c.t1), c.hit);
    }
}

TEST(RoutePlannerTest, ABrokenBlockLetsTheRunAboveDropToTheFirstWalkableAndWhatRidesOnIt) {
    const TextGrid g({".#",
                      ".$",
                      ".=",
                      ".#",
                      "P#",
                      "=="});
    const PlannerView v = ViewAt(g.playerY);
    RoutePlanner::Sim s = SimOf(g, v);
    ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Right, v));
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 1) << "a break does not move the character";
    EXPECT_EQ(s.grid.Get(1, 1).kind, CellKind::Breakable);
    EXPECT_EQ(s.grid.Get(1, 2).kind, CellKind::Walk);
    EXPECT_EQ(s.grid.Get(1, 3).kind, CellKind::Coin);
    EXPECT_EQ(s.grid.Get(1, 4).kind, CellKind::Empty);
    EXPECT_EQ(s.grid.Get(1, 5).kind, CellKind::Breakable) << "the block above the coin stays";
}

TEST(RoutePlannerTest, ACrystalTakesOneTapPerHitUnlessTheIronFistIsCharged) {
    const TextGrid g({"P3", "=="});
    PlannerView v = ViewAt(g.playerY);
    RoutePlanner::Sim s = SimOf(g, v);
    for (uint8_t left : {2, 1}) {
        ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Right, v));
        EXPECT_EQ(s.grid.Get(1, 1).hits, left);
    }
    ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Right, v));
    EXPECT_EQ(s.grid.Get(1, 1).kind, CellKind::Empty);

    v.ironFist = true;
    RoutePlanner::Sim fist = SimOf(g, v);
    ASSERT_TRUE(RoutePlanner::Apply(fist, TapSide::Right, v));
    EXPECT_EQ(fist.grid.Get(1, 1).kind, CellKind::Empty);
}

TEST(RoutePlannerTest, AnElevatorStopsAtTheFirstPlainBlockOrMakesOneElevenRowsUp) {
    struct Case {
        const char* name;
        int32_t plainAt;  // rows above the landing cell; 0: none
        CellKind plainKind;
        int32_t expectRise;
    };
    for (const Case& c : {Case{"walkable 7 up", 7, CellKind::Walk, 8}, Case{"floating 5 up", 5, CellKind::Floating, 6},
                          Case{"spikes are no stop", 6, CellKind::Spike, 12}, Case{"none", 0, CellKind::Walk, 12}}) {
        SCOPED_TRACE(c.name);
        const TextGrid g({"P.", "=E"});
        const PlannerView v = ViewAt(g.playerY);
        RoutePlanner::Sim s = SimOf(g, v);
        // The landing cell is (1, 1); fill the column above with breakables except the stop.
        for (int32_t k = 1; k <= 12; ++k) s.grid.Set(1, 1 + k, {CellKind::Breakable, 1});
        if (c.plainAt > 0) s.grid.Set(1, 1 + c.plainAt, {c.plainKind, 0});
        ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Right, v));
        EXPECT_EQ(s.x, 1);
        EXPECT_EQ(s.y, 1 + c.expectRise);
        EXPECT_EQ(s.grid.Get(1, 0).kind, CellKind::Empty) << "the elevator leaves the grid";
        EXPECT_GT(s.time, RoutePlanner::kRideSeconds);
    }
}

TEST(RoutePlannerTest, ADropThatLeavesTheScreenIsDeath) {
    // Five rows down from the top of the climb: the middle of the character is below the edge.
    const TextGrid g({"P.", "=.", "..", "..", "..", "..", ".="});
    const PlannerView v = ViewAt(g.playerY);
    RoutePlanner::Sim s = SimOf(g, v);
    ASSERT_TRUE(RoutePlanner::Apply(s, TapSide::Right, v));
    EXPECT_EQ(s.y, 1);
    EXPECT_TRUE(s.dead);
}

// ---- agreement with the grid's own tap rules ---------------------------------------------------
class RoutePlannerWorldTest : public EngineTest {};

TEST_F(RoutePlannerWorldTest, TapTargetsMatchTheGrid) {
    // Walls, gaps, pickups and doors in the way, a walkable nine and ten rows down, a solid block.
    const std::vector<std::vector<std::string>> grids = {
        {"$.PD.", "#B=$.", "=..=.", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "=...="},
        {"..P..", ".B=.$", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "=...=", "....."},
        {"2.P.C", "=.=.="},
        {"..P..", "..=.."},
    };
    for (size_t i = 0; i < grids.size(); ++i) {
        SCOPED_TRACE(i);
        World::Reset();
        const TextGrid g(grids[i]);
        g.Build(World::Instance());
        auto player = testing::MakeCharacter(g.playerX, uint32_t(g.playerY));
        GridSnapshot snap;
        snap.Capture(World::Instance(), player->x, int32_t(player->y));
        const PlannerView v = ViewAt(g.playerY);
        for (TapSide side : {TapSide::Left, TapSide::Right}) {
            const Block* real = side == TapSide::Left ? World::Instance().GetBlockLeftOf(*player)
                                                      : World::Instance().GetBlockRightOf(*player);
            RoutePlanner::Sim s;
            s.grid = snap;
            s.x = player->x;
            s.y = int32_t(player->y);
            s.deathRow = -100.0f;
            const bool tapped = RoutePlanner::Apply(s, side, v);
            ASSERT_EQ(tapped, real != nullptr);
            if (!real) continue;
            if (real->Is<BreakableBlock>()) {
                EXPECT_EQ(s.x, player->x);
                const GridCell before = snap.Get(real->x, int32_t(real->y));
                const GridCell after = s.grid.Get(real->x, int32_t(real->y));
                EXPECT_TRUE(before.kind != after.kind || before.hits != after.hits) << "the hit lands on the grid's target";
            } else {
                EXPECT_EQ(s.x, real->x);
                EXPECT_EQ(s.y, int32_t(real->y) + 1);
            }
        }
        World::Reset();
    }
}

TEST_F(RoutePlannerWorldTest, SpikesAndTurretsReadHotWhileTheyWarnOrFire) {
    // A spike block whose visual carries the spikes strip, and a turret block with its beam and
    // cloud; the states are set directly (no frames run, so their own cycles do not move).
    auto spike = std::make_shared<SpikeBlock>(1, 0);
    GameObject* spikeVisual = GameObject::Create("SpikeBlock");
    GameObject* strip = GameObject::Create("Spikes", spikeVisual->transform());
    Animator* anim = strip->AddComponent<Animator>();
    for (const char* clip : {"DownHold", "Rattle", "Extend", "UpHold", "Retract"})
        anim->AddState(testing::MakeClip(clip, 2, false), clip);
    strip->AddComponent<BSpikesHazard>();
    spike->TransformHandle = spikeVisual;
    World::Instance().AddBlock(spike);

    auto turret = std::make_shared<TurretBlock>(-1, 0);
    GameObject* turretVisual = GameObject::Create("TurretBlock");
    auto* hazard = turretVisual->AddComponent<BTurretHazard>();
    hazard->Beam = GameObject::Create("Beam", turretVisual->transform());
    hazard->Cloud = GameObject::Create("Cloud", turretVisual->transform());
    turret->TransformHandle = turretVisual;
    World::Instance().AddBlock(turret);

    struct Case {
        const char* spikeClip;
        bool cloud, beam;
        bool spikeHot, turretHot;
    };
    for (const Case& c : {Case{"DownHold", false, false, false, false}, Case{"Rattle", true, false, true, true},
                          Case{"UpHold", false, true, true, true}, Case{"Retract", false, false, false, false}}) {
        SCOPED_TRACE(c.spikeClip);
        anim->Play(c.spikeClip);
        hazard->Cloud->SetActive(c.cloud);
        hazard->Beam->SetActive(c.beam);
        GridSnapshot snap;
        snap.Capture(World::Instance(), 0, 1);
        EXPECT_EQ(snap.Get(1, 0).kind, CellKind::Spike);
        EXPECT_EQ(snap.Get(1, 0).hot, c.spikeHot);
        EXPECT_EQ(snap.DangerAt(1, 1), c.spikeHot ? Danger::Hot : Danger::Risky);
        EXPECT_EQ(snap.Get(-1, 0).hot, c.turretHot);
        // The beam reaches four rows above the dome, not five.
        EXPECT_EQ(snap.DangerAt(-1, 4), c.turretHot ? Danger::Hot : Danger::Risky);
        EXPECT_EQ(snap.DangerAt(-1, 5), Danger::None);
    }
}

TEST_F(RoutePlannerWorldTest, SpikesAreReadWithWhenTheyStrikeAndAnEnteredDoorIsAPlainCell) {
    // The spikes strip with clips of known length (12 frames a second: "Extend" and "Retract"
    // 0.25 s each), its times set as a record divided them.
    auto spike = std::make_shared<SpikeBlock>(1, 0);
    GameObject* visual = GameObject::Create("SpikeBlock");
    GameObject* strip = GameObject::Create("Spikes", visual->transform());
    Animator* anim = strip->AddComponent<Animator>();
    for (const char* clip : {"DownHold", "Rattle", "Extend", "UpHold", "Retract"})
        anim->AddState(testing::MakeClip(clip, 3, false), clip);
    auto* spikes = strip->AddComponent<BSpikesHazard>();
    spikes->DownTime = 2.0f;
    spikes->RattleTime = 1.0f;
    spikes->UpTime = 0.5f;
    spike->TransformHandle = visual;
    World::Instance().AddBlock(spike);
    const float cycle = 2.0f + 1.0f + 0.25f + 0.5f + 0.25f;

    struct Case {
        const char* clip;
        float elapsed;      // seconds into the clip
        float strikeStart;  // when the spikes are out next (from now)
    };
    // Out of a cycle (no frames run here) a DownHold of any age waits for a cycle to begin with
    // its first half of DownTime.
    for (const Case& c : {Case{"Rattle", 0.3f, 0.7f}, Case{"Extend", 0.1f, -0.1f}, Case{"UpHold", 0.2f, -0.45f},
                          Case{"Retract", 0.05f, 0.2f + 2.0f + 1.0f}, Case{"DownHold", 1.5f, 1.0f + 1.0f},
                          Case{"DownHold", 0.2f, 1.0f + 1.0f}}) {
        SCOPED_TRACE(std::string(c.clip) + " " + std::to_string(c.elapsed));
        anim->Play(c.clip, 0.0f);
        anim->Evaluate(c.elapsed);
        GridSnapshot snap;
        snap.Capture(World::Instance(), 0, 1);
        const float start = std::max(c.strikeStart, 0.0f);
        const float end = c.strikeStart + 0.25f + 0.5f;
        EXPECT_TRUE(snap.StrikesDuring(1, 1, start, start + 0.05f, 1.2f)) << "out at " << start;
        EXPECT_TRUE(snap.StrikesDuring(1, 1, end - 0.05f, end, 1.2f)) << "still out until " << end;
        EXPECT_FALSE(snap.StrikesDuring(1, 1, end + 0.1f, c.strikeStart + cycle - 0.1f, 1.2f)) << "down between";
        EXPECT_TRUE(snap.StrikesDuring(1, 1, c.strikeStart + cycle, c.strikeStart + cycle + 0.05f, 1.2f)) << "again";
        if (c.strikeStart > 0.1f) {
            EXPECT_FALSE(snap.StrikesDuring(1, 1, 0.0f, c.strikeStart - 0.1f, 1.2f)) << "down until then";
        }
        EXPECT_FALSE(snap.StrikesDuring(0, 1, 0.0f, 10.0f, 1.2f)) << "only the cell above the spikes";
    }

    // A door that has been entered (a room's own entry) opens no more.
    auto entry = std::make_shared<DoorBlock>(-2, 1, false);
    auto exit = std::make_shared<DoorBlock>(2, 1, false);
    entry->HasBeenEntered = true;
    World::Instance().AddBlock(entry);
    World::Instance().AddBlock(exit);
    GridSnapshot snap;
    snap.Capture(World::Instance(), 0, 1);
    EXPECT_EQ(snap.Get(-2, 1).kind, CellKind::Empty);
    EXPECT_EQ(snap.Get(2, 1).kind, CellKind::Door);
}

// ---- agreement with the live hazard cycles ---------------------------------------------------
class RoutePlannerCycleTest : public testing::HazardTest {};

TEST_F(RoutePlannerCycleTest, TheReadStrikeWindowsMatchWhenTheHitAreasTurnOn) {
    // A turret and a spike strip on screen, cycling in Gameplay; their blocks in the grid carry
    // the visuals. Every third of a second the grid is read and the next strike predicted; the
    // hit areas' real on and off edges are recorded every frame.
    BTurretHazard* turret = nullptr;
    {
        GameObject* root = GameObject::Create("Turret");
        root->transform()->SetPosition(feet() + Vector3(3.0f * testing::kBlock, 0.0f, 0.0f));
        root->AddComponent<SpriteRenderer>(testing::MakeClip("pic", 1, true)->frames[0]);
        auto* box = root->AddComponent<BoxCollider2D>(Vector2(0.4f * testing::kBlock, 800.0f));
        box->isTrigger = true;
        turret = root->AddComponent<BTurretHazard>();
        turret->Cloud = GameObject::Create("Cloud", root->transform());
        turret->Beam = GameObject::Create("Beam", root->transform());
        auto block = std::make_shared<TurretBlock>(3, 2);
        block->TransformHandle = root;
        World::Instance().AddBlock(block);
    }
    GameObject* spikeRoot = GameObject::Create("SpikeBlock");
    spikeRoot->transform()->SetPosition(feet() - Vector3(2.0f * testing::kBlock, 0.0f, 0.0f));
    GameObject* strip = MakeSpikes(spikeRoot->transform()->position());
    strip->transform()->SetParent(spikeRoot->transform(), true);
    strip->AddComponent<BSpikesHazard>();
    {
        auto block = std::make_shared<SpikeBlock>(-2, 2);
        block->TransformHandle = spikeRoot;
        World::Instance().AddBlock(block);
    }
    const BoxCollider2D* turretArea = turret->GetComponent<BoxCollider2D>();
    const BoxCollider2D* spikeArea = strip->GetComponent<BoxCollider2D>();

    struct Sample {
        float at;
        StrikeWindow window;
    };
    struct Hazard {
        const char* name;
        int32_t x, y;  // the block's cell
        const BoxCollider2D* area;
        std::vector<Sample> samples;
        std::vector<std::pair<float, float>> on;  // real hit-area intervals
    };
    Hazard hazards[] = {{"turret", 3, 2, turretArea, {}, {}}, {"spikes", -2, 2, spikeArea, {}, {}}};
    GridSnapshot snap;
    for (int frame = 0; frame < 60 * 14; ++frame) {
        RunFrames(1);
        const float now = Time::time();
        for (Hazard& h : hazards) {
            const bool enabled = h.area->enabled();
            if (enabled && (h.on.empty() || h.on.back().second >= 0.0f)) h.on.push_back({now, -1.0f});
            if (!enabled && !h.on.empty() && h.on.back().second < 0.0f) h.on.back().second = now;
        }
        if (frame % 20 != 0 || frame < 60) continue;
        snap.Capture(World::Instance(), 0, 5);
        for (Hazard& h : hazards) h.samples.push_back({now, snap.Get(h.x, h.y).strike});
    }

    // Tolerance: the packing's tick, the frame a step takes to notice its wait is over, and the
    // extra frame the turret's cycle waits at its end.
    constexpr float kTolerance = StrikeWindow::kTick + 2.5f * Time::kHeadlessStep;
    for (const Hazard& h : hazards) {
        SCOPED_TRACE(h.name);
        ASSERT_GE(h.on.size(), 2u) << "the hazard cycled";
        int compared = 0;
        for (const Sample& s : h.samples) {
            ASSERT_TRUE(s.window.Known());
            // The strike under way at the sample, or the next one (one ending within the
            // tolerance may already read as over).
            const auto next = std::find_if(h.on.begin(), h.on.end(), [&](const auto& span) {
                return span.second < 0.0f || span.second > s.at + kTolerance;
            });
            if (next == h.on.end() || next->second < 0.0f) continue;
            const float predictedOn = s.at + float(s.window.from) * StrikeWindow::kTick;
            const float predictedOff = s.at + float(s.window.until) * StrikeWindow::kTick;
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(std::max(predictedOn, s.at), std::max(next->first, s.at), kTolerance);
            EXPECT_NEAR(predictedOff, next->second, kTolerance);
            ++compared;
        }
        EXPECT_GE(compared, 20) << "samples across several cycles";
    }
}

}  // namespace
}  // namespace gf
