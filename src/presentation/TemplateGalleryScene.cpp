/*
 * Registers a scene builder that makes a tagged camera, then instantiates a fixed list of template
 * paths and places the results on a five-column grid. A piece's cell follows from its index in the
 * list alone, so the order of the paths is the layout. Inserting a path shifts every later piece
 * by one cell.
 */
#include "presentation/TemplateGalleryScene.h"

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {
void BuildTemplateGallery() {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    cameraObject->AddComponent<Camera>()->backgroundColor = Color(0.30f, 0.32f, 0.40f);

    const std::vector<std::string> paths = {
        "Prefabs/Environments/Grass/NormalBlock_01", "Prefabs/Environments/Grass/NormalBlock_02",
        "Prefabs/Environments/Grass/NormalBlock_03", "Prefabs/Environments/Grass/NormalBlock_04",
        "Prefabs/Environments/Grass/NormalBlock_05", "Prefabs/Environments/Grass/NormalBlock_06",
        "Prefabs/Environments/Grass/TopBlock_01",    "Prefabs/Environments/Grass/TopBlock_02",
        "Prefabs/Environments/Grass/TopBlock_03",    "Prefabs/Environments/Grass/FloatingBlock",
        "Prefabs/Environments/Grass/Crate_01",       "Prefabs/Environments/Grass/Crate_02",
        "Prefabs/Environments/Grass/Crystal_2Hit",   "Prefabs/Environments/Grass/Crystal_3Hit",
        "Prefabs/Environments/Grass/Elevator_Idle",  "Prefabs/Environments/Grass/Elevator_MovingBase",
        "Prefabs/Environments/Grass/Elevator_MovingMid", "Prefabs/Environments/Grass/Elevator_MovingTop",
        "Prefabs/Hazards/Grass/Spikes",              "Prefabs/Hazards/Grass/Turret",
        "Prefabs/Hazards/Grass/ProjectileTrain",     "Prefabs/Hazards/Grass/Projectile",
        "Prefabs/Effects/Environments/Grass/BlockBreakPfx", "Prefabs/Effects/Environments/Grass/CrateBreakPfx",
        "Prefabs/Environments/DoorLocked",           "Prefabs/Environments/DoorUnlocked",
        "Prefabs/Environments/PortalPrefab",         "Prefabs/Pickups/Coin",
        "Prefabs/Pickups/Key",                       "Prefabs/Pickups/Coin_Static",
        "Prefabs/Effects/ShieldPrefab",
    };
    // Five to a row, a little more than a cell apart, from the top of the view down.
    const float step = 1.15f * static_cast<float>(GameplayCameraSettings::BlockSize);
    // The last of the 31 paths has index 30, so it stands alone at the left of row 6.
    for (size_t i = 0; i < paths.size(); ++i) {
        GameObject* piece = Instantiate(paths[i]);
        // A path that yields no object leaves its cell empty; the others keep their places,
        // because the index still advances.
        if (!piece) continue;
        // Columns run from -2 to 2, which centres the grid on the camera's x of 0. Index 7 gives
        // column 0 and row 1.
        const float col = static_cast<float>(i % 5) - 2.0f;
        const float row = static_cast<float>(i / 5);
        // Rows are spaced 1.2 times wider than columns, so index 7 lands at x = 0 and y = 820 -
        // 1.2 * step.
        piece->transform()->SetPosition({col * step, 820.0f - row * step * 1.2f, 0.0f});
    }
}
}  // namespace

void RegisterTemplateGalleryScene() {
    // The check makes repeated calls harmless: the scene is registered once.
    if (!SceneManager::HasScene("TemplateGallery")) SceneManager::RegisterScene("TemplateGallery", BuildTemplateGallery);
}

}  // namespace gf
