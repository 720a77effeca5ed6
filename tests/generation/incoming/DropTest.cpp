// One incoming block from reticle to rest: where it may be aimed, the blink and its warning, the
// hit on the character (and what protects it), settling into the grid, and the cancel that
// clears every pending drop once play stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "generation/Chunk.h"
#include "hazards/Invulnerable.h"
#include "IncomingFixture.h"
#include "platform/Renderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "run/PauseHelper.h"
#include "world/ElevatorBlock.h"
#include "world/Player.h"

namespace gf::testing {
namespace {

// Fixture for the drops. Tests that run several cases in one body call TearDown and SetUp by hand,
// so all the setup below has to be repeatable within a single test.
class Drops : public IncomingTest {
protected:
    // Ground at (2, 4) for drops aimed at (2, 5), clear of the character; walls keep the assist
    // stream quiet.
    void SetUp() override {
        // The base set-up has to come first: it places the character and its ground in the world
        // that the walls and the extra ground are then added to.
        IncomingTest::SetUp();
        Walls();
        Put<TraversableBlock>(2, 4);
    }
    // Visuals of blocks (landed or in flight) in the scene.
    static size_t BlockVisuals() { return GameObject::FindGameObjectsWithTag(Block::BlockTag).size(); }
};

// ---- aiming ------------------------------------------------------------------------------------
TEST_F(Drops, LandsOnlyOnPlainWalkableGroundOrOnNothing) {
    // The block below is placed at (6, 9) and the drop is aimed one cell higher, at (6, 10). A
    // null block stands for an empty cell.
    struct Case {
        const char* what;
        std::shared_ptr<Block> below;
        bool aimed;
    };
    const Case cases[] = {
        {"plain walkable ground", std::make_shared<TraversableBlock>(6, 9), true},
        {"nothing below", nullptr, true},
        {"spikes", std::make_shared<SpikeBlock>(6, 9), false},
        {"a turret", std::make_shared<TurretBlock>(6, 9), false},
        {"an elevator", std::make_shared<ElevatorBlock>(6, 9), false},
        {"a floating block", std::make_shared<FloatingBlock>(6, 9), false},
        {"fill", std::make_shared<BreakableBlock>(6, 9, 1u), false},
    };
    // One spawner serves all the cases. The single frame lets its Start run before the first drop
    // is asked for.
    auto* spawner = MakeSpawner();
    RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one cell, so the previous case's block is taken out first; without this
        // the "nothing below" case would still find walkable ground.
        if (Block* old = World::Instance().Item(6, 9)) World::Instance().RemoveBlock(old, false, 0.0f);
        if (c.below) World::Instance().AddBlock(c.below);
        spawner->spawnSingleBlock(6, 10, true);
        // Read without running a frame: the choice of target is made inside spawnSingleBlock, and
        // a refused target leaves no reservation.
        EXPECT_EQ(spawner->IsBeingAdded(6, 10), c.aimed);
        BGameStateManager::SetCurrentGameState(GameState::Purgatory);  // cancels it next frame
        RunFrames(1);
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
        // A reservation left over here would make the next case's drop on the same cell count as a
        // second one and be refused, so the test stops at once.
        ASSERT_EQ(spawner->PendingCount(), 0u);
    }
}

// The first drop reserves the cell, so the second request is ignored even though it is a quick one
// and the first is not. A block standing in the cell also refuses the drop, with the character as
// the exception.
TEST_F(Drops, NeverTwoForOneCellAndNeverIntoATakenCell) {
    auto* spawner = MakeSpawner();
    RunFrames(1);
    spawner->spawnSingleBlock(2, 5, false);
    spawner->spawnSingleBlock(2, 5, true);
    EXPECT_EQ(spawner->PendingCount(), 1u);
    EXPECT_EQ(spawner->helperAssets.size(), 1u) << "one reticle";
    spawner->spawnSingleBlock(1, 5, true);  // the wall
    EXPECT_EQ(spawner->PendingCount(), 1u);
    spawner->spawnSingleBlock(0, 5, true);  // the character's own cell is a target
    EXPECT_EQ(spawner->PendingCount(), 2u);
}

// ---- the reticle -------------------------------------------------------------------------------
TEST_F(Drops, TheWarningComesAtTwoThirdsOfTheFullBlinkSoAQuickBlinkNeverWarns) {
    // The warning is due at 0.66 of ReticuleBlinkTime, while a quick reticle shows for 0.25 s
    // whatever that time is. With 3 s the warning would come at 1.98 s, after the quick reticle
    // has gone; with 0.3 s it comes at 0.198 s, just inside it.
    struct Case {
        const char* what;
        bool quick;
        float blinkTime;
        float reticleSeconds;  // how long the reticle shows
        bool warns;
    };
    const Case cases[] = {
        {"quick, default blink time", true, 3.0f, 0.25f, false},
        {"quick, short blink time: the warning share is of the blink time", true, 0.3f, 0.25f, true},
        {"hazard drop, default blink time", false, 3.0f, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto* spawner = MakeSpawner();
        spawner->ReticuleBlinkTime = c.blinkTime;
        RunFrames(1);
        spawner->spawnSingleBlock(2, 5, c.quick);
        ASSERT_EQ(spawner->helperAssets.size(), 1u);
        // The tint is fetched while the reticle is still listed, because helperAssets is empty
        // once the blink ends.
        auto* tint = spawner->helperAssets[0]->GetComponent<SpriteRenderer>();
        ASSERT_NE(tint, nullptr);
        // The extremes start reversed, so the first sample sets both of them.
        float minGreen = 1.0f, maxGreen = 0.0f;
        std::set<std::string> heard;
        int frames = 0;
        // The cap of 400 frames is well above the 180 of the longest blink. A reticle that never
        // went away would leave the loop at about 6.7 s and fail the duration check below.
        while (!spawner->helperAssets.empty() && frames < 400) {
            // Red stays full while green and blue move together, so the tint can only run between
            // white and red.
            EXPECT_EQ(tint->color.r, 1.0f);
            EXPECT_EQ(tint->color.g, tint->color.b);
            minGreen = std::min(minGreen, tint->color.g);
            maxGreen = std::max(maxGreen, tint->color.g);
            // The predicate is never true, so exactly one frame runs and the sounds playing after
            // it are collected.
            RunListening(heard, [] { return false; }, 1);
            ++frames;
            // For the 3 s blink the bound is int(118.8) - 1 = 117, so the warning must be absent
            // through frame 116. The frame taken off allows for rounding.
            if (c.warns && frames < int(0.66f * c.blinkTime * 60.0f) - 1) {
                EXPECT_EQ(heard.count("warning"), 0u) << "too early, frame " << frames;
            }
        }
        EXPECT_NEAR(frames / 60.0f, c.reticleSeconds, 2.0f / 60.0f);
        EXPECT_EQ(heard.count("warning"), c.warns ? 1u : 0u);
        EXPECT_EQ(heard.count("appear"), 1u);
        if (!c.quick) {
            EXPECT_LT(minGreen, 0.1f) << "blinks to red";
            EXPECT_GT(maxGreen, 0.9f) << "and back to white";
        }
        // Listening goes on through the flight with the same set. RunListening gathers the sounds
        // of a frame before it tests the predicate again, so a landing sound that starts in the
        // very frame the drop ends is still heard.
        RunListening(heard, [&] { return spawner->PendingCount() == 0; }, 120);
        EXPECT_EQ(heard.count("launch"), 1u);
        EXPECT_EQ(heard.count("landing"), 1u);
    }
}

// ---- the flight --------------------------------------------------------------------------------
float SignedZ(const Transform* t) {
    // The angle is read in the range 0 to 360, so a tilt of -15 degrees arrives as 345 and is
    // turned back by subtracting 360.
    const float z = t->localEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// Looks only at the first renderer found under the visual. With no renderer the result is empty
// and matches neither layer name the tests compare with.
std::string LayerOf(GameObject* visual) {
    std::vector<Renderer*> renderers;
    visual->GetComponentsInChildren<Renderer>(renderers, true);
    return renderers.empty() ? std::string() : renderers[0]->sortingLayerName();
}

TEST_F(Drops, FliesInFromOneSideHangsEnlargedAboveTheCellThenDropsIntoIt) {
    auto* spawner = MakeSpawner();
    RunFrames(1);
    spawner->spawnSingleBlock(2, 5, true);
    ASSERT_TRUE(RunUntil([&] { return BlockVisuals() == 1; }, 30));
    GameObject* visual = GameObject::FindGameObjectsWithTag(Block::BlockTag)[0];
    const Vector3 cell = Block::BlockSpaceToWorldSpace(2, 5);
    // The sign is kept from the launch, since the tilt checked later depends on the side the block
    // came from and by then its x is that of the cell.
    const float side = visual->transform()->position().x - cell.x;
    EXPECT_GT(std::fabs(side), 800.0f) << "starts a screen away to one side";
    EXPECT_EQ(LayerOf(visual), "IncomingBlocks");

    // 0.5 * 0.75 s after launch it hangs 300 units above the cell, 2.5 times its size, tilted
    // 15 degrees towards the side it came from.
    RunFrames(21);
    const Vector3 hang = visual->transform()->position();
    EXPECT_NEAR(hang.x, cell.x, 2.0f);
    EXPECT_NEAR(hang.y, cell.y + 300.0f, 2.0f);
    EXPECT_NEAR(visual->transform()->localScale().x, 2.5f, 0.01f);
    EXPECT_NEAR(SignedZ(visual->transform()), side > 0 ? 15.0f : -15.0f, 0.1f);

    // The whole flight takes 0.9 * 0.75 = 0.675 s, about 41 frames, of which some 21 have passed,
    // so 30 more are enough.
    ASSERT_TRUE(RunUntil([&] { return spawner->PendingCount() == 0; }, 30));
    EXPECT_EQ(LayerOf(visual), "Terrain") << "landed";
    EXPECT_NEAR(visual->transform()->position().y, cell.y, 30.0f) << "bouncing in the cell";
    // The block in the grid holds the same object that flew in; landing does not swap the visual
    // for a new one.
    EXPECT_EQ(World::Instance().Item(2, 5)->TransformHandle.get(), visual);
}

// ---- the landing -------------------------------------------------------------------------------
TEST_F(Drops, AHazardDropOnACharacterWhoStaysPutHitsAndNeverEntersTheGrid) {
    UseRecord(true, 1.0f);
    auto* spawner = MakeSpawner();
    // First drop 0.1 s in; 3 s of blink, 0.9 * 0.75 s of flight.
    ASSERT_TRUE(RunUntil([&] { return spawner->PendingCount() == 1; }, 30));
    ASSERT_TRUE(spawner->IsBeingAdded(0, 5));
    const float aimedAt = Time::time();
    // Blink and flight add up to 3.675 s, which fits in the 240 frames allowed here.
    ASSERT_TRUE(RunUntil([&] { return !hitTimes.empty(); }, 4 * 60));
    EXPECT_NEAR(hitTimes[0] - aimedAt, 3.0f + 0.9f * 0.75f, 3.0f / 60.0f);
    EXPECT_EQ(World::Instance().Item(0, 5), character.get());
    EXPECT_EQ(World::Instance().Item(0, 4)->kind(), BlockKind::Traversable) << "the ground is untouched";
    EXPECT_EQ(spawner->PendingCount(), 0u);
    RunFrames(2);
    EXPECT_EQ(BlockVisuals(), 0u) << "the spent block's visual is gone";
}

TEST_F(Drops, TheShieldOrInvulnerabilitySparesTheCharacter) {
    struct Case {
        const char* what;
        bool shield;
        bool invulnerable;
    };
    for (const Case& c : {Case{"shield", true, false}, Case{"invulnerable", false, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GameObject* visual = character->TransformHandle.get();
        // The shield is set up as both the flag on the character and a child object named "shield"
        // under its visual.
        if (c.shield) {
            character->ShieldActive = true;
            GameObject::Create("shield", visual->transform());
        }
        if (c.invulnerable) BInvulnerable::Attach(visual);
        auto* spawner = MakeSpawner();
        RunFrames(1);
        spawner->spawnSingleBlock(0, 5, true);
        ASSERT_TRUE(RunUntil([&] { return spawner->PendingCount() == 0; }, 120));
        EXPECT_TRUE(hitTimes.empty());
        // Holds for both cases: the invulnerability attached beforehand is still on, and a shield
        // used up by the block leaves the character invulnerable.
        EXPECT_TRUE(BInvulnerable::IsOn(visual));
        EXPECT_FALSE(character->ShieldActive);
        EXPECT_FALSE(Player::LostShieldThisRound) << "a flying block does not count as losing the shield";
        EXPECT_EQ(World::Instance().Item(0, 5), character.get()) << "the block is spent";
    }
}

TEST_F(Drops, ACharacterWhoStepsAwaySeesTheBlockSettleAndTheGroundTurnToFill) {
    // The test keeps its own pointer to the chunk, because the block's ChunkHandle has to be
    // locked to reach it and does not by itself keep the chunk alive.
    auto chunk = std::make_shared<Chunk>(IntVector(0, 0), IntVector(4, 8));
    World::Instance().Item(0, 4)->ChunkHandle = chunk;
    // Ground is added on the left and the wall there removed, so that the character has a free
    // cell to step into.
    Put<TraversableBlock>(-1, 4);
    World::Instance().RemoveBlock(World::Instance().Item(-1, 5), false, 0.0f);
    auto* spawner = MakeSpawner();
    RunFrames(1);
    // A full-length drop leaves time to move: the step comes 1 s into the 3 s blink, long before
    // the block arrives.
    spawner->spawnSingleBlock(0, 5, false);
    RunSeconds(1.0f);
    World::Instance().MoveBlockTo(character.get(), -1, 5, true);
    ASSERT_TRUE(RunUntil([&] { return spawner->PendingCount() == 0; }, 4 * 60));
    EXPECT_TRUE(hitTimes.empty());

    Block* landed = World::Instance().Item(0, 5);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->kind(), BlockKind::Traversable);
    Block* ground = World::Instance().Item(0, 4);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->kind(), BlockKind::Breakable);
    EXPECT_EQ(static_cast<BreakableBlock*>(ground)->breakCount, 1u);
    EXPECT_EQ(ground->ChunkHandle.lock(), chunk) << "the fill stays in the ground's chunk";
    EXPECT_NE(ground->TransformHandle.get(), nullptr);

    RunSeconds(0.2f);  // the settle wait
    GameObject* visual = landed->TransformHandle.get();
    ASSERT_NE(visual, nullptr);
    const Vector3 at = visual->transform()->position();
    const Vector3 cell = Block::BlockSpaceToWorldSpace(0, 5);
    EXPECT_FLOAT_EQ(at.x, cell.x);
    EXPECT_FLOAT_EQ(at.y, cell.y);
    EXPECT_FLOAT_EQ(visual->transform()->localScale().x, 1.0f);
    EXPECT_NEAR(visual->transform()->localEulerAngles().z, 0.0f, 1e-3f);
    // No tween may be left running, or it would go on moving a visual that has just been checked
    // to sit exactly in its cell.
    EXPECT_FALSE(Tween::IsTweening(visual));
    std::vector<Renderer*> renderers;
    visual->GetComponentsInChildren<Renderer>(renderers, true);
    for (Renderer* r : renderers) EXPECT_EQ(r->sortingLayerName(), "Terrain");
}

// ---- play stopping -----------------------------------------------------------------------------
TEST_F(Drops, LeavingPlayCancelsEveryPendingDropAtOnce) {
    auto* spawner = MakeSpawner();
    RunFrames(6);  // the pool is filled two reticles a frame
    // Counted before any drop takes a reticle, so the later comparison shows that cancelling
    // returns them to the pool.
    const size_t idle = BIncomingBlockSpawner::reticulePool->Count();
    // A quick drop already flying in, and a long one still blinking.
    spawner->spawnSingleBlock(2, 5, true);
    ASSERT_TRUE(RunUntil([&] { return BlockVisuals() == 1; }, 30));
    spawner->spawnSingleBlock(0, 5, false);
    EXPECT_EQ(spawner->PendingCount(), 2u);

    BGameStateManager::SetCurrentGameState(GameState::Purgatory);
    RunFrames(1);
    EXPECT_EQ(spawner->PendingCount(), 0u);
    EXPECT_TRUE(spawner->helperAssets.empty());
    EXPECT_EQ(BIncomingBlockSpawner::reticulePool->Count(), idle) << "both reticles are back";
    // One second outlasts the 0.675 s flight, so a quick block that had escaped the cancel would
    // have landed by now and shown up in the checks below.
    RunSeconds(1.0f);
    EXPECT_EQ(BlockVisuals(), 0u) << "the block in flight is gone";
    EXPECT_FALSE(World::Instance().Exists(2, 5));
    EXPECT_TRUE(hitTimes.empty());

    // The cells are free again once play resumes.
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    // Aiming at the same cell again proves the reservation was released, since a cell still
    // reserved would refuse the drop and leave the count at 0.
    spawner->spawnSingleBlock(2, 5, true);
    EXPECT_EQ(spawner->PendingCount(), 1u);
}

TEST_F(Drops, TheHitReachesTheStateManagerOnlyFromGameplay) {
    UseRecord(true, 1.0f);
    // With a state manager in the scene, a hit also changes the game state, which the check for
    // Purgatory below relies on.
    GameObject* holder = GameObject::Create("GameStateManager");
    holder->AddComponent<BGameStateManager>();
    holder->AddComponent<BPauseHelper>();
    auto* spawner = MakeSpawner();

    // The tutorial allows moves, but nothing is dropped while it runs.
    BGameStateManager::SetCurrentGameState(GameState::Tutorial);
    // Eight seconds is longer than the widest interval at difficulty 1, which is 6 s, so a stream
    // that ignored the state would have dropped something by now.
    for (int i = 0; i < 8 * 60; ++i) {
        RunFrames(1);
        ASSERT_EQ(spawner->PendingCount(), 0u);
    }

    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    // At worst the interval takes 6 s and the drop 3.675 s, 9.675 s together, just within the 10 s
    // allowed.
    ASSERT_TRUE(RunUntil([&] { return !hitTimes.empty(); }, 10 * 60));
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Purgatory);
    RunSeconds(0.9f);  // the death sequence takes over after a second
    EXPECT_EQ(hitTimes.size(), 1u) << "nothing more falls once the run is over";
}

// The drop is interrupted while still blinking, so it never reaches its landing. The restart must
// therefore clear the reservation itself, which the second drop on the same cell confirms by being
// accepted and settling.
TEST_F(Drops, ARestartAfterTheCleanUpFreesTheCellsOfDropsItInterrupted) {
    auto* spawner = MakeSpawner();
    RunFrames(1);
    spawner->spawnSingleBlock(2, 5, false);
    spawner->StopHazardAndCleanUp(0.0f);
    RunFrames(2);
    EXPECT_TRUE(spawner->helperAssets.empty()) << "the reticle went with the clean-up";
    spawner->RestartSpawning();
    EXPECT_EQ(spawner->PendingCount(), 0u);
    spawner->spawnSingleBlock(2, 5, true);
    ASSERT_EQ(spawner->PendingCount(), 1u);
    ASSERT_TRUE(RunUntil([&] { return spawner->PendingCount() == 0; }, 120));
    EXPECT_TRUE(World::Instance().Exists(2, 5));
}

}  // namespace
}  // namespace gf::testing
