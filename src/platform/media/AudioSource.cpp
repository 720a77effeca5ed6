/*
 * Keeps a source's settings in its own fields and drives one mixer voice that is created on
 * demand. Setters write the field first and forward it only if a voice exists; EnsureVoice copies
 * clip, volume, mute and loop into a new voice, so an earlier setter call is not lost. Play,
 * PlayScheduled and PlayOneShot must pass CanPlay before they touch the mixer, while Stop, Pause
 * and UnPause do nothing without a voice.
 */
#include "platform/media/AudioSource.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"

#include <algorithm>
#include <cmath>

namespace gf {

AudioSource::AudioSource(std::shared_ptr<AudioClip> clip, float volume) : clip_(std::move(clip)) { SetVolume(volume); }

// voice_ and warnedInactive_ keep their defaults: two sources holding one id would both destroy
// that voice, and the copy may give its own warning.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), mute_(other.mute_), loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

AudioSource::~AudioSource() { ReleaseVoice(); }

VoiceId AudioSource::EnsureVoice() {
    if (voice_) return voice_;
    MediaRuntime::Install();
    AudioMixer& mixer = AudioMixer::Instance();
    voice_ = mixer.CreateVoice();
    mixer.SetClip(voice_, clip_);
    mixer.SetVolume(voice_, volume_);
    mixer.SetMute(voice_, mute_);
    mixer.SetLoop(voice_, loop_);
    return voice_;
}

// Clearing the id makes a second call harmless, which matters because OnDestroy and the destructor
// both come here.
void AudioSource::ReleaseVoice() {
    if (!voice_) return;
    AudioMixer::Instance().DestroyVoice(voice_);
    voice_ = {};
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    if (!warnedInactive_) {
        warnedInactive_ = true;
        Log::Warning(std::string("AudioSource: ") + what + " on a disabled or inactive source ('" +
                     (gameObject() ? gameObject()->name() : std::string()) + "') is ignored");
    }
    return false;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    if (voice_) AudioMixer::Instance().SetClip(voice_, clip_);
}

void AudioSource::SetVolume(float volume) {
    // NaN and infinities become 0 first, since clamp would let NaN through; 1.5 becomes 1.
    volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (voice_) AudioMixer::Instance().SetVolume(voice_, volume_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_) AudioMixer::Instance().SetMute(voice_, mute_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (voice_) AudioMixer::Instance().SetLoop(voice_, loop_);
}

float AudioSource::time() const { return voice_ ? float(AudioMixer::Instance().Time(voice_)) : 0.0f; }

// The position is held only by the mixer, so seeking needs a voice even before the first Play;
// unlike Play, it does not ask CanPlay.
void AudioSource::SetTime(float seconds) { AudioMixer::Instance().SetTime(EnsureVoice(), seconds); }

bool AudioSource::isPlaying() const { return voice_ && AudioMixer::Instance().IsPlaying(voice_); }

bool AudioSource::isPaused() const { return voice_ && AudioMixer::Instance().IsPaused(voice_); }

void AudioSource::Play() {
    if (!clip_ || !CanPlay("Play")) return;
    AudioMixer::Instance().Play(EnsureVoice());
}

void AudioSource::PlayScheduled(double dspTime) {
    if (!clip_ || !CanPlay("PlayScheduled")) return;
    AudioMixer::Instance().PlayScheduled(EnsureVoice(), dspTime);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    // Tests the argument rather than clip_, so a source without a clip of its own can still play
    // one-shots.
    if (!clip || !CanPlay("PlayOneShot")) return;
    AudioMixer::Instance().PlayOneShot(EnsureVoice(), std::move(clip), volumeScale);
}

void AudioSource::Stop() {
    if (voice_) AudioMixer::Instance().Stop(voice_);
}

void AudioSource::Pause() {
    if (voice_) AudioMixer::Instance().Pause(voice_);
}

void AudioSource::UnPause() {
    if (voice_) AudioMixer::Instance().UnPause(voice_);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoice(); }

} // namespace gf
