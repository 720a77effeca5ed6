// What the frame that first needs an environment's art and songs pays: decoding them inside the
// frame (synchronous Load) against taking what the loader thread decoded ahead of need
// (Prefetch, then the first Load once the decode has finished). Headless, baked assets.
//
//   build/bench_LoadingHitchBench
// Each iteration starts from an empty cache (Engine::Reset), so every figure is a first use;
// a fixed iteration count, since the untimed decode ahead dwarfs the timed part.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/BackgroundLoader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SpriteRegistry.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"

namespace {

using namespace gf;

constexpr const char* kSprite = "Sprites/Environments/Ice/Crate_01";
constexpr const char* kSong = "Audio/Ice/music_gameplay";

void Start() {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/loading";
    config.logLevel = LogLevel::Warning;
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    MediaRuntime::Install();
}

// The main thread's cost of the first use with nothing decoded ahead.
void FirstUseDecodedInTheFrame(benchmark::State& state) {
    Start();
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset();
        SpriteRegistry::Reset();  // the drawing layer's reset hook is not installed headless here
        SpriteRegistry::Prefetch("Sprites/NoSuchFolder/");  // the name scan is not what is measured
        state.ResumeTiming();
        benchmark::DoNotOptimize(SpriteRegistry::FindSprite(kSprite));
        benchmark::DoNotOptimize(Resources::Load<AudioClip>(kSong));
    }
    Engine::Shutdown();
}
BENCHMARK(FirstUseDecodedInTheFrame)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same first use once the loader thread has decoded both ahead of need.
void FirstUseAfterPrefetch(benchmark::State& state) {
    Start();
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Reset();
        SpriteRegistry::Reset();  // the drawing layer's reset hook is not installed headless here
        if (SpriteRegistry::atlasCount() != 0) {
            state.SkipWithError("the registry kept its atlases");
            break;
        }
        SpriteRegistry::Prefetch("Sprites/Environments/Ice/");
        Resources::Prefetch<AudioClip>(kSong);
        BackgroundLoader::WaitIdleFor(60000.0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SpriteRegistry::FindSprite(kSprite));
        benchmark::DoNotOptimize(Resources::Load<AudioClip>(kSong));
        state.PauseTiming();
        if (SpriteRegistry::atlasCount() == 0 || !Resources::Load<AudioClip>(kSong)->samples()) {
            state.SkipWithError("the prefetch did not give the atlas and the song");
            break;
        }
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(FirstUseAfterPrefetch)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
