#pragma once
// BScaffoldingTiler: lays the scaffolding behind the tower. When it first becomes active it
// copies "Prefabs/Environments/Scaffolding" nine times as its children, in a 3 x 3 grid at local
// x in {384 sx, 0, -384 sx}, y in {683 sy, 0, -683 sy}, z = 400, row by row from the top, where
// (sx, sy) is the template's own scale. The tiles wrap around the camera themselves
// (BRepositionWhenFarFromCam on the template).
#include "platform/Component.h"

namespace gf {

class BScaffoldingTiler : public Component {
public:
    static constexpr float kTileWidth = 384.0f;   // world units at scale 1
    static constexpr float kTileHeight = 683.0f;
    static constexpr float kDepth = 400.0f;       // far behind the blocks

    void Start() override;
};

}  // namespace gf
