/*
 * Collects per-frame times and allocation counts, and sorts frames into steady and unsteady play.
 * Work markers and counters are set during a frame; RecordFrame then closes it, charging its
 * allocations to the work seen and deciding whether it was steady. Everything but the play probe
 * sits in one StatsState, which the getters and ToJson summarise on demand and Reset clears.
 */
#include "platform/Stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/AllocCounter.h"
#include "platform/Files.h"

namespace gf {
namespace {

// Frame times go into fixed histograms (10 us bins up to 100 ms, exact maximum kept aside), so
// recording never allocates however long the run.
constexpr double kBinMs = 0.01;
constexpr size_t kBins = 10000;

struct Histogram {
    std::vector<uint32_t> bins = std::vector<uint32_t>(kBins + 1, 0);  // last bin: >= 100 ms
    double max = 0.0;
    uint64_t maxFrame = 0;  // 1-based index of the recorded frame that took `max`
    uint64_t count = 0;

    void Add(double ms) {
        const double b = ms / kBinMs;
        // Negative times go to bin 0 and times from 100 ms up to the extra last bin. For example
        // 16.674 ms gives b = 1667.4 and lands in bin 1667.
        const size_t i = b < 0.0 ? 0 : (b >= static_cast<double>(kBins) ? kBins : static_cast<size_t>(b));
        ++bins[i];
        ++count;
        // The strict comparison keeps the earliest frame when several tie for the maximum.
        if (ms > max) {
            max = ms;
            maxFrame = count;
        }
    }
    // Value at nearest rank `rank` (1-based): the bin's centre, or the maximum for the top bin.
    double AtRank(uint64_t rank) const {
        // Walks the running total until it reaches the rank. A bin's centre can lie above the
        // largest recorded time, hence the cap: a lone 16.674 ms sample has centre 16.675 but
        // reports 16.674.
        uint64_t seen = 0;
        for (size_t i = 0; i < bins.size(); ++i) {
            seen += bins[i];
            if (seen >= rank) return i == kBins ? max : std::min(max, (static_cast<double>(i) + 0.5) * kBinMs);
        }
        return max;
    }
    Stats::Summary Summarize() const {
        Stats::Summary out;
        if (count == 0) return out;
        // For an even count this takes the lower middle value: 4 frames give rank 2.
        out.median = AtRank((count + 1) / 2);
        // Rounds the rank up: 250 frames give 247.5, so rank 248.
        out.p99 = AtRank(std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(0.99 * static_cast<double>(count)))));
        out.max = max;
        out.maxFrame = maxFrame;
        return out;
    }
    void Clear() {
        // Zeroes the bins in place, keeping their storage.
        std::fill(bins.begin(), bins.end(), 0);
        max = 0.0;
        maxFrame = 0;
        count = 0;
    }
};

constexpr uint64_t kWarmupFrames = 60;

struct StatsState {
    Histogram game, total;
    uint64_t frames = 0;
    uint64_t allocSum = 0, allocMax = 0, steadyAllocSum = 0;
    double loaderWaitTotalMs = 0.0, loaderWaitMaxMs = 0.0;
    std::vector<std::pair<std::string, double>> counters;

    // Steady play. inPlay: the probe's answer at the end of the last frame. openWork: Begin minus
    // End per kind. workThisFrame: a kind begun or noted since the last RecordFrame.
    bool inPlay = false;
    bool lastSteady = false;
    Stats::SteadyPlay steady;
    std::array<uint32_t, kUnsteadyWorkKinds> openWork{};
    std::array<bool, kUnsteadyWorkKinds> workThisFrame{};
    std::array<Stats::WorkFrames, kUnsteadyWorkKinds> work{};
};

// With GF_ALLOC_TRACE (AllocCounter.h): the allocations of every frame that starts in play are
// traced, each frame opened by "# frame N" and followed by "# not steady" when it turns out not to
// be, so that a trace lists exactly what steady play allocates.
void TraceNextFrame(const StatsState& s, bool tracedThisFrame) {
    if (!AllocCounter::isTraceAvailable()) return;
    // Tracing is off while the notes are written and stays off unless the coming frame starts in
    // play.
    AllocCounter::SetTracing(false);
    // Concerns the frame that just ended; it was traced only if it started in play.
    if (tracedThisFrame && !s.lastSteady) AllocCounter::TraceNote("not steady");
    if (!s.inPlay) return;
    char note[40];
    // RecordFrame has already counted the finished frame, so the next one is frames + 1.
    std::snprintf(note, sizeof(note), "frame %llu", static_cast<unsigned long long>(s.frames + 1));
    AllocCounter::TraceNote(note);
    AllocCounter::SetTracing(true);
}

// A registration, not state: kept through Reset.
Stats::PlayProbe g_playProbe = nullptr;

// Indexed by the numeric value of UnsteadyWork, so the order here must follow the enum; these
// strings are the JSON keys.
constexpr const char* kWorkNames[kUnsteadyWorkKinds] = {"world_generation", "pool_fill", "save", "room_swap"};

StatsState& st() {
    static StatsState s;
    return s;
}

}  // namespace

void Stats::SetCounter(std::string_view name, double value) {
    // A linear search by name. Only the first use of a name adds an entry; later calls overwrite
    // its value in place.
    for (auto& [n, v] : st().counters) {
        if (n == name) {
            v = value;
            return;
        }
    }
    st().counters.emplace_back(std::string(name), value);
}

// An unknown counter reads as 0, so the first call creates it with the value delta.
void Stats::AddToCounter(std::string_view name, double delta) { SetCounter(name, GetCounter(name) + delta); }

double Stats::GetCounter(std::string_view name) {
    for (auto& [n, v] : st().counters)
        if (n == name) return v;
    return 0.0;
}

const std::vector<std::pair<std::string, double>>& Stats::counters() { return st().counters; }

void Stats::RecordFrame(double gameMs, double totalMs, uint64_t allocations) {
    StatsState& s = st();
    s.game.Add(gameMs);
    s.total.Add(totalMs);
    ++s.frames;
    s.allocSum += allocations;
    s.allocMax = std::max(s.allocMax, allocations);
    // frames was incremented above, so frame 61 is the first one counted here.
    if (s.frames > kWarmupFrames) s.steadyAllocSum += allocations;

    // Must be read before the probe overwrites it: the answer from the end of the last frame is
    // the state in which this one started.
    const bool startedInPlay = s.inPlay;
    // With no probe set this stays false and no frame counts as steady.
    s.inPlay = g_playProbe && g_playProbe();
    bool anyWork = false;
    for (size_t k = 0; k < kUnsteadyWorkKinds; ++k) {
        // openWork covers work that spans frames, workThisFrame work that began and ended within
        // one.
        if (s.openWork[k] == 0 && !s.workThisFrame[k]) continue;
        anyWork = true;
        ++s.work[k].frames;
        // A frame with two kinds of work charges its full allocations to both, so the sums per
        // kind can exceed the overall total.
        s.work[k].allocations += allocations;
        s.workThisFrame[k] = false;
    }
    s.lastSteady = startedInPlay && s.inPlay && !anyWork;
    // Has to run before the early return, because unsteady frames need their trace note too, and
    // after lastSteady is set, which it reads.
    TraceNextFrame(s, startedInPlay);
    if (!s.lastSteady) return;
    ++s.steady.frames;
    s.steady.allocations += allocations;
    s.steady.maxAllocations = std::max(s.steady.maxAllocations, allocations);
    if (allocations > 0) ++s.steady.framesWithAllocations;
}

void Stats::SetPlayProbe(PlayProbe probe) { g_playProbe = probe; }

void Stats::BeginWork(UnsteadyWork w) {
    const size_t k = static_cast<size_t>(w);
    if (k >= kUnsteadyWorkKinds) return;
    // A count rather than a flag, so overlapping work of one kind stays open until the last End.
    ++st().openWork[k];
    st().workThisFrame[k] = true;
}

void Stats::EndWork(UnsteadyWork w) {
    const size_t k = static_cast<size_t>(w);
    if (k >= kUnsteadyWorkKinds) return;
    // The frame of End is unsteady too (the work ran in it); an unpaired End is ignored.
    StatsState& s = st();
    if (s.openWork[k] > 0) --s.openWork[k];
    s.workThisFrame[k] = true;
}

void Stats::NoteWork(UnsteadyWork w) {
    const size_t k = static_cast<size_t>(w);
    if (k < kUnsteadyWorkKinds) st().workThisFrame[k] = true;
}

Stats::SteadyPlay Stats::steadyPlay() { return st().steady; }

Stats::WorkFrames Stats::workFrames(UnsteadyWork w) {
    const size_t k = static_cast<size_t>(w);
    return k < kUnsteadyWorkKinds ? st().work[k] : WorkFrames{};
}

bool Stats::wasLastFrameSteady() { return st().lastSteady; }

void Stats::RecordLoaderWait(double ms) {
    StatsState& s = st();
    s.loaderWaitTotalMs += ms;
    s.loaderWaitMaxMs = std::max(s.loaderWaitMaxMs, ms);
}

uint64_t Stats::frames() { return st().frames; }
Stats::Summary Stats::gameSummary() { return st().game.Summarize(); }
Stats::Summary Stats::totalSummary() { return st().total.Summarize(); }

double Stats::meanAllocationsPerFrame() {
    const StatsState& s = st();
    return s.frames ? static_cast<double>(s.allocSum) / static_cast<double>(s.frames) : 0.0;
}

uint64_t Stats::maxAllocationsPerFrame() { return st().allocMax; }

double Stats::meanSteadyAllocationsPerFrame() {
    const StatsState& s = st();
    // Divides by the frames after warm-up only: after 100 frames the sum is divided by 40. Up to
    // frame 60 the result is 0.
    return s.frames > kWarmupFrames ? static_cast<double>(s.steadyAllocSum) / static_cast<double>(s.frames - kWarmupFrames)
                                    : 0.0;
}

uint64_t Stats::warmupFrames() { return kWarmupFrames; }

uint64_t Stats::peakRssKiB() {
    struct rusage ru {};
    // A failed query is reported as 0.
    if (getrusage(RUSAGE_SELF, &ru) != 0) return 0;
    return static_cast<uint64_t>(ru.ru_maxrss);  // KiB on Linux
}

std::string Stats::ToJson() {
    auto summary = [](const Summary& s) {
        return nlohmann::json{{"median", s.median}, {"p99", s.p99}, {"max", s.max}, {"max_frame", s.maxFrame}};
    };
    nlohmann::json counters = nlohmann::json::object();
    const SteadyPlay steady = steadyPlay();
    nlohmann::json work = nlohmann::json::object();
    // Kinds that did not occur are written too, with zeros, so the keys are the same in each
    // report.
    for (size_t k = 0; k < kUnsteadyWorkKinds; ++k)
        work[kWorkNames[k]] = {{"frames", st().work[k].frames}, {"allocations", st().work[k].allocations}};
    for (const auto& [n, v] : st().counters) counters[n] = v;
    nlohmann::json doc = {
        {"frames", frames()},
        {"frame_ms_game", summary(gameSummary())},
        {"frame_ms_with_rendering", summary(totalSummary())},
        {"loader_wait_ms", {{"total", st().loaderWaitTotalMs}, {"max", st().loaderWaitMaxMs}}},
        {"allocations_per_frame",
         {{"mean", meanAllocationsPerFrame()},
          {"steady_mean", meanSteadyAllocationsPerFrame()},
          {"steady_after_frames", kWarmupFrames},
          {"max", maxAllocationsPerFrame()}}},
        {"steady_play",
         {{"definition",
           "frames that start and end in state Gameplay with no world generation, pool fill, save, room swap or "
           "portal transfer under way"},
          {"frames", steady.frames},
          {"mean", steady.mean()},
          {"max", steady.maxAllocations},
          {"frames_with_allocations", steady.framesWithAllocations}}},
        {"unsteady_work", work},
        {"peak_rss_kib", peakRssKiB()},
        {"counters", counters},
    };
    return doc.dump(2) + "\n";
}

bool Stats::WriteJson(const std::string& path) {
    // Written after the last frame: what follows is no frame's, and is not traced.
    AllocCounter::SetTracing(false);
    return Files::WriteAtomic(path, ToJson());
}

void Stats::Reset() {
    StatsState& s = st();
    s.game.Clear();
    s.total.Clear();
    s.frames = 0;
    s.allocSum = s.allocMax = s.steadyAllocSum = 0;
    s.loaderWaitTotalMs = s.loaderWaitMaxMs = 0.0;
    s.counters.clear();
    s.inPlay = s.lastSteady = false;
    s.steady = {};
    // Work still open across a Reset is forgotten; its later EndWork finds a zero count and only
    // marks the current frame.
    s.openWork = {};
    s.workThisFrame = {};
    s.work = {};
}

}  // namespace gf
