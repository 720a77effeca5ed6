// The routine scheduler: task slots with generations, the resume passes, and the frame pool.
#include "platform/Routine.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace gf {
namespace detail {

// One started routine, shared by its top frame and the frames nested under it. The wait fields
// describe the innermost frame: when a routine awaits a child that awaits Seconds, they hold the
// child's deadline while the parent just stays suspended.
struct RoutineTask {
    Routine::Handle top;                // outermost frame (destroying it destroys nested children)
    std::coroutine_handle<> current;    // innermost frame, the one that is waiting
    ObjectId owner;                     // zero for the shared runner
    WaitKind wait = WaitKind::None;
    double deadline = 0.0;              // Seconds: game time; RealSeconds: real time
    int waitFrame = 0;                  // frame in which the wait began
    uint64_t waitPass = 0;              // pass counter when the wait began (at most one resume per pass)
    bool (*poll)(void*) = nullptr;      // predicate waits: the awaiter in the routine's frame
    void* awaiter = nullptr;
    uint32_t generation = 1;
    bool inUse = false;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
};

}  // namespace detail

namespace {

using detail::RoutineTask;
using detail::WaitKind;

// Names a task by slot and generation, as a RoutineHandle does. When the task finishes, the
// generation moves on, so the entry stops matching and is skipped.
struct ActiveEntry {
    uint32_t index;
    uint32_t generation;
};

struct Scheduler {
    std::vector<std::unique_ptr<RoutineTask>> slots;  // slot 0 unused; tasks never move
    std::vector<uint32_t> freeSlots;
    std::vector<ActiveEntry> active;                  // start order
    uint64_t pass = 0;
    size_t running = 0;
    bool dirty = false;

    // Task slots and list room made up front, so that starting a routine while playing finds a
    // slot even when more routines run at once than ever before (up to kInitialSlots).
    static constexpr uint32_t kInitialSlots = 1024;

    Scheduler() {
        slots.reserve(2 * kInitialSlots);
        freeSlots.reserve(2 * kInitialSlots);
        active.reserve(2 * kInitialSlots);
        slots.push_back(std::make_unique<RoutineTask>());
        for (uint32_t i = 1; i <= kInitialSlots; ++i) slots.push_back(std::make_unique<RoutineTask>());
        // Taken from the back: the lowest index first, as when slots are made one by one.
        for (uint32_t i = kInitialSlots; i >= 1; --i) freeSlots.push_back(i);
    }

    // Returns null for the null handle, an index out of range or a stale generation: a handle {5,
    // 1} stops matching once slot 5 has finished that routine and moved to generation 2.
    RoutineTask* Get(RoutineHandle h) {
        if (h.index == 0 || h.index >= slots.size()) return nullptr;
        RoutineTask* t = slots[h.index].get();
        return t->inUse && t->generation == h.generation ? t : nullptr;
    }
};

Scheduler& sched() {
    static Scheduler s;
    return s;
}

// Ends a task and gives its slot back. The bookkeeping is complete before the frame is destroyed,
// because a destructor in it may start a routine that takes this very slot; that is why top is
// copied out first.
void Finish(RoutineTask* t, uint32_t index) {
    Scheduler& s = sched();
    if (!t->inUse) return;
    if (auto* owner = static_cast<Component*>(Object::FromId(t->owner))) RoutineRunner::AdjustOwnerCount(owner, -1);
    Routine::Handle top = t->top;
    t->top = {};
    t->current = {};
    t->inUse = false;
    t->done = false;
    t->stopRequested = false;
    t->wait = WaitKind::None;
    ++t->generation;
    if (t->generation == 0) t->generation = 1;
    s.freeSlots.push_back(index);
    --s.running;
    s.dirty = true;
    // Last: destroying the frames runs destructors of the routine's locals.
    if (top) top.destroy();
}

// Runs the innermost frame until the routine suspends again, passing from finished children back
// into their parents within the one call. A finish or stop during the run is only flagged, and
// carried out here once nothing of the routine is on the stack.
void Resume(RoutineTask* t, uint32_t index) {
    t->running = true;
    t->wait = WaitKind::None;
    t->poll = nullptr;
    t->current.resume();
    t->running = false;
    if (t->done || t->stopRequested) Finish(t, index);
}

void Stop(RoutineTask* t, uint32_t index) {
    if (!t->inUse) return;
    if (t->running) {
        t->stopRequested = true;  // it is on the call stack: finish once it suspends
        return;
    }
    Finish(t, index);
}

// Drops stale entries in place and keeps start order. If slot 3 was reused, {3, 1} goes and {3, 2}
// stays. Call it only outside loops over active, since it shifts entries.
void CompactActive() {
    Scheduler& s = sched();
    if (!s.dirty) return;
    size_t w = 0;
    for (const ActiveEntry& e : s.active) {
        const RoutineTask* t = s.slots[e.index].get();
        if (t->inUse && t->generation == e.generation) s.active[w++] = e;
    }
    s.active.resize(w);
    s.dirty = false;
}

// ---- frame pool ----
constexpr size_t kClassSizes[] = {128, 256, 512, 1024, 2048, 4096, 8192};
constexpr size_t kClassCount = sizeof(kClassSizes) / sizeof(kClassSizes[0]);

struct FreeNode {
    FreeNode* next;
};

struct FramePool {
    FreeNode* heads[kClassCount] = {};
};

// Frames made up front for each class, so that the first routines of a kind that run at once
// (a burst of incoming blocks, a break) find a frame before any has finished: about 300 KiB.
constexpr size_t kInitialFrames[] = {256, 256, 128, 64, 16, 4, 2};

FramePool& pool() {
    static FramePool p = [] {
        FramePool made;
        for (size_t c = 0; c < kClassCount; ++c) {
            for (size_t i = 0; i < kInitialFrames[c]; ++i) {
                auto* n = static_cast<FreeNode*>(::operator new(kClassSizes[c]));
                n->next = made.heads[c];
                made.heads[c] = n;
            }
        }
        return made;
    }();
    return p;
}

// Picks the smallest class that fits: 128 bytes gives class 0, 129 gives class 1, and 8193 gives
// -1, meaning the frame bypasses the pool.
int ClassOf(size_t bytes) {
    for (size_t i = 0; i < kClassCount; ++i)
        if (bytes <= kClassSizes[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

namespace detail {

// Records when the wait began, for the passes to compare against. With game time at 10.0,
// Seconds(0.5) sets the deadline to 10.5; kinds without a time leave the old deadline, which is
// not read for them.
void SetRoutineWait(RoutineTask* task, WaitKind kind, float seconds) {
    if (!task) return;
    task->wait = kind;
    task->waitFrame = Time::frameCount();
    task->waitPass = sched().pass;
    if (kind == WaitKind::Seconds) task->deadline = Time::timeAsDouble() + static_cast<double>(seconds);
    if (kind == WaitKind::RealSeconds) task->deadline = Time::realtimeAsDouble() + static_cast<double>(seconds);
}

void SetRoutinePredicateWait(RoutineTask* task, bool (*poll)(void*), void* awaiter) {
    if (!task) return;
    SetRoutineWait(task, WaitKind::Predicate, 0.0f);
    task->poll = poll;
    task->awaiter = awaiter;
}

void SetRoutineCurrent(RoutineTask* task, std::coroutine_handle<> current) {
    if (task) task->current = current;
}

void OnRoutineTopLevelDone(RoutineTask* task) {
    if (task) task->done = true;
}

void* AllocateRoutineFrame(size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0) return ::operator new(bytes);
    FramePool& p = pool();
    if (FreeNode* n = p.heads[c]) {
        p.heads[c] = n->next;
        return n;
    }
    // Allocates the whole class size, not just bytes, because the block later joins the class list
    // and may serve a larger frame: a 300-byte request gets 512 and can be reused for 500.
    return ::operator new(kClassSizes[c]);
}

void FreeRoutineFrame(void* frame, size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0) {
        ::operator delete(frame);
        return;
    }
    auto* n = static_cast<FreeNode*>(frame);
    n->next = pool().heads[c];
    pool().heads[c] = n;
}

// Rethrows the current exception to read its text, so it must be called while one is being
// handled. Afterwards the frame goes on to its final suspend, so an exception in a child ends that
// child and the parent resumes.
void ReportRoutineException() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("A routine stopped on an exception: " + what);
}

}  // namespace detail

// The returned handle is resumed next, without deepening the stack. A finished child hands over to
// its parent, and its frame stays until the parent's ChildAwaiter is destroyed. A top frame
// returns the no-op coroutine, so control falls back to Resume, which sees done.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        detail::SetRoutineCurrent(p.task, p.parent);
        return p.parent;
    }
    detail::OnRoutineTopLevelDone(p.task);
    return std::noop_coroutine();
}

// Gives the child the parent's task, so that waits inside it are recorded there, and makes it
// current, so that the next Resume enters the child and not the parent.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.task = parent.promise().task;
    cp.parent = parent;
    detail::SetRoutineCurrent(cp.task, child);
    return child;
}

// ---- RoutineRunner ---------------------------------------------------------------------------
RoutineRunner& RoutineRunner::Instance() {
    static RoutineRunner runner;
    return runner;
}

RoutineHandle RoutineRunner::StartRoutine(Routine routine) { return Start(std::move(routine), nullptr); }

void RoutineRunner::StopRoutine(RoutineHandle handle) {
    if (RoutineTask* t = sched().Get(handle)) Stop(t, handle.index);
}

void RoutineRunner::StopAllRoutines() {
    Scheduler& s = sched();
    const size_t n = s.active.size();
    for (size_t i = 0; i < n; ++i) {
        const ActiveEntry e = s.active[i];
        RoutineTask* t = s.slots[e.index].get();
        if (t->inUse && t->generation == e.generation && !t->owner) Stop(t, e.index);
    }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) {
    RoutineTask* t = sched().Get(handle);
    return t && !t->done && !t->stopRequested;
}

size_t RoutineRunner::runningCount() { return sched().running; }

RoutineHandle RoutineRunner::Start(Routine routine, Component* owner) {
    if (!routine.valid()) return {};
    if (owner) {
        GameObject* go = owner->gameObject();
        if (!go || go->isTemplate() || !go->activeInHierarchy()) {
            Log::Error("StartRoutine: \"" + (go ? go->name() : std::string("?")) +
                       "\" is inactive, so the routine was not started");
            return {};
        }
    }
    Scheduler& s = sched();
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(s.slots.size());
        s.slots.push_back(std::make_unique<RoutineTask>());
    }
    RoutineTask* t = s.slots[index].get();
    // Ownership of the frame moves to the task here; on the early returns above, the Routine
    // parameter still holds it and destroys it.
    Routine::Handle h = routine.Release();
    h.promise().task = t;
    t->top = h;
    t->current = h;
    t->owner = owner ? owner->id() : ObjectId{};
    t->inUse = true;
    t->done = false;
    t->stopRequested = false;
    t->wait = WaitKind::None;
    ++s.running;
    if (owner) AdjustOwnerCount(owner, +1);
    s.active.push_back({index, t->generation});
    // Built before Resume, because a routine that ends without waiting bumps the generation and
    // frees the slot; the caller then gets a handle that is already stale.
    const RoutineHandle handle{index, t->generation};
    Resume(t, index);
    return handle;
}

void RoutineRunner::StopOwnedBy(Component* owner) {
    if (!owner) return;
    Scheduler& s = sched();
    const ObjectId id = owner->id();
    const size_t n = s.active.size();
    // Finish lowers the owner's count, so the scan can end early at 0. A task that is running is
    // only flagged and still counted, so the scan then goes on to the end.
    for (size_t i = 0; i < n && owner->routineCount_ > 0; ++i) {
        const ActiveEntry e = s.active[i];
        RoutineTask* t = s.slots[e.index].get();
        if (t->inUse && t->generation == e.generation && t->owner == id) Stop(t, e.index);
    }
}

void RoutineRunner::AdjustOwnerCount(Component* owner, int delta) {
    if (delta < 0 && owner->routineCount_ == 0) return;
    owner->routineCount_ = static_cast<uint32_t>(static_cast<int64_t>(owner->routineCount_) + delta);
}

void RoutineRunner::StopIfOwnedBy(RoutineHandle handle, Component* owner) {
    RoutineTask* t = sched().Get(handle);
    if (t && owner && t->owner == owner->id()) Stop(t, handle.index);
}

// Clocks are sums of float frame steps; a wait of exactly N frames must not take N + 1.
constexpr double kSnap = 1e-6;

void RoutineRunner::RunResumePass() {
    Scheduler& s = sched();
    // Waits that begin during this pass record this number and are held for a later pass. A wait
    // begun before it carries a lower number, so a predicate can be polled in the same frame.
    const uint64_t pass = ++s.pass;
    const int frame = Time::frameCount();
    const double now = Time::timeAsDouble();
    const double real = Time::realtimeAsDouble();
    const size_t n = s.active.size();  // routines started during the pass already ran to their first wait
    for (size_t i = 0; i < n; ++i) {
        const ActiveEntry e = s.active[i];
        RoutineTask* t = s.slots[e.index].get();
        if (!t->inUse || t->generation != e.generation || t->done || t->running) continue;
        if (t->waitPass >= pass) continue;
        if (t->owner && !Object::IsAlive(t->owner)) {
            Stop(t, e.index);
            continue;
        }
        bool ready = false;
        switch (t->wait) {
            case WaitKind::NextFrame: ready = frame > t->waitFrame; break;
            // With a deadline of 1.0, a clock at 0.9999995 is ready and one at 0.9999 is not. The
            // frame check holds Seconds(0) until a later frame.
            case WaitKind::Seconds: ready = frame > t->waitFrame && now >= t->deadline - kSnap; break;
            case WaitKind::RealSeconds: ready = frame > t->waitFrame && real >= t->deadline - kSnap; break;
            case WaitKind::Predicate: ready = t->poll && t->poll(t->awaiter); break;
            case WaitKind::EndOfFrame:
            case WaitKind::Child:
            case WaitKind::None: break;
        }
        if (ready) Resume(t, e.index);
    }
    CompactActive();
}

void RoutineRunner::RunEndOfFramePass() {
    Scheduler& s = sched();
    // A number of its own lets a wait begun in this frame's resume pass end here, while a routine
    // that awaits EndOfFrame again during this pass is held for the next one.
    const uint64_t pass = ++s.pass;
    const size_t n = s.active.size();
    for (size_t i = 0; i < n; ++i) {
        const ActiveEntry e = s.active[i];
        RoutineTask* t = s.slots[e.index].get();
        if (!t->inUse || t->generation != e.generation || t->done || t->running) continue;
        if (t->wait == WaitKind::EndOfFrame && t->waitPass < pass) Resume(t, e.index);
    }
    CompactActive();
}

void RoutineRunner::Reset() {
    Scheduler& s = sched();
    // Slots and their generations are kept, so handles from before the reset stay stale instead of
    // naming new routines.
    for (size_t i = 1; i < s.slots.size(); ++i) {
        RoutineTask* t = s.slots[i].get();
        if (t->inUse) {
            t->running = false;
            Finish(t, static_cast<uint32_t>(i));
        }
    }
    s.active.clear();
    s.dirty = false;
}

}  // namespace gf
