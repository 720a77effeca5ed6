#pragma once
// BackgroundLoader: one worker thread that decodes asset files (PNG atlases, Ogg clips) ahead of
// need, so the frame that first uses an asset does not pay for its decode.
//
// Contract of a job's work function: it runs on the loader thread, in submission order, one at a
// time. It may read files and decode into memory it owns (the job's own result object); it must
// not touch engine state, the scene, Resources' caches or Log (loggers are main-thread only:
// keep the message in the result and log it when the main thread takes the result).
//
// The main thread looks at a job once per frame with IsReady() (never blocks) or, when it needs
// the asset now, with Wait() (blocks only while the work has not finished). Everything the work
// wrote is visible to the main thread once IsReady() returned true or Wait() returned.
//
// Game code stays single-threaded: only engine loaders (Resources, SpriteRegistry) submit jobs.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/Routine.h"

namespace gf {

class BackgroundJob {
public:
    bool IsReady() const;
    void Wait() const;
    // Wait() that logs (debug) how long it blocked when that was over a millisecond, naming `what`:
    // a prefetch that came too late shows up in --log-level debug runs.
    void WaitAndReport(std::string_view what) const;

    // Engine side: the state shared with the worker.
    struct Shared;

private:
    friend class BackgroundLoader;
    std::shared_ptr<Shared> shared_;
};

class BackgroundLoader {
public:
    // Queues `work`; the thread starts on the first submission. A job whose handle was dropped
    // still runs (its result object is simply freed afterwards).
    static BackgroundJob Submit(std::function<void()> work);
    // Hands `holder` (the last references to plain-memory assets) to the loader thread, which
    // destroys it there. Such a release is housekeeping: it never counts as pending work.
    template <class T>
    static void ReleaseOnLoaderThread(T holder) {
        SubmitJob([holder = std::move(holder)] { (void)holder; }, false);
    }
    // Blocks until every submitted job has finished (releases aside): engine reset, tests.
    static void WaitIdle();
    // True when no job is queued or running, after waiting for that at most what is left of
    // this frame's share (kFrameShareMs, shared by every caller in one frame). Loading steps poll
    // it once per frame: in a fast fixed-step run the frame lends the loader a few ms instead of
    // spinning through hundreds of empty frames; at 60 Hz the wait is within the frame's idle time.
    static constexpr double kFrameShareMs = 3.0;
    static bool IsIdleThisFrame();
    // Fixed-step runs (headless) must not depend on how fast the loader thread happens to be, or
    // two runs with the same --seed would resume a loading step on different frames and part ways.
    // In this mode IsIdleThisFrame waits until the loader is idle, so it is true on the first
    // frame it is asked. The engine sets it from the backend's clock at Init.
    static void SetDeterministic(bool on);
    static bool isDeterministic();
    // Milliseconds the main thread spent waiting inside IsIdleThisFrame since the last call. That
    // is idle time, not game work: the engine takes it out of the frame's game-work figure and
    // reports it on its own ("loader_wait_ms" in --stats).
    static double TakeIdleWaitMs();
    // The same with an explicit wait, not counted against the frame's share.
    static bool WaitIdleFor(double milliseconds);
    // Jobs submitted and not yet finished (releases aside).
    static size_t pendingCount();

private:
    static BackgroundJob SubmitJob(std::function<void()> work, bool counted);
};

// co_await from a loading routine: resumes once the loader has nothing left to do, looking once
// per frame (BackgroundLoader::IsIdleThisFrame).
inline auto UntilLoaderIdle() {
    return Until([] { return BackgroundLoader::IsIdleThisFrame(); });
}

} // namespace gf
