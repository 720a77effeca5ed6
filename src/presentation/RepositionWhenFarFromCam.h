#pragma once
// BRepositionWhenFarFromCam: keeps one tile of a 3 x 3 grid around the main camera.
//
// Each frame (LateUpdate, after the camera and any parallax have moved), with the camera at c,
// the tile at world position p and local scale s: if CheckWidth and c.x - p.x < -1.5 * s.x * W
// the tile moves by -3 * s.x * W in x, else if c.x - p.x > 1.5 * s.x * W it moves by +3 * s.x * W
// (W = WidthToUse); the same in y with CheckHeight and HeightToUse. Exactly 1.5 widths away does
// not move. Three tiles per axis thus cover the view endlessly. Without a main camera nothing
// moves.
#include <cstdint>

#include "platform/Component.h"

namespace gf {

class BRepositionWhenFarFromCam : public Component {
public:
    bool CheckWidth = false;
    int32_t WidthToUse = 0;   // world units of one tile at scale 1
    bool CheckHeight = false;
    int32_t HeightToUse = 0;

    void LateUpdate() override;
};

}  // namespace gf
