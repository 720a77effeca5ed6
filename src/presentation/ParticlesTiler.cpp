#include "presentation/ParticlesTiler.h"

#include <string>

#include "generation/EnvironmentManager.h"
#include "generation/GameEnvironment.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "presentation/SceneryTemplates.h"

namespace gf {

void BParticlesTiler::Start() {
    SceneryTemplates::Register();
    const std::string path = std::string("Prefabs/Effects/Environments/") +
                             GameEnvironmentName(EnvironmentManager::CurrentEnvironment) + "/AmbientParticles";
    GameObject* particles = Resources::LoadPrefab(path);
    if (!particles) return;
    if (!Tile) {
        GameObject* copy = Instantiate(particles, transform());
        copy->transform()->SetPosition(transform()->position());
        return;
    }
    SceneryTemplates::TileGrid(*particles, *transform(), kTileWidth, kTileHeight, kDepth);
}

}  // namespace gf
