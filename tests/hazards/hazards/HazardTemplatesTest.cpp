// The environments' hazard templates carry their behaviours, wired to their own parts, and the
// spike block's hit area reaches a character standing on it.
#include <gtest/gtest.h>

#include "hazards/ProjectileHazard.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "hazards/SpikesHazard.h"
#include "hazards/TurretHazard.h"
#include "HazardFixture.h"
#include "platform/Resources.h"
#include "presentation/EnvironmentTemplates.h"
#include "world/Block.h"

namespace gf::testing {
namespace {

// Instantiates the registered hazard prefabs and checks that the copies are complete and work in
// play. One test walks through four environments and inspects components, triggers and part
// references. The other sets spikes below and beside the character and watches hitCount from the
// fixture while they cycle. Registration in SetUp has to come before any prefab is loaded.
class HazardTemplates : public HazardTest {
protected:
    void SetUp() override {
        HazardTest::SetUp();
        EnvironmentTemplates::Register();
    }
};

TEST_F(HazardTemplates, EveryEnvironmentsHazardsCarryTheirBehaviours) {
    // Each name completes a path such as "Prefabs/Hazards/Ice/Turret", so all environments must
    // offer the same four prefab names.
    for (const char* env : {"Grass", "Ice", "Lava", "Space"}) {
        SCOPED_TRACE(env);
        const std::string base = std::string("Prefabs/Hazards/") + env + "/";
        GameObject* spikes = Instantiate(Resources::LoadPrefab(base + "Spikes"));
        ASSERT_NE(spikes, nullptr);
        // The behaviour, animator and box sit on a child called "Spikes", not on the prefab's
        // root.
        Transform* strip = spikes->transform()->Find("Spikes");
        ASSERT_NE(strip, nullptr);
        EXPECT_NE(strip->GetComponent<BSpikesHazard>(), nullptr);
        EXPECT_NE(strip->GetComponent<Animator>(), nullptr);
        ASSERT_NE(strip->GetComponent<BoxCollider2D>(), nullptr);
        EXPECT_TRUE(strip->GetComponent<BoxCollider2D>()->isTrigger);

        GameObject* turretObject = Instantiate(Resources::LoadPrefab(base + "Turret"));
        ASSERT_NE(turretObject, nullptr);
        auto* turret = turretObject->GetComponent<BTurretHazard>();
        ASSERT_NE(turret, nullptr);
        // The copy's parts, not the template's.
        ASSERT_TRUE(turret->Beam);
        ASSERT_TRUE(turret->Cloud);
        // If copying had kept the template's references, these parents would be the template's
        // transform and not the copy's.
        EXPECT_EQ(turret->Beam->transform()->parent(), turretObject->transform());
        EXPECT_EQ(turret->Cloud->transform()->parent(), turretObject->transform());
        ASSERT_NE(turretObject->GetComponent<BoxCollider2D>(), nullptr);
        EXPECT_TRUE(turretObject->GetComponent<BoxCollider2D>()->isTrigger);

        GameObject* train = Instantiate(Resources::LoadPrefab(base + "ProjectileTrain"));
        ASSERT_NE(train, nullptr);
        EXPECT_NE(train->GetComponent<BProjectileTrainGenerator>(), nullptr);
        GameObject* ball = Instantiate(Resources::LoadPrefab(base + "Projectile"));
        ASSERT_NE(ball, nullptr);
        EXPECT_NE(ball->GetComponent<BProjectileHazard>(), nullptr);
        ASSERT_NE(ball->GetComponent<Collider2D>(), nullptr);
        EXPECT_TRUE(ball->GetComponent<Collider2D>()->isTrigger);
        // Clears the copies away so they do not pile up from one environment to the next.
        for (GameObject* go : {spikes, turretObject, train, ball}) DestroyImmediate(go);
    }
}

TEST_F(HazardTemplates, SpikesUnderTheCharacterHitItAndSpikesBesideItDoNot) {
    // The character stands at (0, 5): spikes right under it, and one column over.
    GameObject* under = Instantiate(Resources::LoadPrefab("Prefabs/Hazards/Grass/Spikes"));
    // The block goes in row 4, directly below the character's row 5, so its hit area has to reach
    // up out of its own block to touch the feet.
    under->transform()->SetPosition(Block::BlockSpaceToWorldSpace(0, 4));
    GameObject* beside = Instantiate(Resources::LoadPrefab("Prefabs/Hazards/Grass/Spikes"));
    beside->transform()->SetPosition(Block::BlockSpaceToWorldSpace(1, 4));
    // Both behaviours are looked up while both objects are still active.
    auto* besideSpikes = beside->transform()->Find("Spikes")->GetComponent<BSpikesHazard>();
    auto* underSpikes = under->transform()->Find("Spikes")->GetComponent<BSpikesHazard>();

    // Only the neighbour can hit while we watch it cycle twice.
    under->SetActive(false);
    auto* besideBox = besideSpikes->GetComponent<BoxCollider2D>();
    int armedFrames = 0;
    // 600 frames are 10 seconds at 60 frames per second.
    for (int i = 0; i < 10 * 60; ++i) {
        RunFrames(1);
        armedFrames += besideBox->enabled() ? 1 : 0;
    }
    // Proves the neighbour's box was switched on at some point; without this, zero hits could
    // simply mean that it never armed.
    EXPECT_GT(armedFrames, 0);
    EXPECT_EQ(hitCount, 0);

    under->SetActive(true);
    // Allows up to 360 frames, 6 seconds, for the strip to come out.
    ASSERT_TRUE(RunUntil([&] { return hitCount > 0; }, 6 * 60));
    // The neighbour is still active here, so the source of the hit is checked too. It is the child
    // strip, not the prefab's root.
    EXPECT_EQ(lastHazard, underSpikes->gameObject());
}

}  // namespace
}  // namespace gf::testing
