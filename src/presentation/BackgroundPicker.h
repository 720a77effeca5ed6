#pragma once
// BBackgroundPicker: the current environment's backdrop, carried by the main camera.
//
// CreateBackgroundForEnvironment() shows "Prefabs/Environments/{env}/Background" (env = the name
// of EnvironmentManager::CurrentEnvironment) as a child of the camera at local position zero,
// unless one is already shown, and dresses the scaffolding and ambient particles for the same
// environment. DestroyCurrentBackground() removes it, so that the next creation
// picks the then-current environment. Called when a world starts, when the secret room is
// entered and left, when a portal tears the old world down and at run teardown.
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class GameObject;

class BBackgroundPicker : public Component {
public:
    void CreateBackgroundForEnvironment();
    void DestroyCurrentBackground();

    // The background shown now, or null.
    GameObject* currentBackground() const { return background.get(); }

private:
    Ref<GameObject> background;
};

}  // namespace gf
