#pragma once
// BAudioManager: every piece of music and every sound effect of the game goes through here.
//
// One manager per process, on the persistent object tagged "GameManager" (Instance() finds or
// makes it; it survives scene loads). Each sound plays on an audio object of its own, a child of
// the manager's object named "Music Audio Object" or "Sfx Audio Object" and carrying a
// BAudioType with its channel, so a channel's mute reaches everything of that channel, sounds
// already playing included. Those objects come from a pool: a sound that ends (or is stopped)
// parks its object (inactive, no clip) and the next sound of that channel takes it again, so
// steady play creates no objects and allocates nothing per sound.
//
// Lifetime of a returned AudioSource: a one-shot's source is handed back to the pool once its
// clip has played, a looping one once somebody Stop()s it; either may then carry another sound.
// Callers keep such a pointer only while their sound plays, never across its end.
//
// Gameplay music is an intro followed by a loop that starts on the audio clock (to the sample)
// a fixed share of the intro's length after the intro starts, so the loop's head overlaps the
// intro's tail. Ambience loops on the effects channel.
//
// The two mute switches are class-wide, kept in the save file (through SaveStateLink) and
// flipped by the options screens; an advert forces both channels silent while it shows.
//
// Index: 1. AudioType and BAudioType  2. BAudioManager  3. BCheckIfMuted
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "generation/GameEnvironment.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class AudioClip;
class AudioSource;

// ---- 1. AudioType and BAudioType ---------------------------------------------------------------
enum class AudioType : int32_t { Music = 0, Sfx = 1 };

inline const char* AudioTypeName(AudioType type) { return type == AudioType::Music ? "Music" : "Sfx"; }

// The channel of the audio source on the same object.
class BAudioType : public Component {
public:
    BAudioType() = default;
    explicit BAudioType(AudioType type) : Type(type) {}
    BAudioType(const BAudioType&) = default;

    AudioType Type = AudioType::Sfx;
};

// ---- 2. BAudioManager --------------------------------------------------------------------------
class BAudioManager : public Component {
public:
    // Share of the intro's length after which the gameplay loop starts, per environment
    // (Secret has no intro).
    static const std::map<GameEnvironment, float> GameplaySongIntroPercents;

    // Volumes of the one-shot effects (linear gain).
    static constexpr float MoveVolume = 0.4f;
    static constexpr float BreakVolume = 0.35f;
    static constexpr float CrateVolume = 0.5f;
    static constexpr float ElevatorBurstVolume = 0.45f;
    static constexpr float MenuWhooshVolume = 0.2f;

    // Objects each channel's pool holds from the start (it grows beyond when more sound at once).
    static constexpr int PrefilledSfxObjects = 16;
    static constexpr int PrefilledMusicObjects = 4;

    // The mute switches. Set by the save file on load and by ToggleMuteSound; read by everything
    // that starts a sound. Owned here, carried to the file by SaveStateLink.
    static bool MusicMuted;
    static bool SfxMuted;

    // The manager on the object tagged "GameManager"; creates that object (persistent) when there
    // is none, and the manager on it when it has none.
    static BAudioManager* Instance();
    // Instance without creating anything: null when there is no manager.
    static BAudioManager* Existing() { return instance; }

    // ---- clips (loaded from "Audio/..." on first need; tests may set them beforehand) ----
    // Songs are long to decode: the manager loads the one of the screen it starts on; screens
    // that play another call LoadSongs() first.
    std::shared_ptr<AudioClip> TitleSong, CollectionSong, ResultsSong;
    void LoadSongs();
    std::vector<std::shared_ptr<AudioClip>> MoveSoundsDefault, MoveSoundsWhoosh, BreakSoundsBlock, BreakSoundsCrystal;
    std::shared_ptr<AudioClip> BreakSoundCrate, ElevatorBurstSound, MenuWhooshIn, MenuWhooshOut;

    // Plays `clip` on a pooled object of `type`'s channel at `volume` (0..1), muted when the
    // channel is. Looping sounds start on the audio clock `delay` seconds from now (to the
    // sample); one-shots start now (delay ignored) and hand their object back once played.
    // Returns the source; null when the manager's object is inactive. A null clip plays nothing
    // (its object goes back at the next frame).
    AudioSource* CreateAndPlayAudio(std::shared_ptr<AudioClip> clip, bool loop, float volume, AudioType type,
                                    float delay = 0.0f);

    // One-shot effects on the Sfx channel; a list draws one clip uniformly.
    void PlayRandomDefaultMoveSFX();
    void PlayRandomWooshMoveSFX();
    void PlayRandomBlockBreakSFX();
    void PlayRandomCrystalBreakSFX();
    void PlayCrateBreakSFX();
    void PlayElevatorBurstSFX();
    void PlayMenuWhooshSFX(bool in);

    // ---- music ----
    // Starts `song` looping at `volume`; with an `intro`, the intro plays first and the song
    // starts `introPercentToStartLoop` of the intro's length later. Reuses the current song and
    // intro sources when there are some. The work is done when the routine is started (it then
    // waits one frame): StartRoutine it on the manager or co_await it.
    Routine PlayMusic(std::shared_ptr<AudioClip> song, std::shared_ptr<AudioClip> songIntro,
                      float introPercentToStartLoop, float volume);
    // Fades the song (intro) to silence over `fadeTime` real seconds, then removes it; 0 removes
    // it at once. The song is no longer current from the call on, so music started during the
    // fade gets a source of its own.
    void StopMusic(float fadeTime);
    void StopIntroMusic(float fadeTime);
    void AdjustMusicVolume(float volume);
    // Pauses the song, or resumes it when musicPaused; musicPaused flips even without a song.
    void TogglePauseMusic();

    // ---- ambience (looping, Sfx channel, volume 1) ----
    AudioSource* PlayAmbience(std::shared_ptr<AudioClip> ambience);
    void StopAmbience();

    // ---- mutes ----
    // Flips the switch of `type`, applies it to every source of that channel and saves the game.
    void ToggleMuteSound(AudioType type);
    // true: both channels silent whatever the switches say (sounds started meanwhile too);
    // false: the switches apply again.
    void ForceMuteForAds(bool mute);
    // Gives every source in the scene whose object carries a BAudioType of `type` that mute.
    static void ApplyMute(AudioType type, bool mute);
    // The mute a new sound of `type` gets now.
    bool IsChannelSilenced(AudioType type) const;

    // Current sources (null when none).
    AudioSource* currentSongSource() const { return SourceOf(songSlot); }
    AudioSource* currentSongIntroSource() const { return SourceOf(introSlot); }
    AudioSource* currentAmbienceSource() const { return SourceOf(ambienceSlot); }
    bool musicPaused() const { return musicPaused_; }
    // Pooled audio objects, parked ones included (leak checks).
    int pooledObjectCount() const { return int(pool.size()); }

    BAudioManager() = default;
    BAudioManager(const BAudioManager&) = delete;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Engine reset: switches back to unmuted, no instance.
    static void Reset();

    // Loads the effect clips now (the world's loading), instead of at the first effect played.
    void PreloadEffectClips() { LoadEffectClips(); }

private:
    // One pooled audio object. `serial` changes every time the slot is taken, so a fade that
    // outlives its sound cannot park the slot's next sound.
    struct Slot {
        Ref<AudioSource> source;
        AudioType type = AudioType::Sfx;
        bool inUse = false;
        uint32_t serial = 0;
    };
    static constexpr int kNoSlot = -1;

    int Acquire(AudioType type);
    void Park(int slot);
    int SlotOf(const AudioSource* source) const;
    AudioSource* SourceOf(int slot) const;
    void Prefill(AudioType type, int count);
    void MakeObject(Slot& slot);
    void PlayOneShotFrom(std::vector<std::shared_ptr<AudioClip>>& clips, float volume);
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume);
    Routine FadeAndPark(int slot, uint32_t serial, float fadeTime);
    void StopCurrent(int& slot, float fadeTime);
    void LoadEffectClips();
    // Starts decoding LoadEffectClips' clips on the loader thread (at Awake).
    void PrefetchEffectClips();
    void InstallRunServices();

    static inline BAudioManager* instance = nullptr;

    std::vector<Slot> pool;  // reserved at Awake; grows only when more sound at once than before
    int songSlot = kNoSlot;
    int introSlot = kNoSlot;
    int ambienceSlot = kNoSlot;
    bool musicPaused_ = false;
    bool forcedMute = false;   // set by ForceMuteForAds while an advert shows
    bool effectsLoaded = false;
    bool isDuplicate = false;  // a second manager: it removes itself and does nothing
};

// ---- 3. BCheckIfMuted --------------------------------------------------------------------------
// For audio objects placed in scenes by hand next to their BAudioType: the source gets its
// channel's mute when the object first becomes active.
class BCheckIfMuted : public Component {
public:
    BCheckIfMuted() = default;
    BCheckIfMuted(const BCheckIfMuted&) = default;

    void Awake() override;
    void Start() override;

private:
    Ref<BAudioType> audioType;
    Ref<AudioSource> source;
};

}  // namespace gf
