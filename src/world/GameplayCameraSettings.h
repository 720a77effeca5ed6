#pragma once
// The gameplay view measured in cells: 6 columns across the design width.
#include <cstdint>

#include "platform/Math.h"

namespace gf {

struct GameplayCameraSettings {
    static constexpr int32_t BlockColumnsPerScreen = 6;
    // The gameplay camera's native resolution, world units (the design resolution).
    static constexpr int32_t TargetWidth = 1152;
    static constexpr int32_t TargetHeight = 2048;
    // The same as the reference resolution of the game's screen-space canvases.
    static constexpr Vector2 DesignResolution{float(TargetWidth), float(TargetHeight)};
    // World units per cell (192).
    static constexpr int32_t BlockSize = TargetWidth / BlockColumnsPerScreen;
    // Rows on one screen (10), 0 for a zero width.
    static constexpr int32_t BlockRowsPerScreen =
        TargetWidth == 0 ? 0 : (TargetHeight * BlockColumnsPerScreen) / TargetWidth;
};

}  // namespace gf
