// Generating one world for each difficulty record: wall time, blocks made, frames spanned, the
// frame the generation starts in (base, tree and every chunk's blocks) and the longest frame of
// the generation routine. Target: that first frame under 2 ms for the largest record.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "generation/SingleEnvironmentValues.h"
#include "generation/WorldDump.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/AllocCounter.h"
#include "platform/AnimationClip.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "world/BreakableBlock.h"
#include "world/InputManager.h"
#include "world/JumpMotion.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace {

using namespace gf;

void EnsureEngine() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp/world";
    config.seed = 4242;
    config.logLevel = LogLevel::Warning;
    Engine::Init(config, std::make_unique<HeadlessBackend>());
}

const std::vector<SingleEnvironmentValues>& Records() {
    static const std::vector<SingleEnvironmentValues> records = [] {
        EnsureEngine();
        return DifficultyData::Load();
    }();
    return records;
}

void BM_GenerateWorld(benchmark::State& state) {
    EnsureEngine();
    const size_t index = std::min(static_cast<size_t>(state.range(0)), Records().size() - 1);
    const SingleEnvironmentValues& record = Records()[index];
    double firstMax = 0.0, firstSum = 0.0, longestMax = 0.0, blocks = 0.0, frames = 0.0;
    int32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        World::Instance().DestroyWorld();
        Player::PlayerBlock = nullptr;
        Random::SetLaunchSeed(seed++);
        state.ResumeTiming();
        const WorldGenerationResult r = WorldDump::GenerateFirstWorld(record, false);
        benchmark::DoNotOptimize(r.blocks);
        firstMax = std::max(firstMax, r.firstFrameMs);
        firstSum += r.firstFrameMs;
        longestMax = std::max(longestMax, r.longestFrameMs);
        blocks += static_cast<double>(r.blocks);
        frames += r.frames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["blocks"] = blocks / n;
    state.counters["frames"] = frames / n;
    state.counters["first_frame_ms_mean"] = firstSum / n;
    state.counters["first_frame_ms_max"] = firstMax;
    state.counters["longest_frame_ms_max"] = longestMax;
    state.SetLabel(record.Name);
}

BENCHMARK(BM_GenerateWorld)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

std::shared_ptr<AnimationClip> Clip(const char* name, int frames) {
    static std::shared_ptr<Sprite> sprite = Sprite::FromTexture(Texture::Create(4, 4, "bench"), 1.0f, "bench");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->loop = false;
    clip->frames.assign(size_t(frames), sprite);
    return clip;
}

// Steady play: the character steps left and right on a floor and breaks a wall that is put back
// each time; the counters are the game's frame cost and the heap allocations per frame once the
// first moves have warmed the components and pools up.
void BM_MovesAndBreaks(benchmark::State& state) {
    EnsureEngine();
    Engine::Reset();
    World& world = World::Instance();
    for (int32_t x = -1; x <= 1; ++x) world.AddBlock(std::make_shared<TraversableBlock>(x, 0));
    auto* input = GameObject::Create("Input")->AddComponent<BInputManager>();
    auto player = std::make_shared<PlayerBlock>(0, 1, false);
    GameObject* visual = GameObject::Create("PlayerBlock");
    visual->AddComponent<SpriteRenderer>();
    auto* animator = visual->AddComponent<Animator>();
    animator->AddState(Clip("Idle", 1), "Idle");
    animator->AddState(Clip("Jump", 6), "Jump");
    animator->AddState(Clip("BreakBlock", 6), "BreakBlock");
    animator->SetClipFrameRate("Jump", 18.0f);
    animator->SetClipFrameRate("BreakBlock", 18.0f);
    Player::CurrentJumpMotion = visual->AddComponent<BJumpMotion>();
    visual->AddComponent<BoxCollider2D>(Vector2(100.0f, 100.0f));
    player->TransformHandle = visual;
    player->PlayerAnimator = animator;
    Player::PlayerBlock = player;
    world.AddBlock(player);
    // A wall two columns right of the floor, refilled before each break (not counted).
    world.AddBlock(std::make_shared<TraversableBlock>(2, 0));

    int step = 0;
    int breaks = 0;
    uint64_t frames = 0, allocations = 0;
    for (auto _ : state) {
        if (!input->HasCurrentAction() && !input->HasQueuedInput()) {
            // Right onto column 1, right again (a break), left back to column 0.
            const int phase = step++ % 3;
            if (player->x == 1 && !world.Exists(2, 1)) {
                world.AddBlock(std::make_shared<BreakableBlock>(2, 1, 1));
                ++breaks;
            }
            if (phase < 2) Player::MoveRight();
            else Player::MoveLeft();
        }
        const uint64_t before = AllocCounter::count();
        Engine::RunFrame();
        if (step > 8) {
            allocations += AllocCounter::count() - before;
            ++frames;
        }
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["actions"] = step;
    state.counters["walls"] = breaks;
    Engine::Reset();
}

BENCHMARK(BM_MovesAndBreaks)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
