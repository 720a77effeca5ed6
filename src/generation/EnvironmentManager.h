#pragma once
// The environment of the current world and the draw of the next one.
//
// The draw is weighted: the environment just chosen gets weight 0 and every other one gains 1,
// so the same environment never comes twice in a row and one grows likelier with every world it
// was not chosen. Secret (the secret rooms) is never drawn. Class-wide, for the whole program.
#include <array>
#include <optional>

#include "generation/GameEnvironment.h"

namespace gf {

class EnvironmentManager {
public:
    static inline GameEnvironment CurrentEnvironment = GameEnvironment::Grass;
    static inline GameEnvironment ReturnEnvAfterSecret = GameEnvironment::Grass;
    // When set, the next draw takes it (even with weight 0) and clears it.
    static inline std::optional<GameEnvironment> ForceNextEnvironment;

    static void SwitchToNextEnvironment();
    // Weight of Grass, Ice, Lava, Space (index = enumerator value).
    static int32_t Weight(GameEnvironment env);

    static void Reset();

private:
    static inline std::array<int32_t, 4> environmentWeights{1, 1, 1, 1};
};

}  // namespace gf
