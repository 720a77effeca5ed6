// The WAV files espeak-ng writes: RIFF/WAVE, 16-bit PCM, mono (stereo is mixed down).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gf::voices {

struct PcmMono {
    int rate = 0;                // frames per second
    std::vector<float> samples;  // -1..1
};

// Decodes `bytes`; false (and `error` set) for anything but 16-bit PCM in a well-formed RIFF.
// A data chunk whose size runs past the end of the file (a writer that never went back to fill
// the size in) is read up to the end.
bool DecodeWav(const std::vector<uint8_t>& bytes, PcmMono& out, std::string& error);
bool ReadWav(const std::string& path, PcmMono& out, std::string& error);

}  // namespace gf::voices
