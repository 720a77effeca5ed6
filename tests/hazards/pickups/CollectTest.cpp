// Coins and keys: collected on touch during play only, counted once when they reach the counter,
// a key turning the other keys into locked doors, and the bob following a pickup that moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PickupFixture.h"
#include "hazards/CoinPickup.h"
#include "hazards/KeyPickup.h"
#include "world/BreakableBlock.h"
#include "world/EnterableBlock.h"
#include "world/InputManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using testing::PickupTest;

// Follows pickups from the touch to the player's count, with their effects on the grid. Most tests
// put blocks into the World, stand the character in a cell and run frames so that the touch is
// noticed. The block leaves the grid at that moment, while its visual flies on and the count
// changes only at the end of the flight. Taking a key also replaces the other keys, and a pickup
// whose block drops must bob at its new height.
float Distance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class CollectTest : public PickupTest {};

TEST_F(CollectTest, ACoinIsCountedOnceWhenItReachesTheCounter) {
    auto coin = PutWithVisual<CoinBlock>(2, 3);
    // Held as a reference because the visual is destroyed later in the test, and the reference
    // then turns false.
    Ref<GameObject> visual = coin->TransformHandle.get();
    auto* pickup = visual->GetComponent<BCoinPickup>();
    ASSERT_NE(pickup, nullptr);
    Transform* picture = visual->transform()->Find("Coin");
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> events;
    Subscription sub = Player::HandleCoinCountChange.Subscribe([&](uint32_t c) { events.push_back(c); });

    RunFrames(5);
    StandIn(2, 3);
    RunFrames(1);
    EXPECT_TRUE(pickup->isCollected());
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(coin.get())) << "the block leaves the grid at the touch";
    EXPECT_TRUE(visual) << "the visual stays for the animation";
    EXPECT_EQ(Player::CoinCount(), 0u) << "not counted before it reaches the counter";

    // Touching again (leaving and coming back) while it flies changes nothing.
    StepAway();
    RunFrames(3);
    StandIn(2, 3);
    Ref<Transform> flying = picture;
    const Vector3 counter = CounterWorldPoint();
    const float startDistance = Distance(picture->position(), counter);
    float closest = startDistance;
    // One frame for the touch and three after stepping away; returning to the cell runs none.
    int frames = 4;  // since the touch
    while (Player::CoinCount() == 0 && frames < 200) {
        RunFrames(1);
        ++frames;
        // The picture may disappear during the loop, so it is looked up through the reference on
        // each pass.
        if (Transform* t = flying.get()) closest = std::min(closest, Distance(t->position(), counter));
    }
    EXPECT_EQ(Player::CoinCount(), 1u);
    // 0.5 + 0.51 = 1.01 s, or 60.6 frames at 1/60 s, which is first reached on frame 61.
    EXPECT_NEAR(frames, 61, 1) << "counted 0.5 + 0.51 s after the touch";
    EXPECT_LT(closest, 0.1f * startDistance) << "the coin flies to the counter";
    EXPECT_EQ(events, std::vector<uint32_t>{1u});
    RunFrames(2);
    EXPECT_FALSE(visual) << "coins have no pool: the visual is destroyed";
    // Long enough for a second flight, begun by the repeated touch, to have ended and shown up in
    // the count.
    RunSeconds(1.0f);
    EXPECT_EQ(Player::CoinCount(), 1u);
}

TEST_F(CollectTest, APickupTouchedOutsideGameplayIsNotCollected) {
    for (GameState state : {GameState::Tutorial, GameState::Countdown, GameState::Loading, GameState::Purgatory}) {
        SCOPED_TRACE(static_cast<int>(state));
        BGameStateManager::SetCurrentGameState(state);
        auto coin = PutWithVisual<CoinBlock>(3, 4);
        StandIn(3, 4);
        // Longer than the 1.01 s a collected coin needs, so a late count would be noticed too.
        RunSeconds(1.5f);
        EXPECT_EQ(World::Instance().Item(3, 4), coin.get());
        EXPECT_FALSE(coin->TransformHandle->GetComponent<BCoinPickup>()->isCollected());
        EXPECT_EQ(Player::CoinCount(), 0u);
        // The character leaves before the block is removed, and the cell is emptied because the
        // next state puts its coin there.
        StepAway();
        RunFrames(1);
        World::Instance().RemoveBlock(coin.get(), true, 0.0f);
        RunFrames(1);
    }
}

TEST_F(CollectTest, TakingAKeyTurnsTheOtherKeysIntoLockedDoors) {
    auto taken = PutWithVisual<KeyBlock>(1, 2);
    auto shown = PutWithVisual<KeyBlock>(4, 6);
    // Covers a key that exists only in the grid, which must become a door just like the one that
    // has a visual.
    auto farAway = Put<KeyBlock>(-7, 30);  // never shown: no visual yet
    auto coin = Put<CoinBlock>(2, 2);
    std::vector<uint32_t> keyEvents;
    Subscription sub = Player::HandleKeyCountChange.Subscribe([&](uint32_t k) { keyEvents.push_back(k); });

    RunFrames(2);
    StandIn(1, 2);
    RunFrames(1);
    World& world = World::Instance();
    for (auto [x, y] : {std::pair{4, 6u}, std::pair{-7, 30u}}) {
        auto* door = dynamic_cast<DoorBlock*>(world.Item(x, y));
        ASSERT_NE(door, nullptr) << x << "," << y;
        EXPECT_TRUE(door->locked);
    }
    EXPECT_FALSE(world.AllBlocksSet().Contains(shown.get()));
    EXPECT_FALSE(world.AllBlocksSet().Contains(farAway.get()));
    EXPECT_FALSE(world.AllBlocksSet().Contains(taken.get()));
    EXPECT_EQ(world.Item(2, 2), coin.get()) << "other pickups are left alone";
    EXPECT_NE(world.Item(4, 6)->TransformHandle.get(), nullptr) << "a key on screen is replaced by a visible door";
    EXPECT_EQ(Player::KeyCount(), 0u) << "the taken key counts when its animation ends";

    RunSeconds(1.1f);
    EXPECT_EQ(Player::KeyCount(), 1u);
    // A single event shows that the keys turned into doors were not counted as collected.
    EXPECT_EQ(keyEvents, std::vector<uint32_t>{1u});
}

TEST_F(CollectTest, AKeyPushedOutOfItsCellDoesNotDisplaceWhatStandsThere) {
    auto taken = PutWithVisual<KeyBlock>(1, 2);
    auto pushed = Put<KeyBlock>(5, 5);
    auto occupant = Put<CoinBlock>(6, 5);
    // The coin's block moves into the key's cell: the key stays in the set but not in the grid.
    World::Instance().MoveBlockTo(occupant.get(), 5, 5, true);
    // The pushed key is the only other key, and its cell now belongs to the coin. Zero conversions
    // means that it was skipped, not that a door was put over the coin.
    EXPECT_EQ(BKeyPickup::TurnOtherKeysIntoDoors(taken->TransformHandle.get()), 0);
    EXPECT_EQ(World::Instance().Item(5, 5), occupant.get());
}

TEST_F(CollectTest, TheBobFollowsAPickupThatDropsARow) {
    // A coin on a surface whose column loses its bottom block drops a row with it.
    GameObject::Create("Input")->AddComponent<BInputManager>();
    Put<TraversableBlock>(0, 0);
    World::Instance().MoveBlockTo(player.get(), 0, 1, false);
    player->UpdateLocationAndTransform(0, 1, true);
    // Column 1 is stacked as breakable block, surface and coin in rows 1 to 3. The character in
    // row 1 breaks the lowest one by moving right, and the coin ends in row 2.
    Put<BreakableBlock>(1, 1, 1u);
    Put<TraversableBlock>(1, 2);
    auto coin = PutWithVisual<CoinBlock>(1, 3);
    Transform* visual = coin->TransformHandle->transform();
    RunSeconds(1.0f);  // bobbing by now
    Player::MoveRight();
    ASSERT_TRUE(RunUntil([&] { return World::Instance().Item(1, 2) == coin.get(); }, 120));
    RunSeconds(0.5f);  // the drop is over
    const float floor = Block::BlockSpaceToWorldSpace(1, 2).y;
    // Starting values beyond any real height, so the first sample replaces both.
    float lowest = 1e9f, highest = -1e9f;
    // Four seconds of samples, to catch the bob near both its lowest and highest points.
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, visual->position().y);
        highest = std::max(highest, visual->position().y);
    }
    EXPECT_GE(lowest, floor - 0.01f);
    EXPECT_LE(highest, floor + BPickup::BobHeight + 0.01f) << "the old bob would pull it back up a row";
    // The upper limit alone would also pass for a coin lying still, so the range must exceed half
    // the bob height.
    EXPECT_GT(highest - lowest, 0.5f * BPickup::BobHeight) << "and it bobs again at the new cell";
}

}  // namespace
}  // namespace gf
