// Mixer cost: one device block (512 frames, about 10.7 ms of sound) with N voices playing,
// as a share of one core, and heap allocations inside the mixing call (must be 0).
//
//   build/bench_AudioMixerBench
// Counters: "mix_us" = microseconds inside Mix per block; "core_%" = that / block duration
// * 100 (target: well under 5 % for 32 voices); "allocs_per_block" over the timed loop.

#include "platform/AllocCounter.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using gf::AudioClip;
using gf::AudioDrive;
using gf::AudioMixer;
using gf::VoiceId;

constexpr int kBlockFrames = 512;

std::shared_ptr<AudioClip> Tone(int channels, double hz, double seconds) {
    const auto frames = size_t(seconds * AudioClip::kFrequency);
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * size_t(channels) + size_t(c)] = 0.05f * float(std::sin(2.0 * M_PI * hz * double(i) / AudioClip::kFrequency));
    return std::make_shared<AudioClip>("tone", channels, std::move(s));
}

// Half the voices stereo music-like loops, half short mono effects that loop too (so the
// voice count stays constant); every fourth voice gets a volume change each block, which
// takes the ramped path.
void MixVoices(benchmark::State& state) {
    const int voices = int(state.range(0));
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetDrive(AudioDrive::GameClock);
    mixer.Reset();
    mixer.SetDrive(AudioDrive::Device);  // the benchmark thread plays the device callback
    auto music = Tone(2, 220.0, 4.0);
    auto effect = Tone(1, 880.0, 0.3);
    std::vector<VoiceId> ids;
    for (int i = 0; i < voices; ++i) {
        VoiceId v = mixer.CreateVoice();
        mixer.SetClip(v, i % 2 ? effect : music);
        mixer.SetLoop(v, true);
        mixer.SetVolume(v, 0.5f);
        mixer.Play(v);
        ids.push_back(v);
    }
    std::vector<float> out(size_t(kBlockFrames) * 2);
    mixer.Mix(out.data(), kBlockFrames);  // applies the set-up commands
    uint64_t allocations = 0;
    int64_t blocks = 0;
    double mixSeconds = 0.0;  // inside Mix only: what the device thread would spend
    float volume = 0.5f;
    for (auto _ : state) {
        volume = volume > 0.4f ? 0.3f : 0.6f;
        for (size_t i = 0; i < ids.size(); i += 4) mixer.SetVolume(ids[i], volume);
        const uint64_t before = gf::AllocCounter::count();
        const auto start = std::chrono::steady_clock::now();
        mixer.Mix(out.data(), kBlockFrames);
        mixSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += gf::AllocCounter::count() - before;
        benchmark::DoNotOptimize(out.data());
        ++blocks;
    }
    const double blockSeconds = double(kBlockFrames) / AudioMixer::kSampleRate;
    const double n = double(blocks ? blocks : 1);
    state.counters["mix_us"] = 1e6 * mixSeconds / n;
    state.counters["core_%"] = 100.0 * (mixSeconds / n) / blockSeconds;
    state.counters["allocs_per_block"] = double(allocations) / n;
    for (VoiceId v : ids) mixer.DestroyVoice(v);
    mixer.SetDrive(AudioDrive::GameClock);
    mixer.Reset();
}
BENCHMARK(MixVoices)->Arg(8)->Arg(32)->Arg(128)->UseRealTime();

// The game side of a one-shot in steady play: PlayOneShot, the frame's mix and Update. Once
// the pool has warmed up this allocates nothing either.
void OneShotsPerFrame(benchmark::State& state) {
    AudioMixer& mixer = AudioMixer::Instance();
    mixer.SetDrive(AudioDrive::GameClock);
    mixer.Reset();
    auto blip = Tone(1, 660.0, 0.05);
    VoiceId owner = mixer.CreateVoice();
    for (int i = 0; i < 120; ++i) {  // warm-up: pool, retire list and ring reach steady size
        mixer.PlayOneShot(owner, blip, 0.5f);
        mixer.AdvanceGameClock(1.0 / 60.0);
        mixer.Update();
    }
    uint64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = gf::AllocCounter::count();
        mixer.PlayOneShot(owner, blip, 0.5f);
        mixer.AdvanceGameClock(1.0 / 60.0);
        mixer.Update();
        allocations += gf::AllocCounter::count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    mixer.Reset();
}
BENCHMARK(OneShotsPerFrame);

} // namespace
