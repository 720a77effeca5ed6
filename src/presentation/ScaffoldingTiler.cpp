/*
 * Lays one environment's scaffolding tiles and re-dresses them when the environment changes. The
 * shown field links the two entry points: whichever runs first does the tiling, and Start then has
 * nothing left to do.
 */
#include "presentation/ScaffoldingTiler.h"

#include "generation/EnvironmentManager.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "presentation/SceneryTemplates.h"

namespace gf {

std::string BScaffoldingTiler::TemplatePath(GameEnvironment env) {
    return std::string("Prefabs/Environments/") + GameEnvironmentName(env) + "/Scaffolding";
}

void BScaffoldingTiler::Start() {
    if (shown) return;  // dressed before its first frame
    SceneryTemplates::Register();
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    shown = env;
    GameObject* tile = Resources::LoadPrefab(TemplatePath(env));
    if (!tile) return;
    SceneryTemplates::TileGrid(*tile, *transform(), kTileWidth, kTileHeight, kDepth);
}

void BScaffoldingTiler::ShowEnvironment(GameEnvironment env) {
    if (shown == env) return;
    SceneryTemplates::Register();
    const GameObject* tile = Resources::LoadPrefab(TemplatePath(env));
    // A grid is needed only when there are no tiles whose positions could be reused.
    if (!shown || transform()->childCount() == 0) {
        if (tile) SceneryTemplates::TileGrid(*tile, *transform(), kTileWidth, kTileHeight, kDepth);
    } else {
        // With a null tile the old ones are only switched off and stay children, so the next
        // environment still finds their positions.
        SceneryTemplates::ReplaceTiles(tile, *transform());
    }
    shown = env;
}

}  // namespace gf
