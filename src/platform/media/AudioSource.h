#pragma once
// AudioSource: a component that plays clips through the mixer.
//
// Each source owns one mixer voice for its clip (made on first use, freed with the
// component) and plays one-shots on pooled voices. Settings (clip, volume, mute, loop) are
// kept here and also reach a voice that is already sounding at once: muting keeps the sound
// running silently, so unmuting is heard immediately at the right place.
//
// Semantics:
// - Play starts the clip at the next mixed sample, from `time` if it was set while stopped;
//   Play on a paused source resumes it (like UnPause); on a playing one it restarts.
// - PlayScheduled(t) starts at audio clock t (AudioMixer::dspTime, seconds) to the sample.
// - isPlaying is true from Play/PlayScheduled until Stop or the clip's end (never for a
//   looping clip), including while a scheduled start is still waiting, and false while paused.
//   One-shots do not count.
// - PlayOneShot(clip, volumeScale) layers a sound over whatever plays, at volumeScale times
//   the source volume; it follows the source's volume, mute, Pause/UnPause and Stop, and
//   creates no object: its voice goes back to the mixer's pool when it ends.
// - Changing the clip stops the current sound (one-shots play on) and rewinds `time` to 0.
// - Sound ignores the game's time scale. Disabling the component or deactivating its object
//   stops it; Play on a source that is not active and enabled does nothing (one warning).
// - Copies (Instantiate) take the settings, not the sound that is playing.
// Game thread only.

#include "platform/Component.h"
#include "platform/media/AudioMixer.h"

#include <memory>

namespace gf {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<AudioClip> clip, float volume = 1.0f);
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);
    // Linear gain 0..1 (values outside are clamped).
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Off by default: our scenes are built in code and start their sounds explicitly. When
    // on, the clip plays each time the source becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Position in the clip, seconds. Setting it seeks a playing source, or sets where the
    // next Play starts.
    float time() const;
    void SetTime(float seconds);
    bool isPlaying() const;
    // Paused by Pause() and not yet resumed (a paused source is not playing).
    bool isPaused() const;

    void Play();
    void PlayScheduled(double dspTime);
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    VoiceId EnsureVoice();
    bool CanPlay(const char* what) const;
    void ReleaseVoice();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = false;
    VoiceId voice_;  // none until the first call that needs one
    mutable bool warnedInactive_ = false;  // one warning per source, set by CanPlay
};

} // namespace gf
