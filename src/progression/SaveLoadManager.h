#pragma once
// The player's save file, "/savedgame.dat" in the persistent data folder.
//
// All operations are class-wide and run on the main thread. Every change that must outlive the
// app calls Save() at once; the file is rewritten whole each time (atomically: a crash or a full
// disk mid-write leaves the previous file in place).
//
// saveLoadBlocked is a re-entrancy guard, not a lock: applying a loaded record equips a boost,
// and equipping a boost asks for a save; the guard makes that nested save (and any nested load)
// do nothing, so a half-applied record is never written back. It is set for the duration of
// Save and Load only and is cleared on every way out of them.
//
// A file that exists but cannot be read (truncated, damaged, not a save) is renamed aside
// ("savedgame.dat.unreadable-<unix seconds>[-n]"), logged, and replaced by a new record, which is
// then applied. Nothing in the file can make a load crash, hang, or lose the file it came from.
#include <string>

#include "progression/SaveRecord.h"

namespace gf {

class SaveLoadManager {
public:
    // Writes the live state to the file. Does nothing while another save or load runs.
    static void Save();
    // Reads the file into the live state; writes defaults first when there is no file (checked
    // before the guard). Does nothing while another save or load runs.
    static void Load();
    // Overwrites the file with a new record (the defaults, the current mute flags, the free-gift
    // wait starting now), then loads it. Neither tests nor sets the guard itself. Used by the
    // data reset.
    static void SaveDefaultValues();

    static bool saveLoadBlocked() { return saveLoadBlocked_; }
    // Persistent data folder + "/savedgame.dat".
    static std::string path();

    // Engine::Reset: guard cleared.
    static void Reset();

private:
    static void Apply(const SaveRecord& record);
    static inline bool saveLoadBlocked_ = false;
};

// Renames an unreadable file aside so that writing defaults never destroys it. Returns the new
// path, or "" when the rename failed (the caller must then not overwrite the file).
std::string MoveUnreadableSaveAside(const std::string& path);

}  // namespace gf
