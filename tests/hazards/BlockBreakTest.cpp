// Breaking: the strike at half time, interruption, crystals, and what drops afterwards.
#include <gtest/gtest.h>

#include "hazards/BlockBreak.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/InputManager.h"
#include "world/PickupBlock.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

// Places blocks next to a character standing at column 0, row 1, taps towards them and runs frames
// until the input is idle. The outcome is read from the shared World, from each block's breakCount
// and from counters fed by the BBlockBreak hooks. Most tests go through the Player's moves; the
// last one hands a packet straight to BBlockBreak.
class BlockBreakTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        input = GameObject::Create("Input")->AddComponent<BInputManager>();
        Put<TraversableBlock>(0, 0);
        player = testing::MakeCharacter(0, 1, 6, 6);  // a break lasts 6 / 18 s = 20 frames
        // The hooks are shared by all tests and capture this fixture, so each SetUp must replace
        // them before a break runs.
        BBlockBreak::Hooks.CrystalHit = [this](Vector3) { ++crystalHits; };
        BBlockBreak::Hooks.BlockBroken = [this](Vector3) { ++broken; };
        BBlockBreak::Hooks.CrateBroken = [this](Vector3) { ++crates; };
    }
    // Returns the shared pointer so a test can still inspect a block after the world has let go of
    // it.
    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        World::Instance().AddBlock(b);
        return b;
    }
    // Waits for the queue as well as the running action, because a queued tap starts after the
    // current one. It gives up silently after 600 frames, 10 seconds, and leaves the failure to
    // the checks that follow.
    void RunUntilIdle() {
        for (int i = 0; i < 600 && (input->HasCurrentAction() || input->HasQueuedInput()); ++i) RunFrames(1);
    }
    BInputManager* input = nullptr;
    std::shared_ptr<PlayerBlock> player;
    int crystalHits = 0, broken = 0, crates = 0;
};

// Column 1 starts as wall, fill, top, coin, higher in rows 1 to 5. With the wall gone, fill, top
// and coin each move down one row, which empties row 4, while row 5 keeps its place.
TEST_F(BlockBreakTest, BreakingTheBottomOfAColumnDropsItsSurfaceAndWhatStandsOnIt) {
    auto wall = Put<BreakableBlock>(1, 1, 1u);
    auto fill = Put<BreakableBlock>(1, 2, 1u);
    auto top = Put<TraversableBlock>(1, 3);
    auto coin = Put<CoinBlock>(1, 4);
    auto higher = Put<TraversableBlock>(1, 5);
    Player::MoveRight();
    RunUntilIdle();
    EXPECT_EQ(broken, 1);
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(wall.get()));
    EXPECT_EQ(World::Instance().Item(1, 1), fill.get());
    EXPECT_EQ(World::Instance().Item(1, 2), top.get());
    EXPECT_EQ(World::Instance().Item(1, 3), coin.get());
    EXPECT_EQ(World::Instance().Item(1, 5), higher.get()) << "a second surface higher up stays";
    EXPECT_FALSE(World::Instance().Exists(1, 4));
    EXPECT_EQ(player->x, 0) << "breaking never moves the character";
}

TEST_F(BlockBreakTest, AThreeHitCrystalNeedsThreeTapsAndShowsTwoCrystalHits) {
    auto crystal = Put<BreakableBlock>(1, 1, 3u);
    for (int tap = 0; tap < 3; ++tap) {
        Player::MoveRight();
        // Each tap is finished before the next, so every one lands its own hit: 3 to 2, 2 to 1,
        // then the break.
        RunUntilIdle();
    }
    EXPECT_EQ(crystalHits, 2);
    EXPECT_EQ(broken, 1);
    EXPECT_FALSE(World::Instance().Exists(1, 1));
}

TEST_F(BlockBreakTest, IronFistBreaksAnyBlockAtTheFirstHit) {
    int64_t now = 700'000'000'000'000'000;
    BoostBadgeEquipable::ClockOverride = [&] { return now; };
    Player::UnlockBadge(BoostBadge::IronFist);
    Player::EquipBadgeIfUnlocked(BoostBadge::IronFist, true);
    // Three hits would normally be needed, so a break on one tap can only come from the badge.
    auto crate = Put<CrateBlock>(1, 1, 3u);
    Player::MoveRight();
    RunUntilIdle();
    EXPECT_EQ(crates, 1);
    EXPECT_EQ(crystalHits, 0);
    EXPECT_FALSE(World::Instance().Exists(1, 1));
    // The clock captures a local variable by reference and must not outlive this test.
    BoostBadgeEquipable::ClockOverride = nullptr;
}

TEST_F(BlockBreakTest, AnOppositeTapBeforeTheMidpointCancelsTheHit) {
    auto wall = Put<BreakableBlock>(1, 1, 2u);
    // Ground for the step to the left, so that the second tap can end at column -1.
    Put<TraversableBlock>(-1, 0);
    Player::MoveRight();
    RunFrames(4);  // well before half of 20 frames
    Player::MoveLeft();
    RunUntilIdle();
    EXPECT_EQ(wall->breakCount, 2u) << "no hit landed";
    EXPECT_EQ(crystalHits, 0);
    EXPECT_EQ(player->x, -1) << "the new tap is carried out next";
}

// Both packets share the wall and the callback. A second break carried out as well would raise
// ended to 2 or bring breakCount down to 1.
TEST_F(BlockBreakTest, ASecondBreakRequestWhileOneRunsIsIgnored) {
    auto wall = Put<BreakableBlock>(1, 1, 3u);
    int ended = 0;
    BreakPacket packet{wall, 1.0f, nullptr, [&] { ++ended; }};
    BBlockBreak::SetBlockToBreak(player->TransformHandle.get(), BreakPacket(packet));
    BBlockBreak::SetBlockToBreak(player->TransformHandle.get(), BreakPacket(packet));
    RunSeconds(1.2f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(wall->breakCount, 2u);
}

}  // namespace
}  // namespace gf
