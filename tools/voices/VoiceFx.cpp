/*
 * Holds the signal chain for one spoken part and the helper that lays parts into a clip.
 * ProcessVoice drives the others in a fixed order: remove the offset, trim at the input rate,
 * resample, saturate between two normalisations, then fade. Buffers are mono floats, and an empty
 * one stands for silence.
 */
#include "VoiceFx.h"

#include <algorithm>
#include <cmath>

namespace gf::voices {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Catmull-Rom through s[i-1..i+2], t in [0, 1).
float Cubic(const std::vector<float>& s, long i, float t) {
    // Reads outside the buffer give zero, so the curve needs no special case at either end.
    auto at = [&](long k) { return k < 0 || k >= long(s.size()) ? 0.0f : s[size_t(k)]; };
    const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return p1 + 0.5f * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}
}  // namespace

std::vector<float> TrimSilence(const std::vector<float>& in, int rate, float gateDb, float padBeforeS,
                               float padAfterS) {
    if (in.empty() || rate <= 0) return {};
    // Mean power over 5 ms windows, so the gate follows syllables rather than single samples.
    const size_t win = std::max<size_t>(1, size_t(rate) / 200);
    // Rounds up so a short last window is counted: at 22050 Hz a window is 110 samples, and 1000
    // samples make 10 windows, the last with only 10.
    std::vector<float> power((in.size() + win - 1) / win, 0.0f);
    for (size_t i = 0; i < in.size(); ++i) power[i / win] += in[i] * in[i];
    float loudest = 0;
    for (float& p : power) loudest = std::max(loudest, p /= float(win));
    if (loudest <= 1e-12f) return {};
    // These are powers, hence the division by 10: -40 dB is 1/10000 of the loudest. With gateDb at
    // or below 0 the loudest window passes the gate, which is what stops both searches below.
    const float gate = loudest * std::pow(10.0f, gateDb / 10.0f);
    size_t first = 0, last = power.size() - 1;
    while (power[first] < gate) ++first;
    while (power[last] < gate) --last;
    const size_t padBefore = size_t(padBeforeS * float(rate)), padAfter = size_t(padAfterS * float(rate));
    // Compare before subtracting, as size_t would wrap below zero.
    const size_t begin = first * win > padBefore ? first * win - padBefore : 0;
    const size_t end = std::min(in.size(), (last + 1) * win + padAfter);
    return std::vector<float>(in.begin() + long(begin), in.begin() + long(end));
}

std::vector<float> CartoonResample(const std::vector<float>& in, int inRate, int outRate, float rate,
                                   float wobbleHz, float wobbleDepth) {
    std::vector<float> out;
    if (in.empty() || inRate <= 0 || outRate <= 0 || rate <= 0) return out;
    // From 22050 to 48000 Hz at rate 1.12 this is 0.459 * 1.12, about 0.51.
    const double step = double(inRate) / double(outRate) * rate;  // input samples per output sample
    out.reserve(size_t(double(in.size()) / step) + 8);
    double pos = 0;
    for (size_t n = 0; pos < double(in.size()); ++n) {
        const long i = long(pos);
        out.push_back(Cubic(in, i, float(pos - double(i))));
        const double t = double(n) / outRate;
        // The warble changes the step and not the position, so the read point moves smoothly. It
        // always advances only while wobbleDepth stays below 1.
        pos += step * (1.0 + wobbleDepth * std::sin(kTwoPi * wobbleHz * t));
    }
    return out;
}

void NormalisePeak(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 1e-9f) return;
    const float g = peak / m;
    for (float& v : s) v *= g;
}

std::vector<float> ProcessVoice(const std::vector<float>& in, int inRate, int outRate, const VoiceFxSettings& fx) {
    // DC blocker (about 20 Hz corner): the synthesizer's output can sit off zero, which would
    // both fool the gate and click at the cut.
    std::vector<float> x(in.size());
    const float r = 1.0f - float(kTwoPi * 20.0 / std::max(inRate, 1));
    float prevIn = 0, prevOut = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        prevOut = in[i] - prevIn + r * prevOut;
        prevIn = in[i];
        x[i] = prevOut;
    }
    x = TrimSilence(x, inRate, fx.gateDb, fx.padBeforeS, fx.padAfterS);
    if (x.empty()) return x;
    x = CartoonResample(x, inRate, outRate, fx.rate, fx.wobbleHz, fx.wobbleDepth);
    // Bring the peak to 1 first, so drive bites equally on quiet and loud voices.
    NormalisePeak(x, 1.0f);
    if (fx.drive > 0) {
        // Makes an input of 1 come out as 1 again after tanh.
        const float norm = 1.0f / std::tanh(fx.drive);
        for (float& v : x) v = std::tanh(fx.drive * v) * norm;
    }
    NormalisePeak(x, fx.peak);
    // At 48 kHz the fades are 144 and 960 samples; the quarter limit keeps them from meeting in a
    // very short part.
    const size_t fadeIn = std::min(x.size() / 4, size_t(outRate) * 3 / 1000);
    const size_t fadeOut = std::min(x.size() / 4, size_t(outRate) * 20 / 1000);
    for (size_t i = 0; i < fadeIn; ++i) x[i] *= float(i) / float(fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) x[x.size() - 1 - i] *= float(i) / float(fadeOut);
    return x;
}

// Sums without limiting; any stretch between dst's old end and at is filled with zeros.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t at) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i];
}

}  // namespace gf::voices
