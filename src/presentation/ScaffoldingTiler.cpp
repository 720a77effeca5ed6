#include "presentation/ScaffoldingTiler.h"

#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "presentation/SceneryTemplates.h"

namespace gf {

void BScaffoldingTiler::Start() {
    SceneryTemplates::Register();
    GameObject* tile = Resources::LoadPrefab("Prefabs/Environments/Scaffolding");
    if (!tile) return;
    SceneryTemplates::TileGrid(*tile, *transform(), kTileWidth, kTileHeight, kDepth);
}

}  // namespace gf
