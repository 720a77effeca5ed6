#pragma once
// Run statistics for --stats: frame times (game work only, and with drawing), heap allocations per
// frame, peak memory, and named counters that any code may set (runs played, best row...).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gf {

class Stats {
public:
    // Named game counters, written under "counters" in the JSON. Setting a name again replaces it.
    static void SetCounter(std::string_view name, double value);
    static void AddToCounter(std::string_view name, double delta);
    static double GetCounter(std::string_view name);  // 0 when unset
    static const std::vector<std::pair<std::string, double>>& counters();

    // Engine side: once per frame.
    static void RecordFrame(double gameMs, double totalMs, uint64_t allocations);
    // Engine side: once per frame, the ms the main thread waited on the asset loader thread (not
    // counted in the frame times above). Written as "loader_wait_ms" {total, max}.
    static void RecordLoaderWait(double ms);
    static uint64_t frames();

    // Median, 99th percentile (nearest rank, to 0.01 ms) and exact maximum in ms over the recorded
    // frames (0 with none). Recording uses fixed histograms: it never allocates.
    struct Summary {
        double median = 0, p99 = 0, max = 0;
    };
    static Summary gameSummary();
    static Summary totalSummary();
    // Heap allocations per frame: mean over all frames, and the worst frame.
    static double meanAllocationsPerFrame();
    static uint64_t maxAllocationsPerFrame();
    // Mean over the frames after the first warmupFrames() (start-up, first scene build).
    static double meanSteadyAllocationsPerFrame();
    static uint64_t warmupFrames();  // 60
    // Peak resident set size of the process in KiB (0 when unknown).
    static uint64_t peakRssKiB();

    // The --stats JSON. False when the file could not be written.
    static bool WriteJson(const std::string& path);
    static std::string ToJson();

    static void Reset();
};

}  // namespace gf
