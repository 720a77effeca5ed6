// The save and achievement files against the live state: first launch, save/restart/load, the
// guarded load, stored values that do not fit, the data reset, and files that cannot be read
// or written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "generation/ChunkGenerator.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "progression/GameCenterSaveLoadManager.h"
#include "progression/SaveLoadManager.h"
#include "progression/SaveStateLink.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"
#include "world/Player.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kFixtures = std::string(GF_SOURCE_DIR) + "/tests/progression/fixtures/";

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

SaveRecord FileRecord() {
    SaveRecord r;
    std::string error;
    EXPECT_TRUE(DecodeSaveRecord(ReadAll(SaveLoadManager::path()), r, &error)) << error;
    return r;
}

// Files beside `path` that an unreadable file was moved to.
std::vector<std::string> MovedAside(const std::string& path) {
    std::vector<std::string> out;
    const fs::path p(path);
    for (const auto& e : fs::directory_iterator(p.parent_path()))
        if (e.path().filename().string().rfind(p.filename().string() + ".unreadable-", 0) == 0)
            out.push_back(e.path().string());
    return out;
}

uint64_t NowTicks() { return NrbfDateTime::UtcNow().ticks(); }

class SaveLoadManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::SetStderrEnabled(false);
        Log::AddHandler([this](LogLevel level, std::string_view m) {
            if (level >= LogLevel::Warning) problems.emplace_back(m);
        });
    }

    // A quit and a fresh launch: every class-wide holder back to its start value.
    void Restart() {
        Engine::Reset();
        problems.clear();
        Log::SetStderrEnabled(false);
        Log::AddHandler([this](LogLevel level, std::string_view m) {
            if (level >= LogLevel::Warning) problems.emplace_back(m);
        });
    }

    // Live state that differs from a new record in every member.
    static void FillLiveState() {
        Player::UnlockedSkins = {Skin::Gloop, Skin::Comet, Skin::GloopPirate};
        Player::UnlockedTrails = {Trail::None, Trail::Rainbow, Trail::BabyDucks};
        Player::UnlockedBadges = {
            std::make_shared<BoostBadgeEquipable>(BoostBadgeEquipable::FromStored(BoostBadge::Magnet, 0, 3)),
            std::make_shared<BoostBadgeEquipable>(
                BoostBadgeEquipable::FromStored(BoostBadge::Shield, 639335367301234567, 1))};
        Player::CurrentSkin = Skin::Comet;
        Player::CurrentTrail = Trail::Rainbow;
        Player::CurrentBoostBadge = Player::UnlockedBadges[1];
        Player::SetCoinCountFromLoad(4000000000u);
        ScoreManager::BestScore = 321;
        BAudioManager::MusicMuted = true;
        BAudioManager::SfxMuted = true;
        HeldSaveState::allowPush = false;
        HeldSaveState::timeSinceLastFreeGift = NrbfDateTime::FromTicks(639334386000000000, NrbfDateTime::Kind::Utc);
        HeldSaveState::roundsSinceLastEarnOpportunity = 0;
        BGameStateManager::RoundsSinceLastReviveOppurtunty = -1;
        HeldSaveState::freeGiftWaitTier = 6;
        ChunkGenerator::GenerateTutorial = false;
        Player::HasSeenAgreement = true;
        Player::HasSeenSponsorBadgeOverlay = true;
        Player::HasSeenFirstReviveOpp = true;
        Player::HideBuyPrizeOverlay = true;
    }

    static SaveRecord Live() {
        SaveRecord r;
        SaveStateLink::Current().Capture(r);
        return r;
    }

    void ExpectDefaultLiveState() {
        EXPECT_EQ(Player::UnlockedSkins, std::vector<Skin>{Skin::Gloop});
        EXPECT_EQ(Player::UnlockedTrails, std::vector<Trail>{Trail::None});
        EXPECT_TRUE(Player::UnlockedBadges.empty());
        EXPECT_EQ(Player::CurrentSkin, Skin::Gloop);
        EXPECT_EQ(Player::CurrentTrail, Trail::None);
        EXPECT_EQ(Player::CurrentBoostBadge, nullptr);
        EXPECT_EQ(Player::CoinCount(), 0u);
        EXPECT_EQ(ScoreManager::BestScore, 0u);
        EXPECT_TRUE(ChunkGenerator::GenerateTutorial);
        EXPECT_EQ(HeldSaveState::freeGiftWaitTier, 0);
        EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
    }

    std::vector<std::string> problems;
};

TEST_F(SaveLoadManagerTest, FirstLaunchWritesANewRecordAndStartsFromIt) {
    ASSERT_FALSE(fs::exists(SaveLoadManager::path()));
    EXPECT_EQ(SaveLoadManager::path(), Application::persistentDataPath() + "/savedgame.dat");
    const uint64_t before = NowTicks();
    SaveLoadManager::Load();
    ExpectDefaultLiveState();
    // The record exactly as new: the boost un-equip's save during the load wrote nothing, or
    // the badge array would now be an empty array instead of null.
    const SaveRecord stored = FileRecord();
    EXPECT_FALSE(stored.unlockedBadges.has_value());
    EXPECT_EQ(stored.unlockedSkins, std::vector<int32_t>{0});
    EXPECT_EQ(stored.timeSinceLastFreeGift.kind(), NrbfDateTime::Kind::Utc);
    EXPECT_GE(stored.timeSinceLastFreeGift.ticks(), before);
    EXPECT_LE(stored.timeSinceLastFreeGift.ticks(), NowTicks());
    EXPECT_EQ(HeldSaveState::timeSinceLastFreeGift.raw, stored.timeSinceLastFreeGift.raw);
    EXPECT_TRUE(problems.empty());
}

TEST_F(SaveLoadManagerTest, SaveRestartLoadBringsBackEveryMember) {
    FillLiveState();
    const SaveRecord before = Live();
    SaveLoadManager::Save();
    EXPECT_TRUE(FileRecord() == before);

    Restart();
    ASSERT_TRUE(Player::UnlockedSkins.empty());
    SaveLoadManager::Load();
    EXPECT_TRUE(Live() == before);
    // The equipped boost is the owned one, with its charge state.
    ASSERT_EQ(Player::UnlockedBadges.size(), 2u);
    EXPECT_EQ(Player::CurrentBoostBadge, Player::UnlockedBadges[1]);
    EXPECT_EQ(Player::CurrentBoostBadge->timeStamp, 639335367301234567);
    EXPECT_EQ(Player::CurrentBoostBadge->remainingUsesTillExpired, 1);
    EXPECT_EQ(Player::UnlockedBadges[0]->timeStamp, BoostBadgeEquipable::kMinTimeStamp);
    EXPECT_TRUE(problems.empty());
}

TEST_F(SaveLoadManagerTest, LoadingWritesNothingAndASaveAfterItGivesTheSameFile) {
    const Bytes reference = ReadAll(kFixtures + "full_save.dat");
    WriteAll(SaveLoadManager::path(), reference);
    int coinEvents = 0;
    auto sub = Player::HandleCoinCountChange.Subscribe([&](uint32_t) { ++coinEvents; });

    SaveLoadManager::Load();
    // The boost equip asked for a save half-way; the file is untouched.
    EXPECT_EQ(ReadAll(SaveLoadManager::path()), reference);
    EXPECT_EQ(Player::CoinCount(), 4000000000u);
    EXPECT_EQ(coinEvents, 0);
    ASSERT_NE(Player::CurrentBoostBadge, nullptr);
    EXPECT_EQ(Player::CurrentBoostBadge->Type, BoostBadge::Magnet);
    EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());

    // Every member went through the live state and comes back out the same, byte for byte.
    SaveLoadManager::Save();
    EXPECT_EQ(ReadAll(SaveLoadManager::path()), reference);
}

SaveRecord Stored(std::function<void(SaveRecord&)> change) {
    SaveRecord r = SaveRecord::New(false, false, NrbfDateTime::UtcNow());
    r.unlockedSkins = std::vector<int32_t>{0, 3};
    r.unlockedTrails = std::vector<int32_t>{0, 9};
    r.unlockedBadges = {{std::make_shared<BoostBadgeRecord>(BoostBadgeRecord{2, NrbfDateTime::MinValue(), 3})}};
    change(r);
    return r;
}

TEST_F(SaveLoadManagerTest, StoredEquipmentThatIsNotOwnedLeavesTheEquippedItemAsItWas) {
    struct Equipped {
        Equipped(Skin s = Skin::Gloop, Trail t = Trail::None, std::optional<BoostBadge> b = std::nullopt)
            : skin(s), trail(t), boost(b) {}
        Skin skin;
        Trail trail;
        std::optional<BoostBadge> boost;
    };
    struct Case {
        const char* what;
        SaveRecord record;
        Equipped before;  // equipped when the load starts
        Equipped after;
    };
    const Case cases[] = {
        {"all owned", Stored([](SaveRecord& r) {
             r.currentSkin = 3;
             r.currentTrail = 9;
             r.currentBoostBadge = 2;
         }),
         {}, {Skin::Frosty, Trail::Football, BoostBadge::Slow}},
        {"skin not owned", Stored([](SaveRecord& r) { r.currentSkin = 5; }), {Skin::Mossy}, {Skin::Mossy}},
        {"trail not owned", Stored([](SaveRecord& r) { r.currentTrail = 22; }), {Skin::Gloop, Trail::Duck},
         {Skin::Gloop, Trail::Duck}},
        {"boost not owned keeps the equipped one", Stored([](SaveRecord& r) { r.currentBoostBadge = 5; }),
         {Skin::Gloop, Trail::None, BoostBadge::IronFist}, {Skin::Gloop, Trail::None, BoostBadge::IronFist}},
        {"no boost stored un-equips", Stored([](SaveRecord& r) { r.currentBoostBadge.reset(); }),
         {Skin::Gloop, Trail::None, BoostBadge::IronFist}, {}},
        {"values outside the enumerations", Stored([](SaveRecord& r) {
             r.unlockedSkins = std::vector<int32_t>{0, 99, -1};
             r.currentSkin = 99;
             r.unlockedTrails = std::vector<int32_t>{1000000, 0};
             r.currentTrail = 1000000;
             r.unlockedBadges->push_back(std::make_shared<BoostBadgeRecord>(BoostBadgeRecord{6, {}, 3}));
             r.unlockedBadges->push_back(nullptr);
             r.currentBoostBadge = 6;
         }),
         {Skin::Mossy}, {Skin::Mossy}},
        {"null arrays", Stored([](SaveRecord& r) {
             r.unlockedSkins.reset();
             r.unlockedTrails.reset();
             r.unlockedBadges.reset();
         }),
         {Skin::Mossy, Trail::Duck}, {Skin::Mossy, Trail::Duck}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Player::CurrentSkin = c.before.skin;
        Player::CurrentTrail = c.before.trail;
        if (c.before.boost)
            Player::CurrentBoostBadge =
                std::make_shared<BoostBadgeEquipable>(BoostBadgeEquipable::FromStored(*c.before.boost, 0, 3));
        WriteAll(SaveLoadManager::path(), EncodeSaveRecord(c.record));

        SaveLoadManager::Load();
        EXPECT_EQ(Player::CurrentSkin, c.after.skin);
        EXPECT_EQ(Player::CurrentTrail, c.after.trail);
        if (c.after.boost) {
            ASSERT_NE(Player::CurrentBoostBadge, nullptr);
            EXPECT_EQ(Player::CurrentBoostBadge->Type, *c.after.boost);
        } else {
            EXPECT_EQ(Player::CurrentBoostBadge, nullptr);
        }
        // Only values the game knows reach the live lists.
        for (Skin s : Player::UnlockedSkins) EXPECT_LT(int(s), kSkinCount);
        for (Trail t : Player::UnlockedTrails) EXPECT_LT(int(t), kTrailCount);
        for (const auto& b : Player::UnlockedBadges) {
            ASSERT_NE(b, nullptr);
            EXPECT_LT(int(b->Type), kBoostBadgeCount);
        }
        EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
    }
}

TEST_F(SaveLoadManagerTest, DataResetKeepsTheMutesAndRestartsTheFreeGiftWait) {
    for (const bool music : {false, true}) {
        SCOPED_TRACE(music);
        FillLiveState();
        BAudioManager::MusicMuted = music;
        BAudioManager::SfxMuted = !music;
        SaveLoadManager::Save();
        const uint64_t before = NowTicks();
        SaveLoadManager::SaveDefaultValues();
        ExpectDefaultLiveState();
        EXPECT_EQ(BAudioManager::MusicMuted, music);
        EXPECT_EQ(BAudioManager::SfxMuted, !music);
        EXPECT_GE(HeldSaveState::timeSinceLastFreeGift.ticks(), before);
        EXPECT_LE(HeldSaveState::timeSinceLastFreeGift.ticks(), NowTicks());
        EXPECT_FALSE(Player::HasSeenAgreement);
        const SaveRecord stored = FileRecord();
        EXPECT_EQ(stored.musicMuted, music);
        EXPECT_EQ(stored.sfxMuted, !music);
        EXPECT_EQ(stored.coinCount, 0u);
    }
}

TEST_F(SaveLoadManagerTest, AnUnreadableFileIsMovedAsideAndDefaultsAreUsed) {
    const Bytes full = ReadAll(kFixtures + "full_save.dat");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"truncated", Bytes(full.begin(), full.begin() + 600)},
        {"garbage", Bytes(300, 0xa5)},
        {"empty", {}},
        {"an achievement file", ReadAll(kFixtures + "gc_mixed.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        for (const auto& old : MovedAside(SaveLoadManager::path())) fs::remove(old);
        WriteAll(SaveLoadManager::path(), c.bytes);
        FillLiveState();
        BAudioManager::MusicMuted = true;

        SaveLoadManager::Load();
        const auto aside = MovedAside(SaveLoadManager::path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(aside[0]), c.bytes);
        ExpectDefaultLiveState();
        EXPECT_TRUE(BAudioManager::MusicMuted);
        EXPECT_TRUE(FileRecord().musicMuted);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("savedgame.dat"), std::string::npos);
        EXPECT_NE(problems[0].find(aside[0]), std::string::npos);

        // Later saves work.
        Player::SetCoinCountFromLoad(7);
        SaveLoadManager::Save();
        EXPECT_EQ(FileRecord().coinCount, 7u);
    }
}

TEST_F(SaveLoadManagerTest, AFailedWriteKeepsThePreviousFile) {
    FillLiveState();
    SaveLoadManager::Save();
    const Bytes good = ReadAll(SaveLoadManager::path());
    // The temporary file beside the save cannot be created: a directory is in its way.
    const std::string blocker = SaveLoadManager::path() + ".tmp-" + std::to_string(getpid());
    fs::create_directories(blocker + "/x");
    Player::SetCoinCountFromLoad(1);
    SaveLoadManager::Save();
    EXPECT_EQ(ReadAll(SaveLoadManager::path()), good);
    EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
    EXPECT_FALSE(problems.empty());
    fs::remove_all(blocker);
    SaveLoadManager::Save();
    EXPECT_EQ(FileRecord().coinCount, 1u);
}

TEST_F(SaveLoadManagerTest, AFolderThatCannotHoldFilesStillStartsTheGameOnDefaults) {
    // The data folder is a plain file: nothing exists in it and nothing can be written. Without
    // a written file, "load defaults" would find no file again and again.
    fs::remove_all(dataDir());
    WriteAll(dataDir(), {1});
    FillLiveState();
    SaveLoadManager::Load();
    ExpectDefaultLiveState();
    GameCenterSaveLoadManager::Load();
    EXPECT_EQ(HeldSaveState::achievements, GameCenterRecord{});
    EXPECT_FALSE(problems.empty());
    fs::remove(dataDir());
    fs::create_directories(dataDir());
}

// Records the order of a load's steps and what the guard said at each.
class RecordingLink : public SaveStateLink {
public:
    std::vector<std::string>& calls;
    explicit RecordingLink(std::vector<std::string>& c) : calls(c) {}
    void Note(const char* step) { calls.push_back(std::string(step) + (SaveLoadManager::saveLoadBlocked() ? "+" : "-")); }
    void Capture(SaveRecord& out) override {
        Note("Capture");
        out = SaveRecord{};
    }
    bool MusicMuted() override { return false; }
    bool SfxMuted() override { return false; }
    void ReplaceUnlocked(const SaveRecord&) override { Note("ReplaceUnlocked"); }
    void EquipSkin(int32_t) override { Note("EquipSkin"); }
    void EquipBoost(std::optional<int32_t>) override {
        Note("EquipBoost");
        SaveLoadManager::Save();  // as the player's boost equip does
        SaveLoadManager::Load();
    }
    void EquipTrail(int32_t) override { Note("EquipTrail"); }
    void ApplyValues(const SaveRecord&) override { Note("ApplyValues"); }
    void CaptureAchievements(GameCenterRecord&) override { Note("CaptureAchievements"); }
    void ApplyAchievements(const GameCenterRecord&) override { Note("ApplyAchievements"); }
};

TEST_F(SaveLoadManagerTest, ALoadAppliesItsStepsInOrderUnderTheGuard) {
    WriteAll(SaveLoadManager::path(), ReadAll(kFixtures + "default_save.dat"));
    std::vector<std::string> calls;
    SaveStateLink::Install(std::make_unique<RecordingLink>(calls));
    SaveLoadManager::Load();
    const std::vector<std::string> expected = {"ReplaceUnlocked+", "EquipSkin+", "EquipBoost+", "EquipTrail+",
                                               "ApplyValues+"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
}

class ThrowingLink : public RecordingLink {
public:
    using RecordingLink::RecordingLink;
    void Capture(SaveRecord&) override { throw std::runtime_error("capture"); }
    void EquipSkin(int32_t) override { throw std::runtime_error("equip"); }
};

TEST_F(SaveLoadManagerTest, TheGuardIsClearedWhateverHappens) {
    WriteAll(SaveLoadManager::path(), ReadAll(kFixtures + "default_save.dat"));
    std::vector<std::string> calls;
    SaveStateLink::Install(std::make_unique<ThrowingLink>(calls));
    EXPECT_THROW(SaveLoadManager::Save(), std::runtime_error);
    EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
    EXPECT_THROW(SaveLoadManager::Load(), std::runtime_error);
    EXPECT_FALSE(SaveLoadManager::saveLoadBlocked());
}

TEST_F(SaveLoadManagerTest, AchievementFlagsSurviveARestartAndABrokenFileIsReplaced) {
    EXPECT_EQ(GameCenterSaveLoadManager::path(), Application::persistentDataPath() + "/gcsavedgame.dat");
    GameCenterSaveLoadManager::Load();
    EXPECT_EQ(ReadAll(GameCenterSaveLoadManager::path()), ReadAll(kFixtures + "default_gc.dat"));

    HeldSaveState::achievements = {true, false, true, false, true};
    GameCenterSaveLoadManager::Save();
    EXPECT_EQ(ReadAll(GameCenterSaveLoadManager::path()), ReadAll(kFixtures + "gc_mixed.dat"));
    Restart();
    GameCenterSaveLoadManager::Load();
    EXPECT_EQ(HeldSaveState::achievements, (GameCenterRecord{true, false, true, false, true}));

    GameCenterSaveLoadManager::SaveDefaultValues();
    EXPECT_EQ(HeldSaveState::achievements, GameCenterRecord{});

    const Bytes mixed = ReadAll(kFixtures + "gc_mixed.dat");
    const Bytes broken(mixed.begin(), mixed.begin() + 100);
    WriteAll(GameCenterSaveLoadManager::path(), broken);
    HeldSaveState::achievements = {true, true, true, true, true};
    GameCenterSaveLoadManager::Load();
    EXPECT_EQ(HeldSaveState::achievements, GameCenterRecord{});
    const auto aside = MovedAside(GameCenterSaveLoadManager::path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), broken);
    EXPECT_EQ(ReadAll(GameCenterSaveLoadManager::path()), ReadAll(kFixtures + "default_gc.dat"));
}

}  // namespace
}  // namespace gf
