// Easing curves: f(r) for r in [0,1] (see Tween.h).
#include <cmath>

#include "platform/Tween.h"

namespace gf {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four arcs of the same parabola, each shifted to its own centre and raised so that neighbours
// meet at 1. This depends on n being d * d: at r = 1/d the first arc gives n/(d*d) = 1, and the
// second starts 0.5/d left of its centre at 0.25 + 0.75 = 1.
float OutBounce(float r) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (r < 1.0f / d) return n * r * r;
    if (r < 2.0f / d) {
        r -= 1.5f / d;
        return n * r * r + 0.75f;
    }
    if (r < 2.5f / d) {
        r -= 2.25f / d;
        return n * r * r + 0.9375f;
    }
    r -= 2.625f / d;
    return n * r * r + 0.984375f;
}

// Elastic amplitude: above 1 it ramps in (out-ease) or out (in-ease) over 40 % of the curve.
float ElasticOut(float r, float o, float p) {
    if (r <= 0.0f) return 0.0f;
    if (r >= 1.0f) return 1.0f;
    float amp = o;
    // At r = 0 the sine is -1, so the curve starts at 1 - amp, which is 0 only for amp = 1. The
    // ramp therefore begins at 1: with o = 2, r = 0.2 gives 1.5 and r = 0.4 the full 2.
    if (o > 1.0f && r < 0.4f) amp = 1.0f + (r / 0.4f) * (o - 1.0f);
    return 1.0f + std::pow(2.0f, -10.0f * r) * std::sin(2.0f * kPi * (r - p / 4.0f) / p) * amp;
}

// Point mirror of ElasticOut: the result equals 1 - ElasticOut(1 - r, o, p), amplitude ramp
// included. A change to one of the two needs the matching change in the other. p is a divisor in
// all three elastic curves, so it must not be 0.
float ElasticIn(float r, float o, float p) {
    if (r <= 0.0f) return 0.0f;
    if (r >= 1.0f) return 1.0f;
    float amp = o;
    if (o > 1.0f && r > 0.6f) amp = 1.0f + ((1.0f - r) / 0.4f) * (o - 1.0f);
    const float q = r - 1.0f;
    return -std::pow(2.0f, 10.0f * q) * std::sin(2.0f * kPi * (q - p / 4.0f) / p) * amp;
}

// v runs from -1 to 1, with the growing half below 0 and the decaying half above. With amplitude 1
// both halves give 0.5 at v = 0. Unlike the other two, this curve stretches the period by 1.5 and
// raises an overshoot below 1 to 1.
float ElasticInOut(float r, float o, float p) {
    if (r <= 0.0f) return 0.0f;
    if (r >= 1.0f) return 1.0f;
    const float pp = p * 1.5f;
    const float s = pp / 4.0f;
    const float v = 2.0f * r - 1.0f;
    const float amp = o > 1.0f ? o : 1.0f;
    if (v < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * v) * std::sin((v - s) * 2.0f * kPi / pp) * amp;
    return std::pow(2.0f, -10.0f * v) * std::sin((v - s) * 2.0f * kPi / pp) * 0.5f * amp + 1.0f;
}

// Times and values are parallel arrays: times must ascend, and both lengths must match the count
// passed in EaseRatio. The last value is 0, so a punch ends back where it started.
constexpr float kPunchTimes[] = {0.0f, 0.112586f, 0.3120486f, 0.4316337f, 0.5524869f,
                                 0.6549395f, 0.770987f, 0.8838775f, 1.0f};
constexpr float kPunchValues[] = {0.0f, 0.9976035f, -0.1720615f, 0.07030682f, -0.03141804f,
                                  0.003909959f, -0.009817753f, 0.001939224f, 0.0f};
constexpr float kShakeTimes[] = {0.0f, 0.25f, 0.75f, 1.0f};
constexpr float kShakeValues[] = {0.0f, 1.0f, -1.0f, 0.0f};

}  // namespace

// Blends neighbouring keys with the weight 3u² - 2u³, whose slope is 0 at both ends, so the curve
// is level at every key. Outside the keys the end values hold. On the shake keys, t = 0.5 falls
// between 0.25 and 0.75: u = 0.5, weight 0.5, result 1 - 2 * 0.5 = 0.
float EvaluateFlatKeys(const float* times, const float* values, size_t count, float t) {
    if (count == 0) return 0.0f;
    if (t <= times[0]) return values[0];
    if (t >= times[count - 1]) return values[count - 1];
    // The clamps above leave t between the first and last key, so the search stops while k + 1 is
    // still a valid index. A t equal to a key stays in the segment ending there, with u = 1.
    size_t k = 0;
    while (k + 1 < count && t > times[k + 1]) ++k;
    const float span = times[k + 1] - times[k];
    const float u = span > 0.0f ? (t - times[k]) / span : 1.0f;
    return values[k] + (values[k + 1] - values[k]) * (3.0f * u * u - 2.0f * u * u * u);
}

// The result may leave [0,1]: the back, elastic and keyed curves go past their ends. Only the back
// and elastic cases read o, and only the elastic ones read p.
float EaseRatio(Ease ease, float r, float o, float p) {
    // Every curve but the two keyed ones starts at exactly 0 and ends at exactly 1, whatever the
    // float rounding of its formula would give.
    if (ease != Ease::Punch && ease != Ease::Shake) {
        if (r <= 0.0f) return 0.0f;
        if (r >= 1.0f) return 1.0f;
    }
    switch (ease) {
        case Ease::Linear: return r;
        case Ease::InQuad: return r * r;
        case Ease::OutQuad: return r * (2.0f - r);
        case Ease::InOutQuad: {
            const float v = 2.0f * r;
            // The second half continues from 0.5: r = 0.75 gives v = 1.5, then (-0.5 * -1.5 + 1) *
            // 0.5 = 0.875.
            return v < 1.0f ? v * v * 0.5f : ((1.0f - v) * (v - 3.0f) + 1.0f) * 0.5f;
        }
        case Ease::InCubic: return r * r * r;
        case Ease::OutCubic: {
            const float q = r - 1.0f;
            return q * q * q + 1.0f;
        }
        case Ease::InOutCubic: {
            float v = 2.0f * r;
            if (v < 1.0f) return v * v * v * 0.5f;
            // Moving v from [1,2) to [-1,0) lets the same power serve as the out half: r = 0.75
            // gives v = -0.5 and (-0.125 + 2) * 0.5 = 0.9375. The quart, quint, circ and back
            // variants use the same shift.
            v -= 2.0f;
            return (v * v * v + 2.0f) * 0.5f;
        }
        case Ease::InQuart: return r * r * r * r;
        case Ease::OutQuart: {
            const float q = r - 1.0f;
            // An even power loses the sign of q, so it is subtracted from 1, where the cubic and
            // quint versions add.
            return 1.0f - q * q * q * q;
        }
        case Ease::InOutQuart: {
            float v = 2.0f * r;
            if (v < 1.0f) return v * v * v * v * 0.5f;
            v -= 2.0f;
            return (2.0f - v * v * v * v) * 0.5f;
        }
        case Ease::InQuint: return r * r * r * r * r;
        case Ease::OutQuint: {
            const float q = r - 1.0f;
            return q * q * q * q * q + 1.0f;
        }
        case Ease::InOutQuint: {
            float v = 2.0f * r;
            if (v < 1.0f) return v * v * v * v * v * 0.5f;
            v -= 2.0f;
            return (v * v * v * v * v + 2.0f) * 0.5f;
        }
        case Ease::InSine: return 1.0f - std::cos(r * kPi * 0.5f);
        case Ease::OutSine: return std::sin(r * kPi * 0.5f);
        case Ease::InOutSine: return (1.0f - std::cos(kPi * r)) * 0.5f;
        // Pinned ends: the raw formulas miss 0 (In) and 1 (Out) by about 0.001.
        case Ease::InExpo: return r <= 0.0f ? 0.0f : (r >= 1.0f ? 1.0f : std::pow(2.0f, 10.0f * (r - 1.0f)));
        case Ease::OutExpo: return r >= 1.0f ? 1.0f : (r <= 0.0f ? 0.0f : 1.0f - std::pow(2.0f, -10.0f * r));
        case Ease::InOutExpo: {
            if (r <= 0.0f) return 0.0f;
            if (r >= 1.0f) return 1.0f;
            const float v = 2.0f * r;
            if (v < 1.0f) return std::pow(2.0f, 10.0f * (v - 1.0f)) * 0.5f;
            return (2.0f - std::pow(2.0f, -10.0f * (v - 1.0f))) * 0.5f;
        }
        // fmax keeps the argument of sqrt from dropping below 0, which would yield NaN.
        case Ease::InCirc: return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - r * r));
        case Ease::OutCirc: {
            const float q = r - 1.0f;
            return std::sqrt(std::fmax(0.0f, 1.0f - q * q));
        }
        case Ease::InOutCirc: {
            float v = 2.0f * r;
            if (v < 1.0f) return (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - v * v))) * 0.5f;
            v -= 2.0f;
            return (std::sqrt(std::fmax(0.0f, 1.0f - v * v)) + 1.0f) * 0.5f;
        }
        case Ease::InBack: {
            // o scales the pull-back: 1 dips to about -0.1 near r = 0.42, and 0 leaves a plain
            // cubic.
            const float s = 1.70158f * o;
            return r * r * ((s + 1.0f) * r - s);
        }
        case Ease::OutBack: {
            const float s = 1.70158f * o;
            const float q = r - 1.0f;
            return q * q * ((s + 1.0f) * q + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // o is multiplied in twice, so s grows with its square: about 2.59 for o = 1 and 10.38
            // for o = 2.
            const float s = 1.70158f * o * 1.525f * o;
            float v = 2.0f * r;
            if (v < 1.0f) return v * v * ((s + 1.0f) * v - s) * 0.5f;
            v -= 2.0f;
            return (v * v * ((s + 1.0f) * v + s) + 2.0f) * 0.5f;
        }
        case Ease::InElastic: return ElasticIn(r, o, p);
        case Ease::OutElastic: return ElasticOut(r, o, p);
        case Ease::InOutElastic: return ElasticInOut(r, o, p);
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - r);
        case Ease::OutBounce: return OutBounce(r);
        case Ease::InOutBounce:
            return r < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * r)) * 0.5f : OutBounce(2.0f * r - 1.0f) * 0.5f + 0.5f;
        case Ease::Spring: {
            // pow with a fractional exponent gives NaN for a negative base, so c must not exceed
            // 1.
            const float c = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
            return (std::sin(c * kPi * (0.2f + 2.5f * c * c * c)) * std::pow(1.0f - c, 2.2f) + c) * (1.0f + 1.2f * (1.0f - c));
        }
        case Ease::Punch: return EvaluateFlatKeys(kPunchTimes, kPunchValues, 9, r);
        case Ease::Shake: return EvaluateFlatKeys(kShakeTimes, kShakeValues, 4, r);
    }
    // Reached only by a value without a case, which is treated as linear.
    return r;
}

float EaseValue(Ease ease, float from, float to, float r, float overshoot, float period) {
    const float f = EaseRatio(ease, r, overshoot, period);
    // Exact ends: from + (to - from) * 1 is not always `to` in float.
    if (f == 1.0f) return to;
    if (f == 0.0f) return from;
    // A ratio outside [0,1] extrapolates: from 0 to 100 with a ratio of -0.1 gives -10.
    return from + (to - from) * f;
}

}  // namespace gf
