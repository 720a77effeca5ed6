#pragma once
// BParticlesTiler: the environment's ambient particles. When it first becomes active it loads
// "Prefabs/Effects/Environments/{env}/AmbientParticles" (env = the current environment). With
// Tile (the default) it copies it nine times as children in a 3 x 3 grid at local
// x in {2000 sx, 0, -2000 sx}, y in {4000 sy, 0, -4000 sy}, z = 400 ((sx, sy) the template's
// scale; the copies wrap around the camera themselves); without Tile it makes one copy as a
// child at this object's position.
#include "platform/Component.h"

namespace gf {

class BParticlesTiler : public Component {
public:
    static constexpr float kTileWidth = 2000.0f;
    static constexpr float kTileHeight = 4000.0f;
    static constexpr float kDepth = 400.0f;

    bool Tile = true;

    void Start() override;
};

}  // namespace gf
