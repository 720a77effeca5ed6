#pragma once
// Shared set-up of the incoming-block tests: a character at (0, 5) standing on plain ground at
// (0, 4) in the Gameplay state, the real templates (blocks and reticle, pictures optional), long
// told-apart sound clips, and a log of HandleIncomingBlockHitPlayer.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "generation/DifficultyManager.h"
#include "generation/IncomingBlockSpawner.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaFixtures.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"
#include "presentation/EnvironmentTemplates.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "support/WorldFixtures.h"
#include "world/BreakableBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf::testing {

class IncomingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
        EnvironmentTemplates::Register();
        BAudioManager::Instance();
        Put<TraversableBlock>(0, 4);
        character = MakeCharacter(0, 5);
        BGameStateManager::SetCurrentGameState(GameState::Gameplay);
        hitTimes.clear();
        hits = BIncomingBlockSpawner::HandleIncomingBlockHitPlayer.Subscribe([this] {
            hitTimes.push_back(Time::time());
        });
    }

    template <class T, class... A>
    std::shared_ptr<T> Put(int32_t x, uint32_t y, A... a) {
        auto b = std::make_shared<T>(x, y, a...);
        World::Instance().AddBlock(b);
        return b;
    }

    // Fill on both sides of the character at its own level: the assist stream never offers.
    void Walls() {
        Put<BreakableBlock>(-1, 5, 1u);
        Put<BreakableBlock>(1, 5, 1u);
    }

    // A record in force that allows (or not) incoming blocks at multiplier d.
    void UseRecord(bool incoming, float d) {
        SingleEnvironmentValues record;
        record.AllowedHazards.Incoming = incoming;
        record.AllowedHazards.IncomingDifficulty = d;
        GameObject::Create("DifficultyManager")->AddComponent<BDifficultyManager>()->GameDifficulty = {record};
        RunFrames(1);
    }

    // The spawner as the scene makes it, with sounds that can be told apart. Started (Start runs)
    // at the next frame.
    BIncomingBlockSpawner* MakeSpawner() {
        auto* spawner = GameObject::Create("IncomingBlockSpawner")->AddComponent<BIncomingBlockSpawner>();
        spawner->ReticlePrefab = Resources::LoadPrefab(BIncomingBlockSpawner::ReticlePath);
        auto clip = [](const char* name) { return mediatest::ConstantClip(0.1f, AudioClip::kFrequency / 2, name); };
        spawner->ReticuleAppearSound = clip("appear");
        spawner->ReticuleWarningSound = clip("warning");
        spawner->LandingSound = clip("landing");
        spawner->LaunchSounds = {clip("launch")};
        return spawner;
    }

    // Names of the effect sounds playing right now.
    static std::set<std::string> Playing() {
        std::set<std::string> out;
        for (BAudioType* t : GameObject::FindObjectsOfType<BAudioType>()) {
            AudioSource* s = t->GetComponent<AudioSource>();
            if (t->Type == AudioType::Sfx && s && s->isPlaying() && s->clip()) out.insert(s->clip()->name());
        }
        return out;
    }

    // Frames run until `done` or maxFrames; every sound heard meanwhile is added to `heard`.
    template <class Pred>
    bool RunListening(std::set<std::string>& heard, Pred done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            RunFrames(1);
            for (const std::string& name : Playing()) heard.insert(name);
        }
        return done();
    }

    std::shared_ptr<PlayerBlock> character;
    Subscription hits;
    std::vector<float> hitTimes;
};

}  // namespace gf::testing
