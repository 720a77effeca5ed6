#include "platform/media/AudioListener.h"

#include "platform/Log.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/MediaRuntime.h"

namespace gf {

AudioListener::~AudioListener() {
    if (counted_) --activeCount_;
}

bool AudioListener::pause() { return AudioMixer::Instance().paused(); }

void AudioListener::SetPause(bool paused) {
    MediaRuntime::Install();
    AudioMixer::Instance().SetPaused(paused);
}

void AudioListener::OnEnable() {
    MediaRuntime::Install();
    if (counted_) return;
    counted_ = true;
    if (++activeCount_ > 1 && !warned_) {
        warned_ = true;
        Log::Warning("AudioListener: " + std::to_string(activeCount_) + " listeners are active; a scene should have exactly one");
    }
}

void AudioListener::OnDisable() {
    if (!counted_) return;
    counted_ = false;
    --activeCount_;
}

void AudioListener::Reset() {
    activeCount_ = 0;
    warned_ = false;
}

} // namespace gf
