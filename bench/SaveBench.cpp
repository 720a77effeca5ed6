// Save-file costs: encoding and decoding a full record (every item owned), and the whole
// SaveLoadManager round trip through the data folder (atomic write with fsync, read, apply).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/Engine.h"
#include "progression/SaveLoadManager.h"
#include "progression/SaveRecord.h"
#include "progression/SaveStateLink.h"
#include "world/Player.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

// Measures saving at two levels: the codec alone on a record in memory, and the manager working
// through live game state and a folder. Both begin with the same full record built here. The
// manager benchmarks first construct a DataFolder, which starts the engine and loads that record
// into the live state, since Save takes no record; its destructor undoes both.
SaveRecord FullRecord() {
    SaveRecord r = SaveRecord::New(true, false, NrbfDateTime::UtcNow());
    r.unlockedSkins.emplace();
    for (int i = 0; i < kSkinCount; ++i) r.unlockedSkins->push_back(i);
    r.unlockedTrails.emplace();
    for (int i = 0; i < kTrailCount; ++i) r.unlockedTrails->push_back(i);
    r.unlockedBadges.emplace();
    // Adding i to the ticks gives each badge its own time: badge 3 gets the base plus 3.
    for (int i = 0; i < kBoostBadgeCount; ++i)
        r.unlockedBadges->push_back(std::make_shared<BoostBadgeRecord>(
            BoostBadgeRecord{i, NrbfDateTime::FromTicks(639335367301234567 + i, NrbfDateTime::Kind::Utc), 2}));
    // These ids are literals, while the lists above hold 0 to count - 1, so skin 29 counts as
    // owned only while kSkinCount is at least 30; the same goes for the trail and badge.
    r.currentSkin = 29;
    r.currentTrail = 34;
    r.currentBoostBadge = 5;
    r.coinCount = 123456;
    return r;
}

void BM_EncodeFullRecord(benchmark::State& state) {
    const SaveRecord r = FullRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = EncodeSaveRecord(r);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFullRecord);

void BM_DecodeFullRecord(benchmark::State& state) {
    // Encoded once, before the loop, so only decoding is timed.
    const auto bytes = EncodeSaveRecord(FullRecord());
    for (auto _ : state) {
        // A new record each pass keeps one decode from building on the last; its construction and
        // destruction are timed too.
        SaveRecord r;
        benchmark::DoNotOptimize(DecodeSaveRecord(bytes, r));
    }
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeFullRecord);

// The manager on a real folder: Save captures the live state, encodes and writes atomically;
// Load reads, decodes and applies to Player and the held values.
class DataFolder {
public:
    DataFolder() {
        dir_ = (std::filesystem::path(GF_BUILD_DIR) / "bench-tmp" / "save").string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        EngineConfig config;
        config.dataDir = dir_;
        config.seed = 1;
        Engine::Init(config);
        const SaveRecord r = FullRecord();
        SaveStateLink::Current().ReplaceUnlocked(r);
        SaveStateLink::Current().EquipSkin(r.currentSkin);
        SaveStateLink::Current().EquipTrail(r.currentTrail);
        // Reads the list that ReplaceUnlocked filled, so it must come after that call; back()
        // needs at least one badge.
        Player::CurrentBoostBadge = Player::UnlockedBadges.back();
        SaveStateLink::Current().ApplyValues(r);
    }
    ~DataFolder() {
        Engine::Reset();
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

void BM_SaveLoadManagerSave(benchmark::State& state) {
    DataFolder folder;
    for (auto _ : state) SaveLoadManager::Save();
}
BENCHMARK(BM_SaveLoadManagerSave)->Unit(benchmark::kMicrosecond);

void BM_SaveLoadManagerLoad(benchmark::State& state) {
    DataFolder folder;
    // Puts a file in the emptied folder for Load to read.
    SaveLoadManager::Save();
    for (auto _ : state) SaveLoadManager::Load();
    state.counters["skins"] = double(Player::UnlockedSkins.size());
}
BENCHMARK(BM_SaveLoadManagerLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gf
