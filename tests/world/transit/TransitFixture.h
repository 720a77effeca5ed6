#pragma once
// A small climbing scene for the transit tests: the input manager with BTransit on it (which
// routes the move hooks), blocks placed by hand and a character with a hand-built visual.
#include <memory>

#include "platform/AnimationClip.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "run/GameStateManager.h"
#include "world/InputManager.h"
#include "world/PlayGate.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf::testing {

class TransitTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* holder = GameObject::Create("InputManager");
        input = holder->AddComponent<BInputManager>();
        transit = holder->AddComponent<BTransit>();
        // As the game state manager installs it: moves only in Tutorial and Gameplay.
        PlayGate::PlayerAllowedToPlay = [] { return BGameStateManager::PlayerAllowedToPlay(); };
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    }
    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        World::Instance().AddBlock(b);
        return b;
    }
    // Frames until no action is current and nothing waits (bounded).
    void RunUntilIdle(int maxFrames = 900) {
        for (int i = 0; i < maxFrames && (input->HasCurrentAction() || input->HasQueuedInput()); ++i) RunFrames(1);
    }
    // A visual for a portal: the root and its first child, the button, whose animator takes
    // the "Depress" trigger.
    static GameObject* MakePortalVisual(Block& portal) {
        GameObject* root = GameObject::Create("PortalPrefab");
        GameObject* button = GameObject::Create("Button", root->transform());
        auto* animator = button->AddComponent<Animator>();
        animator->AddState(MakeClip("Idle", 1, true), "Idle");
        animator->AddState(MakeClip("Depress", 3, false), "Depress");
        animator->AddTransition("", "Depress", "Depress");
        root->transform()->SetPosition(Block::BlockSpaceToWorldSpace(portal.x, portal.y));
        portal.TransformHandle = root;
        return root;
    }
    static bool ButtonPressed(GameObject* portalVisual) {
        auto* animator = portalVisual->transform()->GetChild(0)->gameObject()->GetComponent<Animator>();
        return animator->IsTriggerSet("Depress") || animator->IsInState("Depress");
    }

    BInputManager* input = nullptr;
    BTransit* transit = nullptr;
};

}  // namespace gf::testing
