// Turns a plain synthesized line into the announcer: trimmed, sped up with a warble (a cartoon
// voice: pitch and formants rise together), saturated a little and normalised. Pure functions
// of their inputs, so a bake is reproducible sample for sample.
#pragma once

#include <cstddef>
#include <vector>

namespace gf::voices {

struct VoiceFxSettings {
    float rate = 1.12f;          // playback speed-up (1 = unchanged)
    float wobbleHz = 5.5f;       // warble of the speed-up, Hz
    float wobbleDepth = 0.03f;   // fraction of `rate`
    float drive = 1.8f;          // tanh saturation amount (0 = none)
    float peak = 0.89f;          // final peak, about -1 dBFS
    float gateDb = -40.0f;       // trimming threshold, relative to the loudest 5 ms
    float padBeforeS = 0.015f;   // kept before the first and after the last loud moment
    float padAfterS = 0.04f;
};

// Cuts leading and trailing quiet (below gateDb of the loudest 5 ms window), keeping the pads.
// Returns nothing for a silent input.
std::vector<float> TrimSilence(const std::vector<float>& in, int rate, float gateDb, float padBeforeS,
                               float padAfterS);

// Resamples from inRate to outRate while playing `rate` times faster, the speed warbling by
// ±wobbleDepth at wobbleHz (cubic interpolation).
std::vector<float> CartoonResample(const std::vector<float>& in, int inRate, int outRate, float rate,
                                   float wobbleHz, float wobbleDepth);

// Scales so the largest magnitude is `peak`; leaves a silent buffer alone.
void NormalisePeak(std::vector<float>& s, float peak);

// The whole chain for one spoken part: DC removal, trim, cartoon resample to outRate, soft
// saturation, peak normalisation and short fades at both ends. Empty for a silent input.
std::vector<float> ProcessVoice(const std::vector<float>& in, int inRate, int outRate, const VoiceFxSettings& fx);

// Adds `src` into `dst` starting at sample `at`, growing `dst` as needed.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t at);

}  // namespace gf::voices
