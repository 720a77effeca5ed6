// Text table load and localization passes, with the shipped table (assets/localization.xml).
//
//   bench_LocalizationBench --benchmark_filter=Pass
//
// The pass figures are for 500 UI texts: a realistic mix of table texts, found by their
// English wording, and texts that have no entry (which go through every loose match and the
// word-by-word step before coming back unchanged).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "localization/TextLocalizationManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gf {
namespace {

constexpr int kWidgets = 500;

std::string ReadTable() {
    std::ifstream in(std::string(GF_SOURCE_DIR) + "/assets/localization.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// English cells of the table, plus every tenth text one that no entry knows.
std::vector<std::string> WidgetTexts(const std::string& xml) {
    std::vector<std::string> english;
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size());
    for (pugi::xml_node entry : doc.document_element().children("entry")) {
        pugi::xml_node cell = entry.first_child().next_sibling();
        if (cell) english.emplace_back(cell.text().get());
    }
    std::vector<std::string> texts;
    for (int i = 0; i < kWidgets; ++i) {
        if (i % 10 == 9) texts.push_back("Level " + std::to_string(i) + " unlocked");
        else texts.push_back(english[static_cast<size_t>(i * 7) % english.size()]);
    }
    return texts;
}

struct World {
    World(const std::string& lang) {
        const std::string dir = std::string(GF_BUILD_DIR) + "/bench-tmp/localization";
        std::filesystem::create_directories(dir);
        EngineConfig config;
        config.dataDir = dir;
        config.seed = 1;
        Engine::Init(config);
        PlayerPrefs::SetString("LANG", lang);
        manager = GameObject::Create("L10n")->AddComponent<TextLocalizationManager>();
        Engine::RunFrame();
    }
    ~World() { Engine::Reset(); }

    void MakeWidgets(const std::vector<std::string>& texts) {
        for (GameObject* go : roots) DestroyImmediate(go);
        roots.clear();
        widgets.clear();
        for (const std::string& t : texts) {
            GameObject* go = GameObject::Create("Label");
            go->AddComponent<RectTransform>();
            Text* text = go->AddComponent<Text>();
            text->SetText(t);
            roots.push_back(go);
            widgets.push_back(text);
        }
    }

    TextLocalizationManager* manager = nullptr;
    std::vector<GameObject*> roots;
    std::vector<Text*> widgets;
};

void BM_LoadTable(benchmark::State& state) {
    World world("FRE");
    const std::string xml = ReadTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.manager->LoadFromText(&xml));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

// First pass over freshly loaded widgets: marker attached, translation, re-flow check.
void BM_FirstPass500(benchmark::State& state, const char* lang) {
    World world(lang);
    const std::vector<std::string> texts = WidgetTexts(ReadTable());
    for (auto _ : state) {
        state.PauseTiming();
        world.MakeWidgets(texts);
        state.ResumeTiming();
        TextLocalizationManager::LocalizeAllTextObjectsStatic();
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK_CAPTURE(BM_FirstPass500, French, "FRE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPass500, Arabic, "ARB")->Unit(benchmark::kMillisecond);

// A later pass (overlay shown): every widget already carries its marker.
void BM_RepeatPass500(benchmark::State& state) {
    World world("FRE");
    world.MakeWidgets(WidgetTexts(ReadTable()));
    TextLocalizationManager::LocalizeAllTextObjectsStatic();
    for (auto _ : state) TextLocalizationManager::LocalizeAllTextObjectsStatic();
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_RepeatPass500)->Unit(benchmark::kMillisecond);

// A text the table knows: a few hash lookups and one copy of the result.
void BM_LookupKnownText(benchmark::State& state) {
    World world("FRE");
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextLocalizationManager::GetLocalizedText("Welcome to Gloopfall!", true));
    }
}
BENCHMARK(BM_LookupKnownText);

// By key; and by English differing in case (the uppercase step).
void BM_LookupByKeyAndLoose(benchmark::State& state) {
    World world("GER");
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextLocalizationManager::GetLocalizedText("Skin/GloopPirate/Name", true));
        benchmark::DoNotOptimize(TextLocalizationManager::GetLocalizedText("keep climbing!", true));
    }
}
BENCHMARK(BM_LookupByKeyAndLoose);

}  // namespace
}  // namespace gf
