#pragma once
// BCoroutine: a runner for real-time waits and delayed actions, one per game, on an object that
// outlasts the scenes using it. Instance is set when the component wakes and cleared when it is
// destroyed; without an instance, WaitAndPerform does nothing.
#include <functional>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace gf {

class BCoroutine : public Component {
public:
    static BCoroutine* Instance() { return instance_; }

    // Ends once `time` seconds of real time (unaffected by the time scale) have passed since it
    // started; checks once per frame. co_await it from any routine.
    static Routine WaitForRealSecondsImpl(float time);
    // Runs `action` after `delay` seconds of game time, or on the next frame when `delay` is
    // negative, as a routine of the instance (so it stops if the instance goes). Nothing happens
    // without an instance.
    static void WaitAndPerform(std::function<void()> action, float delay);

    void Awake() override;
    void OnDestroy() override;

    static void Reset() { instance_ = nullptr; }

private:
    static Routine Perform(std::function<void()> action, float delay);
    static inline BCoroutine* instance_ = nullptr;
};

}  // namespace gf
