// The bot's look-ahead on hand-made grids: which tap it picks, and that its copy of the move
// rules agrees with the grid's own.
#include <gtest/gtest.h>

#include "app/RoutePlanner.h"
#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "world/TraversableBlock.h"
#include "support/EngineTest.h"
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

}  // namespace
}  // namespace gf
