/*
 * Keeps a shared list of enabled listeners to warn when more than one is active, and passes
 * pausing on to the mixer.
 */
#include "platform/media/AudioListener.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/MediaRuntime.h"

namespace gf {

AudioListener::~AudioListener() { Uncount(); }

bool AudioListener::pause() { return AudioMixer::Instance().paused(); }

void AudioListener::SetPause(bool paused) {
    MediaRuntime::Install();
    AudioMixer::Instance().SetPaused(paused);
}

void AudioListener::OnEnable() {
    MediaRuntime::Install();
    if (counted_) return;
    counted_ = true;
    enabled_.push_back(this);
}

void AudioListener::OnDisable() { Uncount(); }

void AudioListener::Uncount() {
    // The flag lets OnDisable and the destructor both call this. The list holds raw pointers, so a
    // listener must leave it before it dies.
    if (!counted_) return;
    counted_ = false;
    std::erase(enabled_, this);
}

void AudioListener::CheckCount() {
    if (enabled_.size() < 2 || warned_) return;
    int staying = 0;
    // Listeners about to be destroyed are left out, so replacing one does not warn.
    for (const AudioListener* l : enabled_)
        if (!l->isDestroyPending() && !(l->gameObject() && l->gameObject()->isDestroyPending())) ++staying;
    if (staying > 1) {
        warned_ = true;
        Log::Warning("AudioListener: " + std::to_string(staying) + " listeners are active; a scene should have exactly one");
    }
}

void AudioListener::Reset() {
    enabled_.clear();
    warned_ = false;
}

} // namespace gf
