#pragma once
// The environments a world can be drawn in. Secret is the look of the rooms behind locked doors;
// it never comes out of the environment draw.
#include <cstdint>

namespace gf {

enum class GameEnvironment : int32_t { Grass = 0, Ice = 1, Lava = 2, Space = 3, Secret = 4 };
inline constexpr int kGameEnvironmentCount = 5;

inline const char* GameEnvironmentName(GameEnvironment env) {
    switch (env) {
        case GameEnvironment::Grass: return "Grass";
        case GameEnvironment::Ice: return "Ice";
        case GameEnvironment::Lava: return "Lava";
        case GameEnvironment::Space: return "Space";
        case GameEnvironment::Secret: return "Secret";
    }
    return "Grass";
}

}  // namespace gf
