// UI cost per frame through the headless backend: 200 texts in three scripts (Latin, Cyrillic,
// Arabic), 40 buttons, and a scroll view of 20 more that keeps gliding (re-flicked whenever it
// comes to rest), all on one scaled overlay canvas.
//
//   build/bench_UIBench
// BM_UIFrame         whole engine frame, draw list built but not rasterized
// BM_UIFrameDrawn    the same with the software rasterizer (576 x 1024)
// BM_UITextRelayout  every text changes every frame (worst case: no layout is reused)
// Counters: "allocs_per_frame" = heap allocations per frame in steady state (0 when layouts are
// cached, i.e. in the first two), "items" = draw submissions, "batches" = device draw calls.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/AllocCounter.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RaycastTarget.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"

namespace {

using namespace gf;

// Builds one crowded canvas and times engine frames over it. The three benchmarks differ only in
// two flags passed to Drive, which builds the scene, runs untimed warm-up frames, then counts
// allocations around each timed frame. The helpers create objects inside the engine and return
// plain pointers, so the engine must be initialized before them and the pointers are used only
// until Drive resets it. Text contents cycle through these tables by index.
const char* const kTexts[] = {
    "Climb as high as you can!",
    "Поднимайся как можно выше!",
    "تسلق إلى أعلى ما يمكنك!",
    "Coins: 1250  Best row: 88",
    "Лучший ряд: 88, монеты: 1250",
    "أفضل صف: ٨٨",
};
// Same script order as kTexts, so a label keeps its script when it switches: label 4 alternates
// between kTexts[4] and kAltTexts[1], both Cyrillic.
const char* const kAltTexts[] = {
    "Tap left or right to jump",
    "Нажми слева или справа",
    "اضغط يسارا أو يمينا",
};

// Holds borrowed pointers to the components Drive touches every frame; nothing here frees them.
struct Scene {
    std::vector<Text*> texts;
    ScrollRect* scroll = nullptr;
};

RectTransform* Rect(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Button* MakeButton(Transform* parent, Vector2 pos, Vector2 size, const char* caption) {
    RectTransform* rt = Rect("Button", parent, pos, size);
    rt->gameObject()->AddComponent<UIImage>()->SetColor(Color{0.3f, 0.5f, 0.9f, 1});
    auto* b = rt->gameObject()->AddComponent<Button>();
    // The caption is a child as large as the button, so middle-centre alignment centres it on the
    // button's face.
    RectTransform* label = Rect("Text", rt, {0, 0}, size);
    auto* t = label->gameObject()->AddComponent<Text>();
    t->SetFontSize(36);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetText(caption);
    return b;
}

Scene BuildScene() {
    EngineConfig config;
    config.dataDir = std::string(GF_BUILD_DIR) + "/bench-tmp";
    Engine::Init(config, std::make_unique<HeadlessBackend>());
    Scene s;
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2{1152, 2048};
    Transform* root = canvasObject->transform();

    for (int i = 0; i < 200; ++i) {
        // Four columns by fifty rows: label 5 is in column 1, row 1, at x = -143, y = 934. The
        // last row is at y = -314. Rows are 26 apart but labels are 40 high, so neighbouring rects
        // overlap.
        const float x = -430.0f + static_cast<float>(i % 4) * 287.0f, y = 960.0f - static_cast<float>(i / 4) * 26.0f;
        RectTransform* rt = Rect("Label", root, {x, y}, {280, 40});
        auto* t = rt->gameObject()->AddComponent<Text>();
        // i % 3 also selects the script through kTexts, so Latin is set at 18, Cyrillic at 22 and
        // Arabic at 26.
        t->SetFontSize(18 + (i % 3) * 4);
        t->SetText(kTexts[i % 6]);
        t->SetColor(Color{1, 1, 1, 1});
        s.texts.push_back(t);
    }
    for (int i = 0; i < 40; ++i) {
        MakeButton(root, {-450.0f + static_cast<float>(i % 8) * 128.0f, -400.0f - static_cast<float>(i / 8) * 70.0f}, {120, 60},
                   i % 2 ? "OK" : "Назад");
    }
    RectTransform* view = Rect("ScrollView", root, {0, -800}, {700, 360});
    view->gameObject()->AddComponent<RaycastTarget>();
    view->gameObject()->AddComponent<RectMask2D>();
    s.scroll = view->gameObject()->AddComponent<ScrollRect>();
    s.scroll->horizontal = false;
    auto* content = GameObject::Create("Content", view)->AddComponent<RectTransform>();
    // Stretched along the view's top edge with the pivot on top, so a zero width delta means the
    // view's full width, and the height extends downwards.
    content->SetAnchors(Vector2{0, 1}, Vector2{1, 1});
    content->SetPivot(Vector2{0.5f, 1});
    // Twenty rows of 90 make 1800 against a view height of 360, which leaves 1440 to scroll
    // through.
    content->SetSizeDelta(Vector2{0, 20 * 90.0f});
    s.scroll->SetContent(content);
    s.scroll->movementType = ScrollRect::MovementType::Elastic;
    for (int i = 0; i < 20; ++i) {
        // Button 0 is centred 50 below the top and button 19 at 1760; with a height of 80 the last
        // one ends exactly at 1800, the content's bottom.
        Button* b = MakeButton(content, {0, -50.0f - 90.0f * static_cast<float>(i)}, {600, 80}, "Level");
        // Anchors the button to the content's top centre, the point its negative y offset is
        // counted from.
        dynamic_cast<RectTransform*>(b->transform())->SetAnchors(Vector2{0.5f, 1}, Vector2{0.5f, 1});
    }
    return s;
}

void Drive(benchmark::State& state, bool rasterize, bool relayout) {
    Scene scene = BuildScene();
    Graphics::SetDrawEveryFrame(rasterize);
    float direction = 1.0f;
    const auto kick = [&] {
        // Flings only once the view has stopped completely, and reverses each time (2500, then
        // -2500), so the list travels back and forth instead of being pushed against one end.
        if (scene.scroll->velocity().y == 0.0f) {
            scene.scroll->SetVelocity(Vector2{0, 2500.0f * direction});
            direction = -direction;
        }
    };
    for (int i = 0; i < 10; ++i) {
        kick();
        Engine::RunFrame();  // warm up: glyphs rasterized, arrays at their size
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        kick();
        if (relayout) {
            // Parity flips with every frame, so from the second timed frame on each text gets a
            // different string from its last: text 4 takes the alternate on frame 0 and kTexts[4]
            // on frame 1.
            for (size_t i = 0; i < scene.texts.size(); ++i)
                scene.texts[i]->SetText((frames + static_cast<int64_t>(i)) % 2 ? kTexts[i % 6] : kAltTexts[i % 3]);
        }
        // Read after the kick and the SetText calls, so only allocations inside RunFrame are
        // counted, although the measured time includes those calls.
        const uint64_t before = AllocCounter::count();
        Engine::RunFrame();
        allocations += AllocCounter::count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    // Both figures describe the last frame alone, and are read before the engine is reset.
    state.counters["items"] = Graphics::lastFrameStats().items;
    state.counters["batches"] = Graphics::lastFrameStats().batches;
    // The draw setting is static, so it is put back for whichever benchmark runs next; the reset
    // then lets the next Drive call build its scene afresh.
    Graphics::SetDrawEveryFrame(false);
    Engine::Reset();
}

void BM_UIFrame(benchmark::State& state) { Drive(state, false, false); }
void BM_UIFrameDrawn(benchmark::State& state) { Drive(state, true, false); }
void BM_UITextRelayout(benchmark::State& state) { Drive(state, false, true); }

}  // namespace

BENCHMARK(BM_UIFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UIFrameDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UITextRelayout)->Unit(benchmark::kMillisecond);
