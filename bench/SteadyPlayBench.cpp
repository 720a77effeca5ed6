// Steady play, whole game: the "Gameplay" scene played headless by the autoplay bot for five
// minutes of game time (several runs: climbing, breaking, collecting, hazards firing, the camera
// creeping, deaths and restarts), once from the first difficulty record and once with every run
// starting in the hardest one (every hazard allowed, the most crystals, spikes and turrets).
// Steady play must make no heap allocation at all, so the figures that matter are
// allocations_per_steady_frame and worst_steady_frame_allocations (want 0 for both).
//
// Steady is what --stats calls "steady_play" (Stats.h): a frame that starts and ends in state
// Gameplay with no world generation, pool fill, save or room swap under way. Everything else is
// counted apart, by the game state the frame ended in (loading, countdown, transition for the
// portal and door transfers, dead and the restart) and by the work under way; those may allocate.
//
// Hunting a regression: run with GF_ALLOC_TRACE=/tmp/trace.txt and every allocation made in a
// frame that starts in play is written with its call stack (Stats turns the trace on, see
// AllocCounter.h); a frame that turns out not to be steady is followed by "# not steady", e.g.
//   GF_ALLOC_TRACE=/tmp/t.txt build/bench_SteadyPlayBench
//   then symbolize a line with: addr2line -f -C -i -e build/bench_SteadyPlayBench <addresses>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/AutoPlay.h"
#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Stats.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/MediaRuntime.h"
#include "progression/SaveLoadManager.h"
#include "run/GameState.h"
#include "run/GameStateManager.h"
#include "run/GameplayScene.h"

namespace {

using namespace gf;

constexpr int kFrames = 300 * 60;
constexpr size_t kStates = 16;

struct PlayFigures {
    Stats::SteadyPlay steady;
    std::array<Stats::WorkFrames, kUnsteadyWorkKinds> work{};
    // Frames that are not steady, by the state they ended in.
    std::array<uint64_t, kStates> otherFrames{}, otherAllocations{};
    int32_t lastRecord = -1;
};

// Plays kFrames with the bot; startRecord as --difficulty (nullopt: the first record).
bool PlayWithTheBot(std::optional<int32_t> startRecord, PlayFigures& out) {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/steady-play";
    config.seed = 1;
    config.logLevel = LogLevel::Error;
    if (!Engine::Init(config, std::make_unique<HeadlessBackend>())) return false;
    // The second play of a process starts from nothing too (class-wide holders, the stats).
    Engine::Reset();
    InstallGameplay();
    // A player past the tutorial, so every run creeps and fires hazards.
    ChunkGenerator::GenerateTutorial = false;
    SaveLoadManager::Save();
    ChunkGenerator::GenerateTutorial = true;
    BDifficultyManager::StartRecord = startRecord;
    SceneManager::LoadScene("Gameplay");
    BAutoPlay::Launch(1);

    for (int frame = 0; frame < kFrames; ++frame) {
        Engine::RunFrame();
        if (!Stats::wasLastFrameSteady()) {
            const size_t s = static_cast<size_t>(BGameStateManager::CurrentGameState()) % kStates;
            ++out.otherFrames[s];
            out.otherAllocations[s] += Engine::lastFrameTiming().allocations;
        }
        if (const BDifficultyManager* d = BDifficultyManager::Instance()) out.lastRecord = d->CurrentIndex();
    }
    out.steady = Stats::steadyPlay();
    for (size_t k = 0; k < kUnsteadyWorkKinds; ++k) out.work[k] = Stats::workFrames(static_cast<UnsteadyWork>(k));
    MediaRuntime::Shutdown();
    Engine::Shutdown();
    return true;
}

void Report(benchmark::State& state, const PlayFigures& f) {
    state.counters["steady_frames"] = double(f.steady.frames);
    state.counters["allocations_per_steady_frame"] = f.steady.mean();
    state.counters["worst_steady_frame_allocations"] = double(f.steady.maxAllocations);
    state.counters["steady_frames_with_allocations"] = double(f.steady.framesWithAllocations);
    for (size_t s = 0; s < kStates; ++s) {
        if (!f.otherFrames[s]) continue;
        const std::string name = GameStateName(static_cast<GameState>(s));
        state.counters["other_" + name + "_frames"] += double(f.otherFrames[s]);
        state.counters["other_" + name + "_allocations"] += double(f.otherAllocations[s]);
    }
    const char* workNames[kUnsteadyWorkKinds] = {"world_generation", "pool_fill", "save", "room_swap"};
    for (size_t k = 0; k < kUnsteadyWorkKinds; ++k) {
        state.counters[std::string(workNames[k]) + "_frames"] = double(f.work[k].frames);
        state.counters[std::string(workNames[k]) + "_allocations"] = double(f.work[k].allocations);
    }
    state.counters["last_record"] = double(f.lastRecord);
}

void BM_SteadyPlayWithTheBot(benchmark::State& state) {
    PlayFigures figures;
    for (auto _ : state) {
        figures = {};
        if (!PlayWithTheBot(std::nullopt, figures)) {
            state.SkipWithError("engine did not start");
            return;
        }
    }
    Report(state, figures);
}
BENCHMARK(BM_SteadyPlayWithTheBot)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every run in the hardest record: all hazards allowed, the densest crystals, spikes and turrets,
// the fastest creep. The pools' prefills must cover it.
void BM_SteadyPlayInTheHardestRecord(benchmark::State& state) {
    PlayFigures figures;
    for (auto _ : state) {
        figures = {};
        if (!PlayWithTheBot(BDifficultyManager::HardestRecord, figures)) {
            state.SkipWithError("engine did not start");
            return;
        }
    }
    Report(state, figures);
}
BENCHMARK(BM_SteadyPlayInTheHardestRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
