#pragma once
// BDelayInvoker: delayed calls on the shared object named "Static Behaviours". The instance is
// made on demand: the object is found (or created, and kept across scene loads) and the
// component added to it, so callers never need one in their scene.
#include <functional>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace gf {

class BDelayInvoker : public Component {
public:
    // The instance, created on demand (never null).
    static BDelayInvoker* Instance();
    // Runs `fn` after `time` seconds of game time (the next frame for 0 or less).
    void InvokeAfterDelay(std::function<void()> fn, float time);

    void Awake() override;
    void OnDestroy() override;

    static void Reset() { instance = nullptr; }

private:
    static Routine InvokeRoutine(std::function<void()> fn, float time);
    static inline BDelayInvoker* instance = nullptr;
};

}  // namespace gf
