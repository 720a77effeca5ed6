#include "platform/Random.h"

#include <chrono>

namespace gf {
namespace {

struct RandomState {
    uint32_t s[4] = {0x193a6754u, 0xa8a7d469u, 0x97830e05u, 0x113ba7bbu};
    std::optional<int32_t> launchSeed;
    uint32_t reseeds = 0;
};

RandomState& rs() {
    static RandomState s;
    return s;
}

void Seed(uint32_t seed) {
    // Linear-congruential expansion of one word into the four state words (never all zero).
    RandomState& r = rs();
    r.s[0] = seed;
    r.s[1] = r.s[0] * 1812433253u + 1u;
    r.s[2] = r.s[1] * 1812433253u + 1u;
    r.s[3] = r.s[2] * 1812433253u + 1u;
}

// SplitMix-style mixer for deriving reseeds from the launch seed.
uint32_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((x ^ (x >> 31)) >> 16);
}

}  // namespace

uint32_t Random::NextUInt() {
    // xorshift-128
    uint32_t* s = rs().s;
    uint32_t t = s[0];
    t ^= t << 11;
    t ^= t >> 8;
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t;
    return s[3];
}

float Random::value() {
    // 23 random bits over 2^23 - 1 steps, so both 0 and 1 are reachable exactly.
    return static_cast<float>(NextUInt() >> 9) / 8388607.0f;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (minInclusive == maxExclusive) return minInclusive;
    int lo = minInclusive, hi = maxExclusive;
    if (lo > hi) {
        lo = maxExclusive;
        hi = minInclusive;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
    // Multiply-shift keeps the result below span without modulo bias worth caring about here.
    const uint64_t pick = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(pick));
}

float Random::Range(float minInclusive, float maxInclusive) {
    float lo = minInclusive, hi = maxInclusive;
    if (lo > hi) {
        lo = maxInclusive;
        hi = minInclusive;
    }
    const float v = lo + (hi - lo) * value();
    // Rounding in the multiply-add must not step outside the closed range.
    return v < lo ? lo : (v > hi ? hi : v);
}

bool Random::Chance(float probability) { return value() <= probability; }

int Random::WeightedIndex(std::span<const float> weights) {
    float total = 0.0f;
    int last = -1;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0.0f) {
            total += weights[i];
            last = static_cast<int>(i);
        }
    }
    if (last < 0) return -1;
    const float u = Range(0.0f, total);
    float running = 0.0f;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0.0f) continue;
        running += weights[i];
        if (running >= u) return static_cast<int>(i);
    }
    // Float summation order can leave u a hair above the final running sum.
    return last;
}

void Random::InitState(int32_t seed) { Seed(static_cast<uint32_t>(seed)); }

void Random::ReseedFromTicks() {
    RandomState& r = rs();
    if (r.launchSeed) {
        ++r.reseeds;
        Seed(Mix((static_cast<uint64_t>(static_cast<uint32_t>(*r.launchSeed)) << 32) | r.reseeds));
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // The tick count is an int that wraps; only its low 32 bits matter.
    Seed(static_cast<uint32_t>(ms));
}

void Random::SetLaunchSeed(std::optional<int32_t> seed) {
    rs().launchSeed = seed;
    rs().reseeds = 0;
    if (seed) InitState(*seed);
}

std::optional<int32_t> Random::launchSeed() { return rs().launchSeed; }

Random::State Random::state() {
    State st;
    for (int i = 0; i < 4; ++i) st.s[i] = rs().s[i];
    return st;
}

void Random::SetState(const State& st) {
    for (int i = 0; i < 4; ++i) rs().s[i] = st.s[i];
}

void Random::Reset() {
    RandomState& r = rs();
    r.reseeds = 0;
    InitState(r.launchSeed.value_or(0));
}

}  // namespace gf
