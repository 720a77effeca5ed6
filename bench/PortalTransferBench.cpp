// Portal transfers, whole game: the "Gameplay" scene played headless by the autoplay bot until it
// has gone through kTransfers portals (the crane, the reel, the old world torn down, the next
// world generated on top, the fly-in). Every frame of a transfer, and of the two seconds of play
// after it (the new world's rows still being made as the character climbs), is timed; the
// target is 8 ms of game work for every one of them, so the figures that matter are
// transfer_game_ms_max and transfer_game_ms_p99 (game work: steps 1-9 of the frame, without
// drawing) and frames_over_8ms (want 0). The same with drawing is given as *_total_*.
//
// A transfer starts with the frame in which the portal is entered and ends when the state is
// back to Gameplay. worst_frame_offset tells which frame of its transfer the worst one was (0:
// the frame of the entry), to find the step responsible.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/RunStats.h"
#include "generation/ChunkGenerator.h"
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

constexpr uint32_t kTransfers = 4;
constexpr int kMaxFrames = 600 * 60;  // give up after ten minutes of game time
constexpr int kAfterFrames = 120;     // frames of play timed after each transfer
constexpr double kTargetMs = 8.0;

// Nearest-rank percentile of `v` (sorted in place); 0 when empty.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(v.size()))));
    return v[std::min(rank, v.size()) - 1];
}

void BM_PortalTransfersWithTheBot(benchmark::State& state) {
    std::vector<double> game, total;
    game.reserve(size_t(kTransfers) * 1200);
    total.reserve(size_t(kTransfers) * 1200);
    uint32_t transfers = 0;
    int worstOffset = -1;
    double worst = 0.0;
    for (auto _ : state) {
        EngineConfig config;
        config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/portal-transfer";
        config.seed = 1;
        config.logLevel = LogLevel::Error;
        if (!Engine::Init(config, std::make_unique<HeadlessBackend>())) {
            state.SkipWithError("engine did not start");
            return;
        }
        InstallGameplay();
        ChunkGenerator::GenerateTutorial = false;
        SaveLoadManager::Save();
        ChunkGenerator::GenerateTutorial = true;
        SceneManager::LoadScene("Gameplay");
        BAutoPlay::Launch(1);

        // -1: not in a transfer; else frames since the entry. after: timed frames of play left.
        int offset = -1;
        int after = 0;
        uint32_t seen = 0;
        for (int frame = 0; frame < kMaxFrames && transfers < kTransfers; ++frame) {
            Engine::RunFrame();
            const bool entered = RunStats::portalsTaken() != seen;
            seen = RunStats::portalsTaken();
            if (entered) offset = 0;
            if (offset < 0 && after == 0) continue;
            const FrameTiming& t = Engine::lastFrameTiming();
            game.push_back(t.gameMs);
            total.push_back(t.totalMs);
            if (t.gameMs > worst) {
                worst = t.gameMs;
                worstOffset = offset >= 0 ? offset : -after;
            }
            if (offset >= 0) {
                ++offset;
                if (!entered && BGameStateManager::CurrentGameState() != GameState::Transition) {
                    offset = -1;
                    after = kAfterFrames;
                    ++transfers;
                }
            } else {
                --after;
            }
        }
        MediaRuntime::Shutdown();
        Engine::Shutdown();
    }
    if (transfers == 0) {
        state.SkipWithError("the bot passed no portal");
        return;
    }
    const auto over = double(std::count_if(game.begin(), game.end(), [](double ms) { return ms > kTargetMs; }));
    state.counters["transfers"] = benchmark::Counter(double(transfers));
    state.counters["timed_frames"] = benchmark::Counter(double(game.size()));
    state.counters["frames_over_8ms"] = benchmark::Counter(over);
    state.counters["worst_frame_offset"] = benchmark::Counter(double(worstOffset));
    state.counters["transfer_game_ms_max"] = benchmark::Counter(*std::max_element(game.begin(), game.end()));
    state.counters["transfer_total_ms_max"] = benchmark::Counter(*std::max_element(total.begin(), total.end()));
    state.counters["transfer_game_ms_p99"] = benchmark::Counter(Percentile(game, 99.0));
    state.counters["transfer_total_ms_p99"] = benchmark::Counter(Percentile(total, 99.0));
    state.counters["transfer_game_ms_median"] = benchmark::Counter(Percentile(game, 50.0));
}
BENCHMARK(BM_PortalTransfersWithTheBot)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
