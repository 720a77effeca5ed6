// Invulnerability: the blink for exactly its time, the colour restored, and the shield tried
// first on every hit.
#include <gtest/gtest.h>

#include "PickupFixture.h"
#include "hazards/Invulnerable.h"
#include "platform/SpriteRenderer.h"
#include "world/InputManager.h"

namespace gf {
namespace {

using testing::PickupTest;

// Checks the temporary invulnerability from its blink to the way it decides what a hit does. Tests
// attach it to the character directly, through a broken shield or through the run hooks, then
// advance the clock past three seconds to see it end. The sprite's colour, the shield flag and the
// static record of a lost shield carry the results, so they are set up before the hits that are
// checked.
class InvulnerableTest : public PickupTest {
protected:
    SpriteRenderer* Sprite() { return player->TransformHandle->GetComponent<SpriteRenderer>(); }
    GameObject* Character() { return player->TransformHandle.get(); }
    // Sets both signs of a shield, the flag on the player and the child object named "shield".
    void GiveShield() {
        player->ShieldActive = true;
        GameObject::Create("shield", Character()->transform());
    }
    // Four different channel values, with an alpha below 1, so swapped channels or a reset to full
    // opacity would be noticed.
    const Color original{1.0f, 0.5f, 0.25f, 0.8f};
};

TEST_F(InvulnerableTest, TheCharacterBlinksForThreeSecondsThenGetsItsColourBack) {
    Sprite()->color = original;
    BInvulnerable::Attach(Character());
    float lowest = 1.0f, highest = 0.0f;
    // 3 s at 1/60 s: the 180th update brings the timer to 3, the next one ends it.
    for (int frame = 1; frame <= 179; ++frame) {
        RunFrames(1);
        const Color c = Sprite()->color;
        ASSERT_EQ(c.r, original.r);
        ASSERT_EQ(c.g, original.g);
        ASSERT_EQ(c.b, original.b);
        lowest = std::min(lowest, c.a);
        highest = std::max(highest, c.a);
        ASSERT_TRUE(BInvulnerable::IsOn(Character())) << "frame " << frame;
    }
    EXPECT_LT(lowest, 0.1f);
    EXPECT_GT(highest, 0.7f);
    EXPECT_LE(highest, original.a);
    // Takes the count to 182 frames, past the update that ends the blink.
    RunFrames(3);
    EXPECT_FALSE(BInvulnerable::IsOn(Character()));
    EXPECT_EQ(Sprite()->color, original);
}

TEST_F(InvulnerableTest, AttachingAgainRestartsTheTimeAndKeepsTheTrueColour) {
    Sprite()->color = original;
    BInvulnerable::Attach(Character());
    RunSeconds(2.0f);
    BInvulnerable::Attach(Character());  // mid-blink: the sprite's alpha is not the true one now
    // By now 4.5 s have passed since the first attach but only 2.5 s since the second, so still
    // being invulnerable proves the restart.
    RunSeconds(2.5f);
    EXPECT_TRUE(BInvulnerable::IsOn(Character()));
    RunSeconds(0.6f);
    EXPECT_FALSE(BInvulnerable::IsOn(Character()));
    EXPECT_EQ(Sprite()->color, original);
}

TEST_F(InvulnerableTest, AHitTriesTheShieldThenInvulnerability) {
    struct Case {
        bool shield;
        bool markShieldLost;
        HitOutcome first;
        bool lostShield;
    };
    // Breaking a shield always grants invulnerability, but the loss is recorded only if the caller
    // asks for it. Without a shield the hit counts and grants nothing.
    for (Case c : {Case{true, true, HitOutcome::ShieldBroke, true}, Case{true, false, HitOutcome::ShieldBroke, false},
                   Case{false, true, HitOutcome::Counts, false}}) {
        SCOPED_TRACE(::testing::Message() << c.shield << c.markShieldLost);
        // Static, so the mark left by the first case would otherwise carry over into the next.
        Player::LostShieldThisRound = false;
        if (c.shield) GiveShield();
        EXPECT_EQ(BInvulnerable::TryShieldAndInvulnerability(c.markShieldLost), c.first);
        EXPECT_EQ(Player::LostShieldThisRound, c.lostShield);
        EXPECT_EQ(BInvulnerable::IsOn(Character()), c.shield);
        if (c.shield) {
            EXPECT_EQ(BInvulnerable::TryShieldAndInvulnerability(c.markShieldLost), HitOutcome::Ignored)
                << "the second hit finds the character invulnerable";
            RunSeconds(3.1f);
            // With the time over and the shield already used up, nothing absorbs the hit. This
            // also leaves the next case a character without either protection.
            EXPECT_EQ(BInvulnerable::TryShieldAndInvulnerability(c.markShieldLost), HitOutcome::Counts);
        }
        RunFrames(1);
    }
}

TEST_F(InvulnerableTest, TheRunHooksSeeAndGrantInvulnerability) {
    // Installs the hooks through which the input code asks about invulnerability and the game
    // state code grants it; both must reach the same character.
    BPickup::InstallRunHooks();
    ASSERT_TRUE(BInputManager::Hooks.IsInvulnerable);
    EXPECT_FALSE(BInputManager::Hooks.IsInvulnerable());
    BGameStateManager::Services.MakeInvulnerable();
    EXPECT_TRUE(BInputManager::Hooks.IsInvulnerable());
    RunSeconds(3.1f);
    EXPECT_FALSE(BInputManager::Hooks.IsInvulnerable());
}

}  // namespace
}  // namespace gf
