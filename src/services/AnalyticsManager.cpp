/*
 * Builds each report from a merged copy of two static variable lists plus the event's own pairs,
 * then appends it to a list in memory. Because GetState returns a copy, a report is a snapshot:
 * changing a variable later does not alter reports already recorded. Later layers are applied with
 * Set, so they override earlier values of the same key.
 */
#include "services/AnalyticsManager.h"

#include <algorithm>
#include <cctype>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace gf::NimboAnalytics {

namespace {
// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void LogAction(const AnalyticsReport& report) {
    // Events are recorded during play (deaths, portals): build the text only when it is printed.
    if (Log::level() > LogLevel::Debug) return;
    std::string text = "Analytics tracking ACTION \"" + report.action + "\":\n";
    for (const auto& [k, v] : report.data.pairs) text += k + " - " + v + "\n";
    Log::Debug(text);
}

const bool registered = [] {
    Engine::AddResetHook([] { AnalyticsManager::Reset(); });
    return true;
}();
}  // namespace

// A replaced value keeps its place and only a new key goes to the end: a=1, b=2 followed by Set(a,
// 3) gives a=3, b=2.
void AnalyticsState::Set(std::string key, std::string value) {
    for (auto& [k, v] : pairs) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    pairs.emplace_back(std::move(key), std::move(value));
}

// The pointer refers into pairs, so use it before the list is next changed.
const std::string* AnalyticsState::Find(std::string_view key) const {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

void AnalyticsManager::RecordEvent(std::string_view eventKey, std::string_view eventVar) {
    AnalyticsReport report{std::string(eventKey), GetState()};
    report.data.Set(Lower(eventKey), Lower(eventVar));
    LogAction(report);
    // Logging comes first because the move leaves the report's contents unspecified.
    reports.push_back(std::move(report));
}

// For example, ("tutorialstart", "1", "tutorial:start") adds tutorialstart=1,
// interaction=tutorial:start and interactionevent=1. The action itself keeps its original case.
void AnalyticsManager::RecordInteractionEvent(std::string_view eventKey, std::string_view eventVar,
                                              std::string_view interactionVar) {
    AnalyticsReport report{std::string(eventKey), GetState()};
    report.data.Set(Lower(eventKey), Lower(eventVar));
    report.data.Set("interaction", Lower(interactionVar));
    report.data.Set("interactionevent", "1");
    LogAction(report);
    reports.push_back(std::move(report));
}

void AnalyticsManager::RecordInteractionEvent(std::string_view eventKey, std::string_view eventVar,
                                              std::string_view interactionVar,
                                              std::string_view key2, std::string_view var2) {
    AnalyticsReport report{std::string(eventKey), GetState()};
    report.data.Set(Lower(eventKey), Lower(eventVar));
    // If both keys are equal once lower-cased, var2 replaces eventVar. The two fixed keys below
    // are set last, so they win over either.
    report.data.Set(Lower(key2), Lower(var2));
    report.data.Set("interaction", Lower(interactionVar));
    report.data.Set("interactionevent", "1");
    LogAction(report);
    reports.push_back(std::move(report));
}

void AnalyticsManager::SetEnvironmentVariable(std::string_view key, std::string_view var) {
    runtimeVariables.Set(Lower(key), Lower(var));
}

// The entry stays, so reports still carry the key with the marker, even over an app variable of
// that name. Clearing removes it and lets the app value show again.
void AnalyticsManager::InvalidateEnvironmentVariable(std::string_view key) {
    for (auto& [k, v] : runtimeVariables.pairs)
        if (k == key) v = kNotValid;
}

void AnalyticsManager::ClearEnvironmentVariable(std::string_view key) {
    auto& p = runtimeVariables.pairs;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const auto& kv) { return kv.first == key; }),
            p.end());
}

void AnalyticsManager::InvalidateAllEnvironmentVariables() {
    for (auto& kv : runtimeVariables.pairs) kv.second = kNotValid;
}

void AnalyticsManager::ClearAllEnvironmentVariables() { runtimeVariables.pairs.clear(); }

const std::string* AnalyticsManager::GetEnvironmentVariable(std::string_view key) {
    return runtimeVariables.Find(key);
}

void AnalyticsManager::SetAppVariable(std::string_view key, std::string_view var) {
    appVariables.Set(Lower(key), Lower(var));
}

AnalyticsState AnalyticsManager::GetState() {
    AnalyticsState s = appVariables;
    // Set merges instead of appending: app level=1 and runtime level=2 give a single pair,
    // level=2, in the app variable's place.
    for (const auto& [k, v] : runtimeVariables.pairs) s.Set(k, v);
    return s;
}

void AnalyticsManager::Reset() {
    appVariables.pairs.clear();
    runtimeVariables.pairs.clear();
    reports.clear();
}

}  // namespace gf::NimboAnalytics
