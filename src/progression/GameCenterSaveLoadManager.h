#pragma once
// The achievement file, "/gcsavedgame.dat" in the persistent data folder: five "survived"
// flags. Same operations as SaveLoadManager, without the re-entrancy guard (nothing applied
// from this file saves). An unreadable file is moved aside and replaced by defaults, as there.
#include <string>

#include "progression/SaveRecord.h"

namespace gf {

class GameCenterSaveLoadManager {
public:
    // Writes the five achievement flags.
    static void Save();
    // Reads the flags back; writes all-false defaults first when there is no file.
    static void Load();
    // Writes an all-false record, then loads it.
    static void SaveDefaultValues();
    // Persistent data folder + "/gcsavedgame.dat".
    static std::string path();
};

}  // namespace gf
