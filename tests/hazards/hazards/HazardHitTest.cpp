// When a hazard's contact with the character counts, and what the shield and invulnerability do
// with it.
#include <gtest/gtest.h>

#include "hazards/Invulnerable.h"
#include "hazards/ProjectileHazard.h"
#include "HazardFixture.h"
#include "world/Player.h"

namespace gf::testing {
namespace {

// Puts a trigger box on the character's feet and runs two frames so that physics reports the
// contact. The hit then either reaches the fixture's subscription, which raises hitCount, or is
// stopped by the game state, an elevator ride, invulnerability, the tag or the shield. These
// conditions live in shared state, so each case sets them before placing its hazard.
class HazardHit : public HazardTest {
protected:
    // A hazard whose trigger always covers the character's feet: the next physics step reports
    // the contact.
    template <class T = BHazard>
    GameObject* PlaceHazardOnCharacter() {
        GameObject* go = GameObject::Create("Hazard");
        go->transform()->SetPosition(feet());
        go->AddComponent<BoxCollider2D>(Vector2(kBlock, kBlock))->isTrigger = true;
        go->AddComponent<T>();
        return go;
    }

    void GiveShield() {
        character->ShieldActive = true;
        GameObject::Create("shield", characterObject()->transform());
    }
};

// One combination of conditions and the number of hits it should report.
struct GateCase {
    const char* name;
    GameState state;
    bool inElevator;
    bool invulnerable;
    bool taggedPlayer;
    int expectedHits;
};

// The first row is the baseline that counts. Every other row changes exactly one condition from
// it, so a failure names the gate that broke.
TEST_F(HazardHit, CountsOnlyInGameplayOutsideElevatorsAndWithoutInvulnerability) {
    const GateCase cases[] = {
        {"gameplay", GameState::Gameplay, false, false, true, 1},
        {"tutorial", GameState::Tutorial, false, false, true, 0},
        {"countdown", GameState::Countdown, false, false, true, 0},
        {"purgatory", GameState::Purgatory, false, false, true, 0},
        {"transition", GameState::Transition, false, false, true, 0},
        {"riding an elevator", GameState::Gameplay, true, false, true, 0},
        {"invulnerable", GameState::Gameplay, false, true, true, 0},
        {"not the character", GameState::Gameplay, false, false, false, 0},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        hitCount = 0;
        BGameStateManager::SetCurrentGameState(c.state);
        Player::InElevator = c.inElevator;
        if (c.invulnerable) BInvulnerable::Attach(characterObject());
        characterObject()->SetTag(c.taggedPlayer ? "Player" : "Untagged");
        GameObject* hazard = PlaceHazardOnCharacter();
        RunFrames(2);
        EXPECT_EQ(hitCount, c.expectedHits);
        if (c.expectedHits > 0) {
            EXPECT_EQ(lastHazard, hazard);
        }
        // Clear the case away before the next one.
        DestroyImmediate(hazard);
        // Left in place, invulnerability would let the untagged case that follows pass for the
        // wrong reason.
        if (BInvulnerable* inv = characterObject()->GetComponent<BInvulnerable>()) {
            Destroy(inv);
        }
        Player::InElevator = false;
        RunFrames(1);
    }
}

// The absorbed hit is not reported to the listener, yet it clears the shield flag and records the
// loss for the round.
TEST_F(HazardHit, ShieldAbsorbsTheFirstHitAndLeavesTheCharacterInvulnerable) {
    GiveShield();
    GameObject* hazard = PlaceHazardOnCharacter();
    RunFrames(2);
    EXPECT_EQ(hitCount, 0);
    EXPECT_FALSE(character->ShieldActive);
    EXPECT_TRUE(Player::LostShieldThisRound);
    EXPECT_TRUE(BInvulnerable::IsOn(characterObject()));

    // While it blinks a new contact is ignored.
    DestroyImmediate(hazard);
    RunFrames(1);
    hazard = PlaceHazardOnCharacter();
    RunFrames(2);
    EXPECT_EQ(hitCount, 0);

    // Once invulnerability has worn off, the next hit counts.
    DestroyImmediate(hazard);
    ASSERT_TRUE(RunUntil([&] { return !BInvulnerable::IsOn(characterObject()); }, 400));
    PlaceHazardOnCharacter();
    RunFrames(2);
    EXPECT_EQ(hitCount, 1);
}

TEST_F(HazardHit, WithNobodyListeningAHitOnlyPlaysAndKeepsTheShield) {
    // Drops the fixture's own subscription, so nobody would act on the hit; the shield must then
    // not be used up.
    hits.Unsubscribe();
    GiveShield();
    PlaceHazardOnCharacter();
    RunFrames(2);
    EXPECT_TRUE(character->ShieldActive);
    EXPECT_FALSE(Player::LostShieldThisRound);
    EXPECT_FALSE(BInvulnerable::IsOn(characterObject()));
}

TEST_F(HazardHit, SlimeBallReportsTheHitAndIsDestroyed) {
    // A Ref can be tested after the object is destroyed, which a plain pointer could not.
    Ref<GameObject> ball = PlaceHazardOnCharacter<BProjectileHazard>();
    RunFrames(2);
    EXPECT_EQ(hitCount, 1);
    EXPECT_FALSE(ball);
}

}  // namespace
}  // namespace gf::testing
