#pragma once
// A small play field for the pickup tests: the real coin, key and crate-coin templates, a main
// camera, a HUD coin counter at a known screen point, the character far from everything, and the
// game state set to Gameplay.
#include <gtest/gtest.h>

#include <memory>

#include "hazards/Pickup.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "presentation/EnvironmentTemplates.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/GameplayCameraSettings.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf::testing {

class PickupTest : public EngineTest {
protected:
    static constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);

    void SetUp() override {
        EngineTest::SetUp();
        EnvironmentTemplates::Register();
        GameObject* cameraObject = GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform()->SetPosition(Vector3(0.0f, 0.0f, -10.0f));
        camera = cameraObject->AddComponent<Camera>();
        hud = GameObject::Create("CoinCounter");
        hud->SetTag("CoinHUD");
        hud->transform()->SetPosition(Vector3(500.0f, 900.0f, 0.0f));  // screen pixels
        player = MakeCharacter(-20, 0);
        player->TransformHandle->SetTag("Player");
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    }

    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto block = std::make_shared<T>(x, y, a...);
        World::Instance().AddBlock(block);
        return block;
    }
    // A pickup block in the grid with its visual made from the real template.
    template <class T>
    std::shared_ptr<T> PutWithVisual(int32_t x, uint32_t y) {
        auto block = Put<T>(x, y);
        EXPECT_NE(block->CreateVisual(), nullptr);
        return block;
    }
    // Puts the character's feet on the cell's floor (it stands in the cell).
    void StandIn(int32_t x, uint32_t y) {
        player->TransformHandle->transform()->SetPosition(PlayerBlock::PlayerToWorldSpace(x, y));
    }
    void StepAway() { StandIn(-20, 0); }
    Vector3 CounterWorldPoint() const {
        Vector3 screen = hud->transform()->position();
        screen.z = 0.0f;
        return camera->ScreenToWorldPoint(screen);
    }

    Camera* camera = nullptr;
    GameObject* hud = nullptr;
    std::shared_ptr<PlayerBlock> player;
};

}  // namespace gf::testing
