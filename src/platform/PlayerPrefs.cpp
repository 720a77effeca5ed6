/*
 * Keeps typed values in a sorted in-memory map and mirrors them to one JSON file. Reads, writes
 * and deletions by key first go through Load, which fills the map once; changes only set a dirty
 * flag. EndOfFrame or an explicit Save then serializes the whole map and clears the flag if the
 * write succeeds. The state is shared and unlocked, so calls belong on one thread.
 */
#include "platform/PlayerPrefs.h"

#include <cmath>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace gf {
namespace {

using Value = std::variant<int, float, std::string>;

// The transparent comparator lets lookups take a string_view without building a std::string.
struct PrefsState {
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    bool dirty = false;
    int retryIn = 0;  // frames to wait after a failed write before the next automatic try
};

PrefsState& ps() {
    static PrefsState s;
    return s;
}

// 4 MiB (4,194,304 bytes), the size limit passed to the read in Load.
constexpr size_t kMaxFileBytes = 4u << 20;

// File layout: {"version": 1, "values": {"KEY": {"int": 1} | {"float": 0.5} | {"string": "x"}}}
void Load() {
    PrefsState& s = ps();
    if (s.loaded) return;
    // Set before reading, so a missing or unreadable file is not tried again on each access; only
    // Reset allows another load.
    s.loaded = true;
    s.values.clear();
    const std::string path = PlayerPrefs::filePath();
    if (!Files::Exists(path)) return;
    auto text = Files::Read(path, kMaxFileBytes);
    bool ok = text.has_value();
    if (ok) {
        // With exceptions turned off, malformed text yields a discarded value, which fails the
        // is_object test below.
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        ok = doc.is_object() && doc.contains("values") && doc["values"].is_object();
        if (ok) {
            for (auto& [key, v] : doc["values"].items()) {
                // A malformed entry is skipped on its own and doesn't condemn the file. It then
                // reads as missing and is absent from the next write.
                if (!v.is_object() || v.size() != 1) continue;
                if (v.contains("int") && v["int"].is_number_integer()) {
                    const auto n = v["int"].get<int64_t>();
                    // Range-checked before narrowing: 3000000000 is above INT32_MAX (2147483647),
                    // so it is dropped instead of turning into another number.
                    if (n >= INT32_MIN && n <= INT32_MAX) s.values[key] = static_cast<int>(n);
                } else if (v.contains("float") && v["float"].is_number()) {
                    s.values[key] = v["float"].get<float>();
                } else if (v.contains("string") && v["string"].is_string()) {
                    s.values[key] = v["string"].get<std::string>();
                }
            }
        }
    }
    if (!ok) {
        // Keep the unreadable file for inspection instead of overwriting it on the next save.
        Files::Rename(path, path + ".bad");
        Log::Warning("PlayerPrefs: \"" + path + "\" is unreadable; moved aside to prefs.json.bad, starting empty");
        s.values.clear();
    }
}

template <class T>
const T* Find(std::string_view key) {
    Load();
    auto it = ps().values.find(key);
    if (it == ps().values.end()) return nullptr;
    // Yields null when the key holds another type, which the getters treat like a missing key. The
    // pointer refers into the map, so it must be used before the entry is changed or erased.
    return std::get_if<T>(&it->second);
}

template <class T>
void Store(std::string_view key, T value) {
    Load();
    auto& values = ps().values;
    auto it = values.find(key);
    if (it != values.end()) {
        // Storing an equal value of the same type leaves the state clean, so setting a preference
        // each frame doesn't cause a write each frame. A different type falls through and replaces
        // the old value.
        if (const T* old = std::get_if<T>(&it->second); old && *old == value) return;
        it->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    ps().dirty = true;
}

std::string Serialize() {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : ps().values) {
        // The one-member wrapper records the type, so a float 1 doesn't come back as an int. JSON
        // has no NaN or infinity, so those are written as 0, while the value in memory stays as it
        // was.
        if (const int* i = std::get_if<int>(&v)) values[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&v)) values[key] = {{"float", std::isfinite(*f) ? *f : 0.0f}};
        else values[key] = {{"string", std::get<std::string>(v)}};
    }
    nlohmann::json doc = {{"version", 1}, {"values", values}};
    // Invalid UTF-8 in a stored string is replaced rather than failing the whole write.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string PlayerPrefs::filePath() { return Files::Join(Application::persistentDataPath(), "prefs.json"); }

int PlayerPrefs::GetInt(std::string_view key, int fallback) {
    const int* v = Find<int>(key);
    return v ? *v : fallback;
}

float PlayerPrefs::GetFloat(std::string_view key, float fallback) {
    const float* v = Find<float>(key);
    return v ? *v : fallback;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(fallback);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Store<int>(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store<float>(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store<std::string>(key, std::string(value)); }

// True whatever the stored type, so GetInt can still return its fallback for a key that exists as
// a string.
bool PlayerPrefs::HasKey(std::string_view key) {
    Load();
    return ps().values.find(key) != ps().values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Load();
    auto it = ps().values.find(key);
    if (it == ps().values.end()) return;
    ps().values.erase(it);
    ps().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Load();
    // With nothing stored there is nothing to change on disk, so no write is scheduled.
    if (ps().values.empty()) return;
    ps().values.clear();
    ps().dirty = true;
}

bool PlayerPrefs::Save() {
    PrefsState& s = ps();
    // Needs no Load: the flag is only set after one, so a clean state has nothing to write.
    if (!s.dirty) return true;
    if (!Files::WriteAtomic(filePath(), Serialize())) {
        // Counted in EndOfFrame calls: after a failure the next 300 only count down and the 301st
        // tries again, about five seconds at 60 frames per second. A direct call to Save ignores
        // the wait.
        s.retryIn = 300;  // stays dirty; a full disk should not log every frame
        return false;
    }
    s.dirty = false;
    s.retryIn = 0;
    return true;
}

void PlayerPrefs::EndOfFrame() {
    PrefsState& s = ps();
    if (!s.dirty) return;
    if (s.retryIn > 0) {
        --s.retryIn;
        return;
    }
    Save();
}

// Changes not yet written are discarded, so call Save first if they must survive.
void PlayerPrefs::Reset() {
    ps().values.clear();
    ps().loaded = false;
    ps().dirty = false;
    ps().retryIn = 0;
}

}  // namespace gf
