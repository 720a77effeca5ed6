// One decision of the autoplay bot on a generated first world: reading the grid around the
// character (the look-ahead window and the wide window), building the reach map and searching
// the 2^8 tap sequences. The bot decides at most once per tap (a few times a second), inside a
// frame, so a decision should stay well under a millisecond and allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/RoutePlanner.h"
#include "generation/SingleEnvironmentValues.h"
#include "generation/WorldDump.h"
#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace {

using namespace gf;

bool EnsureWorld() {
    static const bool ready = [] {
        EngineConfig config;
        config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/autoplay";
        config.seed = 4242;
        config.logLevel = LogLevel::Warning;
        Engine::Init(config, std::make_unique<HeadlessBackend>());
        const std::vector<SingleEnvironmentValues> records = DifficultyData::Load();
        return !records.empty() && WorldDump::GenerateFirstWorld(records.back(), false).ok && Player::PlayerBlock;
    }();
    return ready;
}

void BM_BotDecision(benchmark::State& state) {
    if (!EnsureWorld()) {
        state.SkipWithError("no world generated");
        return;
    }
    const int32_t x = Player::PlayerBlock->x;
    const int32_t y = static_cast<int32_t>(Player::PlayerBlock->y);
    auto snapshot = std::make_unique<GridSnapshot>();
    auto wide = std::make_unique<WideGrid>();
    auto reach = std::make_unique<ReachMap>();
    PlannerView view;
    view.deathRow = float(y) + 0.5f - view.halfScreenRows;
    view.creepRowsPerSecond = 0.5f;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = AllocCounter::count();
        snapshot->Capture(World::Instance(), x, y);
        wide->Capture(World::Instance(), x, y);
        reach->Build(*wide, view);
        const PlanResult plan = RoutePlanner::Choose(*snapshot, *reach, x, y, view);
        benchmark::DoNotOptimize(plan.value);
        allocations += AllocCounter::count() - before;
    }
    state.counters["allocations_per_decision"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_BotDecision)->Unit(benchmark::kMicrosecond);

}  // namespace
