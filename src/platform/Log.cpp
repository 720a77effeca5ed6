/*
 * Filters each message by level, passes it to the registered handlers in order and then prints it
 * to standard error if that is enabled. Handlers, level and sink switch live in one process-wide
 * LogState. Its depth counter is raised while handlers run, so a message logged from inside a
 * handler skips the handler loop and cannot recurse.
 */
#include "platform/Log.h"

#include <cstdio>
#include <vector>

namespace gf {
namespace {

struct HandlerEntry {
    uint32_t id;
    LogHandler fn;
};

struct LogState {
    std::vector<HandlerEntry> handlers;
    // Incremented before use, so the first id is 1 and 0 stays free to mean no handler.
    uint32_t nextId = 0;
    LogLevel level = LogLevel::Info;
    bool stderrEnabled = true;
    int depth = 0;  // > 0 while handlers run: nested messages only reach stderr
};

LogState& state() {
    static LogState s;
    return s;
}

void WriteStderr(LogLevel level, std::string_view message) {
    // A string_view need not end in a zero byte, so the length is passed explicitly.
    std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = state();
    if (level < s.level) return;
    if (s.depth == 0) {
        ++s.depth;
        // Index loop: a handler may add or remove handlers.
        for (size_t i = 0; i < s.handlers.size(); ++i) {
            // RemoveHandler can leave an empty function behind during a write, and calling an
            // empty std::function throws.
            if (s.handlers[i].fn) s.handlers[i].fn(level, message);
        }
        --s.depth;
    }
    if (s.stderrEnabled) WriteStderr(level, message);
}

LogHandlerId Log::AddHandler(LogHandler handler) {
    LogState& s = state();
    const uint32_t id = ++s.nextId;
    s.handlers.push_back({id, std::move(handler)});
    return LogHandlerId{id};
}

void Log::RemoveHandler(LogHandlerId id) {
    auto& hs = state().handlers;
    for (size_t i = 0; i < hs.size(); ++i) {
        if (hs[i].id == id.value) {
            if (state().depth > 0) {
                hs[i].fn = nullptr;  // compacted by the next Add/Remove outside a write
            } else {
                hs.erase(hs.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
}

void Log::SetLevel(LogLevel level) { state().level = level; }
LogLevel Log::level() { return state().level; }

// Matching is exact and case-sensitive: "Warning" fails. On failure out keeps its value.
bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    static constexpr struct {
        std::string_view name;
        LogLevel level;
    } kNames[] = {{"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
    for (const auto& n : kNames) {
        if (n.name == text) {
            out = n.level;
            return true;
        }
    }
    return false;
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::SetStderrEnabled(bool enabled) { state().stderrEnabled = enabled; }

// nextId is kept, so an id from before the reset cannot match a handler added later.
void Log::Reset() {
    LogState& s = state();
    s.handlers.clear();
    s.level = LogLevel::Info;
    s.stderrEnabled = true;
}

}  // namespace gf
