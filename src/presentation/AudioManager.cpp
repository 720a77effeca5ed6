/*
 * Plays music, ambience and effects through a pool of child objects with one AudioSource each.
 * CreateAndPlayAudio takes a slot with Acquire, and Update returns it with Park once its sound is
 * over. songSlot, introSlot and ambienceSlot are pool indices of the sounds that can be changed or
 * stopped later. Slots are reused, so a serial number tells a delayed fade whether the slot still
 * carries its sound. Awake must have run first: it sets the single instance, fills the pool and
 * connects the music to the run's services.
 */
#include "presentation/AudioManager.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSettings.h"
#include "platform/media/AudioSource.h"
#include "progression/SaveLoadManager.h"
#include "run/GameStateManager.h"

namespace gf {
namespace {

// The initialiser runs during static initialisation, which installs the reset hook without a call
// from elsewhere.
const bool registered = [] {
    Engine::AddResetHook([] { BAudioManager::Reset(); });
    return true;
}();

std::shared_ptr<AudioClip> LoadClip(const char* path) { return Resources::Load<AudioClip>(path); }

// Fills an empty list from "<base>01", "<base>02", ... (clips that are missing are left out).
// The effect clips LoadEffectClips takes: numbered families (…_01 to …_03) and single clips.
constexpr const char* kNumberedEffects[] = {"Audio/sfx_move_default_", "Audio/sfx_move_whoosh_",
                                            "Audio/sfx_break_block_", "Audio/sfx_break_crystal_"};
constexpr int kNumberedEffectCount = 3;
constexpr const char* kSingleEffects[] = {"Audio/sfx_break_crate", "Audio/sfx_elevator_burst",
                                          "Audio/sfx_menu_whoosh_in", "Audio/sfx_menu_whoosh_out"};

// Pads to two digits: 3 becomes "03" and 12 stays "12". Loading and prefetching both build their
// names here, so they ask for the same paths.
std::string NumberedPath(const char* base, int i) { return std::string(base) + (i < 10 ? "0" : "") + std::to_string(i); }

void LoadNumbered(std::vector<std::shared_ptr<AudioClip>>& list, const char* base, int count) {
    // A list that already holds clips is left alone, so clips assigned beforehand take precedence.
    if (!list.empty()) return;
    for (int i = 1; i <= count; ++i) {
        std::string path = NumberedPath(base, i);
        if (auto clip = Resources::Load<AudioClip>(path)) list.push_back(std::move(clip));
    }
}

void LoadIfUnset(std::shared_ptr<AudioClip>& clip, const char* path) {
    if (!clip) clip = LoadClip(path);
}


}  // namespace

bool BAudioManager::MusicMuted = false;
bool BAudioManager::SfxMuted = false;

// The values are fractions from 0 to 1, not percentages.
const std::map<GameEnvironment, float> BAudioManager::GameplaySongIntroPercents{
    {GameEnvironment::Grass, 0.85f}, {GameEnvironment::Ice, 0.825f}, {GameEnvironment::Lava, 0.82f},
    {GameEnvironment::Space, 0.875f}, {GameEnvironment::Secret, 0.0f}};

// ---- instance and lifecycle --------------------------------------------------------------------

BAudioManager* BAudioManager::Instance() {
    if (instance) return instance;
    GameObject* holder = GameObject::FindWithTag("GameManager");
    if (!holder) {
        holder = GameObject::Create("GameManager");
        holder->SetTag("GameManager");
    }
    // The component can exist while `instance` is null, for example after Reset; returning it
    // avoids adding a second one.
    if (BAudioManager* found = holder->GetComponent<BAudioManager>()) return found;
    // Awake (run inside AddComponent on an active object) sets `instance`.
    return holder->AddComponent<BAudioManager>();
}

void BAudioManager::Awake() {
    // A second manager only marks itself and asks to be destroyed. The mark keeps its Start and
    // CreateAndPlayAudio from doing anything while it still exists.
    if (instance && instance != this) {
        isDuplicate = true;
        Destroy(this);
        return;
    }
    instance = this;
    GameObject::DontDestroyOnLoad(gameObject());
    // Room for twice the prefilled count lets the pool grow for a while without reallocating.
    // Growth can move the slots, so a sound is remembered by index and not by a Slot pointer.
    pool.reserve(size_t(2 * (PrefilledSfxObjects + PrefilledMusicObjects)));
    Prefill(AudioType::Sfx, PrefilledSfxObjects);
    Prefill(AudioType::Music, PrefilledMusicObjects);
    InstallRunServices();
    // The first move or break would otherwise decode all of them inside one frame.
    PrefetchEffectClips();
}

void BAudioManager::Start() {
    if (isDuplicate) return;
    // Brings tagged sources that already exist in line with the flags; a pooled source gets its
    // mute again each time CreateAndPlayAudio uses it.
    ApplyMute(AudioType::Music, IsChannelSilenced(AudioType::Music));
    ApplyMute(AudioType::Sfx, IsChannelSilenced(AudioType::Sfx));
    // Songs are long: each is decoded only when the screen that plays it is reached.
    switch (BGameStateManager::CurrentGameState()) {
        case GameState::Title:
            LoadIfUnset(TitleSong, "Audio/music_title");
            StartRoutine(PlayMusic(TitleSong, nullptr, 0.0f, 1.0f));
            break;
        case GameState::Collection:
            LoadIfUnset(CollectionSong, "Audio/music_collection");
            StartRoutine(PlayMusic(CollectionSong, nullptr, 0.0f, 1.0f));
            break;
        default:
            break;
    }
}

void BAudioManager::LoadSongs() {
    LoadIfUnset(TitleSong, "Audio/music_title");
    LoadIfUnset(CollectionSong, "Audio/music_collection");
    LoadIfUnset(ResultsSong, "Audio/music_results");
}

void BAudioManager::Update() {
    // Hand back every pooled object whose sound is over: a one-shot that played out, a loop that
    // was stopped. A paused sound (the song during a death) is kept.
    for (int i = 0; i < int(pool.size()); ++i) {
        Slot& slot = pool[size_t(i)];
        if (!slot.inUse) continue;
        AudioSource* source = slot.source.get();
        // A null source means the object was destroyed. Park still frees the slot, and Acquire
        // makes a new object when it next picks that slot.
        if (!source || (!source->isPlaying() && !source->isPaused())) Park(i);
    }
}

void BAudioManager::OnDestroy() {
    // Without the test, a duplicate being destroyed would clear the pointer to the live manager.
    if (instance == this) instance = nullptr;
}

// Clears the static state only; the manager's object and its pool are not destroyed here.
void BAudioManager::Reset() {
    instance = nullptr;
    MusicMuted = false;
    SfxMuted = false;
}

void BAudioManager::InstallRunServices() {
    // The run's death, revive and end reach the music through these. They act on the manager
    // that exists (none: there is no music to pause) and keep musicPaused in step with the song.
    RunServices& services = BGameStateManager::Services;
    // TogglePauseMusic flips the state, so the flag is tested first: two pause calls in a row
    // pause once and do not resume the song.
    services.PauseMusic = [] {
        if (instance && !instance->musicPaused_) instance->TogglePauseMusic();
    };
    services.ResumeMusic = [] {
        if (instance && instance->musicPaused_) instance->TogglePauseMusic();
    };
    services.StopMusicAndAmbience = [] {
        if (!instance) return;
        instance->StopIntroMusic(0.0f);
        instance->StopMusic(0.0f);
        instance->StopAmbience();
        // No song is current at this point, so the call only clears the flag. If it stayed set,
        // the next PauseMusic would do nothing.
        if (instance->musicPaused_) instance->TogglePauseMusic();
    };
}

// ---- the pool ----------------------------------------------------------------------------------

void BAudioManager::Prefill(AudioType type, int count) {
    for (int i = 0; i < count; ++i) {
        Slot slot;
        slot.type = type;
        pool.push_back(slot);
        MakeObject(pool.back());
        // Gives a new object the same idle state as a used one: stopped, without a clip and
        // inactive.
        Park(int(pool.size()) - 1);
    }
}

void BAudioManager::MakeObject(Slot& slot) {
    // As children of the manager's object, the pooled objects stay with it across scene loads.
    GameObject* object = GameObject::Create(std::string(AudioTypeName(slot.type)) + " Audio Object", transform());
    object->AddComponent<BAudioType>(slot.type);
    slot.source = object->AddComponent<AudioSource>();
}

int BAudioManager::Acquire(AudioType type) {
    int free = kNoSlot;
    for (int i = 0; i < int(pool.size()); ++i) {
        const Slot& slot = pool[size_t(i)];
        if (!slot.inUse && slot.type == type) {
            free = i;
            break;
        }
    }
    // Every slot of this type is busy, so the pool grows by one; there is no upper limit on sounds
    // at once.
    if (free == kNoSlot) {
        Slot slot;
        slot.type = type;
        pool.push_back(slot);
        free = int(pool.size()) - 1;
    }
    Slot& slot = pool[size_t(free)];
    // New, or its object was destroyed by someone else: make the object (again).
    if (!slot.source) MakeObject(slot);
    slot.inUse = true;
    // Marks a new sound in this slot, so a fade started for the previous one will not park it.
    ++slot.serial;
    slot.source->gameObject()->SetActive(true);
    return free;
}

void BAudioManager::Park(int index) {
    // The current-sound indices are dropped before anything else, even when the source is gone.
    // Otherwise songSlot, for example, could go on to name an unrelated sound that reuses this
    // slot.
    if (songSlot == index) songSlot = kNoSlot;
    if (introSlot == index) introSlot = kNoSlot;
    if (ambienceSlot == index) ambienceSlot = kNoSlot;
    Slot& slot = pool[size_t(index)];
    slot.inUse = false;
    AudioSource* source = slot.source.get();
    if (!source) return;
    // A fade still running would go on changing the volume of the slot's next sound.
    Tween::Cancel(source->gameObject());
    source->Stop();
    source->SetClip(nullptr);  // a parked object keeps no clip alive
    source->gameObject()->SetActive(false);
}

int BAudioManager::SlotOf(const AudioSource* source) const {
    // Accepting null lets callers pass on the result of CreateAndPlayAudio directly, which is null
    // when nothing was played.
    if (!source) return kNoSlot;
    for (int i = 0; i < int(pool.size()); ++i)
        if (pool[size_t(i)].inUse && pool[size_t(i)].source.get() == source) return i;
    return kNoSlot;
}

AudioSource* BAudioManager::SourceOf(int slot) const {
    // A slot that has been parked counts as having no source, so a caller holding an old index
    // gets null instead of an idle source.
    if (slot == kNoSlot || slot >= int(pool.size()) || !pool[size_t(slot)].inUse) return nullptr;
    return pool[size_t(slot)].source.get();
}

// ---- playing -----------------------------------------------------------------------------------

AudioSource* BAudioManager::CreateAndPlayAudio(std::shared_ptr<AudioClip> clip, bool loop, float volume,
                                               AudioType type, float delay) {
    if (isDuplicate || !isActiveAndEnabled()) return nullptr;
    // Acquire marks the slot as in use and makes its object if there is none, so the source can be
    // used without a test.
    AudioSource* source = SourceOf(Acquire(type));
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->SetMute(IsChannelSilenced(type));
    source->SetLoop(loop);
    // The delay applies to loops only; a one-shot starts at once whatever is passed. Loops are
    // timed on the audio clock rather than by frames, which PlayMusic needs to join a song to its
    // intro.
    if (loop) {
        source->PlayScheduled(AudioSettings::dspTime() + double(delay));
    } else {
        source->Play();
    }
    return source;
}

void BAudioManager::LoadEffectClips() {
    // The flag is set once and stays set even if clips were missing, so a missing clip is not
    // looked up again on each sound.
    if (effectsLoaded) return;
    effectsLoaded = true;
    // The indices follow the order of the tables at the top; reordering an entry there would send
    // its clips to another list.
    LoadNumbered(MoveSoundsDefault, kNumberedEffects[0], kNumberedEffectCount);
    LoadNumbered(MoveSoundsWhoosh, kNumberedEffects[1], kNumberedEffectCount);
    LoadNumbered(BreakSoundsBlock, kNumberedEffects[2], kNumberedEffectCount);
    LoadNumbered(BreakSoundsCrystal, kNumberedEffects[3], kNumberedEffectCount);
    LoadIfUnset(BreakSoundCrate, kSingleEffects[0]);
    LoadIfUnset(ElevatorBurstSound, kSingleEffects[1]);
    LoadIfUnset(MenuWhooshIn, kSingleEffects[2]);
    LoadIfUnset(MenuWhooshOut, kSingleEffects[3]);
}

void BAudioManager::PrefetchEffectClips() {
    if (effectsLoaded) return;
    for (const char* base : kNumberedEffects)
        for (int i = 1; i <= kNumberedEffectCount; ++i) Resources::Prefetch<AudioClip>(NumberedPath(base, i));
    for (const char* path : kSingleEffects) Resources::Prefetch<AudioClip>(path);
}

void BAudioManager::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) {
    // A clip that failed to load is skipped, so its effect is silent and takes no slot.
    if (clip) CreateAndPlayAudio(clip, false, volume, AudioType::Sfx);
}

void BAudioManager::PlayOneShotFrom(std::vector<std::shared_ptr<AudioClip>>& clips, float volume) {
    LoadEffectClips();
    if (clips.empty()) return;
    // Relies on an exclusive upper bound: with three clips, Range(0, 3) has to give 0, 1 or 2.
    PlayOneShot(clips[size_t(Random::Range(0, int(clips.size())))], volume);
}

void BAudioManager::PlayRandomDefaultMoveSFX() { PlayOneShotFrom(MoveSoundsDefault, MoveVolume); }
void BAudioManager::PlayRandomWooshMoveSFX() { PlayOneShotFrom(MoveSoundsWhoosh, MoveVolume); }
void BAudioManager::PlayRandomBlockBreakSFX() { PlayOneShotFrom(BreakSoundsBlock, BreakVolume); }
void BAudioManager::PlayRandomCrystalBreakSFX() { PlayOneShotFrom(BreakSoundsCrystal, BreakVolume); }

void BAudioManager::PlayCrateBreakSFX() {
    LoadEffectClips();
    PlayOneShot(BreakSoundCrate, CrateVolume);
}

void BAudioManager::PlayElevatorBurstSFX() {
    LoadEffectClips();
    PlayOneShot(ElevatorBurstSound, ElevatorBurstVolume);
}

void BAudioManager::PlayMenuWhooshSFX(bool in) {
    LoadEffectClips();
    PlayOneShot(in ? MenuWhooshIn : MenuWhooshOut, MenuWhooshVolume);
}

// ---- music -------------------------------------------------------------------------------------

Routine BAudioManager::PlayMusic(std::shared_ptr<AudioClip> song, std::shared_ptr<AudioClip> songIntro,
                                 float introPercentToStartLoop, float volume) {
    double delay = 0.0;
    // The intro starts now and the loop is scheduled part of the way through it. An intro of 10 s
    // with a fraction of 0.85 puts the loop at 8.5 s, so the two overlap for the last 1.5 s.
    // Without an intro the delay stays 0.
    if (songIntro) {
        // From the clip's frame count: the loop must land on the exact sample.
        delay = double(songIntro->samples()) / double(AudioClip::kFrequency) * double(introPercentToStartLoop);
        if (AudioSource* intro = currentSongIntroSource()) {
            intro->SetClip(songIntro);
            intro->SetVolume(volume);
            intro->Play();
        } else {
            introSlot = SlotOf(CreateAndPlayAudio(songIntro, false, volume, AudioType::Music));
        }
    }
    // A song that is still current is replaced on its own source, which keeps the loop setting it
    // was created with. Otherwise a new slot is taken.
    if (AudioSource* current = currentSongSource()) {
        current->SetClip(std::move(song));
        current->SetVolume(volume);
        current->PlayScheduled(AudioSettings::dspTime() + delay);
    } else {
        songSlot = SlotOf(CreateAndPlayAudio(std::move(song), true, volume, AudioType::Music, float(delay)));
    }
    // Playback has been requested by now. The await is also what makes this function a coroutine,
    // so it cannot simply be dropped.
    co_await NextFrame();
}

Routine BAudioManager::FadeAndPark(int slot, uint32_t serial, float fadeTime) {
    if (fadeTime > 0.0f) {
        if (AudioSource* source = SourceOf(slot)) {
            // The tween callback can run after the source is gone, so it holds a Ref and tests it
            // each time.
            Ref<AudioSource> fading(source);
            Tween::Value(source->gameObject(), source->volume(), 0.0f, fadeTime,
                         [fading](float v) {
                             if (AudioSource* s = fading.get()) s->SetVolume(v);
                         })
                .SetIgnoreTimeScale();
        }
        // Waits in real time to match the tween, which ignores the time scale; fade and wait
        // therefore end together even when the game is paused.
        co_await RealSeconds(fadeTime);
    }
    // The slot may have finished and carried another sound meanwhile; that one is not ours.
    if (slot < int(pool.size()) && pool[size_t(slot)].inUse && pool[size_t(slot)].serial == serial) Park(slot);
}

void BAudioManager::StopCurrent(int& slot, float fadeTime) {
    if (SourceOf(slot) == nullptr) return;
    const int stopping = slot;
    // `slot` refers to songSlot or introSlot, and clearing it releases the sound at once. A song
    // started during the fade then takes another slot, since the fading one is still in use, and
    // AdjustMusicVolume no longer reaches the fading source.
    slot = kNoSlot;
    StartRoutine(FadeAndPark(stopping, pool[size_t(stopping)].serial, fadeTime));
}

void BAudioManager::StopMusic(float fadeTime) { StopCurrent(songSlot, fadeTime); }

void BAudioManager::StopIntroMusic(float fadeTime) { StopCurrent(introSlot, fadeTime); }

void BAudioManager::AdjustMusicVolume(float volume) {
    if (AudioSource* song = currentSongSource()) song->SetVolume(volume);
    if (AudioSource* intro = currentSongIntroSource()) intro->SetVolume(volume);
}

void BAudioManager::TogglePauseMusic() {
    if (AudioSource* song = currentSongSource()) {
        if (musicPaused_) {
            song->UnPause();
        } else {
            song->Pause();
        }
    }
    // Flips even when no song is current; StopMusicAndAmbience depends on this to clear the flag.
    musicPaused_ = !musicPaused_;
}

// ---- ambience ----------------------------------------------------------------------------------

AudioSource* BAudioManager::PlayAmbience(std::shared_ptr<AudioClip> ambience) {
    // Ambience already playing is swapped on the same source, so there is one current ambience at
    // a time.
    if (AudioSource* current = currentAmbienceSource()) {
        current->SetClip(std::move(ambience));
        current->Play();
        return current;
    }
    // Ambience is played as Sfx, so it follows the effects mute and not the music mute.
    AudioSource* source = CreateAndPlayAudio(std::move(ambience), true, 1.0f, AudioType::Sfx);
    ambienceSlot = SlotOf(source);
    return source;
}

void BAudioManager::StopAmbience() {
    // There is no fade here, and Park resets ambienceSlot itself.
    if (SourceOf(ambienceSlot)) Park(ambienceSlot);
}

// ---- mutes -------------------------------------------------------------------------------------

bool BAudioManager::IsChannelSilenced(AudioType type) const {
    // The forced mute overrides both channels without touching their flags, so lifting it brings
    // back what the player had chosen.
    return forcedMute || (type == AudioType::Music ? MusicMuted : SfxMuted);
}

void BAudioManager::ApplyMute(AudioType type, bool mute) {
    // Searches by the BAudioType tag and not through the pool, so tagged sources outside the pool
    // are reached too.
    for (BAudioType* tagged : GameObject::FindObjectsOfType<BAudioType>()) {
        if (tagged->Type != type) continue;
        if (AudioSource* source = tagged->GetComponent<AudioSource>()) source->SetMute(mute);
    }
}

void BAudioManager::ToggleMuteSound(AudioType type) {
    bool& muted = type == AudioType::Music ? MusicMuted : SfxMuted;
    muted = !muted;
    // The state is worked out again instead of passing `muted`: during a forced mute the channel
    // has to stay silent even if its flag was just turned off.
    ApplyMute(type, IsChannelSilenced(type));
    SaveLoadManager::Save();
}

void BAudioManager::ForceMuteForAds(bool mute) {
    forcedMute = mute;
    ApplyMute(AudioType::Music, IsChannelSilenced(AudioType::Music));
    ApplyMute(AudioType::Sfx, IsChannelSilenced(AudioType::Sfx));
}

// ---- BCheckIfMuted -----------------------------------------------------------------------------

void BCheckIfMuted::Awake() {
    audioType = GetComponent<BAudioType>();
    source = GetComponent<AudioSource>();
}

void BCheckIfMuted::Start() {
    BAudioType* type = audioType.get();
    AudioSource* s = source.get();
    if (!type || !s) return;
    // With no manager there is no forced mute to consider, so the static flags alone decide.
    const BAudioManager* manager = BAudioManager::Existing();
    const bool muted = manager ? manager->IsChannelSilenced(type->Type)
                               : (type->Type == AudioType::Music ? BAudioManager::MusicMuted : BAudioManager::SfxMuted);
    // Mutes but does not unmute, so a source that was muted for another reason stays that way.
    if (muted) s->SetMute(true);
}

}  // namespace gf
