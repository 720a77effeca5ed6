#pragma once
// AudioListener: the scene's ears, and the global audio pause.
//
// The game's sound is not positional, so where the listener sits plays no role and sound is
// heard with or without one; the component marks the object that hears (one per scene, as
// scene code expects). More than one enabled listener logs one warning, checked once per
// frame; listeners waiting for their (deferred) destroy do not count, so handing the ears
// to another object (destroy one, add another) is quiet. The class-wide pause
// (set while an advertisement shows) freezes every voice, every scheduled start and the audio
// clock together, and Play calls made meanwhile start only once it is lifted.

#include "platform/Component.h"

#include <vector>

namespace gf {

class AudioListener : public Component {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Component(other) {}
    ~AudioListener() override;

    static bool pause();
    static void SetPause(bool paused);
    // Listeners that are active and enabled now.
    static int activeCount() { return int(enabled_.size()); }

    void OnEnable() override;
    void OnDisable() override;

    // The runtime, once per frame: the more-than-one warning.
    static void CheckCount();
    // Engine reset: no listeners, not paused.
    static void Reset();

private:
    void Uncount();

    bool counted_ = false;  // in enabled_: OnEnable ran and OnDisable has not yet
    static inline std::vector<AudioListener*> enabled_;
    static inline bool warned_ = false;
};

} // namespace gf
