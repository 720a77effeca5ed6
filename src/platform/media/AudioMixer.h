#pragma once
// AudioMixer: our software mixer, 48 kHz stereo float, any number of voices (up to 65536
// at once; CreateVoice gives an empty id beyond that, and calls with it do nothing).
//
// Threads. Two roles: the game thread (every public call except Mix) and the mixing thread
// (Mix). With an audio device open the mixing thread is the device callback; without one
// (headless runs, no device, a device that failed to open) the game thread mixes too, once
// per frame through AdvanceGameClock, so scheduling, `dspTime`, isPlaying and time behave
// exactly as with a device, and the output can be inspected through an AudioTap.
//
// Communication is lock-free. The game thread sends small POD commands through a
// single-producer single-consumer ring that Mix drains at the start of every block; the
// mixing thread publishes positions, ends and the clock through atomics. Nothing in Mix
// allocates, locks or waits. When the ring is full (the device thread stalled) commands
// queue in a game-side overflow list and are moved to the ring by later calls, so the game
// never blocks and no command is lost or reordered.
// Clip lifetime: a command carries a raw clip pointer; the game side keeps the shared_ptr
// until the mixing thread has consumed the command that stopped referencing it.
//
// Voices. A voice plays one clip: volume (linear gain 0..1), mute (silent, but time runs on),
// loop, pause, a start scheduled on the audio clock to the exact sample, and one-shots: extra
// short-lived voices that follow their owner's volume, mute, pause and Stop. Gain changes
// of a playing voice ramp linearly over one mixed block (about 10 ms) to avoid clicks; a
// voice that starts begins at full gain on its first sample.
//
// The clock. `dspFrames` counts the frames mixed since start (or Reset); while a block is
// being mixed it already includes that block, so it always names the first frame a command
// sent now can still reach. dspTime = dspFrames / 48000 seconds. It advances in block-sized
// steps and stands still while the mixer is globally paused: every voice, every scheduled
// start and the clock freeze together, so a start due 3 s after scheduling that is paused
// 1 s in sounds 2 s after resuming.
// A start scheduled in the past begins at once and skips the audio that would already have
// played; a negative time counts as 0.

#include "platform/media/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gf {

class AudioClip;

// Names one voice. Ids are not reused: a destroyed voice's id reads as stopped forever.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

// One block as it left the mixer.
struct MixedBlock {
    std::span<const float> samples;  // interleaved stereo, already clamped to [-1, 1]
    int64_t clockFrame = 0;          // audio clock of the block's first frame
    bool paused = false;             // globally paused: silent, and the clock did not move
};

// Observer of the final mix (tests, capture). Called on the mixing thread; must not block.
class AudioTap {
public:
    virtual ~AudioTap() = default;
    virtual void OnMixed(const MixedBlock& block) = 0;
};

enum class AudioDrive : uint8_t {
    GameClock,  // the game thread mixes in AdvanceGameClock (headless, silent)
    Device,     // an audio device callback calls Mix
};

class AudioMixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kMaxBlockFrames = 4096;  // AdvanceGameClock mixes in blocks of at most this

    // The process-wide mixer. Never destroyed, so a device thread still running at exit
    // never touches a dead object.
    static AudioMixer& Instance();

    // ---- voices (game thread) ----
    VoiceId CreateVoice();
    // Stops the voice and its one-shots and frees it. Unknown or stale ids are ignored (as
    // by every call below).
    void DestroyVoice(VoiceId id);
    // Changing the clip stops the voice (one-shots play on) and rewinds it.
    void SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip(VoiceId id) const;
    // Starts at the next mixed sample, from the time set while stopped (else 0). On a paused
    // voice Play resumes instead. On a playing one it restarts. Without a clip: nothing.
    void Play(VoiceId id);
    // Starts at audio clock `dspTime` (seconds), rounded to the nearest frame.
    void PlayScheduled(VoiceId id, double dspTime);
    void Stop(VoiceId id);
    // Pause freezes the position, or the countdown of a start that is still waiting.
    void Pause(VoiceId id);
    void UnPause(VoiceId id);
    void SetVolume(VoiceId id, float volume);  // clamped to 0..1
    void SetMute(VoiceId id, bool mute);
    void SetLoop(VoiceId id, bool loop);
    // Seeks a playing voice, or sets where the next Play starts. Clamped to the clip.
    void SetTime(VoiceId id, double seconds);
    // True from Play/PlayScheduled until Stop, the end of a non-looping clip or a clip change,
    // including while a scheduled start is still waiting; false while paused.
    bool IsPlaying(VoiceId id) const;
    bool IsPaused(VoiceId id) const;
    // Position in the clip, seconds. While stopped: where the next Play starts (0 unless
    // set); while a scheduled start waits: where it will start.
    double Time(VoiceId id) const;
    // Plays `clip` once on a pooled voice owned by `owner`, at `volumeScale` times the
    // owner's volume, starting at the next mixed sample. No objects are created: the voice
    // returns to the pool when the clip ends (see Update). Several may overlap.
    void PlayOneShot(VoiceId owner, std::shared_ptr<const AudioClip> clip, float volumeScale);

    // ---- clock and global state (game thread) ----
    double dspTime() const { return double(dspFrames()) / kSampleRate; }
    int64_t dspFrames() const { return clock_.load(std::memory_order_acquire); }
    // The global pause (AudioListener::SetPause).
    void SetPaused(bool paused);
    bool paused() const { return pausedRequested_; }
    // The application is suspended: freezes everything like the global pause, separately
    // from it, so resuming the app does not lift an advert's pause.
    void SetSuspended(bool suspended);

    // ---- driving ----
    // Mixing thread: fills `frames` interleaved stereo frames (frames <= kMaxBlockFrames is
    // not required; any count works). Real-time safe.
    void Mix(float* out, int frames);
    // Game thread, GameClock drive only: mixes the frames that `seconds` of (unscaled) game
    // time cover, carrying the fraction, and hands them to the tap. Ignored in Device drive.
    void AdvanceGameClock(double seconds);
    // Game thread, once per frame: returns finished one-shots to the pool, frees clips the
    // mixing thread no longer reads and moves overflowed commands to the ring.
    void Update();
    // Game thread. Switch to Device before the device starts calling Mix, and back to
    // GameClock only after its callback has stopped for good.
    void SetDrive(AudioDrive drive);
    AudioDrive drive() const { return drive_; }
    // The tap is read by the mixing thread at every block; set null before destroying it.
    void SetTap(AudioTap* tap) { tap_.store(tap, std::memory_order_release); }

    // Tests and scene resets: destroys every voice and clears the global pause. In GameClock
    // drive it also applies everything at once and restarts the clock at 0.
    void Reset();

    // Voices in use, one-shots included (leak checks).
    int voicesInUse() const { return voicesInUse_; }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr size_t kBlockVoices = 64;
    static constexpr size_t kMaxVoiceBlocks = 1024;  // 65536 voices
    static constexpr size_t kQueueCapacity = 8192;

    enum class Op : uint8_t { Create, Destroy, SetClip, Play, Stop, Pause, UnPause, SetVolume, SetMute, SetLoop, Seek, OneShot, GlobalPause, ResetClock };

    struct Command {
        Op op = Op::Create;
        uint32_t index = 0;
        uint32_t generation = 0;
        uint32_t serial = 0;
        uint32_t owner = kNone;
        uint32_t ownerGeneration = 0;
        const AudioClip* clip = nullptr;
        int64_t frame = 0;     // Play: start clock frame, or -1 for "now"; Seek: clip frame
        int64_t position = 0;  // Play: clip frame to start from
        float value = 0.0f;    // volume, flags
    };

    // Mixing-thread state of one voice, plus what it publishes for the game thread.
    struct RenderVoice {
        enum class Phase : uint8_t { Idle, Waiting, Playing };
        const AudioClip* clip = nullptr;
        int64_t position = 0;    // frame in the clip
        int64_t startFrame = 0;  // clock frame a Waiting voice begins at
        float volume = 1.0f;
        float gain = 0.0f;       // gain applied at the end of the last block (ramp origin)
        float scale = 1.0f;      // one-shot volume scale
        uint32_t generation = 0;
        uint32_t playSerial = 0;
        uint32_t stopCount = 0;  // bumped by Stop/Destroy: one-shots of an older count end
        uint32_t owner = kNone;
        uint32_t ownerGeneration = 0;
        uint32_t ownerStopCount = 0;
        Phase phase = Phase::Idle;
        bool paused = false;
        bool mute = false;
        bool loop = false;
        bool fresh = false;   // started this block: no gain ramp
        bool linked = false;
        RenderVoice* prev = nullptr;
        RenderVoice* next = nullptr;
        std::atomic<int64_t> pubPosition{0};
        std::atomic<uint32_t> pubPosSerial{0};
        std::atomic<uint32_t> pubEndedSerial{0};
    };
    struct VoiceBlock {
        std::array<RenderVoice, kBlockVoices> voices;
    };

    // Game-thread state of one voice.
    struct MainVoice {
        uint32_t generation = 0;
        bool inUse = false;
        bool oneShot = false;
        bool started = false;  // Play/PlayScheduled since the last Stop or clip change
        bool paused = false;
        uint32_t playSerial = 0;
        uint32_t posSerial = 0;
        double timeHint = 0.0;     // what Time() reports until the mixer confirms posSerial
        double pendingTime = 0.0;  // where the next Play starts
        std::shared_ptr<const AudioClip> clip;
    };

    AudioMixer();

    MainVoice* Find(VoiceId id);
    const MainVoice* Find(VoiceId id) const;
    RenderVoice& Render(uint32_t index) const;
    uint32_t AllocateSlot();
    void Send(const Command& cmd);
    void FlushOverflow();
    void RetireClip(std::shared_ptr<const AudioClip> clip);
    void ReleaseRetired();
    void StartPlay(VoiceId id, MainVoice& v, int64_t startFrame);
    void SendPauseState();

    // Mixing thread.
    void ProcessCommands();
    void Apply(const Command& cmd);
    void Link(RenderVoice& v);
    void Unlink(RenderVoice& v);
    void End(RenderVoice& v);
    void MixVoice(RenderVoice& v, float* out, int frames);

    // ---- game thread ----
    std::vector<MainVoice> main_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> oneShots_;  // slots of live one-shots
    std::vector<Command> overflow_;
    struct Retired {
        uint64_t safeAfter;  // free once popped() >= safeAfter
        std::shared_ptr<const AudioClip> clip;
    };
    std::vector<Retired> retired_;
    uint64_t sent_ = 0;      // commands sent (ring + overflow), in order
    uint32_t serial_ = 0;
    uint32_t nextGeneration_ = 1;
    int voicesInUse_ = 0;
    bool pausedRequested_ = false;
    bool suspended_ = false;
    bool pauseSent_ = false;  // what the mixing thread was last told
    AudioDrive drive_ = AudioDrive::GameClock;
    double gameSeconds_ = 0.0;  // game time fed to AdvanceGameClock since the drive began
    int64_t gameFrames_ = 0;     // frames mixed for it
    std::vector<float> scratch_;

    // ---- shared ----
    std::array<std::atomic<VoiceBlock*>, kMaxVoiceBlocks> blocks_{};
    SpscQueue<Command, kQueueCapacity> queue_;
    std::atomic<int64_t> clock_{0};
    std::atomic<AudioTap*> tap_{nullptr};

    // ---- mixing thread ----
    RenderVoice* active_ = nullptr;
    int64_t mixClock_ = 0;
    bool globalPaused_ = false;
};

} // namespace gf
