#pragma once
// The process-wide pseudo-random generator (xorshift-128; one seed word expanded into the state by
// a multiplicative recurrence). Ranges follow the game's conventions exactly:
//   value()               uniform in [0, 1], both ends included;
//   Range(int a, int b)   a <= x < b (a == b returns a; reversed bounds are swapped, and the
//                         result is then in [b, a), the same half-open rule);
//   Range(float a, float b) a <= x <= b (both ends included; reversed bounds swapped);
//   Chance(p)             value() <= p  (so Chance(1) always passes, Chance(0) passes only on 0);
//   WeightedIndex(w)      draws u uniform in [0, total] and returns the first index whose running
//                         sum reaches u; entries of weight 0 (or negative) are never picked;
//                         -1 when the list is empty or every weight is 0.
// Not thread-safe: game code runs on the main loop only.
#include <cstdint>
#include <optional>
#include <span>

namespace gf {

class Random {
public:
    static float value();
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static bool Chance(float probability);
    static int WeightedIndex(std::span<const float> weights);
    // Raw 32 random bits.
    static uint32_t NextUInt();

    static void InitState(int32_t seed);

    // Reseed from the system tick count (milliseconds since start-up). When a launch seed was set
    // (--seed), the new seed is instead derived from the launch seed and the number of reseeds
    // so far, so a whole run is reproducible.
    static void ReseedFromTicks();

    // Set once by main (--seed) and by the test fixture; also calls InitState(seed).
    // std::nullopt goes back to tick-count reseeding.
    static void SetLaunchSeed(std::optional<int32_t> seed);
    static std::optional<int32_t> launchSeed();

    // The full generator state, for tests that must replay a draw sequence.
    struct State {
        uint32_t s[4];
    };
    static State state();
    static void SetState(const State& s);

    // Engine::Reset: launch seed kept, state re-seeded from it (or from seed 0 without one),
    // reseed counter back to 0.
    static void Reset();
};

}  // namespace gf
