#pragma once
// BParticlesTiler: the environment's ambient particles. When it first becomes active it loads
// "Prefabs/Effects/Environments/{env}/AmbientParticles" (env = the current environment). With
// Tile (the default) it copies it nine times as children in a 3 x 3 grid at local
// x in {2000 sx, 0, -2000 sx}, y in {4000 sy, 0, -4000 sy}, z = 400 ((sx, sy) the template's
// scale; the copies wrap around the camera themselves); without Tile it makes one copy as a
// child at this object's position.
//
// ShowEnvironment re-dresses the copies in place for another environment (the picker calls it
// whenever a world's backdrop is shown: the layer outlives portals and secret rooms).
#include <optional>
#include <string>

#include "generation/GameEnvironment.h"
#include "platform/Component.h"

namespace gf {

class BParticlesTiler : public Component {
public:
    static constexpr float kTileWidth = 2000.0f;
    static constexpr float kTileHeight = 4000.0f;
    static constexpr float kDepth = 400.0f;

    bool Tile = true;

    // "Prefabs/Effects/Environments/{env}/AmbientParticles".
    static std::string TemplatePath(GameEnvironment env);

    // Replaces every copy by one of `env`'s particles at the same local position (none for an
    // environment without them); nothing when `env`'s are shown already.
    void ShowEnvironment(GameEnvironment env);
    std::optional<GameEnvironment> shownEnvironment() const { return shown; }

    void Start() override;

private:
    void Fill(const GameObject& particles);

    std::optional<GameEnvironment> shown;
};

}  // namespace gf
