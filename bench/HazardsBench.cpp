// Hazards in steady play: a screenful of cycling spikes and turrets from the real templates and
// a projectile train sweeping above the character. Reports the cost of one frame and its heap
// allocations (steady play must allocate nothing).
#include <benchmark/benchmark.h>

#include <memory>

#include "generation/DifficultyManager.h"
#include "generation/SingleEnvironmentValues.h"
#include "hazards/ProjectileSpawner.h"
#include "platform/AllocCounter.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/headless/HeadlessBackend.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/PrefabCache.h"
#include "run/GameStateManager.h"
#include "world/Block.h"
#include "world/GameplayCameraSettings.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace {

using namespace gf;

constexpr float kBlock = static_cast<float>(GameplayCameraSettings::BlockSize);

// kinds: 1 spikes, 2 turrets, 4 a train.
void BuildHazardField(int kinds) {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/hazards";
    config.seed = 99;
    config.logLevel = LogLevel::Error;
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    EnvironmentTemplates::Register();

    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->transform()->SetPosition(Vector3(0.0f, 0.0f, -10.0f));

    GameObject* records = GameObject::Create("DifficultyManager");
    SingleEnvironmentValues record;
    // The braces fill AllowedHazards by position, so adding or reordering its fields changes what
    // this line sets without any name here to show it.
    record.AllowedHazards = AllowedHazards{true, 1.5f, true, 1.5f, false, 1.0f, true, 1.5f};
    records->AddComponent<BDifficultyManager>()->GameDifficulty = {record};

    // The character at the left edge, one column clear of every spike and beam.
    auto player = std::make_shared<PlayerBlock>(-3, 3, false);
    GameObject* visual = GameObject::Create("PlayerBlock");
    visual->SetTag("Player");
    // The trigger box is smaller than a cell, 0.55 of a block wide and 0.65 high, and scales with
    // the block size.
    visual->AddComponent<BoxCollider2D>(Vector2(0.55f * kBlock, 0.65f * kBlock))->isTrigger = true;
    visual->transform()->SetPosition(PlayerBlock::PlayerToWorldSpace(-3, 3));
    // The logical block and its visual are tied together here. Both were placed from the same cell
    // (-3, 3), so moving one means changing the other. Player and World then share this one block.
    player->TransformHandle = visual;
    Player::PlayerBlock = player;
    World::Instance().AddBlock(player);

    // Bit 1 of the mask: two rows of six. For i = 7 the column is 7 % 6 - 3 + 1 = -1 and the row
    // is 6 + 2 * 1 = 8. Columns run from -2 to 3, which leaves the character's column -3 empty.
    for (int i = 0; i < ((kinds & 1) ? 12 : 0); ++i) {
        GameObject* spikes = Instantiate(Resources::LoadPrefab("Prefabs/Hazards/Grass/Spikes"));
        spikes->transform()->SetPosition(Block::BlockSpaceToWorldSpace(i % 6 - 3 + 1, 6 + 2 * (i / 6)));
    }
    // Bit 2: six turrets along row 1, in the same columns -2 to 3.
    for (int i = 0; i < ((kinds & 2) ? 6 : 0); ++i) {
        GameObject* turret = Instantiate(Resources::LoadPrefab("Prefabs/Hazards/Grass/Turret"));
        turret->transform()->SetPosition(Block::BlockSpaceToWorldSpace(i - 3 + 1, 1));
    }
    // Filled for every mask, even without a spawner, and before the first frame runs.
    PrefabCache::CurrentCache = std::make_unique<PrefabCache::PrefabChunk>();
    PrefabCache::CurrentCache->Train = Resources::LoadPrefab("Prefabs/Hazards/Grass/ProjectileTrain");
    PrefabCache::CurrentCache->Slime = Resources::LoadPrefab("Prefabs/Hazards/Grass/Projectile");
    if (kinds & 4) GameObject::Create("ProjectileSpawner")->AddComponent<BProjectileSpawner>();

    // Set ahead of the warm-up, so those 1200 frames run in the same state as the timed ones.
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    // Every cycle has started and every pool and list has grown to its working size.
    for (int i = 0; i < 20 * 60; ++i) Engine::RunFrame();
}

void BM_HazardFieldFrame(benchmark::State& state) {
    BuildHazardField(static_cast<int>(state.range(0)));
    // Taken after the build and warm-up, so their allocations stay out of the figure.
    const uint64_t allocs0 = AllocCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
        Engine::RunFrame();
        ++frames;
    }
    // An average: 36 allocations over 3600 frames would show as 0.01, so a rare one still appears.
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCounter::count() - allocs0) / static_cast<double>(frames ? frames : 1);
    state.counters["trains"] = static_cast<double>(BHazardSpawner::horizontalSpawners.size());
    // The cache is static and would outlive this run, so it is released by hand, before the engine
    // is reset.
    PrefabCache::CurrentCache.reset();
    Engine::Reset();
}
// Arguments are masks: 7 = 1 + 2 + 4 combines all three kinds. The fixed count averages each over
// the same number of frames.
BENCHMARK(BM_HazardFieldFrame)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(2)->Arg(4)->Arg(7)->Iterations(3600);

}  // namespace
