// The world renderer over the hardest difficulty record: how many frames bringing a world to life
// takes and its longest frame (generation, pool prefills, the first sweep), then the steady-state
// cost of the visibility sweep that every move restarts (time and heap allocations per frame),
// and one pooled hand-out and return.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/SingleEnvironmentValues.h"
#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/ObjectPool.h"
#include "presentation/WorldRenderer.h"
#include "world/InputManager.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace {

using namespace gf;
using Clock = std::chrono::steady_clock;

void StartEngine() {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/renderer";
    config.seed = 4242;
    config.logLevel = LogLevel::Warning;
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    EnvironmentTemplates::Register();
    BWorldRenderer::Register();
}

// Builds the last (hardest) record's first world through the difficulty manager and runs frames
// until the renderer is live. Returns the frames taken; `longestMs` gets the worst frame.
int BringWorldToLife(double& longestMs) {
    ChunkGenerator::GenerateTutorial = false;
    ChunkGenerator::SemanticZeroPoint = 0;
    std::vector<SingleEnvironmentValues> records = DifficultyData::Load();
    GameObject* holder = GameObject::Create("DifficultyManager");
    auto* manager = holder->AddComponent<BDifficultyManager>();
    manager->GameDifficulty = {records.back()};
    int frames = 0;
    longestMs = 0.0;
    while (frames < 600 && !(BWorldRenderer::Instance() && BWorldRenderer::Instance()->IsLive())) {
        const auto t0 = Clock::now();
        Engine::RunFrame();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++frames;
    }
    return frames;
}

void BM_BringWorldToLife(benchmark::State& state) {
    double longest = 0.0, frames = 0.0, blocks = 0.0;
    for (auto _ : state) {
        StartEngine();
        double ms = 0.0;
        frames = BringWorldToLife(ms);
        longest = std::max(longest, ms);
        blocks = static_cast<double>(World::Instance().AllBlocksSet().size());
        Engine::Reset();
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest;
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_BringWorldToLife)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of the sweep a move restarts, once every block near the character has its visual.
void BM_VisibilitySweepFrame(benchmark::State& state) {
    StartEngine();
    double ignored = 0.0;
    BringWorldToLife(ignored);
    for (int i = 0; i < 60; ++i) Engine::RunFrame();  // prefills and the first sweep finish
    Block* target = World::Instance().Item(Player::PlayerBlock->x, Player::PlayerBlock->y - 1);
    // One warm-up sweep so every later one finds its routine frame and visuals made.
    BInputManager::HandleBeforePlayerMoved.Invoke(target);
    for (int i = 0; i < 60; ++i) Engine::RunFrame();
    uint64_t allocs = 0, sweepFrames = 0;
    int frameInSweep = 0;
    for (auto _ : state) {
        if (frameInSweep == 0) BInputManager::HandleBeforePlayerMoved.Invoke(target);
        const uint64_t before = AllocCounter::count();
        Engine::RunFrame();
        allocs += AllocCounter::count() - before;
        ++sweepFrames;
        frameInSweep = (frameInSweep + 1) % 12;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<uint64_t>(1, sweepFrames));
    Engine::Reset();
}
BENCHMARK(BM_VisibilitySweepFrame)->Unit(benchmark::kMicrosecond);

void BM_PoolAcquireRelease(benchmark::State& state) {
    StartEngine();
    ObjectPool pool([] { return GameObject::Create("pooled"); });
    pool.Fill(64);
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::count();
        GameObject* item = pool.Acquire();
        pool.Release(item);
        allocs += AllocCounter::count() - before;
    }
    state.counters["allocs_per_pair"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_PoolAcquireRelease);

}  // namespace
