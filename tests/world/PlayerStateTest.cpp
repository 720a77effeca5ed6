// Player counts, unlocks and equipment; the score; the line walk; the curve.
#include <gtest/gtest.h>

#include "platform/AnimationCurve.h"
#include "platform/GameObject.h"
#include "services/AnalyticsManager.h"
#include "support/EngineTest.h"
#include "world/BresenhamLine.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

// Checks the rules kept by the Player and ScoreManager statics, mostly by calling a setter and
// then comparing the stored state with the events or analytics reports it raised. The expectations
// assume a fresh start: nothing unlocked, no reports and zero counts. The line walk and the curve
// use no such state, so their tests stand outside this fixture.
class PlayerStateTest : public EngineTest {};

TEST_F(PlayerStateTest, CoinCountNeverGoesBelowZeroAndReportsTheStoredCount) {
    std::vector<uint32_t> heard;
    Subscription sub = Player::HandleCoinCountChange.Subscribe([&](uint32_t c) { heard.push_back(c); });
    Player::SetCoinCount(150);
    // With an unsigned 32-bit count, 150 - 200 wraps to 4294967246, the bit pattern of -50. The
    // setter has to read that as negative for the count to stop at 0.
    Player::SetCoinCount(Player::CoinCount() - 200);  // a price above the coins held
    EXPECT_EQ(Player::CoinCount(), 0u);
    // Listeners hear the stored 0 and not the amount asked for.
    EXPECT_EQ(heard, (std::vector<uint32_t>{150, 0}));
    Player::SetCoinCountFromLoad(42);
    EXPECT_EQ(Player::CoinCount(), 42u);
    EXPECT_EQ(heard.size(), 2u) << "loading raises no event";
}

TEST_F(PlayerStateTest, KeyEventIsRaisedBeforeTheCountIsStored) {
    // Starts at 99, a value the count does not take here, so a handler that was not called cannot
    // pass for one that saw 0.
    uint32_t seenInside = 99;
    Subscription sub = Player::HandleKeyCountChange.Subscribe([&](uint32_t) { seenInside = Player::KeyCount(); });
    Player::SetKeyCount(1);
    // Inside the handler KeyCount still gives the old count, so a listener that needs the new one
    // must use the event's argument.
    EXPECT_EQ(seenInside, 0u);
    EXPECT_EQ(Player::KeyCount(), 1u);
    Player::Reset();
    EXPECT_EQ(Player::KeyCount(), 0u);
}

TEST_F(PlayerStateTest, EquipReportsOnlyRealChangesOutsideLoads) {
    // A reference to the live list, so each later check sees reports added since without fetching
    // it again.
    const auto& reports = AnalyticsManager::Reports();
    Player::EquipTrailIfUnlocked(Trail::Pizza, false);
    EXPECT_EQ(Player::CurrentTrail, Trail::None) << "not unlocked: nothing changes";
    EXPECT_TRUE(reports.empty());

    Player::UnlockSkin(Skin::Gloop);
    Player::EquipSkinIfUnlocked(Skin::Gloop, false);  // already equipped
    EXPECT_TRUE(reports.empty());
    // Equipping the skin already worn sends no report, but the environment variable is still set.
    // It is checked for null before being read.
    ASSERT_NE(AnalyticsManager::GetEnvironmentVariable("gamecharacter"), nullptr);
    EXPECT_EQ(*AnalyticsManager::GetEnvironmentVariable("gamecharacter"), "gloop");

    Player::UnlockSkin(Skin::MossyAstro);
    // The second argument marks a load. The skin differs from the current one here, so the load
    // alone accounts for the silence.
    Player::EquipSkinIfUnlocked(Skin::MossyAstro, true);
    EXPECT_TRUE(reports.empty()) << "a load never reports";
    Player::UnlockSkin(Skin::Blip);
    Player::EquipSkinIfUnlocked(Skin::Blip, false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].action, "characters");
    EXPECT_EQ(*reports[0].data.Find("interaction"), "character:blip");
    EXPECT_EQ(*reports[0].data.Find("characters"), "1");

    Player::UnlockTrail(Trail::Pizza);
    Player::UnlockTrail(Trail::Pizza);
    EXPECT_EQ(Player::UnlockedTrails.size(), 1u);
    Player::EquipTrailIfUnlocked(Trail::Pizza, false);
    EXPECT_EQ(Player::CurrentTrail, Trail::Pizza);
    EXPECT_EQ(*reports.back().data.Find("interaction"), "trail:pizza");
}

TEST_F(PlayerStateTest, BoostsAreUnlockedOnceAndUsableOnlyWhenEquippedAndCharged) {
    int64_t now = 700'000'000'000'000'000;
    BoostBadgeEquipable::ClockOverride = [&] { return now; };
    Player::UnlockBadge(BoostBadge::IronFist);
    // A count of 2 marks this record, so a second unlock that made a fresh one would show.
    Player::UnlockedBadges[0]->remainingUsesTillExpired = 2;
    Player::UnlockBadge(BoostBadge::IronFist);
    ASSERT_EQ(Player::UnlockedBadges.size(), 1u);
    EXPECT_EQ(Player::UnlockedBadges[0]->RemainingUses(), 2) << "the first record is kept";

    // Owned but not equipped, which is not enough to use it.
    EXPECT_FALSE(Player::IsBadgeUsable(BoostBadge::IronFist));
    Player::EquipBadgeIfUnlocked(BoostBadge::Magnet, false);  // not owned
    EXPECT_EQ(Player::CurrentBoostBadge, nullptr);
    Player::EquipBadgeIfUnlocked(BoostBadge::IronFist, false);
    EXPECT_TRUE(Player::IsBadgeUsable(BoostBadge::IronFist));
    EXPECT_FALSE(Player::IsBadgeUsable(BoostBadge::Shield));
    EXPECT_EQ(AnalyticsManager::Reports().back().action, "boosts");

    // Three runs, then 15 minutes of recharge.
    auto& badge = *Player::CurrentBoostBadge;
    badge.remainingUsesTillExpired = 3;
    for (int i = 0; i < 3; ++i) badge.DecrementUses();
    EXPECT_FALSE(Player::IsBadgeUsable(BoostBadge::IronFist));
    // The third use refills the count to 3 and starts the recharge, so the count alone cannot tell
    // a charged badge from a recharging one. IsBadgeUsable has to be asked.
    EXPECT_EQ(badge.RemainingUses(), 3);
    badge.DecrementUses();  // a run while recharging changes nothing
    EXPECT_EQ(badge.RemainingUses(), 3);
    // 15 * 60 = 900 seconds, converted to the clock's ticks. The badge is usable at exactly that
    // moment, so the end of the wait is inclusive.
    now += 15 * 60 * BoostBadgeEquipable::kTicksPerSecond;
    EXPECT_TRUE(Player::IsBadgeUsable(BoostBadge::IronFist));

    // The shield starts the run only while it has not been lost this run.
    Player::UnlockBadge(BoostBadge::Shield);
    Player::EquipBadgeIfUnlocked(BoostBadge::Shield, true);
    EXPECT_TRUE(Player::InitPlayer(0, 4)->ShieldActive);
    // The badge stays equipped; this flag alone makes the next character start without a shield.
    Player::LostShieldThisRound = true;
    EXPECT_FALSE(Player::InitPlayer(0, 4)->ShieldActive);

    // An empty optional takes the current badge off.
    Player::EquipBadgeIfUnlocked(std::nullopt, false);
    EXPECT_EQ(Player::CurrentBoostBadge, nullptr);
    // The override refers to the local clock value, so it must be removed before this function
    // returns.
    BoostBadgeEquipable::ClockOverride = nullptr;
}

TEST_F(PlayerStateTest, ScoreCountsNewRowsOnlyAndDropsMustBeClimbedBack) {
    struct Case {
        const char* what;
        std::vector<int32_t> moves;
        uint32_t score;
        int32_t owed;
    };
    // In the second case five rows score 5, the drop of three is a debt, and the next three steps
    // pay it off without scoring. The fourth step after the drop, in the third case, makes 6. A
    // drop leaves the score as it is: 1 up and 8 down keeps 1 and owes 8.
    const std::vector<Case> cases = {
        {"up, up, across, up", {1, 1, 0, 1}, 3, 0},
        {"five up, drop three, three up", {1, 1, 1, 1, 1, -3, 1, 1, 1}, 5, 0},
        {"... and one more up scores", {1, 1, 1, 1, 1, -3, 1, 1, 1, 1}, 6, 0},
        {"a drop first: the next step pays back", {-1, 1}, 0, 0},
        {"drop then two up", {-1, 1, 1}, 1, 0},
        {"eight down records the debt", {1, -8}, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreManager::Reset();
        for (int32_t d : c.moves) ScoreManager::OnRowChange(d);
        EXPECT_EQ(ScoreManager::CurrentScore(), c.score);
        EXPECT_EQ(ScoreManager::HighestRow(), c.score);
        EXPECT_EQ(ScoreManager::MovesDownCount(), c.owed);
    }
    std::vector<uint32_t> heard;
    Subscription sub = ScoreManager::HandleScoreChange.Subscribe([&](uint32_t s) { heard.push_back(s); });
    ScoreManager::Reset();
    // Reset raises the event too, with 0, so a score display can follow it.
    EXPECT_EQ(heard, std::vector<uint32_t>{0});
}

TEST_F(PlayerStateTest, BreakShieldWorksOnce) {
    PlayerBlock block(0, 0, true);
    GameObject* character = GameObject::Create("PlayerBlock");
    // BreakShield succeeds while the visual has this child; the second call finds the shield
    // already used.
    GameObject::Create("shield", character->transform());
    block.TransformHandle = character;
    EXPECT_TRUE(block.BreakShield());
    EXPECT_FALSE(block.BreakShield());
    PlayerBlock noVisual(0, 0, true);
    EXPECT_FALSE(noVisual.BreakShield());
    // Without a visual the call reports false, yet the shield is still switched off.
    EXPECT_FALSE(noVisual.ShieldActive);
}

TEST(BresenhamLine, VisitsEachMajorCoordinateOnceInIncreasingOrder) {
    using Cells = std::vector<std::pair<int, int>>;
    auto walk = [](int x0, int y0, int x1, int y1) {
        Cells out;
        BresenhamLine::Line(x0, y0, x1, y1, [&](int x, int y) {
            out.emplace_back(x, y);
            return true;
        });
        return out;
    };
    // The row is the one nearest the true line: y is 0.33 at x = 1 and rounds to 0, and 0.67 at x
    // = 2 rounds to 1.
    EXPECT_EQ(walk(0, 0, 3, 1), (Cells{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    // Swapped ends give the same cells in the same order, so a caller cannot rely on the walk
    // starting from its first point.
    EXPECT_EQ(walk(3, 1, 0, 0), (Cells{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    // Here the line is steeper than it is wide, so y advances by one each step and x is the
    // rounded coordinate.
    EXPECT_EQ(walk(0, 0, 1, 3), (Cells{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
    // Width and height are both 3, and the walk then goes by increasing x, which makes y fall from
    // 8 to 5.
    EXPECT_EQ(walk(2, 5, -1, 8), (Cells{{-1, 8}, {0, 7}, {1, 6}, {2, 5}}));
    EXPECT_EQ(walk(4, 4, 4, 4), (Cells{{4, 4}}));
    int calls = 0;
    // The comma counts the call and then returns false, which ends the walk after its first cell.
    BresenhamLine::Line(0, 0, 5, 5, [&](int, int) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
}

TEST(AnimationCurve, HermiteSegmentsClampedOutsideTheKeys) {
    const AnimationCurve flat{Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    // Both keys have flat tangents, so at u = 0.25 the value is 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // smoothstep 3u^2 - 2u^3
    EXPECT_FLOAT_EQ(flat.Evaluate(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(7.0f), 1.0f);
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-6);
    EXPECT_NEAR(line.Evaluate(1.5f), 3.0f, 1e-6);
    // An infinite tangent makes the segment hold its first value, 2, right up to the next key,
    // where the value jumps to 5.
    const AnimationCurve step{Keyframe(0.0f, 2.0f, 0.0f, INFINITY), Keyframe(1.0f, 5.0f)};
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 2.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    AnimationCurve c;
    c.AddKey(1.0f, 3.0f);
    // AddKey returns the index where the key landed. Time 0 sorts before the existing key, which
    // moves to index 1.
    EXPECT_EQ(c.AddKey(0.0f, 1.0f), 0) << "keys stay sorted by time";
    EXPECT_FLOAT_EQ(c.keys()[1].value, 3.0f);
    // No key has index 5, so nothing is moved and -1 is returned.
    EXPECT_EQ(c.MoveKey(5, Keyframe()), -1);
}

}  // namespace
}  // namespace gf
