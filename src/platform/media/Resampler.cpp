#include "platform/media/Resampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {
namespace {

constexpr int kHalfTaps = 12;  // at the lower rate
constexpr int kPhases = 512;

double Sinc(double x) {
    if (std::fabs(x) < 1e-12) return 1.0;
    const double px = M_PI * x;
    return std::sin(px) / px;
}

// Kernel table: kPhases + 1 rows (the last equals the first shifted by one source sample and
// is only used to keep the phase lookup branch-free), `width` taps per row.
struct Kernel {
    int halfWidth = 0;  // in source samples
    int width = 0;
    std::vector<float> taps;
};

Kernel BuildKernel(double cutoff) {
    Kernel k;
    k.halfWidth = int(std::ceil(kHalfTaps / cutoff));
    k.width = 2 * k.halfWidth;
    k.taps.resize(size_t(kPhases + 1) * size_t(k.width));
    const double span = double(k.halfWidth);
    for (int p = 0; p <= kPhases; ++p) {
        const double frac = double(p) / kPhases;
        float* row = &k.taps[size_t(p) * size_t(k.width)];
        double sum = 0.0;
        for (int t = 0; t < k.width; ++t) {
            // Tap t reads source sample i0 - halfWidth + 1 + t; its distance from the output
            // position i0 + frac is x.
            const double x = double(t - k.halfWidth + 1) - frac;
            const double w = std::fabs(x) >= span ? 0.0
                                                  : 0.42 + 0.5 * std::cos(M_PI * x / span) + 0.08 * std::cos(2.0 * M_PI * x / span);
            const double v = cutoff * Sinc(cutoff * x) * w;
            row[t] = float(v);
            sum += v;
        }
        for (int t = 0; t < k.width; ++t) row[t] = float(row[t] / sum);
    }
    return k;
}

} // namespace

PcmBuffer Resampler::Convert(PcmBuffer in, int targetRate) {
    if (in.sampleRate == targetRate || in.sampleRate <= 0 || targetRate <= 0 || in.channels <= 0) return in;
    const int64_t src = in.sampleRate;
    const int64_t dst = targetRate;
    const int64_t inFrames = in.frames();
    const int64_t outFrames = (inFrames * dst + src / 2) / src;
    // Downsampling lowers the cutoff below the source Nyquist so nothing above the new
    // Nyquist aliases back; the small margin keeps the transition band inside it.
    const double cutoff = std::min(1.0, double(dst) / double(src)) * 0.97;
    const Kernel kernel = BuildKernel(cutoff);
    const int ch = in.channels;

    PcmBuffer out;
    out.sampleRate = targetRate;
    out.channels = ch;
    out.samples.resize(size_t(outFrames) * size_t(ch));
    if (inFrames == 0) return out;
    const float* s = in.samples.data();
    for (int64_t j = 0; j < outFrames; ++j) {
        const int64_t num = j * src;
        const int64_t i0 = num / dst;
        const int64_t phaseNum = (num % dst) * kPhases;
        const int64_t phase = (phaseNum + dst / 2) / dst;  // 0..kPhases
        const float* row = &kernel.taps[size_t(phase) * size_t(kernel.width)];
        const int64_t first = i0 - kernel.halfWidth + 1;
        for (int c = 0; c < ch; ++c) {
            float acc = 0.0f;
            if (first >= 0 && first + kernel.width <= inFrames) {
                const float* p = s + first * ch + c;
                for (int t = 0; t < kernel.width; ++t) acc += row[t] * p[int64_t(t) * ch];
            } else {
                for (int t = 0; t < kernel.width; ++t) {
                    const int64_t idx = std::clamp<int64_t>(first + t, 0, inFrames - 1);
                    acc += row[t] * s[idx * ch + c];
                }
            }
            out.samples[size_t(j) * size_t(ch) + size_t(c)] = acc;
        }
    }
    return out;
}

} // namespace gf
