/*
 * Drives the coin, key and score counters of the HUD through the setters of Player and
 * ScoreManager and reads back the shown text and the scale of the popping part. A change must
 * reach the text at once, and a rise must also start a pop, which the tests follow in headless
 * frames of 1/60 s. The HUD has to be built before a change that should be heard, because its
 * counters subscribe in their first frame. The counts are static and outlive a test, so the
 * fixture zeroes them before each one.
 */
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "progression/HudCanvas.h"
#include "progression/UpdateCoinUI.h"
#include "progression/UpdateKeyUI.h"
#include "progression/UpdateScoreUI.h"
#include "support/EngineTest.h"
#include "world/Player.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

enum class Kind { Coin, Key, Score };

const char* Name(Kind k) { return k == Kind::Coin ? "coins" : k == Kind::Key ? "keys" : "score"; }

class HudCounterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Player::SetCoinCountFromLoad(0);
        Player::SetKeyCount(0);
        ScoreManager::SetCurrentScore(0);
    }
    void BuildHud() {
        hud = HudCanvas::Create();
        RunFrames(1);  // Start: the counters subscribe
    }
    // Looks the text up by its path under the HUD root, so BuildHud must have run. Renaming an
    // object on one of these paths makes this return null.
    Text* TextOf(Kind k) const {
        const char* path = k == Kind::Coin ? "CoinCounter/Pill/Count" : k == Kind::Key ? "KeyCounter/Pill/Count" : "Score";
        Transform* t = hud->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<Text>() : nullptr;
    }
    // What pops: the pill (icon and number) for coins and keys, the number itself for the score.
    Transform* Popped(Kind k) const {
        Transform* text = TextOf(k)->transform();
        return k == Kind::Score ? text : text->parent();
    }
    float PopScale(Kind k) const { return Popped(k)->localScale().x; }
    // Goes through the setters that notify the counters, unlike SetCoinCountFromLoad. Despite the
    // name it also serves for drops and repeats, since v is simply the new count.
    static void Raise(Kind k, uint32_t v) {
        if (k == Kind::Coin) Player::SetCoinCount(v);
        else if (k == Kind::Key) Player::SetKeyCount(v);
        else ScoreManager::SetCurrentScore(v);
    }

    GameObject* hud = nullptr;
};

TEST_F(HudCounterTest, ARisePopsFromOneAndAHalfBackToOneOverOnePointFourSeconds) {
    BuildHud();
    for (Kind k : {Kind::Coin, Kind::Key, Kind::Score}) {
        SCOPED_TRACE(Name(k));
        Raise(k, 7);
        EXPECT_EQ(TextOf(k)->text(), "7");
        EXPECT_FLOAT_EQ(PopScale(k), 1.5f);
        RunFrames(1);  // the shrink starts in the next frame: one step of 1/60 s so far
        // 1.4 s are 84 frames, so one frame takes 0.5 / 84, about 0.006, off the scale.
        EXPECT_NEAR(PopScale(k), 1.5f - 0.5f / 84.0f, 1e-4f);
        // 42 more frames make 43 of 84: 1.5 - 0.5 * 43 / 84 is about 1.244, inside the tolerance
        // around 1.25.
        RunSeconds(0.7f);
        EXPECT_NEAR(PopScale(k), 1.25f, 0.02f) << "linear shrink, halfway";
        RunSeconds(0.75f);
        EXPECT_FLOAT_EQ(PopScale(k), 1.0f);
    }
}

TEST_F(HudCounterTest, OnlyTheCoinPopIgnoresAPausedGame) {
    BuildHud();
    Time::SetTimeScale(0.0f);
    RunFrames(1);
    for (Kind k : {Kind::Coin, Kind::Key, Kind::Score}) Raise(k, 3);
    // Longer than a whole pop, so the coin pill is back at 1 while the other two have not shrunk
    // at all.
    RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(PopScale(Kind::Coin), 1.0f);
    EXPECT_FLOAT_EQ(PopScale(Kind::Key), 1.5f);
    EXPECT_FLOAT_EQ(PopScale(Kind::Score), 1.5f);
    EXPECT_EQ(TextOf(Kind::Key)->text(), "3");
}

TEST_F(HudCounterTest, SecondRiseDuringAPopRestartsItAndADropDoesNotPop) {
    BuildHud();
    for (Kind k : {Kind::Coin, Kind::Key, Kind::Score}) {
        SCOPED_TRACE(Name(k));
        Raise(k, 10);
        // About 30 of 84 frames bring the scale to roughly 1.32, which proves that the first pop
        // is under way before the second rise.
        RunSeconds(0.5f);
        ASSERT_LT(PopScale(k), 1.4f);
        Raise(k, 11);
        EXPECT_FLOAT_EQ(PopScale(k), 1.5f);
        RunFrames(1);
        // Had the first pop run on, it would be some 73 frames old by now and the scale near 1.07.
        RunSeconds(0.7f);
        // Only the new pop runs: halfway from 1.5, not the old one's later value.
        EXPECT_NEAR(PopScale(k), 1.25f, 0.02f);
        RunSeconds(1.0f);
        ASSERT_FLOAT_EQ(PopScale(k), 1.0f);

        Raise(k, 4);  // coins spent, a new run's score
        EXPECT_EQ(TextOf(k)->text(), "4");
        EXPECT_FLOAT_EQ(PopScale(k), 1.0f);
        Raise(k, 4);  // the same number again is no rise either
        EXPECT_FLOAT_EQ(PopScale(k), 1.0f);
        Raise(k, 5);  // measured from the last shown value, not the highest
        EXPECT_FLOAT_EQ(PopScale(k), 1.5f);
        RunSeconds(1.6f);
    }
}

TEST_F(HudCounterTest, CoinsShowTheLoadedCountAtStartKeysAndScoreKeepTheirTextUntilAChange) {
    Player::SetCoinCountFromLoad(1234);  // a load raises no event
    // These two changes come before the HUD exists, so no counter hears them and both texts still
    // read 0 below.
    Player::SetKeyCount(2);
    ScoreManager::SetCurrentScore(9);
    BuildHud();
    EXPECT_EQ(TextOf(Kind::Coin)->text(), "1234");
    EXPECT_FLOAT_EQ(PopScale(Kind::Coin), 1.0f) << "showing the start count is no rise";
    EXPECT_EQ(TextOf(Kind::Key)->text(), "0");
    EXPECT_EQ(TextOf(Kind::Score)->text(), "0");
    // A drop from 1234 gives no pop, although 1200 is far above zero: the loaded count already
    // serves as the value to compare with.
    Player::SetCoinCount(1200);
    EXPECT_EQ(TextOf(Kind::Coin)->text(), "1200");
    EXPECT_FLOAT_EQ(PopScale(Kind::Coin), 1.0f);
    Player::SetKeyCount(3);
    EXPECT_EQ(TextOf(Kind::Key)->text(), "3");
    // The largest 32-bit unsigned value; text made through a signed int would show -1.
    ScoreManager::SetCurrentScore(4294967295u);
    EXPECT_EQ(TextOf(Kind::Score)->text(), "4294967295");
}

TEST_F(HudCounterTest, DestroyedCountersStopListening) {
    // Coins are compared with a count taken beforehand, so a subscriber from elsewhere would not
    // upset the test; keys and score must end with none.
    const size_t before = Player::HandleCoinCountChange.subscriberCount();
    BuildHud();
    EXPECT_EQ(Player::HandleCoinCountChange.subscriberCount(), before + 1);
    Destroy(hud);
    RunFrames(1);
    EXPECT_EQ(Player::HandleCoinCountChange.subscriberCount(), before);
    EXPECT_EQ(Player::HandleKeyCountChange.subscriberCount(), 0u);
    EXPECT_EQ(ScoreManager::HandleScoreChange.subscriberCount(), 0u);
    Player::SetCoinCount(50);  // nothing left to reach
    ScoreManager::SetCurrentScore(50);
    RunFrames(1);
}

TEST_F(HudCounterTest, RiseWhileHiddenUpdatesTheNumberWithoutAPop) {
    BuildHud();
    hud->SetActive(false);
    // Hiding the HUD does not end the subscription, so the number stays current. The scale must
    // stay at 1, or the pill would reappear enlarged.
    Player::SetCoinCount(8);
    EXPECT_EQ(TextOf(Kind::Coin)->text(), "8");
    EXPECT_FLOAT_EQ(PopScale(Kind::Coin), 1.0f);
    hud->SetActive(true);
    RunFrames(2);
    Player::SetCoinCount(9);
    EXPECT_FLOAT_EQ(PopScale(Kind::Coin), 1.5f);
}

}  // namespace
}  // namespace gf
