#pragma once
// BLightsBlinker: blinking lights on real time (they keep blinking on paused menus).
//
// Interval pattern: every 0.5 s every light in LightsToBlink flips on or off.
// Chaser pattern (PrizeMachine): the list is read as pairs (off-look, on-look) at (0, 1),
// (2, 3), ...; the active pair shows its on-look (even element off, odd on), every other pair
// its off-look (even on, odd off); every 0.25 s the active pair moves on, wrapping to the first.
// The pattern is applied at once with pair 0 active. A trailing odd element has no partner and
// is left alone.
//
// Without PersistOnDisable the pattern runs while the object is active (started on every
// activation, stopped by deactivation). With PersistOnDisable it is started one frame after the
// object first becomes active, on the shared routine runner, so it keeps running while the
// object is inactive; it stops when the object is destroyed.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace gf {

class GameObject;

class BLightsBlinker : public Component {
public:
    static constexpr float kBlinkInterval = 0.5f;   // real seconds
    static constexpr float kChaserInterval = 0.25f;

    std::vector<Ref<GameObject>> LightsToBlink;
    bool PrizeMachine = false;
    bool PersistOnDisable = false;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // The active pair of the chaser pattern (0 until it moves).
    size_t activePair() const { return currentPair; }

private:
    Routine Blink();
    Routine Chase();
    Routine StartShared();
    Routine Pattern() { return PrizeMachine ? Chase() : Blink(); }
    void ShowPair(size_t active);

    RoutineHandle shared;  // the pattern on the shared runner (PersistOnDisable)
    size_t currentPair = 0;
};

}  // namespace gf
