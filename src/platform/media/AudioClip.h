#pragma once
// AudioClip: a sound held in memory as float PCM at the mixer's rate.
//
// Clips are decoded once when loaded (OGG Vorbis or WAV, chosen by the file's own signature,
// not its extension), resampled to kFrequency and never change afterwards, so the mixing
// thread reads them without locks. Shared ownership: the mixer keeps a clip alive while any
// voice may still read it, so dropping the last game-side reference mid-sound is safe.
//
// Loaded by resource path through Resources ("Audio/sfx_coinpickup" finds
// Audio/sfx_coinpickup.ogg or .wav); see MediaRuntime for the loader registration and for
// what a broken file gives.

#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gf {

class AudioClip {
public:
    static constexpr int kFrequency = 48000;       // frames per second of every clip
    static constexpr size_t kMaxFileBytes = 256u << 20;

    // `samples` are interleaved, already at kFrequency, `channels` 1 or 2.
    AudioClip(std::string name, int channels, std::vector<float> samples);

    // Resamples `pcm` to kFrequency. Returns null for an empty channel layout.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, PcmBuffer pcm);
    // Decodes a whole OGG or WAV file held in memory; null and a reason in `error` on failure.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes, std::string* error);
    // Reads and decodes a file. On failure logs one warning line naming the file and returns
    // null; callers then simply have no sound.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path);
    // The same without logging, for the loader thread: on failure returns null and sets
    // `warning` to the line LoadFromFile would log.
    static std::shared_ptr<AudioClip> ReadFile(const std::string& path, std::string& warning);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return kFrequency; }
    // Frames (samples per channel).
    int64_t samples() const { return frames_; }
    // Seconds: samples / frequency.
    float length() const { return float(double(frames_) / kFrequency); }
    const float* data() const { return data_.data(); }

private:
    std::string name_;
    int channels_;
    int64_t frames_;
    std::vector<float> data_;
};

} // namespace gf
