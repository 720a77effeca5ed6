/*
 * Moves the player's state between the live game and the save file. Save captures a record through
 * SaveStateLink and writes it; Load decodes the file and hands the record to Apply, which pushes
 * it back through the same link. When there is no usable file, both recovery paths build a new
 * record and apply that.
 */
#include "progression/SaveLoadManager.h"

#include <chrono>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Stats.h"
#include "progression/SaveStateLink.h"

namespace gf {
namespace {

// The value is unused; initializing it adds the reset hook at program start.
const bool registered = [] {
    Engine::AddResetHook([] {
        SaveLoadManager::Reset();
        HeldSaveState::Reset();
        SaveStateLink::Install(nullptr);
    });
    return true;
}();

// Set for the lifetime of one Save or Load; cleared on every way out, exceptions included.
class GuardScope {
public:
    // Sets the flag without testing it, so callers test first. A nested guard would clear the flag
    // while the outer operation still runs.
    explicit GuardScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~GuardScope() { flag_ = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& flag_;
};

// The mute flags come from the live state, so falling back to defaults keeps the current sound
// setting.
SaveRecord NewRecord() {
    SaveStateLink& link = SaveStateLink::Current();
    return SaveRecord::New(link.MusicMuted(), link.SfxMuted(), NrbfDateTime::UtcNow());
}

bool WriteRecord(const std::string& file, const SaveRecord& record) {
    if (Files::WriteAtomic(file, AsText(EncodeSaveRecord(record)))) return true;
    Log::Error("SaveLoadManager: could not write " + file + "; the previous save is kept");
    return false;
}

}  // namespace

std::string MoveUnreadableSaveAside(const std::string& file) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string stem = file + ".unreadable-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::string target = stem;
    // If the plain name is taken, -1, -2 and so on up to -999 are tried. When all are taken the
    // move is given up, so an earlier copy is not overwritten.
    for (int n = 1; Files::Exists(target) && n < 1000; ++n) target = stem + "-" + std::to_string(n);
    if (Files::Exists(target) || !Files::Rename(file, target)) return "";
    return target;
}

std::string SaveLoadManager::path() { return std::string(Application::persistentDataPath()) + "/savedgame.dat"; }

void SaveLoadManager::Save() {
    if (saveLoadBlocked_) return;
    GuardScope guard(saveLoadBlocked_);
    Stats::NoteWork(UnsteadyWork::Save);
    SaveRecord record;
    SaveStateLink::Current().Capture(record);
    WriteRecord(path(), record);
}

void SaveLoadManager::Load() {
    const std::string file = path();
    if (!Files::Exists(file)) {
        SaveDefaultValues();
        return;
    }
    if (saveLoadBlocked_) return;
    GuardScope guard(saveLoadBlocked_);

    SaveRecord record;
    std::string error;
    const auto bytes = Files::Read(file, kMaxSaveFileBytes);
    if (!bytes) {
        error = "cannot be read (or is larger than " + std::to_string(kMaxSaveFileBytes) + " bytes)";
    } else if (DecodeSaveRecord(AsBytes(*bytes), record, &error)) {
        // Applied with the guard still held, so a save requested while equipping returns at once.
        Apply(record);
        return;
    }
    // Unreadable: keep the file (renamed), start from a new record and store that.
    const std::string aside = MoveUnreadableSaveAside(file);
    Log::Error("SaveLoadManager: " + file + " is not a readable save (" + error + "); " +
               (aside.empty() ? std::string("it could not be moved aside and is left as it is")
                              : "moved to " + aside) +
               "; starting from defaults");
    record = NewRecord();
    // Written only if the old file was moved away, since writing would otherwise destroy it.
    // WriteRecord is used because Save would return at the guard. The new record is applied either
    // way.
    if (!aside.empty()) WriteRecord(file, record);
    Apply(record);
}

void SaveLoadManager::SaveDefaultValues() {
    const std::string file = path();
    const SaveRecord record = NewRecord();
    if (WriteRecord(file, record)) {
        // The file now exists, so Load does not come back here. If a save or load is already
        // running, the file is still replaced but Load does nothing.
        Load();
        return;
    }
    // Nothing was written (full disk, no folder): loading would find no file and come straight
    // back here, so apply the new record as Load would have, guard rules included.
    if (saveLoadBlocked_) return;
    GuardScope guard(saveLoadBlocked_);
    Apply(record);
}

// Callers hold the guard before coming here.
void SaveLoadManager::Apply(const SaveRecord& record) {
    SaveStateLink& link = SaveStateLink::Current();
    link.ReplaceUnlocked(record);
    link.EquipSkin(record.currentSkin);
    link.EquipBoost(record.currentBoostBadge);
    link.EquipTrail(record.currentTrail);
    link.ApplyValues(record);
}

void SaveLoadManager::Reset() { saveLoadBlocked_ = false; }

}  // namespace gf
