/*
 * Moves the achievement record between its file and SaveStateLink. Save captures the live flags
 * and writes them; Load decodes the file and applies the result. A missing file sends Load through
 * SaveDefaultValues, which writes a blank record and calls Load again, so defaults normally take
 * the same path as saved flags.
 */
#include "progression/GameCenterSaveLoadManager.h"

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "progression/SaveLoadManager.h"
#include "progression/SaveStateLink.h"

namespace gf {
namespace {

bool WriteRecord(const std::string& file, const GameCenterRecord& record) {
    if (Files::WriteAtomic(file, AsText(EncodeGameCenterRecord(record)))) return true;
    Log::Error("GameCenterSaveLoadManager: could not write " + file + "; the previous file is kept");
    return false;
}

}  // namespace

std::string GameCenterSaveLoadManager::path() {
    return std::string(Application::persistentDataPath()) + "/gcsavedgame.dat";
}

void GameCenterSaveLoadManager::Save() {
    GameCenterRecord record;
    SaveStateLink::Current().CaptureAchievements(record);
    WriteRecord(path(), record);
}

void GameCenterSaveLoadManager::Load() {
    const std::string file = path();
    if (!Files::Exists(file)) {
        SaveDefaultValues();
        return;
    }
    GameCenterRecord record;
    std::string error;
    const auto bytes = Files::Read(file, kMaxSaveFileBytes);
    if (!bytes) {
        error = "cannot be read";
    } else if (DecodeGameCenterRecord(AsBytes(*bytes), record, &error)) {
        SaveStateLink::Current().ApplyAchievements(record);
        return;
    }
    // The move comes before any write, so the bytes that failed to load are not overwritten. An
    // empty result means the file is still in place; the defaults are then applied to the running
    // game but not written over it.
    const std::string aside = MoveUnreadableSaveAside(file);
    Log::Error("GameCenterSaveLoadManager: " + file + " is not a readable achievement file (" + error + "); " +
               (aside.empty() ? std::string("it could not be moved aside and is left as it is")
                              : "moved to " + aside) +
               "; starting from defaults");
    // Drops whatever a failed decode may have left in the record.
    record = GameCenterRecord{};
    if (!aside.empty()) WriteRecord(file, record);
    SaveStateLink::Current().ApplyAchievements(record);
}

void GameCenterSaveLoadManager::SaveDefaultValues() {
    const GameCenterRecord record{};
    // A failed write would leave no file, and Load would come straight back here.
    if (WriteRecord(path(), record))
        Load();
    else
        SaveStateLink::Current().ApplyAchievements(record);
}

}  // namespace gf
