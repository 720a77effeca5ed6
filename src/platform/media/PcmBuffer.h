#pragma once
// PcmBuffer: decoded audio as it comes out of a file decoder, before resampling.

#include <cstdint>
#include <vector>

namespace gf {

// Interleaved float samples in [-1, 1], `channels` values per frame (1 or 2; decoders keep
// only the first two channels of wider files, which in both WAV and Vorbis order are front
// left and front right).
struct PcmBuffer {
    int sampleRate = 0;  // frames per second, > 0 once decoded
    int channels = 0;    // 1 or 2
    std::vector<float> samples;

    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

} // namespace gf
