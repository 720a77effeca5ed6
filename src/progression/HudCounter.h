#pragma once
// BHudCounter: the shared half of the on-screen counters (coins, keys, score): shows a number
// in its text widget and "pops" the number when it goes up.
//
// A pop sets the popped object's scale to 1.5 and, one frame later, scales it back to 1 over
// 1.4 s (linear). A new rise during a pop restarts it from 1.5. A value that goes down (coins
// spent) is shown without a pop. The counters do the work on the main loop, from the event
// handlers of Player and ScoreManager.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace gf {

class Text;
class Transform;

class BHudCounter : public Component {
public:
    static constexpr float kPopScale = 1.5f;
    static constexpr float kPopSeconds = 1.4f;

    // The text widget showing the number. Set by the builder; when unset the counter looks for
    // one on its own object or below when it wakes.
    Ref<Text> text;

    void Awake() override;

protected:
    BHudCounter() = default;
    BHudCounter(const BHudCounter&) = default;

    // Shows `value` and, when it is greater than `lastShown`, pops; then remembers it.
    // `poppedIsParent`: the text's parent pops (coins, keys: icon and number together), else the
    // text itself (score). `unscaled`: the pop ignores the time scale.
    void ShowValue(uint32_t value, uint32_t& lastShown, bool poppedIsParent, bool unscaled);

private:
    Routine Pop(Ref<Transform> popped, bool unscaled);

    RoutineHandle popRoutine;
    TweenId popTween;
};

}  // namespace gf
