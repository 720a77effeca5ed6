#pragma once
// Process-wide log with levels and a handler chain.
//
// Every message at or above the current level goes, in registration order, to every handler
// added with AddHandler, then to the standard-error sink (unless it was turned off, as tests
// that capture log lines do). Messages below the level are dropped before any handler sees
// them. Logging allocates nothing for the sink itself, but callers usually build strings:
// keep log calls out of per-frame paths.
#include <cstdint>
#include <functional>
#include <string_view>

namespace gf {

enum class LogLevel : uint8_t { Debug, Info, Warning, Error };

using LogHandler = std::function<void(LogLevel, std::string_view message)>;

struct LogHandlerId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

class Log {
public:
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Handlers are called synchronously on the calling thread. A handler may log; such nested
    // messages are written to standard error only (no handler recursion).
    static LogHandlerId AddHandler(LogHandler handler);
    static void RemoveHandler(LogHandlerId id);

    // Default: Info. Set from --log-level.
    static void SetLevel(LogLevel level);
    static LogLevel level();
    // Parses "debug", "info", "warning", "error"; false for anything else.
    static bool ParseLevel(std::string_view text, LogLevel& out);
    static const char* LevelName(LogLevel level);

    // The standard-error sink prints "[level] message". On by default.
    static void SetStderrEnabled(bool enabled);

    // Engine::Reset: removes every handler, level back to Info, stderr sink on.
    static void Reset();
};

}  // namespace gf
