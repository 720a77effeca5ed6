/*
 * Runs delayed actions as routines owned by one shared component, and offers a real-time wait that
 * needs no instance.
 */
#include "app/Coroutine.h"

#include "platform/Engine.h"
#include "platform/Time.h"

namespace gf {
namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BCoroutine::Reset(); });
    return true;
}();
}  // namespace

Routine BCoroutine::WaitForRealSecondsImpl(float time) {
    // The deadline is fixed once, so uneven frames add no drift; zero or negative time ends
    // without waiting a frame.
    const double end = Time::realtimeAsDouble() + double(time);
    while (Time::realtimeAsDouble() < end) co_await NextFrame();
}

Routine BCoroutine::Perform(std::function<void()> action, float delay) {
    if (delay < 0.0f)
        co_await NextFrame();
    else
        co_await Seconds(delay);
    if (action) action();
}

void BCoroutine::WaitAndPerform(std::function<void()> action, float delay) {
    if (!instance_) return;
    instance_->StartRoutine(Perform(std::move(action), delay));
}

void BCoroutine::Awake() { instance_ = this; }

void BCoroutine::OnDestroy() {
    // A component that woke later has taken over instance_, and destroying the older one must not
    // clear it.
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace gf
