#include "platform/Stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/Files.h"

namespace gf {
namespace {

struct StatsState {
    std::vector<float> gameMs;
    std::vector<float> totalMs;
    std::vector<uint32_t> allocs;
    std::vector<std::pair<std::string, double>> counters;
};

StatsState& st() {
    static StatsState s;
    return s;
}

Stats::Summary Summarize(const std::vector<float>& values) {
    Stats::Summary out;
    if (values.empty()) return out;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    out.median = n % 2 ? sorted[n / 2] : 0.5 * (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]);
    // Nearest-rank percentile.
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n)));
    rank = std::clamp<size_t>(rank, 1, n);
    out.p99 = sorted[rank - 1];
    out.max = sorted.back();
    return out;
}

}  // namespace

void Stats::SetCounter(std::string_view name, double value) {
    for (auto& [n, v] : st().counters) {
        if (n == name) {
            v = value;
            return;
        }
    }
    st().counters.emplace_back(std::string(name), value);
}

void Stats::AddToCounter(std::string_view name, double delta) { SetCounter(name, GetCounter(name) + delta); }

double Stats::GetCounter(std::string_view name) {
    for (auto& [n, v] : st().counters)
        if (n == name) return v;
    return 0.0;
}

const std::vector<std::pair<std::string, double>>& Stats::counters() { return st().counters; }

void Stats::RecordFrame(double gameMs, double totalMs, uint64_t allocations) {
    StatsState& s = st();
    // Grow in big steps so recording itself rarely allocates (and never in the counted frame:
    // the engine reads the allocation counter before calling this).
    if (s.gameMs.size() == s.gameMs.capacity()) {
        const size_t cap = std::max<size_t>(4096, s.gameMs.capacity() * 2);
        s.gameMs.reserve(cap);
        s.totalMs.reserve(cap);
        s.allocs.reserve(cap);
    }
    s.gameMs.push_back(static_cast<float>(gameMs));
    s.totalMs.push_back(static_cast<float>(totalMs));
    s.allocs.push_back(static_cast<uint32_t>(std::min<uint64_t>(allocations, UINT32_MAX)));
}

uint64_t Stats::frames() { return st().gameMs.size(); }
Stats::Summary Stats::gameSummary() { return Summarize(st().gameMs); }
Stats::Summary Stats::totalSummary() { return Summarize(st().totalMs); }

double Stats::meanAllocationsPerFrame() {
    const auto& a = st().allocs;
    if (a.empty()) return 0.0;
    double sum = 0;
    for (uint32_t v : a) sum += v;
    return sum / static_cast<double>(a.size());
}

uint64_t Stats::maxAllocationsPerFrame() {
    const auto& a = st().allocs;
    return a.empty() ? 0 : *std::max_element(a.begin(), a.end());
}

double Stats::meanSteadyAllocationsPerFrame(uint64_t warmupFrames) {
    const auto& a = st().allocs;
    if (a.size() <= warmupFrames) return 0.0;
    double sum = 0;
    for (size_t i = warmupFrames; i < a.size(); ++i) sum += a[i];
    return sum / static_cast<double>(a.size() - warmupFrames);
}

uint64_t Stats::peakRssKiB() {
    struct rusage ru {};
    if (getrusage(RUSAGE_SELF, &ru) != 0) return 0;
    return static_cast<uint64_t>(ru.ru_maxrss);  // KiB on Linux
}

std::string Stats::ToJson() {
    auto summary = [](const Summary& s) { return nlohmann::json{{"median", s.median}, {"p99", s.p99}, {"max", s.max}}; };
    nlohmann::json counters = nlohmann::json::object();
    for (const auto& [n, v] : st().counters) counters[n] = v;
    const uint64_t warmup = std::min<uint64_t>(60, frames() / 2);
    nlohmann::json doc = {
        {"frames", frames()},
        {"frame_ms_game", summary(gameSummary())},
        {"frame_ms_with_rendering", summary(totalSummary())},
        {"allocations_per_frame",
         {{"mean", meanAllocationsPerFrame()},
          {"steady_mean", meanSteadyAllocationsPerFrame(warmup)},
          {"steady_after_frames", warmup},
          {"max", maxAllocationsPerFrame()}}},
        {"peak_rss_kib", peakRssKiB()},
        {"counters", counters},
    };
    return doc.dump(2) + "\n";
}

bool Stats::WriteJson(const std::string& path) { return Files::WriteAtomic(path, ToJson()); }

void Stats::Reset() {
    StatsState& s = st();
    s.gameMs.clear();
    s.totalMs.clear();
    s.allocs.clear();
    s.counters.clear();
}

}  // namespace gf
