/*
 * Runs submitted jobs one at a time, in submission order, on a single worker thread that the first
 * submission starts. One mutex guards the queue, the pending count and the done flags; `wake`
 * signals the worker and `finished` signals the waiters. A handle shares its job's record with the
 * queue, so dropping the handle does not cancel the job. IsIdleThisFrame waits for the counted
 * jobs within a per-frame time budget, or without limit in deterministic mode.
 */
#include "platform/BackgroundLoader.h"

#include "platform/Log.h"
#include "platform/Time.h"

#include <cstdio>
#include <string>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace gf {

struct BackgroundJob::Shared {
    // Set before the job is queued and touched only by the worker afterwards, so it needs no lock
    // while running.
    std::function<void()> work;
    bool counted = true;  // counts in `pending` (false: a release, housekeeping)
    bool done = false;    // guarded by the loader's mutex
};

namespace {

// The worker and its queue. Destroyed at process exit: the thread finishes the job in hand,
// drops the rest and is joined, so no decode outlives the statics it may use.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;      // the worker waits for jobs or for stop
    std::condition_variable finished;  // waiters for one job or for idle
    std::deque<std::shared_ptr<BackgroundJob::Shared>> queue;
    size_t pending = 0;  // queued + running
    bool stop = false;
    std::thread thread;

    ~Worker() {
        {
            // Setting the flag under the mutex keeps the worker from missing it between testing
            // its condition and going to sleep.
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            // Stop wins over a non-empty queue, which is how the remaining jobs are dropped.
            if (stop) return;
            std::shared_ptr<BackgroundJob::Shared> job = std::move(queue.front());
            queue.pop_front();
            // Unlocked while the job runs, so submitting and polling do not block behind a long
            // decode. The work must not throw: an exception leaving the thread function ends the
            // process.
            lock.unlock();
            job->work();
            job->work = nullptr;  // free what the work captured on this thread, not in a frame
            lock.lock();
            job->done = true;
            if (job->counted) --pending;
            // Waiters share this variable but wait for different things, one job or an empty
            // count, so all must wake and recheck.
            finished.notify_all();
        }
    }
};

Worker& W() {
    static Worker w;
    return w;
}

} // namespace

// An empty handle is never ready, yet Wait returns at once for it.
bool BackgroundJob::IsReady() const {
    if (!shared_) return false;
    std::lock_guard lock(W().mutex);
    return shared_->done;
}

void BackgroundJob::Wait() const {
    if (!shared_) return;
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    w.finished.wait(lock, [&] { return shared_->done; });
}

void BackgroundJob::WaitAndReport(std::string_view what) const {
    if (IsReady()) return;
    const auto start = std::chrono::steady_clock::now();
    Wait();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > 1.0 && Log::level() == LogLevel::Debug) {
        char line[64];
        std::snprintf(line, sizeof line, "Loader: waited %.2f ms for ", ms);
        Log::Debug(std::string(line) + std::string(what));
    }
}

BackgroundJob BackgroundLoader::Submit(std::function<void()> work) { return SubmitJob(std::move(work), true); }

BackgroundJob BackgroundLoader::SubmitJob(std::function<void()> work, bool counted) {
    Worker& w = W();
    BackgroundJob handle;
    handle.shared_ = std::make_shared<BackgroundJob::Shared>();
    handle.shared_->work = std::move(work);
    handle.shared_->counted = counted;
    {
        std::lock_guard lock(w.mutex);
        // Checked under the mutex, so two simultaneous first submissions cannot both start a
        // thread.
        if (!w.thread.joinable()) w.thread = std::thread([&w] { w.Run(); });
        w.queue.push_back(handle.shared_);
        if (counted) ++w.pending;
    }
    w.wake.notify_one();
    return handle;
}

// Uncounted jobs may still be queued on return. A counted job must not call this, because it is
// itself pending and would wait forever.
void BackgroundLoader::WaitIdle() {
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    w.finished.wait(lock, [&] { return w.pending == 0; });
}

bool BackgroundLoader::WaitIdleFor(double milliseconds) {
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    if (w.pending == 0) return true;
    // Tested after the count, so a zero budget still reports an idle loader. The negated
    // comparison also turns away NaN.
    if (!(milliseconds > 0.0)) return false;
    return w.finished.wait_for(lock, std::chrono::duration<double, std::milli>(milliseconds), [&] { return w.pending == 0; });
}

namespace {
bool deterministic = false;
double idleWaitMs = 0.0;  // main thread only
}  // namespace

void BackgroundLoader::SetDeterministic(bool on) { deterministic = on; }
bool BackgroundLoader::isDeterministic() { return deterministic; }

// Reading clears the total, so each wait is reported once. Only waits made through IsIdleThisFrame
// are added to it.
double BackgroundLoader::TakeIdleWaitMs() {
    const double ms = idleWaitMs;
    idleWaitMs = 0.0;
    return ms;
}

// All calls in one frame draw on the same budget: were the share 4 ms, a first call that waited 3
// would leave 1 for the next. The statics are unsynchronised, so calls must come from one thread.
bool BackgroundLoader::IsIdleThisFrame() {
    static int frame = -1;
    static double spentMs = 0.0;
    if (Time::frameCount() != frame) {
        frame = Time::frameCount();
        spentMs = 0.0;
    }
    if (pendingCount() == 0) return true;
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // Waiting to the end makes the answer independent of decoding speed; this wait is not charged
    // to the frame's share.
    if (deterministic) {
        WaitIdle();
        idleWaitMs += elapsedMs();
        return true;
    }
    const double share = kFrameShareMs - spentMs;
    if (share <= 0.0) return false;
    const bool idle = WaitIdleFor(share);
    const double ms = elapsedMs();
    // A wait can overrun its share; later calls in the frame then return false at once unless
    // nothing is pending.
    spentMs += ms;
    idleWaitMs += ms;
    return idle;
}

size_t BackgroundLoader::pendingCount() {
    std::lock_guard lock(W().mutex);
    return W().pending;
}

} // namespace gf
