#pragma once
// BScaffoldingTiler: lays the scaffolding behind the tower. When it first becomes active it
// copies the current environment's "Prefabs/Environments/{env}/Scaffolding" nine times as its
// children, in a 3 x 3 grid at local x in {384 sx, 0, -384 sx}, y in {683 sy, 0, -683 sy},
// z = 400, row by row from the top, where (sx, sy) is the template's own scale. The tiles wrap
// around the camera themselves (BRepositionWhenFarFromCam on the template).
//
// Each environment has its own scaffolding. The layer is made with the scene, before the first
// world's environment is drawn, and lives through portals and secret rooms, so whenever a
// world's backdrop is shown the picker calls ShowEnvironment and the tiles are re-dressed in place.
#include <optional>
#include <string>

#include "generation/GameEnvironment.h"
#include "platform/Component.h"

namespace gf {

class BScaffoldingTiler : public Component {
public:
    static constexpr float kTileWidth = 384.0f;   // world units at scale 1
    static constexpr float kTileHeight = 683.0f;
    static constexpr float kDepth = 400.0f;       // far behind the blocks

    // "Prefabs/Environments/{env}/Scaffolding".
    static std::string TemplatePath(GameEnvironment env);

    // Replaces every tile by a copy of `env`'s scaffolding at the same local position (they keep
    // wrapping from there); nothing when `env`'s tiles are shown already.
    void ShowEnvironment(GameEnvironment env);
    // The environment whose tiles are shown; none before the first tiling.
    std::optional<GameEnvironment> shownEnvironment() const { return shown; }

    void Start() override;

private:
    std::optional<GameEnvironment> shown;
};

}  // namespace gf
