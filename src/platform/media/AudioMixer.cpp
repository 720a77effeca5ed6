/*
 * Mixes clips into a stereo float stream and keeps a separate game-side and mixing-side record for
 * each voice. Game calls update the MainVoice and send a Command. Mix drains those commands into
 * the RenderVoice, walks the linked list of active voices and adds each one to the block.
 * Positions and ends come back through atomics tagged with serial numbers, so a query can tell
 * whether the mixing side has caught up with the latest call. Finished one-shots and dropped clips
 * are reclaimed later, in Update, once the mixing side is known to be done with them.
 */
#include "platform/media/AudioMixer.h"

#include "platform/media/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf {
namespace {

// A linear gain ramp: frame k of the ramp (0-based) gets from + (to - from) * (k + 1) / span,
// so the last frame is exactly `to` and nothing accumulates rounding.
struct Ramp {
    // span must be at least 1, as it is a divisor here; MixVoice meets this because a start offset
    // is below the block length.
    Ramp(float from, float to, int64_t span) : from(from), to(to), span(span), perFrame((to - from) / float(span)) {}
    float from;
    float to;
    int64_t span;
    float perFrame;
    float at(int64_t k) const { return k + 1 >= span ? to : from + perFrame * float(k + 1); }
};

// out += in * gain, for `frames` frames starting at frame `k0` of the ramp.
void MixStereo(float* out, const float* in, int64_t frames, const Ramp& ramp, int64_t k0) {
    // Equal ends are the steady state, and also what a freshly started voice gets, so the
    // per-frame gain calculation is skipped.
    if (ramp.from == ramp.to) {
        const float g = ramp.to;
        for (int64_t i = 0; i < frames * 2; ++i) out[i] += in[i] * g;
        return;
    }
    for (int64_t i = 0; i < frames; ++i) {
        const float g = ramp.at(k0 + i);
        out[2 * i] += in[2 * i] * g;
        out[2 * i + 1] += in[2 * i + 1] * g;
    }
}

void MixMono(float* out, const float* in, int64_t frames, const Ramp& ramp, int64_t k0) {
    if (ramp.from == ramp.to) {
        const float g = ramp.to;
        for (int64_t i = 0; i < frames; ++i) {
            out[2 * i] += in[i] * g;
            out[2 * i + 1] += in[i] * g;
        }
        return;
    }
    for (int64_t i = 0; i < frames; ++i) {
        const float s = in[i] * ramp.at(k0 + i);
        out[2 * i] += s;
        out[2 * i + 1] += s;
    }
}

int64_t SecondsToFrames(double seconds) {
    if (!(seconds > 0.0)) return 0;  // negatives and NaN count as 0
    return int64_t(std::llround(seconds * AudioMixer::kSampleRate));
}

} // namespace

AudioMixer& AudioMixer::Instance() {
    static AudioMixer* mixer = new AudioMixer();  // deliberately leaked, see header
    return *mixer;
}

AudioMixer::AudioMixer() {
    main_.reserve(256);
    freeSlots_.reserve(256);
    oneShots_.reserve(256);
    retired_.reserve(256);
    scratch_.resize(size_t(kMaxBlockFrames) * kChannels);
}

// ---------------------------------------------------------------- game thread ----

AudioMixer::RenderVoice& AudioMixer::Render(uint32_t index) const {
    return blocks_[index / kBlockVoices].load(std::memory_order_acquire)->voices[index % kBlockVoices];
}

// The generation check rejects stale ids: once a slot is freed or reused, an old id no longer
// matches and gets null. The pointer goes into main_, so a later AllocateSlot, which may grow that
// vector, can invalidate it.
AudioMixer::MainVoice* AudioMixer::Find(VoiceId id) {
    if (!id || id.index >= main_.size()) return nullptr;
    MainVoice& v = main_[id.index];
    return v.inUse && v.generation == id.generation ? &v : nullptr;
}

const AudioMixer::MainVoice* AudioMixer::Find(VoiceId id) const { return const_cast<AudioMixer*>(this)->Find(id); }

// Takes the most recently freed slot, or else grows main_ by one. Slot 64 is the first of the
// second block, so reaching it allocates that block. Blocks stay where they are, which keeps
// RenderVoice references and list links valid while main_ grows. Returns kNone when all blocks are
// used.
uint32_t AudioMixer::AllocateSlot() {
    if (!freeSlots_.empty()) {
        const uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = uint32_t(main_.size());
    const size_t block = slot / kBlockVoices;
    if (block >= kMaxVoiceBlocks) return kNone;
    if (slot % kBlockVoices == 0 && !blocks_[block].load(std::memory_order_relaxed))
        blocks_[block].store(new VoiceBlock(), std::memory_order_release);
    main_.emplace_back();
    return slot;
}

// Pushes straight to the ring only while nothing waits in overflow_; otherwise a new command could
// overtake older ones. sent_ counts the command either way, which RetireClip relies on.
void AudioMixer::Send(const Command& cmd) {
    ++sent_;
    if (overflow_.empty() && queue_.TryPush(cmd)) return;
    overflow_.push_back(cmd);
    FlushOverflow();
}

// Moves commands in order until the overflow is empty or the ring is full. In GameClock drive a
// full ring is drained on the spot and the loop goes on, so nothing is left over; in Device drive
// the rest stays for a later call.
void AudioMixer::FlushOverflow() {
    size_t moved = 0;
    for (;;) {
        while (moved < overflow_.size() && queue_.TryPush(overflow_[moved])) ++moved;
        if (moved == overflow_.size() || drive_ != AudioDrive::GameClock) break;
        ProcessCommands();  // without a device this thread is the consumer
    }
    overflow_.erase(overflow_.begin(), overflow_.begin() + std::ptrdiff_t(moved));
}

// Must be called after the Send that drops the clip: sent_ then includes that command, and the
// clip is held until it has been popped. Called earlier, the count would be one short and the clip
// could be freed while a voice still reads it.
void AudioMixer::RetireClip(std::shared_ptr<const AudioClip> clip) {
    if (clip) retired_.push_back({sent_, std::move(clip)});
}

// Popped is enough, even if Apply has yet to run: Apply stores or tests clip pointers but does not
// read through them, and mixing starts only after the commands are drained.
void AudioMixer::ReleaseRetired() {
    const uint64_t done = queue_.popped();
    std::erase_if(retired_, [done](const Retired& r) { return r.safeAfter <= done; });
}

VoiceId AudioMixer::CreateVoice() {
    const uint32_t slot = AllocateSlot();
    if (slot == kNone) return {};
    MainVoice& v = main_[slot];
    v = MainVoice{};
    v.inUse = true;
    v.generation = nextGeneration_++;
    v.posSerial = ++serial_;
    ++voicesInUse_;
    Command c;
    c.op = Op::Create;
    c.index = slot;
    c.generation = v.generation;
    c.serial = v.posSerial;
    Send(c);
    return {slot, v.generation};
}

// The Destroy command is queued before the slot is put back on the free list, so a later Create
// for the same slot is applied after it.
void AudioMixer::DestroyVoice(VoiceId id) {
    MainVoice* v = Find(id);
    if (!v) return;
    Command c;
    c.op = Op::Destroy;
    c.index = id.index;
    Send(c);
    RetireClip(std::move(v->clip));
    *v = MainVoice{};
    freeSlots_.push_back(id.index);
    --voicesInUse_;
}

void AudioMixer::SetClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
    MainVoice* v = Find(id);
    if (!v) return;
    Command c;
    c.op = Op::SetClip;
    c.index = id.index;
    c.clip = clip.get();
    c.serial = v->posSerial = ++serial_;
    Send(c);
    RetireClip(std::move(v->clip));
    v->clip = std::move(clip);
    // Marking the voice as not started makes IsPlaying false at once, before the mixing side has
    // seen the command.
    v->started = false;
    v->paused = false;
    v->timeHint = 0.0;
    v->pendingTime = 0.0;
}

std::shared_ptr<const AudioClip> AudioMixer::clip(VoiceId id) const {
    const MainVoice* v = Find(id);
    return v ? v->clip : nullptr;
}

// Needs v.clip to be set, which both callers check. A startFrame of -1 means the next block. A
// start position past the end becomes the last frame: for a 48000-frame clip, 2 s gives 96000,
// which is cut to 47999. The pending time is used up here, so a later restart begins at 0.
void AudioMixer::StartPlay(VoiceId id, MainVoice& v, int64_t startFrame) {
    const int64_t frames = v.clip->samples();
    int64_t position = SecondsToFrames(v.pendingTime);
    if (position >= frames) position = frames > 0 ? frames - 1 : 0;
    Command c;
    c.op = Op::Play;
    c.index = id.index;
    c.frame = startFrame;
    c.position = position;
    c.serial = ++serial_;
    v.playSerial = v.posSerial = c.serial;
    v.timeHint = double(position) / kSampleRate;
    v.started = true;
    v.paused = false;
    v.pendingTime = 0.0;
    Send(c);
}

void AudioMixer::Play(VoiceId id) {
    MainVoice* v = Find(id);
    if (!v || !v->clip) return;
    if (v->started && v->paused) {
        UnPause(id);
        return;
    }
    StartPlay(id, *v, -1);
}

void AudioMixer::PlayScheduled(VoiceId id, double dspTime) {
    MainVoice* v = Find(id);
    if (!v || !v->clip) return;
    // SecondsToFrames gives 0 for a negative or NaN time, so the result cannot be mistaken for the
    // -1 that means "now".
    StartPlay(id, *v, SecondsToFrames(dspTime));
}

void AudioMixer::Stop(VoiceId id) {
    MainVoice* v = Find(id);
    if (!v) return;
    Command c;
    c.op = Op::Stop;
    c.index = id.index;
    c.serial = v->posSerial = ++serial_;
    Send(c);
    v->started = false;
    v->paused = false;
    v->timeHint = 0.0;
    v->pendingTime = 0.0;
}

void AudioMixer::Pause(VoiceId id) {
    MainVoice* v = Find(id);
    if (!v) return;
    v->paused = true;
    Command c;
    c.op = Op::Pause;
    c.index = id.index;
    Send(c);
}

void AudioMixer::UnPause(VoiceId id) {
    MainVoice* v = Find(id);
    if (!v) return;
    v->paused = false;
    Command c;
    c.op = Op::UnPause;
    c.index = id.index;
    Send(c);
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    if (!Find(id)) return;
    Command c;
    c.op = Op::SetVolume;
    c.index = id.index;
    // A NaN or infinite volume becomes 0 before clamping, so it cannot spread into the mixed
    // samples.
    c.value = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    Send(c);
}

void AudioMixer::SetMute(VoiceId id, bool mute) {
    if (!Find(id)) return;
    Command c;
    c.op = Op::SetMute;
    c.index = id.index;
    c.value = mute ? 1.0f : 0.0f;
    Send(c);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    if (!Find(id)) return;
    Command c;
    c.op = Op::SetLoop;
    c.index = id.index;
    c.value = loop ? 1.0f : 0.0f;
    Send(c);
}

// On a voice that is not started the time is only remembered for the next StartPlay; otherwise a
// Seek is sent. Without a clip the position is 0.
void AudioMixer::SetTime(VoiceId id, double seconds) {
    MainVoice* v = Find(id);
    if (!v) return;
    const int64_t frames = v->clip ? v->clip->samples() : 0;
    int64_t position = SecondsToFrames(seconds);
    if (position >= frames) position = frames > 0 ? frames - 1 : 0;
    if (!v->started) {
        v->pendingTime = double(position) / kSampleRate;
        return;
    }
    Command c;
    c.op = Op::Seek;
    c.index = id.index;
    c.frame = position;
    c.serial = v->posSerial = ++serial_;
    v->timeHint = double(position) / kSampleRate;
    Send(c);
}

// The end is recognised by serial, not by a flag: an end published for an earlier Play carries an
// older serial, so it does not make a restarted voice look finished.
bool AudioMixer::IsPlaying(VoiceId id) const {
    const MainVoice* v = Find(id);
    if (!v || !v->started || v->paused) return false;
    return Render(id.index).pubEndedSerial.load(std::memory_order_acquire) != v->playSerial;
}

bool AudioMixer::IsPaused(VoiceId id) const {
    const MainVoice* v = Find(id);
    return v && v->started && v->paused;
}

// Until the mixing side confirms the latest position change, its published position belongs to an
// earlier state, so the hint is returned instead. After a seek to 2 s, this reads 2 s at once
// rather than the old position.
double AudioMixer::Time(VoiceId id) const {
    const MainVoice* v = Find(id);
    if (!v) return 0.0;
    if (!v->started) return v->pendingTime;
    const RenderVoice& r = Render(id.index);
    if (r.pubPosSerial.load(std::memory_order_acquire) != v->posSerial) return v->timeHint;
    return double(r.pubPosition.load(std::memory_order_relaxed)) / kSampleRate;
}

void AudioMixer::PlayOneShot(VoiceId owner, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!Find(owner) || !clip) return;
    const uint32_t slot = AllocateSlot();
    if (slot == kNone) return;
    // Taken only after AllocateSlot, which may have moved the elements of main_.
    MainVoice& v = main_[slot];
    v = MainVoice{};
    v.inUse = true;
    v.oneShot = true;
    v.started = true;
    v.generation = nextGeneration_++;
    v.playSerial = v.posSerial = ++serial_;
    ++voicesInUse_;
    Command c;
    c.op = Op::OneShot;
    c.index = slot;
    c.generation = v.generation;
    c.serial = v.playSerial;
    c.owner = owner.index;
    c.ownerGeneration = owner.generation;
    c.clip = clip.get();
    c.value = std::clamp(std::isfinite(volumeScale) ? volumeScale : 0.0f, 0.0f, 1.0f);
    v.clip = std::move(clip);
    Send(c);
    // Update watches this list to reclaim the slot, since the caller gets no id for the one-shot.
    oneShots_.push_back(slot);
}

void AudioMixer::SetPaused(bool paused) {
    pausedRequested_ = paused;
    SendPauseState();
}

void AudioMixer::SetSuspended(bool suspended) {
    suspended_ = suspended;
    SendPauseState();
}

// The two reasons to freeze are combined, and a command goes out only when the result changes.
// With both set, lifting one sends nothing and the mixer stays frozen.
void AudioMixer::SendPauseState() {
    const bool frozen = pausedRequested_ || suspended_;
    if (frozen == pauseSent_) return;
    pauseSent_ = frozen;
    Command c;
    c.op = Op::GlobalPause;
    c.value = frozen ? 1.0f : 0.0f;
    Send(c);
}

void AudioMixer::AdvanceGameClock(double seconds) {
    if (drive_ != AudioDrive::GameClock || !(seconds > 0.0)) return;
    // Rounded from the running total rather than carried as a fraction, so sums of steps
    // like 1/60 or 1/7 s land on whole frames exactly.
    gameSeconds_ += seconds;
    // With steps of 1/7 s the totals round to 6857, 13714, 20571 and 27429, so the fourth step
    // mixes 6858 frames and the seventh ends on 48000. A step of 6857 frames is mixed as 4096 and
    // then 2761.
    const int64_t target = std::llround(gameSeconds_ * kSampleRate);
    int64_t frames = target - gameFrames_;
    gameFrames_ = target;
    FlushOverflow();
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, kMaxBlockFrames));
        Mix(scratch_.data(), n);
        frames -= n;
    }
}

void AudioMixer::Update() {
    FlushOverflow();
    for (size_t i = 0; i < oneShots_.size();) {
        const uint32_t slot = oneShots_[i];
        MainVoice& v = main_[slot];
        if (Render(slot).pubEndedSerial.load(std::memory_order_acquire) == v.playSerial) {
            DestroyVoice({slot, v.generation});
            // The last entry fills the gap and i stays put, so the moved entry is checked too.
            oneShots_[i] = oneShots_.back();
            oneShots_.pop_back();
        } else {
            ++i;
        }
    }
    ReleaseRetired();
}

void AudioMixer::SetDrive(AudioDrive drive) {
    // Done while drive_ still says GameClock, so this thread may drain a full ring itself; after
    // the switch only the device callback may consume from it.
    if (drive == AudioDrive::Device) FlushOverflow();
    drive_ = drive;
    gameSeconds_ = 0.0;
    gameFrames_ = 0;
}

// Destroys the voices through the normal command path. In GameClock drive the commands are then
// applied here, so ReleaseRetired can free the clips straight away; in Device drive they wait for
// the callback to take them.
void AudioMixer::Reset() {
    for (uint32_t i = 0; i < main_.size(); ++i)
        if (main_[i].inUse) DestroyVoice({i, main_[i].generation});
    oneShots_.clear();
    pausedRequested_ = suspended_ = false;
    SendPauseState();
    if (drive_ == AudioDrive::GameClock) {
        Command c;
        c.op = Op::ResetClock;
        Send(c);
        FlushOverflow();
        ProcessCommands();
        gameSeconds_ = 0.0;
        gameFrames_ = 0;
    }
    ReleaseRetired();
}

// -------------------------------------------------------------- mixing thread ----

void AudioMixer::ProcessCommands() {
    // Only what is queued now: a producer that keeps pushing cannot starve the block.
    const uint64_t end = queue_.pushed();
    Command c;
    while (queue_.popped() < end && queue_.TryPop(c)) Apply(c);
}

// Does nothing if the voice is already listed, so restarting a playing voice cannot insert it
// twice and corrupt the list.
void AudioMixer::Link(RenderVoice& v) {
    if (v.linked) return;
    v.prev = nullptr;
    v.next = active_;
    if (active_) active_->prev = &v;
    active_ = &v;
    v.linked = true;
}

void AudioMixer::Unlink(RenderVoice& v) {
    if (!v.linked) return;
    if (v.prev) v.prev->next = v.next;
    else active_ = v.next;
    if (v.next) v.next->prev = v.prev;
    v.prev = v.next = nullptr;
    v.linked = false;
}

// Publishes the ended playSerial, which turns IsPlaying false and lets Update reclaim a one-shot.
// The position is reset first, so a reader that sees the end also sees position 0.
void AudioMixer::End(RenderVoice& v) {
    Unlink(v);
    v.phase = RenderVoice::Phase::Idle;
    v.position = 0;
    v.pubPosition.store(0, std::memory_order_relaxed);
    v.pubEndedSerial.store(v.playSerial, std::memory_order_release);
}

void AudioMixer::Apply(const Command& c) {
    using Phase = RenderVoice::Phase;
    if (c.op == Op::GlobalPause) {
        globalPaused_ = c.value != 0.0f;
        return;
    }
    if (c.op == Op::ResetClock) {
        mixClock_ = 0;
        clock_.store(0, std::memory_order_release);
        return;
    }
    RenderVoice& v = Render(c.index);
    auto publishPosition = [&v](uint32_t serial) {
        v.pubPosition.store(v.position, std::memory_order_relaxed);
        // Stored last, with release: a reader that sees this serial also sees the position that
        // belongs to it, or a newer one.
        v.pubPosSerial.store(serial, std::memory_order_release);
    };
    switch (c.op) {
    case Op::Create:
    case Op::OneShot:
        Unlink(v);
        v.clip = c.clip;
        v.position = 0;
        v.volume = 1.0f;
        v.scale = c.op == Op::OneShot ? c.value : 1.0f;
        v.generation = c.generation;
        v.playSerial = c.serial;
        v.owner = kNone;
        v.paused = v.mute = v.loop = false;
        v.phase = Phase::Idle;
        v.pubEndedSerial.store(0, std::memory_order_relaxed);
        publishPosition(c.serial);
        if (c.op == Op::OneShot) {
            const RenderVoice& owner = Render(c.owner);
            if (owner.generation != c.ownerGeneration || !v.clip) {
                End(v);  // the owner went away before the sound could start
                break;
            }
            v.owner = c.owner;
            v.ownerGeneration = owner.generation;
            // Remembers the owner's current count; a later Stop or Destroy raises it, and MixVoice
            // ends the one-shot on the mismatch.
            v.ownerStopCount = owner.stopCount;
            v.phase = Phase::Waiting;
            v.startFrame = mixClock_;
            Link(v);
        }
        break;
    case Op::Destroy:
        Unlink(v);
        v.clip = nullptr;
        v.phase = Phase::Idle;
        v.generation = 0;
        ++v.stopCount;
        break;
    // stopCount is left alone here, which is why one-shots play on through a clip change. Volume,
    // mute and loop are kept as well.
    case Op::SetClip:
        Unlink(v);
        v.clip = c.clip;
        v.phase = Phase::Idle;
        v.position = 0;
        v.paused = false;
        publishPosition(c.serial);
        break;
    case Op::Play:
        if (!v.clip) break;
        v.position = c.position;
        // mixClock_ is the first frame of the block about to be mixed, so a start of -1 sounds
        // from that block's first sample.
        v.startFrame = c.frame < 0 ? mixClock_ : c.frame;
        v.phase = Phase::Waiting;
        v.paused = false;
        v.playSerial = c.serial;
        Link(v);
        publishPosition(c.serial);
        break;
    case Op::Stop:
        Unlink(v);
        v.phase = Phase::Idle;
        v.position = 0;
        v.paused = false;
        ++v.stopCount;
        publishPosition(c.serial);
        break;
    case Op::Pause: v.paused = true; break;
    case Op::UnPause: v.paused = false; break;
    case Op::SetVolume: v.volume = c.value; break;
    case Op::SetMute: v.mute = c.value != 0.0f; break;
    case Op::SetLoop: v.loop = c.value != 0.0f; break;
    case Op::Seek:
        v.position = c.frame;
        publishPosition(c.serial);
        break;
    case Op::GlobalPause:
    case Op::ResetClock: break;
    }
}

void AudioMixer::MixVoice(RenderVoice& v, float* out, int frames) {
    using Phase = RenderVoice::Phase;
    bool paused = v.paused;
    float target = v.mute ? 0.0f : v.volume;
    if (v.owner != kNone) {
        const RenderVoice& owner = Render(v.owner);
        // Tested before the pause check, so a one-shot whose owner was stopped ends even while
        // paused and its slot can be reclaimed.
        if (owner.generation != v.ownerGeneration || owner.stopCount != v.ownerStopCount) {
            End(v);
            return;
        }
        paused = paused || owner.paused;
        target = owner.mute ? 0.0f : owner.volume * v.scale;
    }
    if (paused) {
        // With the clock at 400 and a start at 1000, a paused block of 480 moves them to 880 and
        // 1480, so 600 frames still remain.
        if (v.phase == Phase::Waiting) v.startFrame += frames;  // the countdown freezes too
        return;
    }
    const int64_t clipFrames = v.clip ? v.clip->samples() : 0;
    int64_t offset = 0;
    if (v.phase == Phase::Waiting) {
        if (v.startFrame >= mixClock_ + frames) return;
        if (v.startFrame >= mixClock_) {
            // With the clock at 9600, a block of 480 and a start at 9900, the offset is 300 and
            // the voice fills the last 180 frames.
            offset = v.startFrame - mixClock_;
        } else {
            v.position += mixClock_ - v.startFrame;  // late: skip what should have played
            // Wraps a looping clip to where it would be by now; a non-looping clip that is already
            // over is ended by the next check.
            if (v.loop && clipFrames > 0) v.position %= clipFrames;
        }
        v.phase = Phase::Playing;
        v.fresh = true;
    }
    // Also guards the loop below: an empty looping clip would take 0 frames each pass and never
    // finish.
    if (clipFrames == 0 || v.position >= clipFrames) {
        End(v);
        return;
    }
    const int64_t span = frames - offset;
    // A fresh voice ramps from target to target, so its attack is not faded. Otherwise the ramp
    // starts at the gain the last block ended on, which keeps the level continuous.
    const Ramp ramp{v.fresh ? target : v.gain, target, span};
    int64_t k = 0;
    const int ch = v.clip->channels();
    const float* data = v.clip->data();
    float* dst = out + offset * kChannels;
    int64_t remaining = span;
    bool ended = false;
    while (remaining > 0) {
        // Takes up to the end of the clip, then wraps if looping. A 1000-frame loop at position
        // 900 with 480 frames to fill takes 100, then 380 from the start. k keeps counting across
        // the wrap, so the gain ramp is not restarted.
        const int64_t take = std::min(remaining, clipFrames - v.position);
        if (ch == 2) MixStereo(dst, data + v.position * 2, take, ramp, k);
        else MixMono(dst, data + v.position, take, ramp, k);
        k += take;
        dst += take * kChannels;
        v.position += take;
        remaining -= take;
        if (v.position >= clipFrames) {
            if (!v.loop) {
                ended = true;
                break;
            }
            v.position = 0;
        }
    }
    v.gain = target;
    v.fresh = false;
    if (ended) End(v);
    else v.pubPosition.store(v.position, std::memory_order_relaxed);
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    ProcessCommands();
    std::memset(out, 0, sizeof(float) * size_t(frames) * kChannels);
    AudioTap* tap = tap_.load(std::memory_order_acquire);
    // Checked after the commands are drained, so the command that lifts the pause still gets
    // through. Neither the clock nor any voice advances, so a Play taken meanwhile waits at the
    // current mixClock_.
    if (globalPaused_) {
        if (tap) tap->OnMixed({std::span<const float>(out, size_t(frames) * kChannels), mixClock_, true});
        return;
    }
    // Published before mixing, right after the commands were taken: from here on a command
    // can only be applied by the next block, which begins at this value. So a game thread
    // that reads dspTime and then calls Play gets its sound started exactly at the time it
    // read, and a PlayScheduled computed from that reading lines up with it to the sample.
    clock_.store(mixClock_ + frames, std::memory_order_release);
    for (RenderVoice* v = active_; v;) {
        RenderVoice* next = v->next;  // MixVoice may unlink v
        MixVoice(*v, out, frames);
        v = next;
    }
    // Clamps the finished sum rather than each voice: 0.8 + 0.6 - 0.5 gives 0.9, whereas clamping
    // after the second voice would give 0.5.
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    const int64_t first = mixClock_;
    mixClock_ += frames;
    if (tap) tap->OnMixed({std::span<const float>(out, size_t(frames) * kChannels), first, false});
}

} // namespace gf
