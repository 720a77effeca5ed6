// Drawing cost per frame through the headless backend: 2 000 sprites from two atlases, moving
// every frame, sorted over several layers, batched and rasterized in software.
//
//   build/bench_DrawBench
// Counters: "batches" = device draw calls per frame, "items" = submissions per frame,
// "allocs_per_frame" = heap allocations per frame in steady state (must be 0).
// BM_DrawList measures the draw list alone (collect, sort, batch) with a device that skips
// the frame; BM_DrawFrame adds the software rasterizer (576 x 1024). The "+200 texts" variants
// put 200 labels in three scripts on an overlay canvas above the sprites, as a play screen with
// its counters and a menu over the world would.

#include "platform/AllocCounter.h"
#include "platform/Atlas.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gf;

// An atlas of 64 sprites of 48 x 48 pixels in an 8 x 8 grid, each a tinted rounded tile.
std::shared_ptr<Atlas> MakeAtlas(const std::string& name, uint32_t tint) {
    Image img(384, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 384; ++x) {
            const int cx = x % 48 - 24, cy = y % 48 - 24;
            const bool inside = cx * cx + cy * cy < 22 * 22 || (std::abs(cx) < 20 && std::abs(cy) < 20);
            img.SetPixel(x, y, inside ? (tint | uint32_t((x / 48 + y / 48) * 12)) : 0u);
        }
    std::string json = R"({"texture": ")" + name + R"(.png", "unitsPerPixel": 1.0, "sprites": [)";
    for (int i = 0; i < 64; ++i) {
        if (i) json += ",";
        json += R"({"name": ")" + name + "/" + std::to_string(i) + R"(", "x": )" + std::to_string(i % 8 * 48) +
                R"(, "y": )" + std::to_string(i / 8 * 48) + R"(, "w": 48, "h": 48})";
    }
    json += "]}";
    return Atlas::Parse(json, name + ".json", Texture::FromImage(std::move(img), name));
}

struct Scene {
    std::vector<SpriteRenderer*> sprites;
    std::shared_ptr<Atlas> a, b;
};

// 200 short labels in Latin, Cyrillic and Arabic on one scaled overlay canvas.
void AddTexts(int count) {
    static const char* const kTexts[] = {"Climb as high as you can!", "Поднимайся выше!", "تسلق إلى أعلى!",
                                         "Coins: 1250", "Лучший ряд: 88", "أفضل صف: ٨٨"};
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2{1152, 2048};
    for (int i = 0; i < count; ++i) {
        auto* rt = GameObject::Create("Label", canvasObject->transform())->AddComponent<RectTransform>();
        rt->SetSizeDelta({280, 40});
        rt->SetAnchoredPosition({-430.0f + float(i % 4) * 287.0f, 960.0f - float(i / 4) * 38.0f});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->SetFontSize(20 + (i % 3) * 4);
        t->SetText(kTexts[i % 6]);
    }
}

Scene BuildScene(int count, int texts) {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp";
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    Scene s;
    s.a = MakeAtlas("Terrain", 0x60C050FFu & 0xFFFFFF00u);
    s.b = MakeAtlas("Props", 0xD08040FFu & 0xFFFFFF00u);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    const char* layers[] = {"Background", "Terrain", "IncomingBlocks", "Player", "Effects"};
    for (int i = 0; i < count; ++i) {
        // Runs of sprites from one atlas, as a world made of blocks and props draws.
        const auto& atlas = (i / 50) % 2 ? s.b : s.a;
        GameObject* go = GameObject::Create("S");
        go->transform()->SetPosition({float((i * 73) % 1100 - 550), float((i * 131) % 2000 - 1000), 0});
        auto* r = go->AddComponent<SpriteRenderer>(atlas->sprites()[size_t(i % 64)]);
        r->SetSortingLayerName(layers[(i / 400) % 5]);
        r->SetSortingOrder(i % 3);
        s.sprites.push_back(r);
    }
    AddTexts(texts);
    return s;
}

void Drive(benchmark::State& state, bool rasterize) {
    Scene scene = BuildScene(int(state.range(0)), int(state.range(1)));
    Graphics::SetDrawEveryFrame(rasterize);
    for (int i = 0; i < 5; ++i) Engine::RunFrame();  // warm up: arrays reach their size
    uint64_t allocations = 0;
    int64_t frames = 0;
    int batches = 0, items = 0;
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        for (size_t i = 0; i < scene.sprites.size(); i += 7) {
            Transform* tr = scene.sprites[i]->transform();
            const Vector3 p = tr->localPosition();
            tr->SetLocalPosition({p.x, p.y + std::sin(t * 0.1f + float(i)) * 2.0f, p.z});
        }
        const uint64_t before = AllocCounter::count();
        Engine::RunFrame();
        allocations += AllocCounter::count() - before;
        ++frames;
        batches = Graphics::lastFrameStats().batches;
        items = Graphics::lastFrameStats().items;
    }
    state.counters["batches"] = batches;
    state.counters["items"] = items;
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    Engine::Reset();
}

void BM_DrawList(benchmark::State& state) { Drive(state, false); }
void BM_DrawFrame(benchmark::State& state) { Drive(state, true); }

} // namespace

// Arguments: sprites, texts.
BENCHMARK(BM_DrawList)->Args({2000, 0})->Args({2000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame)->Args({2000, 0})->Args({2000, 200})->Unit(benchmark::kMillisecond);
