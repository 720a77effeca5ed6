// Crate coins: one to four per crate, each counted as it lands, the coins back in their pool and
// the holder gone after three seconds; a broken crate makes one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PickupFixture.h"
#include "hazards/BlockBreak.h"
#include "hazards/CoinsFromCrates.h"
#include "world/BreakableBlock.h"
#include "world/InputManager.h"
#include "world/TraversableBlock.h"

namespace gf {
namespace {

using testing::PickupTest;

// Spawns coin bursts and follows the coins from the draw to the player's count and back to the
// pool. The first test creates many bursts directly, steps the clock past the landings and the
// holders' lifetime, then spawns once more to check reuse. The second reaches the same burst
// through play, by moving the character into a crate. Player's coin count is shared by all bursts,
// so the expected figures are running totals.
class CoinsFromCratesTest : public PickupTest {};

TEST_F(CoinsFromCratesTest, EveryCratePaysOneToFourCoinsEachCountedOnLanding) {
    // Enough draws that both ends of the range, one coin and four, can be expected to turn up.
    constexpr int kCrates = 60;
    std::vector<Ref<BCoinsFromCrates>> crates;
    for (int i = 0; i < kCrates; ++i)
        crates.push_back(BCoinsFromCrates::SpawnAt(Vector3(100.0f * static_cast<float>(i % 6), 300.0f, 0.0f)));
    RunFrames(1);
    int total = 0, fewest = 99, most = 0;
    for (const auto& crate : crates) {
        ASSERT_TRUE(crate);
        EXPECT_EQ(crate->gameObject()->name(), "CoinsFromCrates instance");
        total += crate->coinsDrawn();
        fewest = std::min(fewest, crate->coinsDrawn());
        most = std::max(most, crate->coinsDrawn());
        // The coins are children of their holder until they land, one for each coin drawn.
        EXPECT_EQ(crate->gameObject()->transform()->childCount(), static_cast<size_t>(crate->coinsDrawn()));
    }
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(most, 4);
    EXPECT_EQ(Player::CoinCount(), 0u) << "nothing is counted before the coins land";

    // The first coin lands 0.3 + 0.51 s after the burst, the fourth 0.09 s later.
    RunSeconds(0.75f);
    EXPECT_EQ(Player::CoinCount(), 0u);
    // The first check came at about 0.77 s, before the earliest landing at 0.81 s. This step
    // reaches about 1.02 s, past the fourth coin's 0.81 + 0.09 = 0.90 s.
    RunSeconds(0.25f);
    EXPECT_EQ(Player::CoinCount(), static_cast<uint32_t>(total));
    for (const auto& crate : crates) EXPECT_EQ(crate->coinsLanded(), crate->coinsDrawn());
    EXPECT_EQ(BCoinsFromCrates::Pool->Count(), static_cast<size_t>(total)) << "every coin went back to the pool";

    // Brings the total to about 3.1 s, just beyond the holder's three seconds.
    RunSeconds(2.1f);
    for (const auto& crate : crates)
        EXPECT_TRUE(!crate || !crate->gameObject()->activeInHierarchy()) << "the holder is done after three seconds";
    EXPECT_EQ(Player::CoinCount(), static_cast<uint32_t>(total));

    // The next crates reuse the parked holders, and each pays afresh.
    Ref<BCoinsFromCrates> again = BCoinsFromCrates::SpawnAt(Vector3(0.0f, 300.0f, 0.0f));
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::any_of(crates.begin(), crates.end(), [&](const auto& c) { return c.get() == again.get(); }));
    RunFrames(1);
    EXPECT_TRUE(again->gameObject()->activeInHierarchy());
    EXPECT_EQ(again->gameObject()->transform()->childCount(), static_cast<size_t>(again->coinsDrawn()));
    // A reused holder must start its landed count from zero, or coins of its earlier burst would
    // be counted in this one.
    EXPECT_EQ(again->coinsLanded(), 0);
    RunSeconds(1.0f);
    EXPECT_EQ(Player::CoinCount(), static_cast<uint32_t>(total + again->coinsDrawn()));
}

TEST_F(CoinsFromCratesTest, BreakingACrateBurstsIntoCoins) {
    GameObject::Create("Input")->AddComponent<BInputManager>();
    Put<TraversableBlock>(0, 0);
    // The character is placed on the block at column 0, with the crate beside it in the same row,
    // so a single move right runs into the crate.
    World::Instance().MoveBlockTo(player.get(), 0, 1, false);
    player->UpdateLocationAndTransform(0, 1, true);
    auto crate = Put<CrateBlock>(1, 1, 1u);
    Player::MoveRight();
    ASSERT_TRUE(RunUntil([] { return GameObject::Find("CoinsFromCrates instance") != nullptr; }, 120));
    EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(crate.get()));
    RunSeconds(1.5f);
    EXPECT_GE(Player::CoinCount(), 1u);
    EXPECT_LE(Player::CoinCount(), 4u);
}

}  // namespace
}  // namespace gf
