/*
 * Runs one endless routine that switches the listed objects on and off, either on this component
 * or on the shared runner. OnEnable and Start test the same flag in opposite senses, so one flag
 * value never starts both.
 */
#include "presentation/LightsBlinker.h"

#include "platform/GameObject.h"

namespace gf {

void BLightsBlinker::OnEnable() {
    if (!PersistOnDisable) StartRoutine(Pattern());
}

void BLightsBlinker::Start() {
    if (PersistOnDisable) StartRoutine(StartShared());
}

void BLightsBlinker::OnDestroy() {
    RoutineRunner::Instance().StopRoutine(shared);
    shared = {};
}

Routine BLightsBlinker::StartShared() {
    co_await NextFrame();
    // The shared runner knows nothing of this component: OnDestroy stops it, so `this` stays valid.
    shared = RoutineRunner::Instance().StartRoutine(Pattern());
}

Routine BLightsBlinker::Blink() {
    for (;;) {
        co_await RealSeconds(kBlinkInterval);
        // Each light flips from its own state, so two that start out opposite keep alternating.
        for (const Ref<GameObject>& light : LightsToBlink)
            if (GameObject* go = light.get()) go->SetActive(!go->activeSelf());
    }
}

void BLightsBlinker::ShowPair(size_t active) {
    const size_t pairs = LightsToBlink.size() / 2;
    for (size_t p = 0; p < pairs; ++p) {
        const bool on = p == active;
        if (GameObject* offLook = LightsToBlink[2 * p].get()) offLook->SetActive(!on);
        if (GameObject* onLook = LightsToBlink[2 * p + 1].get()) onLook->SetActive(on);
    }
}

Routine BLightsBlinker::Chase() {
    const size_t pairs = LightsToBlink.size() / 2;
    // Without a full pair the modulo below would divide by zero.
    if (pairs == 0) co_return;
    currentPair = 0;
    for (;;) {
        ShowPair(currentPair);
        co_await RealSeconds(kChaserInterval);
        // Three pairs give 0, 1, 2, 0.
        currentPair = (currentPair + 1) % pairs;
    }
}

}  // namespace gf
