#pragma once
// Run statistics for --stats: frame times (game work only, and with drawing), heap allocations per
// frame, peak memory, and named counters that any code may set (runs played, best row...).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gf {

// Work the game does by design with heap allocations (making objects, encoding files). A frame
// during which any of it is under way is not steady play.
enum class UnsteadyWork : uint8_t {
    WorldGeneration,  // a world or a secret room being generated and brought to life
    PoolFill,         // a pool being filled or topped up
    Save,             // the save file being encoded and written
    RoomSwap,         // the swap into a secret room or back out of it
};
inline constexpr size_t kUnsteadyWorkKinds = 4;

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
    // frames (0 with none), and the frame that took the maximum (1 = the first recorded frame),
    // to look it up in a --log-level debug run. Recording uses fixed histograms: it never allocates.
    struct Summary {
        double median = 0, p99 = 0, max = 0;
        uint64_t maxFrame = 0;
    };
    static Summary gameSummary();
    static Summary totalSummary();
    // Heap allocations per frame: mean over all frames, and the worst frame.
    static double meanAllocationsPerFrame();
    static uint64_t maxAllocationsPerFrame();
    // Mean over the frames after the first warmupFrames() (start-up, first scene build).
    static double meanSteadyAllocationsPerFrame();
    static uint64_t warmupFrames();  // 60
    // ---- steady play ----
    // A frame is steady play when the game was in play (see SetPlayProbe) both when the frame
    // started and when it ended, and no UnsteadyWork was under way at any moment of it. (Restarts
    // and portal transfers need no marking: the game is never in play while they run.) Steady
    // play must allocate nothing; its figures are written under "steady_play".
    //
    // The game answers "in play?" through a plain function (platform knows no game state). It
    // is asked once per frame by RecordFrame; the answer at the end of one frame is the state at
    // the start of the next. A registration: kept through Reset. Null: never in play.
    using PlayProbe = bool (*)();
    static void SetPlayProbe(PlayProbe probe);
    // Work spanning frames: Begin and End pair up (nesting counts); every frame from the one of
    // Begin to the one of End is unsteady. Prefer WorkScope, which also ends the work when a
    // routine holding it is stopped.
    static void BeginWork(UnsteadyWork work);
    static void EndWork(UnsteadyWork work);
    // Work done within one call: the current frame is unsteady.
    static void NoteWork(UnsteadyWork work);
    class WorkScope {
    public:
        explicit WorkScope(UnsteadyWork w) : work(w) { BeginWork(w); }
        ~WorkScope() { EndWork(work); }
        WorkScope(const WorkScope&) = delete;
        WorkScope& operator=(const WorkScope&) = delete;

    private:
        UnsteadyWork work;
    };

    struct SteadyPlay {
        uint64_t frames = 0;                   // steady frames
        uint64_t allocations = 0;              // heap allocations in them, summed
        uint64_t maxAllocations = 0;           // worst steady frame
        uint64_t framesWithAllocations = 0;    // steady frames with at least one
        double mean() const { return frames ? double(allocations) / double(frames) : 0.0; }
    };
    static SteadyPlay steadyPlay();
    // Frames (of any state) during which `work` was under way, and their allocations.
    struct WorkFrames {
        uint64_t frames = 0;
        uint64_t allocations = 0;
    };
    static WorkFrames workFrames(UnsteadyWork work);
    // True when the frame that just ended (the last RecordFrame) was steady play.
    static bool wasLastFrameSteady();

    // Peak resident set size of the process in KiB (0 when unknown).
    static uint64_t peakRssKiB();

    // The --stats JSON. False when the file could not be written.
    static bool WriteJson(const std::string& path);
    static std::string ToJson();

    static void Reset();
};

}  // namespace gf
