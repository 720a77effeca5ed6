// Steady play, whole game: the "Gameplay" scene played headless by the autoplay bot for five
// minutes of game time (three or four runs: climbing, breaking, collecting, hazards firing, the
// camera creeping, deaths and restarts). Steady play must make no heap allocation at all, so the
// figure that matters is allocations_per_steady_frame (want 0).
//
// A frame counts as steady when the run is in state Gameplay both before and after it. Frames of
// the loading sequence, the countdown, a death and a restart (world generation, pool fills, the
// scene load) are counted apart as other_frames; their allocations are allowed.
//
// Hunting a regression: run with GF_ALLOC_TRACE=/tmp/trace.txt and every allocation made in a
// steady frame is written with its call stack (see AllocCounter.h), e.g.
//   GF_ALLOC_TRACE=/tmp/t.txt build/bench_SteadyPlayBench
//   then symbolize a line with: addr2line -f -C -i -e build/bench_SteadyPlayBench <addresses>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "generation/ChunkGenerator.h"
#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/EnvironmentTemplates.h"
#include "presentation/WorldRenderer.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"

namespace {

using namespace gf;

constexpr int kFrames = 300 * 60;

void BM_SteadyPlayWithTheBot(benchmark::State& state) {
    uint64_t steadyFrames = 0, steadyAllocations = 0, worstSteady = 0;
    uint64_t otherFrames = 0, otherAllocations = 0;
    for (auto _ : state) {
        EngineConfig config;
        config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/steady-play";
        config.seed = 1;
        config.logLevel = LogLevel::Error;
        if (!Engine::Init(config, std::make_unique<HeadlessBackend>())) {
            state.SkipWithError("engine did not start");
            return;
        }
        InstallGameplay();
        // A player past the tutorial, so every run creeps and fires hazards.
        ChunkGenerator::GenerateTutorial = false;
        SaveLoadManager::Save();
        ChunkGenerator::GenerateTutorial = true;
        SceneManager::LoadScene("Gameplay");
        BAutoPlay::Launch(1);

        for (int frame = 0; frame < kFrames; ++frame) {
            const bool playingBefore = BGameStateManager::CurrentGameState() == GameState::Gameplay;
            if (playingBefore && AllocCounter::isTraceAvailable()) {
                char note[32];
                std::snprintf(note, sizeof(note), "frame %d", frame);
                AllocCounter::TraceNote(note);
            }
            AllocCounter::SetTracing(playingBefore);
            const uint64_t before = AllocCounter::count();
            Engine::RunFrame();
            const uint64_t made = AllocCounter::count() - before;
            AllocCounter::SetTracing(false);
            if (playingBefore && BGameStateManager::CurrentGameState() == GameState::Gameplay) {
                ++steadyFrames;
                steadyAllocations += made;
                if (made > worstSteady) worstSteady = made;
            } else {
                ++otherFrames;
                otherAllocations += made;
            }
        }
        MediaRuntime::Shutdown();
        Engine::Shutdown();
    }
    state.counters["steady_frames"] = benchmark::Counter(double(steadyFrames));
    state.counters["allocations_per_steady_frame"] =
        benchmark::Counter(steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0.0);
    state.counters["worst_steady_frame_allocations"] = benchmark::Counter(double(worstSteady));
    state.counters["other_frames"] = benchmark::Counter(double(otherFrames));
    state.counters["allocations_per_other_frame"] =
        benchmark::Counter(otherFrames ? double(otherAllocations) / double(otherFrames) : 0.0);
}
BENCHMARK(BM_SteadyPlayWithTheBot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
