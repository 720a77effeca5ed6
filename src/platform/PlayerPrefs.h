#pragma once
// Stored preferences: small int/float/string values by key, kept in <data folder>/prefs.json.
//
// - Missing keys (or a key stored with another type) read as the default: 0, 0.0f, "".
// - Loaded from disk on first use after Engine::Init (or Reset).
// - Written atomically (temp file, fsync, rename) at the end of any frame that changed them, on
//   Save(), and when the app quits; so a crash loses at most the current frame's changes.
// - A corrupt file is set aside as prefs.json.bad (one warning) and the values start empty; a
//   failed write logs an error and keeps the values in memory for the next try.
#include <string>
#include <string_view>

namespace gf {

class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes now if anything changed since the last write. False when the write failed.
    static bool Save();

    // The file in use (<data folder>/prefs.json).
    static std::string filePath();

    // ---- engine side ----
    static void EndOfFrame();  // writes if dirty
    // Engine::Reset: forgets the in-memory values (next access reloads from the data folder).
    static void Reset();
};

}  // namespace gf
