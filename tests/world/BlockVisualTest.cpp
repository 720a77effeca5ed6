// Block visuals: templates by environment, pools, the reuse initializer and crystal overlays.
#include <gtest/gtest.h>

#include "generation/EnvironmentManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "support/EngineTest.h"
#include "world/BlockTemplates.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "presentation/ObjectPool.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/TraversableBlock.h"
#include "world/TrailController.h"
#include "world/World.h"

namespace gf {
namespace {

// Checks how a block gets its look from a template, how that look goes back to a pool and out
// again, and how overlays and hidden blocks behave. RegisterTemplate names each test sprite after
// its path, so a test can tell from the name which template was used. CreateVisual normally draws
// on a pool, and removing the block or calling ReleaseInPool parks the object there. Blocks of a
// kind share one static pool, so tests compare its count before and after a step, not with a fixed
// total.
std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
    return Sprite::FromTexture(Texture::Create(2, 2, name), 1.0f, name);
}

// Test templates: each a sprite named after its path, with `children` child sprites.
void RegisterTemplate(const std::string& family, int children) {
    // The lambda keeps its own copy of `children`, since it is called after this function has
    // returned. args.path() is the path with its placeholders filled in, such as
    // "Prefabs/Environments/Grass/Crystal_3Hit".
    Resources::RegisterPrefab(family, [children](const PrefabArgs& args) -> GameObject* {
        GameObject* root = GameObject::Create(args.path());
        root->AddComponent<SpriteRenderer>(NamedSprite(args.path()));
        for (int i = 0; i < children; ++i) {
            GameObject* c = GameObject::Create("child" + std::to_string(i), root->transform());
            c->AddComponent<SpriteRenderer>(NamedSprite(args.path() + "/" + std::to_string(i)));
            // The height is the length of the path, so templates whose paths differ in length
            // place their children differently: 38 for the Ice floating block, 40 for the Grass
            // one.
            c->transform()->SetLocalPosition(Vector3(float(i + 1), float(args.path().size()), 0.0f));
        }
        return root;
    });
}

class BlockVisualTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        RegisterTemplate("Prefabs/Environments/{env}/NormalBlock_0{n}", 1);
        RegisterTemplate("Prefabs/Environments/{env}/TopBlock_0{n}", 1);
        RegisterTemplate("Prefabs/Environments/{env}/Crystal_{n}Hit", 0);
        RegisterTemplate("Prefabs/Pickups/Coin", 0);
        // Ice has two children and Grass one because the reuse test needs a pair whose child
        // counts differ.
        RegisterTemplate("Prefabs/Environments/Ice/FloatingBlock", 2);
        RegisterTemplate("Prefabs/Environments/Grass/FloatingBlock", 1);
        RegisterTemplate("Prefabs/Environments/{env}/Elevator_{part}", 0);
        RegisterTemplate("Prefabs/Hazards/{env}/Turret", 0);
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Each line is copied into a string, because the text behind the view need not outlive the
        // call.
        Log::AddHandler([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    std::vector<std::string> lines;
};

TEST_F(BlockVisualTest, VisualsAreTaggedNamedPlacedAndPooled) {
    auto block = std::make_shared<TraversableBlock>(2, 3);
    World::Instance().AddBlock(block);
    GameObject* visual = block->CreateVisual();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->tag(), "SpawnedBlock");
    EXPECT_EQ(visual->name(), "TraversableBlock at 2, 3");
    const Vector3 at = visual->transform()->position();
    EXPECT_FLOAT_EQ(at.x, 2.0f * 192.0f);
    EXPECT_EQ(block->poolHandle, &TraversableBlock::TraversablePool());
    // Counted after the visual has left the pool, so parking it adds exactly one.
    const size_t idle = TraversableBlock::TraversablePool().Count();
    EXPECT_TRUE(World::Instance().RemoveBlock(block.get(), true, 0.0f));
    EXPECT_EQ(TraversableBlock::TraversablePool().Count(), idle + 1) << "the visual went back to its pool";
    EXPECT_FALSE(visual->activeSelf());
    EXPECT_FALSE(block->TransformHandle);

    // The next walkable block reuses the parked visual.
    auto again = std::make_shared<TraversableBlock>(0, 0);
    EXPECT_EQ(again->CreateVisual(), visual);
    EXPECT_TRUE(visual->activeSelf());
}

// One parked visual handed from block to block: each time it carries its new block's text, down to
// the extremes of a signed column and an unsigned row.
TEST_F(BlockVisualTest, AReusedVisualIsRenamedAfterEachNewCell) {
    struct Case {
        int32_t x;
        uint32_t y;
        const char* name;
    };
    // The row 4000000000 would print as -294967296 if it passed through a signed 32-bit number.
    const Case cases[] = {
        {-7, 12, "TraversableBlock at -7, 12"},
        {123456, 4000000000u, "TraversableBlock at 123456, 4000000000"},
        {INT32_MIN, UINT32_MAX, "TraversableBlock at -2147483648, 4294967295"},
        {0, 0, "TraversableBlock at 0, 0"},
    };
    GameObject* first = nullptr;
    for (const Case& c : cases) {
        auto block = std::make_shared<TraversableBlock>(c.x, c.y);
        GameObject* visual = block->CreateVisual();
        ASSERT_NE(visual, nullptr);
        if (!first) first = visual;
        EXPECT_EQ(visual, first) << "the parked visual is reused";
        EXPECT_EQ(visual->name(), c.name);
        EXPECT_EQ(visual->name(), block->ToString());
        // Parking the visual at the end of each round is what lets the next block get the same
        // object; otherwise `first` would still be in use.
        EXPECT_TRUE(block->ReleaseInPool());
    }
}

TEST_F(BlockVisualTest, AVisualMadeOutsideThePoolIsDestroyedNotPooled) {
    auto block = std::make_shared<BreakableBlock>(0, 0, 1u);
    World::Instance().AddBlock(block);
    // Held by Ref, which turns false once the object is destroyed; a raw pointer could not be
    // tested after that.
    Ref<GameObject> visual = block->CreateVisual(true);
    ASSERT_TRUE(visual);
    const size_t idle = BreakableBlock::BreakablePool().Count();
    World::Instance().RemoveBlock(block.get(), true, 0.0f);
    RunFrames(1);
    EXPECT_FALSE(visual);
    EXPECT_EQ(BreakableBlock::BreakablePool().Count(), idle);
}

TEST_F(BlockVisualTest, ReuseCopiesTheRequestedTemplatesLookAndLogsAChildMismatch) {
    GameObject* normal3 = BlockTemplates::Get(BlockTemplate::Normal3);
    GameObject* normal5 = BlockTemplates::Get(BlockTemplate::Normal5);
    ASSERT_TRUE(normal3 && normal5);
    GameObject* instance = Instantiate(normal3);
    // The first argument is changed to look like the second. The sprite itself is shared with the
    // template, not copied.
    Block::initBlock(*instance, *normal5);
    EXPECT_EQ(instance->GetComponent<SpriteRenderer>()->sprite(), normal5->GetComponent<SpriteRenderer>()->sprite());
    Transform* child = instance->transform()->GetChild(0);
    EXPECT_EQ(child->localPosition().y, normal5->transform()->GetChild(0)->localPosition().y);

    // Get picks the template for the environment current at the call, so each switch comes right
    // before its Get. The last switch leaves Grass, the environment whose paths the crystal and
    // elevator tests expect.
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Ice;
    GameObject* iceFloating = BlockTemplates::Get(BlockTemplate::Floating);
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Grass;
    GameObject* grassFloating = BlockTemplates::Get(BlockTemplate::Floating);
    ASSERT_TRUE(iceFloating && grassFloating);
    EXPECT_EQ(iceFloating->name(), "Prefabs/Environments/Ice/FloatingBlock") << "templates follow the environment";
    GameObject* reused = Instantiate(grassFloating);
    // Cleared so that the last line must come from the call below. It gives the instance's child
    // count, 1, before the template's, 2.
    lines.clear();
    Block::initBlock(*reused, *iceFloating);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" 1 vs Prefabs/Environments/Ice/FloatingBlock 2"), std::string::npos) << lines.back();
}

TEST_F(BlockVisualTest, CrystalOverlayFollowsTheHitsLeft) {
    auto block = std::make_shared<BreakableBlock>(1, 1, 3u);
    World::Instance().AddBlock(block);
    GameObject* visual = block->CreateVisual();
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE(block->currentCrystal);
    EXPECT_EQ(block->currentCrystal->GetComponent<SpriteRenderer>()->sprite()->name(),
              "Prefabs/Environments/Grass/Crystal_3Hit");
    block->Break();
    ASSERT_TRUE(block->currentCrystal);
    EXPECT_EQ(block->currentCrystal->GetComponent<SpriteRenderer>()->sprite()->name(),
              "Prefabs/Environments/Grass/Crystal_2Hit");
    EXPECT_EQ(block->currentCrystal->transform()->parent(), visual->transform());
    // The pattern registered for crystals would supply a Crystal_1Hit as well, so the absent
    // overlay comes from the block's own rule and not from a missing template.
    block->Break();
    EXPECT_FALSE(block->currentCrystal) << "one hit left: no overlay";
}

TEST_F(BlockVisualTest, MissingTemplateMeansNoVisual) {
    auto coinless = std::make_shared<KeyBlock>(0, 0);  // no key template registered
    EXPECT_EQ(coinless->CreateVisual(), nullptr);
    auto coin = std::make_shared<CoinBlock>(0, 1);
    EXPECT_NE(coin->CreateVisual(), nullptr);
}

TEST_F(BlockVisualTest, PoolSkipsObjectsDestroyedWhileParked) {
    int made = 0;
    ObjectPool pool([&]() -> GameObject* {
        ++made;
        return GameObject::Create("pooled");
    });
    pool.Fill(2);
    GameObject* first = pool.Acquire();
    pool.Release(first);
    // Destroyed while parked in the pool. Acquire has to pass over it and give out the other
    // object made by Fill, so `made` stays at 2.
    DestroyImmediate(first);
    GameObject* next = pool.Acquire();
    EXPECT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(made, 2);
    // A pool without a maker yields null instead of calling an empty function.
    ObjectPool broken(nullptr);
    EXPECT_EQ(broken.Acquire(), nullptr);
}

TEST_F(BlockVisualTest, NoTrailMeansNoTrailObjects) {
    Player::CurrentTrail = Trail::None;
    GameObject* character = GameObject::Create("PlayerBlock");
    auto* trail = character->AddComponent<BTrailController>();
    RunFrames(1);
    trail->PlayMoveTrail(1);
    trail->PlayMoveTrail(-1);
    EXPECT_EQ(character->transform()->childCount(), 0);
    EXPECT_FALSE(trail->idleTrail);
}

TEST_F(BlockVisualTest, ElevatorRideSwapsTheIdleLookForTheMovingBase) {
    auto elevator = std::make_shared<ElevatorBlock>(3, 7);
    World::Instance().AddBlock(elevator);
    GameObject* idle = elevator->CreateVisual();
    ASSERT_NE(idle, nullptr);
    const size_t parked = ElevatorBlock::ElevatorPool().Count();
    // In this one call the idle look is parked, the block leaves the grid, and a new root with the
    // moving top under it is made, which is why `parked` is read before it.
    GameObject* moving = elevator->SetImageToBase();
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->name(), "Elevator_Moving");
    ASSERT_EQ(moving->transform()->childCount(), 1);
    // The "(Clone)" suffix shows that the child is a copy of the template, not the template
    // itself.
    EXPECT_EQ(moving->transform()->GetChild(0)->gameObject()->name(), "Prefabs/Environments/Grass/Elevator_MovingTop(Clone)");
    EXPECT_FALSE(World::Instance().Exists(3, 7)) << "the block leaves the grid";
    EXPECT_EQ(ElevatorBlock::ElevatorPool().Count(), parked + 1) << "the idle look went back to its pool";
    ASSERT_TRUE(elevator->TransformHandle);
    EXPECT_EQ(elevator->TransformHandle->name(), "ElevatorBlock");
    EXPECT_FLOAT_EQ(elevator->TransformHandle->transform()->position().x, 3.0f * 192.0f);
}

TEST_F(BlockVisualTest, HidingATurretKeepsItShownButDisablesItsHazard) {
    auto turret = std::make_shared<TurretBlock>(0, 0);
    GameObject* visual = turret->CreateVisual();
    ASSERT_NE(visual, nullptr);
    int disabled = 0;
    // The hook is static and captures locals of this test by reference, so the last line clears
    // it. Keep the checks in between as EXPECT: a failed ASSERT returns early and would leave the
    // hook referring to dead variables.
    TurretBlock::HazardDisabler = [&](GameObject& v) {
        EXPECT_EQ(&v, visual);
        ++disabled;
    };
    turret->SetActive(false);
    EXPECT_TRUE(visual->activeSelf());
    EXPECT_EQ(disabled, 1);
    auto plain = std::make_shared<TraversableBlock>(1, 0);
    GameObject* other = plain->CreateVisual();
    plain->SetActive(false);
    EXPECT_FALSE(other->activeSelf());
    TurretBlock::HazardDisabler = nullptr;
}

}  // namespace
}  // namespace gf
