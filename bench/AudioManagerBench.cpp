// The audio manager in steady play: a move sound every few frames and a break sound now and
// then over a song and an ambience loop, headless. Reports the game work per frame and the heap
// allocations per frame, which must be 0 once the pool of audio objects is warm.
//
//   build/bench_AudioManagerBench
// Counters: "allocs_per_frame" over the timed loop; "pooled_objects" = audio objects the
// manager holds at the end (the pool must not grow in steady play).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"
#include "presentation/AudioManager.h"

namespace {

using namespace gf;

std::shared_ptr<AudioClip> Clip(float value, double seconds) {
    return std::make_shared<AudioClip>("bench", 1, std::vector<float>(size_t(seconds * AudioClip::kFrequency), value));
}

void SteadyPlay(benchmark::State& state) {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/audio";
    config.seed = 4242;
    config.logLevel = LogLevel::Warning;
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    MediaRuntime::Install();

    BAudioManager* audio = BAudioManager::Instance();
    // Clips in memory, so the loop measures the manager and not the decoder.
    auto move = Clip(0.05f, 0.2);
    audio->MoveSoundsDefault = {move, move, move};
    audio->BreakSoundsBlock = {Clip(0.05f, 0.4)};
    audio->StartRoutine(audio->PlayMusic(Clip(0.1f, 4.0), Clip(0.1f, 1.0), 0.85f, 1.0f));
    audio->PlayAmbience(Clip(0.02f, 2.0));

    int frame = 0;
    auto step = [&] {
        if (frame % 6 == 0) audio->PlayRandomDefaultMoveSFX();
        if (frame % 40 == 0) audio->PlayRandomBlockBreakSFX();
        Engine::RunFrame();
        ++frame;
    };
    for (int i = 0; i < 600; ++i) step();  // warm: pool, voices, routine frames, mixer blocks

    const uint64_t before = AllocCounter::count();
    int64_t frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    const uint64_t allocations = AllocCounter::count() - before;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["pooled_objects"] = double(audio->pooledObjectCount());
    Engine::Reset();
}
BENCHMARK(SteadyPlay)->Unit(benchmark::kMicrosecond);

}  // namespace
