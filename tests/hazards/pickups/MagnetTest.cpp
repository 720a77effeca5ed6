// The magnet pulls a coin in only while the Magnet boost is usable, and only once play is allowed.
#include <gtest/gtest.h>

#include <cmath>

#include "PickupFixture.h"
#include "hazards/CoinPickup.h"
#include "hazards/Magnet.h"
#include "progression/BoostBadgeEquipable.h"

namespace gf {
namespace {

using testing::PickupTest;

// The badge states Equip can set up. The reach test traces them as plain numbers, so a failure
// reported under 2 belongs to Recharging and one under 3 to Usable.
enum class Boost { None, OtherBoost, Recharging, Usable };

class MagnetTest : public PickupTest {
protected:
    // Replaces the static current badge outright, so no case inherits the badge of the one before.
    // Recharging and Usable build the same Magnet badge and differ only in the call to Reset.
    void Equip(Boost boost) {
        switch (boost) {
            case Boost::None:
                Player::CurrentBoostBadge = nullptr;
                break;
            case Boost::OtherBoost:
                Player::CurrentBoostBadge = std::make_shared<BoostBadgeEquipable>(BoostBadge::Shield);
                break;
            case Boost::Recharging:
                Player::CurrentBoostBadge = std::make_shared<BoostBadgeEquipable>(BoostBadge::Magnet);
                Player::CurrentBoostBadge->Reset();
                break;
            case Boost::Usable:
                Player::CurrentBoostBadge = std::make_shared<BoostBadgeEquipable>(BoostBadge::Magnet);
                break;
        }
    }
};

TEST_F(MagnetTest, ACoinInReachHomesInOnlyWithTheMagnetBoostUsable) {
    struct Case {
        Boost boost;
        bool pulled;
    };
    // The order matters. The coin count is not reset between cases, so Usable, which takes it to
    // 1, has to follow the three cases that expect 0.
    for (Case c : {Case{Boost::None, false}, Case{Boost::OtherBoost, false}, Case{Boost::Recharging, false},
                   Case{Boost::Usable, true}}) {
        SCOPED_TRACE(static_cast<int>(c.boost));
        Equip(c.boost);
        // Proves the setup before anything moves: a Reset badge must be unusable and a fresh one
        // usable, or the checks below would be about the wrong state.
        ASSERT_EQ(Player::IsBadgeUsable(BoostBadge::Magnet), c.pulled);
        // One and a half blocks beside the character: inside the reach, far from the coin's touch.
        StandIn(0, 5);
        auto coin = PutWithVisual<CoinBlock>(0, 5);
        Transform* visual = coin->TransformHandle->transform();
        // Shifts the visual alone; the block itself stays in cell (0, 5).
        visual->SetPosition(visual->position() + Vector3(1.5f * kBlock, 0.0f, 0.0f));
        const Vector3 start = visual->position();
        Ref<BCoinPickup> pickup = coin->TransformHandle->GetComponent<BCoinPickup>();
        Ref<BMagnet> magnet = coin->TransformHandle->GetComponentInChildren<BMagnet>(true);
        ASSERT_TRUE(magnet);

        RunSeconds(1.0f);
        EXPECT_FALSE(magnet) << "a magnet without the boost removes itself; a pulled coin turns it off when collected";
        if (!c.pulled) {
            ASSERT_TRUE(pickup);
            EXPECT_FALSE(pickup->isCollected());
            EXPECT_NEAR(visual->position().x, start.x, 0.01f) << "never homes in";
            // The bob may lift the coin by up to BobHeight while it waits, so y gets that much
            // room and x gets almost none.
            EXPECT_NEAR(visual->position().y, start.y, BPickup::BobHeight + 0.01f);
            RunSeconds(1.0f);
            EXPECT_EQ(Player::CoinCount(), 0u);
            // An unpulled coin is still in the grid, and the next case puts its own coin in the
            // same cell.
            World::Instance().RemoveBlock(coin.get(), true, 0.0f);
        } else {
            EXPECT_FALSE(World::Instance().AllBlocksSet().Contains(coin.get())) << "pulled in and touched";
            RunSeconds(1.0f);
            EXPECT_EQ(Player::CoinCount(), 1u);
        }
        StepAway();
        RunFrames(2);
    }
}

TEST_F(MagnetTest, TheReachWaitsUntilPlayIsAllowed) {
    Equip(Boost::Usable);
    // Overrides the Gameplay state that the fixture's SetUp leaves behind.
    BGameStateManager::SetCurrentGameState(GameState::Countdown);
    StandIn(0, 5);
    auto coin = PutWithVisual<CoinBlock>(0, 5);
    Transform* visual = coin->TransformHandle->transform();
    visual->SetPosition(visual->position() + Vector3(1.5f * kBlock, 0.0f, 0.0f));
    const Vector3 start = visual->position();
    BMagnet* magnet = coin->TransformHandle->GetComponentInChildren<BMagnet>(true);
    ASSERT_NE(magnet, nullptr);

    RunSeconds(1.0f);
    EXPECT_FALSE(magnet->isHoming());
    EXPECT_NEAR(visual->position().x, start.x, 0.01f);

    // The tutorial allows play: the reach switches on and pulls, but only Gameplay collects.
    BGameStateManager::SetCurrentGameState(GameState::Tutorial);
    RunSeconds(0.5f);
    EXPECT_TRUE(magnet->isHoming());
    // The coin starts 1.5 blocks to the side, so being within half a block means it has travelled
    // at least one block.
    EXPECT_LT(std::abs(visual->position().x - PlayerBlock::PlayerToWorldSpace(0, 5).x), 0.5f * kBlock);
    EXPECT_FALSE(coin->TransformHandle->GetComponent<BCoinPickup>()->isCollected());
}

}  // namespace
}  // namespace gf
