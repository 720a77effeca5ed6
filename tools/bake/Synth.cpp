/*
 * Renders sounds described as text voices into float sample buffers. ParseSound collects a
 * section's voice lines through ParseVoice; RenderSound then has RenderVoice add the voices, with
 * their repeats or scattered copies, into one shared buffer. Since RenderVoice adds and grows the
 * buffer as needed, voices may overlap in any order. Finishing has a fixed order: gain, then
 * folding the tail for a loop or cutting and fading a one-shot, then SoftClip, because folded
 * tails add to the level that must be limited.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace gf::bake {

namespace {
constexpr float kTwoPi = 6.28318531f;

// A single number becomes a flat sweep with equal ends. Marking it set is what switches on the lp
// and hp filters.
bool ParseSweep(const std::string& v, Sweep& s) {
    size_t gt = v.find('>');
    float a = 0, b = 0;
    if (gt == std::string::npos) {
        if (!ParseFloat(v, a)) return false;
        s = {a, a, true};
        return true;
    }
    if (!ParseFloat(v.substr(0, gt), a) || !ParseFloat(v.substr(gt + 1), b)) return false;
    s = {a, b, true};
    return true;
}

// Gives the share of the remaining distance the filter covers per sample, about 0.123 at 1000 Hz.
// The clamp holds the cutoff within 10 to 21600 Hz.
float OnePoleCoef(float cutoff) {
    cutoff = std::clamp(cutoff, 10.f, kSampleRate * 0.45f);
    return 1.f - std::exp(-kTwoPi * cutoff / kSampleRate);
}
}  // namespace

float Sweep::At(float u) const {
    // The clamp holds the end value once the sweep is over, as during a release. 440>880 gives
    // about 622 halfway; with an end at or below 0 there is no usable ratio, so the path is
    // linear.
    u = std::clamp(u, 0.f, 1.f);
    if (from <= 0 || to <= 0) return from + (to - from) * u;
    return from * std::pow(to / from, u);
}

VoicePatch ParseVoice(const std::string& text, const std::string& file, int line) {
    VoicePatch v;
    for (const std::string& tok : SplitWords(text)) {
        size_t eq = tok.find('=');
        if (eq == std::string::npos) Fail(file, line, "voice token '" + tok + "' is not key=value");
        std::string k = tok.substr(0, eq), val = tok.substr(eq + 1);
        float f = 0;
        auto num = [&]() {
            if (!ParseFloat(val, f)) Fail(file, line, "voice " + k + ": '" + val + "' is not a number");
            return f;
        };
        auto sweep = [&](Sweep& s) {
            if (!ParseSweep(val, s)) Fail(file, line, "voice " + k + ": '" + val + "' is not a number or a>b sweep");
        };
        if (k == "wave") {
            if (val == "sine") v.wave = Wave::Sine;
            else if (val == "triangle") v.wave = Wave::Triangle;
            else if (val == "square") v.wave = Wave::Square;
            else if (val == "pulse") v.wave = Wave::Pulse;
            else if (val == "saw") v.wave = Wave::Saw;
            else if (val == "noise") v.wave = Wave::Noise;
            else Fail(file, line, "unknown wave '" + val + "'");
        } else if (k == "freq") sweep(v.freq);
        else if (k == "lp") sweep(v.lp);
        else if (k == "hp") sweep(v.hp);
        else if (k == "sweep") v.sweep = num();
        else if (k == "at") v.at = num();
        else if (k == "dur") v.dur = num();
        else if (k == "attack") v.attack = num();
        else if (k == "decay") v.decay = num();
        else if (k == "sustain") v.sustain = num();
        else if (k == "release") v.release = num();
        else if (k == "gain") v.gain = num();
        else if (k == "vib") v.vib = num();
        else if (k == "vibdepth") v.vibDepth = num();
        else if (k == "trem") v.trem = num();
        else if (k == "tremdepth") v.tremDepth = num();
        else if (k == "detune") v.detune = num();
        else if (k == "drive") v.drive = num();
        else if (k == "repeat") v.repeat = int(num());
        else if (k == "step") v.step = num();
        else if (k == "mul") v.mul = num();
        else if (k == "count") v.count = int(num());
        else if (k == "spread") v.spread = num();
        else if (k == "seed") v.seed = uint32_t(num());
        else Fail(file, line, "unknown voice key '" + k + "'");
    }
    // Checked after the loop, as tokens may come in any order. A dur of 0 is allowed because a
    // loop reads it as the whole length.
    if (v.dur < 0 || v.attack < 0 || v.release < 0 || v.decay < 0) Fail(file, line, "negative time in voice");
    if (v.freq.from <= 0 || v.freq.to <= 0) Fail(file, line, "voice freq must be above 0");
    if (v.count < 0 || v.repeat < 0) Fail(file, line, "negative count or repeat");
    return v;
}

void RenderVoice(const VoicePatch& v, std::vector<float>& out, double start, float freqScale, float durOverride,
                 float gainScale, uint32_t salt) {
    float dur = durOverride > 0 ? durOverride : v.dur;
    float total = dur + v.release;
    // The 1 ms floor keeps t / sweepT defined for a zero gate.
    float sweepT = v.sweep > 0 ? v.sweep : std::max(dur, 1e-3f);
    size_t first = size_t(std::llround(start * kSampleRate));
    size_t n = size_t(std::ceil(total * kSampleRate));
    if (out.size() < first + n) out.resize(first + n, 0.f);
    double phase = 0, phase2 = 0;
    float lpState = 0, hpState = 0, hpPrev = 0;
    // The salt starts each copy at another point of the noise sequence, so repeats do not sound
    // identical.
    uint32_t noiseCounter = v.seed * 7919u + salt * 104729u;
    float noiseHold = 0;
    float releaseFrom = -1;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / kSampleRate;
        // Envelope: attack, decay to sustain, hold while gated, linear release.
        float env;
        if (t < v.attack) env = t / std::max(v.attack, 1e-6f);
        else if (t < v.attack + v.decay) env = 1 - (1 - v.sustain) * (t - v.attack) / v.decay;
        else env = v.decay > 0 ? v.sustain : 1.f;
        if (t >= dur) {
            // The level at the gate's end is caught once, so the release starts without a jump:
            // attack=0.1 with dur=0.05 releases from 0.5. The -1 marks that it is not caught yet.
            if (releaseFrom < 0) releaseFrom = env;
            env = v.release > 0 ? releaseFrom * std::max(0.f, 1 - (t - dur) / v.release) : 0;
        }
        if (v.trem > 0) env *= 1 - v.tremDepth * 0.5f * (1 - std::cos(kTwoPi * v.trem * t));
        float u = t / sweepT;
        float f = v.freq.At(u) * freqScale;
        if (v.vib > 0) f *= std::pow(2.f, v.vibDepth / 12.f * std::sin(kTwoPi * v.vib * t));
        // Phase is accumulated, not computed from t, so a changing pitch does not make the wave
        // jump. Wrapping keeps it in the 0..1 range that osc expects.
        phase += f / kSampleRate;
        phase -= std::floor(phase);
        float s = 0;
        auto osc = [&](double ph) -> float {
            switch (v.wave) {
                case Wave::Sine: return std::sin(kTwoPi * float(ph));
                case Wave::Triangle: return 4.f * std::fabs(float(ph) - 0.5f) - 1.f;
                case Wave::Square: return ph < 0.5 ? 0.8f : -0.8f;
                case Wave::Pulse: return ph < 0.25 ? 0.8f : -0.8f;
                case Wave::Saw: return 0.8f * (2.f * float(ph) - 1.f);
                case Wave::Noise: return 0;
            }
            return 0;
        };
        // A fresh value is drawn when the phase has just wrapped, seen by it being smaller than
        // one step: at 4800 Hz the step is 0.1, so 0.95 wraps to 0.05 and draws.
        if (v.wave == Wave::Noise) {
            // Sample-and-hold at the pitch gives "coloured" noise; at high pitch it is white.
            if (f >= kSampleRate * 0.5f || phase < f / kSampleRate) noiseHold = Hash01(noiseCounter++, v.seed) * 2 - 1;
            s = noiseHold;
        } else {
            s = osc(phase);
            if (v.detune != 0) {
                phase2 += f * std::pow(2.f, v.detune / 1200.f) / kSampleRate;
                phase2 -= std::floor(phase2);
                s = 0.5f * (s + osc(phase2));
            }
        }
        if (v.lp.set) {
            lpState += OnePoleCoef(v.lp.At(u)) * (s - lpState);
            s = lpState;
        }
        if (v.hp.set) {
            // The high-pass lets changes through and steady levels decay, so it needs the previous
            // input, stored before s is overwritten.
            float a = 1.f - OnePoleCoef(v.hp.At(u));
            hpState = a * (hpState + s - hpPrev);
            hpPrev = s;
            s = hpState;
        }
        // Dividing by tanh(1 + drive) maps full level back to 1 while lifting quieter parts: with
        // drive=1, 0.5 becomes about 0.79.
        if (v.drive > 0) s = std::tanh(s * (1 + v.drive)) / std::tanh(1 + v.drive);
        out[first + i] += s * env * v.gain * gainScale;
    }
}

void WrapLoop(std::vector<float>& buf, size_t length) {
    if (buf.size() < length) buf.resize(length, 0.f);
    // The modulo lets a tail longer than the loop fold several times: with length 4, samples 4 to
    // 7 land on 0 to 3 and sample 8 on 0 again.
    for (size_t i = length; i < buf.size(); ++i) buf[(i - length) % length] += buf[i];
    buf.resize(length);
}

SoundPatch ParseSound(const Section& s) {
    SoundPatch patch;
    // "sound coin" gives "coin". With no space, find returns npos, which plus 1 wraps to 0 and
    // keeps the whole name.
    patch.name = s.name.substr(s.name.find(' ') + 1);
    for (const Entry* e : s.All("voice")) patch.voices.push_back(ParseVoice(e->value, s.file, e->line));
    if (patch.voices.empty()) s.FailHere("a sound needs at least one 'voice' line");
    patch.length = s.Number("length", -1);
    std::string loop = s.Text("loop", "false");
    // Find cannot return null in the failing case: an absent key gives "false", which passes.
    if (loop != "true" && loop != "false") s.FailAt(*s.Find("loop"), "expected true or false");
    patch.loop = loop == "true";
    if (patch.loop && patch.length <= 0) s.FailHere("a loop needs a 'length' in seconds");
    patch.gain = s.Number("gain", 1);
    for (const Entry& e : s.entries)
        if (e.key != "voice" && e.key != "length" && e.key != "loop" && e.key != "gain" && e.key != "use")
            s.FailAt(e, "unknown key");
    return patch;
}

std::vector<float> RenderSound(const SoundPatch& s) {
    std::vector<float> buf;
    float length = s.length;
    for (size_t vi = 0; vi < s.voices.size(); ++vi) {
        // A copy, because the tremolo may be retuned: 0.3 Hz over a 4 s loop is 1.2 cycles,
        // rounded to 1, giving 0.25 Hz.
        VoicePatch v = s.voices[vi];
        // A loop's tremolo must fit a whole number of cycles, or the swell jumps at the seam.
        if (s.loop && v.trem > 0) v.trem = std::max(1.f, std::round(v.trem * length)) / length;
        if (v.count > 0) {
            float span = length > 0 ? length : 1.f;
            for (int c = 0; c < v.count; ++c) {
                // Even and odd draw indices keep start time and pitch apart; seed + 17 does so for
                // loudness. Scattered copies ignore `at`.
                float t = Hash01(v.seed, uint32_t(vi), uint32_t(c) * 2) * span;
                float semis = (Hash01(v.seed, uint32_t(vi), uint32_t(c) * 2 + 1) * 2 - 1) * v.spread;
                float g = 0.6f + 0.4f * Hash01(v.seed + 17, uint32_t(vi), uint32_t(c));
                for (int r = 0; r <= v.repeat; ++r)
                    RenderVoice(v, buf, t + r * v.step, std::pow(2.f, semis / 12.f) * std::pow(v.mul, float(r)), -1, g,
                                uint32_t(c + 1) * 64u + uint32_t(r));
            }
            continue;
        }
        // A voice that lasts the whole loop (a bed) uses the loop length as its gate.
        float dur = (s.loop && v.dur <= 0) ? length - v.at : -1;
        // repeat counts extra copies, so 0 plays once. With mul=2 and repeat=2 the pitch factors
        // are 1, 2 and 4.
        for (int r = 0; r <= v.repeat; ++r)
            RenderVoice(v, buf, v.at + r * v.step, std::pow(v.mul, float(r)), dur, 1, uint32_t(r));
    }
    for (float& x : buf) x *= s.gain;
    if (s.loop) {
        WrapLoop(buf, size_t(std::llround(length * kSampleRate)));
    } else {
        if (length > 0) buf.resize(size_t(std::llround(length * kSampleRate)), 0.f);
        size_t fade = std::min<size_t>(buf.size(), kSampleRate / 200);
        // Runs backwards from the last sample, which becomes 0, over at most 240 samples. An empty
        // buffer gives fade 0 and skips the loop, so nothing divides by it.
        for (size_t i = 0; i < fade; ++i) buf[buf.size() - 1 - i] *= float(i) / fade;
    }
    SoftClip(buf);
    return buf;
}

float SoftClip(std::vector<float>& buf, float drive) {
    float peak = 0;
    for (float& x : buf) {
        // Transparent below 0.55, then a smooth knee that stays under 0.9: the encoder overshoots
        // peaks a little, and decoded samples must not clip.
        float a = std::fabs(x * drive);
        // Both pieces meet at 0.55 with the same slope, so the knee adds no corner. An input of 1
        // comes out near 0.85.
        float y = a < 0.55f ? a : 0.55f + 0.35f * std::tanh((a - 0.55f) / 0.35f);
        x = std::copysign(y, x);
        peak = std::max(peak, y);
    }
    return peak;
}

}  // namespace gf::bake
