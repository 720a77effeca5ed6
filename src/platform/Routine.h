#pragma once
// Routines: multi-frame work written as C++20 coroutines returning Routine.
//
//   Routine BFoo::Blink() {
//       co_await Seconds(0.5f);                 // game time (stops while timeScale is 0)
//       co_await RealSeconds(0.25f);            // real time, ignores timeScale
//       co_await NextFrame();
//       co_await Until([this] { return ready_; });
//       co_await OtherRoutine();                // runs nested; this one resumes when it ends
//   }
//   StartRoutine(Blink());                      // from a Component; or RoutineRunner::Instance()
//
// Timing (all resumes happen in the routine pass of the frame, after Update, except EndOfFrame):
// - A routine runs synchronously from StartRoutine up to its first wait.
// - NextFrame: resumes in the next frame's pass (never in the frame of the wait).
// - Seconds(t): resumes at the first pass, in a later frame, at which Time::time() has reached
//   (time at the wait) + t. Seconds(0) behaves as NextFrame.
// - RealSeconds(t): the same against Time::realtimeSinceStartup(); unaffected by timeScale.
// - Until(pred) / While(pred): the predicate is checked at the co_await (an already-satisfied
//   condition costs no frame), then once per routine pass until it holds (Until) or stops holding
//   (While). The predicate lives in the routine's frame: keep captures valid.
// - EndOfFrame: resumes at the end of the current frame (step 9, before deferred destroys).
// - co_await of another Routine: the child starts at once; a child that finishes without waiting
//   lets the parent go on in the same call. Stopping the parent destroys the child with it.
// Stopping a routine destroys its coroutine frame: locals are destroyed, nothing after the
// current co_await runs. A routine must not be resumed by hand.
//
// Memory: coroutine frames come from a size-class pool, so once warm, starting and finishing
// routines allocates nothing; waits store no std::function (predicates stay in the frame).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace gf {

class Component;

// Names one started routine. Stale handles (finished, stopped, slot reused) are ignored.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const RoutineHandle& o) const { return index == o.index && generation == o.generation; }
};

namespace detail {
struct RoutineTask;
enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Predicate, EndOfFrame, Child };
void SetRoutineWait(RoutineTask* task, WaitKind kind, float seconds);
void SetRoutinePredicateWait(RoutineTask* task, bool (*poll)(void*), void* awaiter);
void SetRoutineCurrent(RoutineTask* task, std::coroutine_handle<> current);
void OnRoutineTopLevelDone(RoutineTask* task);
void* AllocateRoutineFrame(size_t bytes);
void FreeRoutineFrame(void* frame, size_t bytes);
void ReportRoutineException();
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineTask* task = nullptr;  // the started routine this frame runs under
        std::coroutine_handle<> parent;       // set while awaited as a child
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const { detail::ReportRoutineException(); }
        static void* operator new(size_t bytes) { return detail::AllocateRoutineFrame(bytes); }
        static void operator delete(void* frame, size_t bytes) { detail::FreeRoutineFrame(frame, bytes); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is simply discarded.
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(h_); }

    struct ChildAwaiter {
        Handle child;
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    // Nested wait; the awaiter owns the child frame until the co_await expression ends.
    ChildAwaiter operator co_await() && { return ChildAwaiter{std::exchange(h_, {})}; }

    // Engine side: takes the frame out (ownership passes to the runner).
    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Destroy() {
        if (h_) {
            h_.destroy();
            h_ = {};
        }
    }
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { SetRoutineWait(h.promise().task, kind, seconds); }
    void await_resume() const noexcept {}
};

template <class F, bool WantTrue>
struct PredicateAwaiter {
    F pred;
    bool await_ready() { return static_cast<bool>(pred()) == WantTrue; }
    void await_suspend(Routine::Handle h) noexcept { SetRoutinePredicateWait(h.promise().task, &Poll, this); }
    void await_resume() const noexcept {}
    static bool Poll(void* self) { return static_cast<bool>(static_cast<PredicateAwaiter*>(self)->pred()) == WantTrue; }
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {detail::WaitKind::NextFrame, 0.0f}; }
inline detail::WaitAwaiter Seconds(float seconds) { return {detail::WaitKind::Seconds, seconds}; }
inline detail::WaitAwaiter RealSeconds(float seconds) { return {detail::WaitKind::RealSeconds, seconds}; }
inline detail::WaitAwaiter EndOfFrame() { return {detail::WaitKind::EndOfFrame, 0.0f}; }
template <class F>
detail::PredicateAwaiter<F, true> Until(F pred) {
    return {std::move(pred)};
}
template <class F>
detail::PredicateAwaiter<F, false> While(F pred) {
    return {std::move(pred)};
}

// The scheduler of all routines, and the process-wide shared runner: routines started through
// Instance() have no owner, survive scene loads and stop only when they end, are stopped, or on
// Engine::Reset.
class RoutineRunner {
public:
    static RoutineRunner& Instance();

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    // Stops the routines started through the shared runner (not those owned by components).
    void StopAllRoutines();
    // False for finished, stopped and null handles.
    static bool IsRunning(RoutineHandle handle);
    static size_t runningCount();

    // ---- engine side ----
    // owner may be null (shared runner). Logs and returns a null handle when the owner's object
    // is inactive.
    static RoutineHandle Start(Routine routine, Component* owner);
    static void StopOwnedBy(Component* owner);
    static void StopIfOwnedBy(RoutineHandle handle, Component* owner);
    static void RunResumePass();      // frame step 6
    static void RunEndOfFramePass();  // frame step 9
    static void Reset();              // stops everything

    // Internal: bookkeeping of Component's running-routine count.
    static void AdjustOwnerCount(Component* owner, int delta);
};

}  // namespace gf
