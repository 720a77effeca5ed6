#pragma once
// File helpers for the data folder and assets. Paths are plain filesystem paths (UTF-8).
// Nothing here throws; failures are reported by the result (and WriteAtomic logs them).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

class Files {
public:
    // Writes `bytes` to a temporary file beside `path` ("<path>.tmp-<pid>"), fsyncs it, renames it
    // over `path` and fsyncs the folder, so `path` holds either the old or the new content, never
    // a torn one. Creates missing parent folders. False (error logged, temp removed) on failure.
    static bool WriteAtomic(const std::string& path, std::string_view bytes);
    // Whole file, or nullopt when missing, unreadable, not a regular file or larger than maxBytes.
    static std::optional<std::string> Read(const std::string& path, size_t maxBytes = 64u << 20);
    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    // True when the file is gone afterwards (also when it never existed).
    static bool Remove(const std::string& path);
    static bool Rename(const std::string& from, const std::string& to);
    static bool CreateDirectories(const std::string& path);
    // Names (not paths) of the entries of a folder, sorted; empty when missing.
    static std::vector<std::string> List(const std::string& folder);
    // "a" + "b" -> "a/b" (no doubled slash).
    static std::string Join(std::string_view a, std::string_view b);
};

}  // namespace gf
