#pragma once
// AudioListener: the scene's ears, and the global audio pause.
//
// The game's sound is not positional, so where the listener sits plays no role and sound is
// heard with or without one; the component marks the object that hears (one per scene, as
// scene code expects) and a second enabled listener logs one warning. The class-wide pause
// (set while an advertisement shows) freezes every voice, every scheduled start and the audio
// clock together, and Play calls made meanwhile start only once it is lifted.

#include "platform/Component.h"

namespace gf {

class AudioListener : public Component {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Component(other) {}
    ~AudioListener() override;

    static bool pause();
    static void SetPause(bool paused);
    // Listeners that are active and enabled now.
    static int activeCount() { return activeCount_; }

    void OnEnable() override;
    void OnDisable() override;

    // Engine reset: no listeners, not paused.
    static void Reset();

private:
    bool counted_ = false;  // OnEnable counted this one and OnDisable has not yet
    static inline int activeCount_ = 0;
    static inline bool warned_ = false;
};

} // namespace gf
