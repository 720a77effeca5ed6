// The secret-room swap: a key door leads into a room and the room's door leads back to the
// climb exactly as it was (grid, visibility, trains, character, camera, environment).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "generation/EnvironmentManager.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "presentation/EnvironmentTemplates.h"
#include "run/GameStateManager.h"
#include "world/BreakableBlock.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/SpecialRoomSwap.h"
#include "world/TraversableBlock.h"
#include "world/World.h"
#include "world/transit/TransitFixture.h"

namespace gf {
namespace {

using testing::TransitTest;

// (block identity, column, row) of every block filed in a grid, in any order.
using Snapshot = std::set<std::tuple<const Block*, int32_t, uint32_t>>;

Snapshot Take(const World& world) {
    Snapshot s;
    for (int32_t x : world.ColumnOrder())
        for (const auto& [row, block] : world.Blocks().at(x)) s.emplace(block.get(), x, row);
    return s;
}

// Records where the camera is in LateUpdate. Made before any camera follower, so it runs first
// and sees the position the swap set, before the follower eases the camera on.
class CameraProbe : public Component {
public:
    void LateUpdate() override {
        if (Camera* camera = Camera::main()) seen = camera->transform()->position();
    }
    Vector3 seen{};
};

class SpecialRoomSwapTest : public TransitTest {
protected:
    // The climb: a floor under columns -1..3, breakables with visuals on it, one far breakable
    // without a visual, a turret, the character at (0, 1) and a locked door at (1, 1).
    void SetUp() override {
        TransitTest::SetUp();
        EnvironmentTemplates::Register();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition(Vector3(10.0f, 700.0f, -500.0f));
        probe = GameObject::Create("Probe")->AddComponent<CameraProbe>();
        for (int32_t x = -1; x <= 3; ++x) Shown(Put<TraversableBlock>(x, 0));
        Shown(Put<BreakableBlock>(-1, 1, 2u));
        Put<BreakableBlock>(3, 30, 1u);
        turret = Put<TurretBlock>(2, 1);
        Shown(turret);
        player = testing::MakeCharacter(0, 1);
        door = Put<DoorBlock>(1, 1, true);
        Shown(door)->AddComponent<SpriteRenderer>();
        for (int i = 0; i < 2; ++i) {
            GameObject* train = GameObject::Create("ProjectileTrain");
            train->AddComponent<BProjectileTrainGenerator>();
            trains.emplace_back(train);
        }
        EnvironmentManager::CurrentEnvironment = GameEnvironment::Ice;
        Player::SetKeyCount(1);
        RunFrames(1);
    }
    static GameObject* Shown(const std::shared_ptr<Block>& block) {
        GameObject* visual = GameObject::Create(block->ClassName());
        visual->SetTag(Block::BlockTag);
        visual->transform()->SetPosition(Block::BlockSpaceToWorldSpace(block->x, block->y));
        block->TransformHandle = visual;
        return visual;
    }
    bool DoorVisible() const {
        return door->TransformHandle->GetComponent<SpriteRenderer>()->isVisible;
    }
    // Steps onto the door; `before` is the climb as the fade starts (the character on the
    // door's cell), `arrival` the camera on the frame the room is ready.
    void EnterRoom() {
        Player::MoveRight();
        ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Transition; }));
        before = Take(World::Instance());
        camBefore = Camera::main()->transform()->position();
        ASSERT_TRUE(RunUntil([] { return World::InSpecial && BGameStateManager::CurrentGameState() == GameState::Gameplay; }));
        arrival = probe->seen;
    }

    std::shared_ptr<PlayerBlock> player;
    std::shared_ptr<DoorBlock> door;
    std::shared_ptr<TurretBlock> turret;
    std::vector<Ref<GameObject>> trains;
    CameraProbe* probe = nullptr;
    Snapshot before;
    Vector3 camBefore{}, arrival{};
};

TEST_F(SpecialRoomSwapTest, AKeyDoorLeadsIntoARoomWithTheClimbPutAside) {
    std::vector<std::pair<std::string, double>> reported;
    SpecialRoomSwap::ReportAchievement = [&](std::string_view id, double percent) {
        reported.emplace_back(std::string(id), percent);
    };
    const World* climb = &World::Instance();
    EnterRoom();
    EXPECT_EQ(reported, (std::vector<std::pair<std::string, double>>{{"AchFirstSecretRoom", 100.0}}));

    EXPECT_EQ(SpecialRoomSwap::mainWorld.get(), climb);
    EXPECT_NE(&World::Instance(), climb);
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Secret);
    EXPECT_EQ(EnvironmentManager::ReturnEnvAfterSecret, GameEnvironment::Ice);
    EXPECT_EQ(SpecialRoomSwap::worldX, 1);
    EXPECT_EQ(SpecialRoomSwap::worldY, 1);

    // The character stands on the room's entry door, which counts as used.
    auto entry = SpecialRoomSwap::FindEntryDoor(World::Instance());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(player->x, entry->x);
    EXPECT_EQ(player->y, entry->y);
    EXPECT_TRUE(entry->HasBeenEntered);
    EXPECT_EQ(transit->doorInSpecial, entry);
    EXPECT_EQ(World::Instance().Item(entry->x, entry->y), entry.get()) << "the character is not in the room's grid";

    // The climb's visuals are hidden (the turret stays shown, its hazard off), so are the trains
    // and the door the character came through.
    for (const auto& [block, x, y] : before) {
        if (block == player.get() || !block->TransformHandle) continue;
        EXPECT_EQ(block->TransformHandle->activeSelf(), block == turret.get()) << block->ToString();
    }
    for (const auto& t : trains) EXPECT_FALSE(t->activeSelf());
    EXPECT_FALSE(DoorVisible());
    // Every room block has its own visual (never pooled) under "specialWorldParent".
    ASSERT_TRUE(SpecialRoomSwap::parentForSpecial);
    EXPECT_EQ(SpecialRoomSwap::parentForSpecial->name(), "specialWorldParent");
    for (const auto& b : World::Instance().AllBlocksSet()) {
        ASSERT_TRUE(b->TransformHandle) << b->ToString();
        EXPECT_EQ(b->poolHandle, nullptr) << b->ToString();
        EXPECT_EQ(b->TransformHandle->transform()->parent(), SpecialRoomSwap::parentForSpecial->transform());
    }

    // The camera looks at the character's cell from 200 units in front.
    const Vector3 cell = Block::BlockSpaceToWorldSpace(player->x, player->y);
    EXPECT_FLOAT_EQ(arrival.x, cell.x);
    EXPECT_FLOAT_EQ(arrival.y, cell.y);
    EXPECT_FLOAT_EQ(arrival.z, cell.z - 200.0f);

    // A second entry while inside changes nothing.
    const World* room = &World::Instance();
    RoutineRunner::Instance().StartRoutine(SpecialRoomSwap::CreateSpecialRoomWorld());
    RunFrames(20);
    EXPECT_EQ(&World::Instance(), room);
    EXPECT_EQ(SpecialRoomSwap::mainWorld.get(), climb);
}

TEST_F(SpecialRoomSwapTest, TheRoomDoorBringsTheClimbBackExactlyAsItWas) {
    const World* climb = &World::Instance();
    EnterRoom();
    // A train destroyed while inside is skipped on the way out.
    Destroy(trains[0].get());
    RunFrames(1);

    // Out through the room's other door.
    std::shared_ptr<DoorBlock> exit;
    for (const auto& b : World::Instance().AllBlocksSet())
        if (b->kind() == BlockKind::Door && b != transit->doorInSpecial) exit = std::static_pointer_cast<DoorBlock>(b);
    ASSERT_NE(exit, nullptr);
    transit->engageEnterableBlock(*exit);
    EXPECT_EQ(BGameStateManager::CurrentGameState(), GameState::Transition);
    ASSERT_TRUE(RunUntil([] { return !World::InSpecial; }));
    const Vector3 cam = probe->seen;
    ASSERT_TRUE(RunUntil([] { return BGameStateManager::CurrentGameState() == GameState::Gameplay; }));

    EXPECT_EQ(&World::Instance(), climb);
    EXPECT_EQ(SpecialRoomSwap::mainWorld, nullptr);
    EXPECT_EQ(Take(World::Instance()), before);
    for (const auto& [block, x, y] : before) {
        if (block == player.get() || !block->TransformHandle) continue;
        EXPECT_TRUE(block->TransformHandle->activeSelf()) << block->ToString();
    }
    EXPECT_EQ(player->x, 1);
    EXPECT_EQ(player->y, 1u);
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Ice);
    EXPECT_FLOAT_EQ(cam.x, camBefore.x);
    EXPECT_FLOAT_EQ(cam.y, camBefore.y);
    EXPECT_FLOAT_EQ(cam.z, camBefore.z);
    EXPECT_FALSE(trains[0]);
    EXPECT_TRUE(trains[1]->activeSelf());
    EXPECT_TRUE(DoorVisible());
    EXPECT_FALSE(SpecialRoomSwap::parentForSpecial) << "the room's visuals are gone";

    // Play goes on in the climb: a step right lands on the turret's top.
    Player::MoveRight();
    RunUntilIdle();
    EXPECT_EQ(player->x, 2);
}

TEST_F(SpecialRoomSwapTest, TearingTheRunDownInsideARoomRestoresTheClimbFirst) {
    const World* climb = &World::Instance();
    EnterRoom();
    ASSERT_TRUE(BGameStateManager::Services.DestroySpecialRoomWorld);
    RoutineRunner::Instance().StartRoutine(BGameStateManager::Services.DestroySpecialRoomWorld());
    ASSERT_TRUE(RunUntil([] { return !World::InSpecial; }));
    EXPECT_EQ(&World::Instance(), climb);
    EXPECT_EQ(Take(World::Instance()), before);

    // Leaving again with no room shown does nothing.
    RoutineRunner::Instance().StartRoutine(SpecialRoomSwap::DestroySpecialRoomWorld());
    RunFrames(3);
    EXPECT_EQ(&World::Instance(), climb);
    EXPECT_EQ(Take(World::Instance()), before);
}

}  // namespace
}  // namespace gf
