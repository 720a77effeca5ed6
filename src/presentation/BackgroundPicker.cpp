#include "presentation/BackgroundPicker.h"

#include <string>

#include "generation/EnvironmentManager.h"
#include "generation/GameEnvironment.h"
#include "platform/GameObject.h"
#include "presentation/SceneryTemplates.h"

namespace gf {

void BBackgroundPicker::CreateBackgroundForEnvironment() {
    if (background) return;
    SceneryTemplates::Register();
    const std::string path =
        std::string("Prefabs/Environments/") + GameEnvironmentName(EnvironmentManager::CurrentEnvironment) + "/Background";
    GameObject* made = Instantiate(path, transform());
    if (!made) return;
    made->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    background = made;
    // The scenery layers outlive worlds: dress them for the world this backdrop belongs to.
    SceneryTemplates::ShowEnvironment(EnvironmentManager::CurrentEnvironment);
}

void BBackgroundPicker::DestroyCurrentBackground() {
    if (GameObject* shown = background.get()) Destroy(shown);
    // Forget it now: the destroy only takes effect at the end of the frame, and a creation later
    // in this frame (a portal swapping worlds) must not mistake the dying one for a shown one.
    background.Reset();
}

}  // namespace gf
