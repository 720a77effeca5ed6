#pragma once
// BCameraShake: shakes the scenery (the object tagged "Scaffolding") on hits and breaks.
//
// One instance, made on first use on the shared "Static Behaviours" object (created, and kept
// through scene loads, when missing). The scaffolding is looked up when the shaker is made and
// again whenever the one it held is gone, so a shaker that outlives a scene finds the next
// scene's scaffolding. A new shake replaces a running one: the scaffolding first goes back to
// where the running shake started, so shakes never drift it.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Tween.h"

namespace gf {

class BCameraShake : public Component {
public:
    // Amplitudes in world units, durations in game seconds.
    static constexpr Vector3 MediumAmplitude{10.0f, 10.0f, 0.0f};
    static constexpr float MediumTime = 0.1f;
    static constexpr Vector3 BigAmplitude{30.0f, 30.0f, 0.0f};
    static constexpr float BigTime = 0.4f;

    // The shaker, made when missing.
    static BCameraShake* Instance();
    // On each block broken.
    void MediumShake() { Shake(MediumAmplitude, MediumTime); }
    // On death.
    void BigShake() { Shake(BigAmplitude, BigTime); }

    void Awake() override;
    void OnDestroy() override;

    static void Reset() { instance = nullptr; }

private:
    void Shake(Vector3 amplitude, float duration);
    GameObject* Scaffolding();

    static inline BCameraShake* instance = nullptr;
    Ref<GameObject> scaffolding;
    TweenId running;
    Vector3 restPosition;
};

}  // namespace gf
