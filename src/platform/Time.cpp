/*
 * Advances one shared set of clocks once per frame in BeginFrame; the getters only read it. Sums
 * are kept as double, and the float getters narrow them on each call.
 */
#include "platform/Time.h"

#include <algorithm>

namespace gf {
namespace {

struct Clocks {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    int frameCount = 0;
};

Clocks& clocks() {
    static Clocks c;
    return c;
}

constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

}  // namespace

float Time::deltaTime() { return clocks().deltaTime; }
float Time::unscaledDeltaTime() { return clocks().unscaledDeltaTime; }
float Time::timeScale() { return clocks().timeScale; }
// Written as a test for greater than zero, so NaN becomes 0 as well as negative values.
void Time::SetTimeScale(float scale) { clocks().timeScale = scale > 0.0f ? scale : 0.0f; }
float Time::time() { return static_cast<float>(clocks().time); }
float Time::unscaledTime() { return static_cast<float>(clocks().unscaledTime); }
int Time::frameCount() { return clocks().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(clocks().realtime); }
double Time::timeAsDouble() { return clocks().time; }
double Time::unscaledTimeAsDouble() { return clocks().unscaledTime; }
double Time::realtimeAsDouble() { return clocks().realtime; }
float Time::maximumDeltaTime() { return kMaximumDeltaTime; }

void Time::BeginFrame(double realDelta) {
    Clocks& c = clocks();
    realDelta = std::max(0.0, realDelta);
    // Takes the full interval, before the clamp. After a 2 s stall at timeScale 0.5, realtime
    // grows by 2, unscaledTime by 1/3 and time by 1/6.
    c.realtime += realDelta;
    c.unscaledDeltaTime = std::min(static_cast<float>(realDelta), kMaximumDeltaTime);
    // Must follow the clamp, since game time is scaled from the clamped step.
    c.deltaTime = c.unscaledDeltaTime * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += c.unscaledDeltaTime;
    ++c.frameCount;
}

void Time::Reset() { clocks() = Clocks{}; }

}  // namespace gf
