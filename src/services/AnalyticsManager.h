#pragma once
// The game's analytics reports.
//
// Every report is an action name with a map of context data: all app variables, then all
// runtime variables, then the report's own pairs (keys and values lower-cased). This version
// keeps the reports and variables in memory, in order, so the rest of the game and the tests
// can read what was reported; writing them out is added with the analytics service itself.
// Class-wide; Reset() is registered as an engine reset hook.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gf::NimboAnalytics {

// An ordered list of key/value pairs (a later key replaces an earlier one of the same name).
struct AnalyticsState {
    std::vector<std::pair<std::string, std::string>> pairs;

    void Set(std::string key, std::string value);
    // The value of key, or nullptr.
    const std::string* Find(std::string_view key) const;
};

struct AnalyticsReport {
    std::string action;
    AnalyticsState data;
};

class AnalyticsManager {
public:
    // The value that marks a variable as not valid.
    static constexpr const char* kNotValid = "nvs";

    static void RecordEvent(std::string_view eventKey, std::string_view eventVar);
    static void RecordInteractionEvent(std::string_view eventKey, std::string_view eventVar,
                                       std::string_view interactionVar);
    static void RecordInteractionEvent(std::string_view eventKey, std::string_view eventVar,
                                       std::string_view interactionVar, std::string_view key2,
                                       std::string_view var2);

    // Runtime variables (lower-cased key -> lower-cased value).
    static void SetEnvironmentVariable(std::string_view key, std::string_view var);
    static void InvalidateEnvironmentVariable(std::string_view key);
    static void ClearEnvironmentVariable(std::string_view key);
    static void InvalidateAllEnvironmentVariables();
    static void ClearAllEnvironmentVariables();
    // Value of a runtime variable, or nullptr.
    static const std::string* GetEnvironmentVariable(std::string_view key);

    // App variables, set once at start.
    static void SetAppVariable(std::string_view key, std::string_view var);

    // A fresh map: all app variables followed by all runtime variables.
    static AnalyticsState GetState();

    // Every report so far, oldest first.
    static const std::vector<AnalyticsReport>& Reports() { return reports; }
    static void Reset();

private:
    static inline AnalyticsState appVariables;
    static inline AnalyticsState runtimeVariables;
    static inline std::vector<AnalyticsReport> reports;
};

}  // namespace gf::NimboAnalytics

namespace gf {
using NimboAnalytics::AnalyticsManager;
}
