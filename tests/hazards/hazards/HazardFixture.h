#pragma once
// Shared set-up of the hazard tests: a camera looking at a character tagged "Player" in the
// Gameplay state, a counter of HandleHazardHitPlayer, and hand-built hazard pieces (no assets).
#include <memory>
#include <string>

#include "generation/DifficultyManager.h"
#include "hazards/Hazard.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/GameplayCameraSettings.h"

namespace gf::testing {

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);

class HazardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        camera = GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        character = MakeCharacter(0, 5);
        characterObject()->SetTag("Player");
        const Vector3 feet = characterObject()->transform()->position();
        camera->transform()->SetPosition(Vector3(feet.x, feet.y, -10.0f));
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
        hits = BHazard::HandleHazardHitPlayer.Subscribe([this](GameObject* hazard) {
            ++hitCount;
            lastHazard = hazard;
        });
    }

    GameObject* characterObject() const { return character->TransformHandle.get(); }
    Vector3 feet() const { return characterObject()->transform()->position(); }

    // A record in force with the given multipliers (made and started before the hazards).
    void UseRecord(AllowedHazards hazards) {
        GameObject* go = GameObject::Create("DifficultyManager");
        SingleEnvironmentValues record;
        record.AllowedHazards = hazards;
        go->AddComponent<BDifficultyManager>()->GameDifficulty = {record};
        RunFrames(1);
    }

    // A spike strip as the templates make it: a picture, the five clips at 12 fps (Extend and
    // Retract 4 frames: 1/3 s each), a trigger box over the half block above `foot`.
    GameObject* MakeSpikes(Vector3 foot) {
        GameObject* strip = GameObject::Create("Spikes");
        strip->transform()->SetPosition(foot);
        strip->AddComponent<SpriteRenderer>(MakeClip("pic", 1, true)->frames[0]);
        auto* animator = strip->AddComponent<Animator>();
        animator->AddState(MakeClip("DownHold", 1, true), "DownHold");
        animator->AddState(MakeClip("Rattle", 4, true), "Rattle");
        animator->AddState(MakeClip("Extend", 4, false), "Extend");
        animator->AddState(MakeClip("UpHold", 2, true), "UpHold");
        animator->AddState(MakeClip("Retract", 4, false), "Retract");
        auto* box = strip->AddComponent<BoxCollider2D>(Vector2(0.8f * kBlock, 0.5f * kBlock));
        box->isTrigger = true;
        box->offset = Vector2(0.0f, 0.25f * kBlock);
        return strip;
    }

    GameObject* camera = nullptr;
    std::shared_ptr<PlayerBlock> character;
    Subscription hits;
    int hitCount = 0;
    GameObject* lastHazard = nullptr;
};

}  // namespace gf::testing
