#pragma once
// ChangeScene: a plain scene-switch control (debug screens, test scenes). Loads a scene without
// a fade and without touching the game state; the load happens at the end of the frame.
//
// Start (the object's first activation) writes TargetScene into the first Text among the
// active objects of its subtree (itself first), if there is one, so the button names where it goes.
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace gf {

class ChangeScene : public Component {
public:
    ChangeScene() = default;
    explicit ChangeScene(std::string targetScene) : TargetScene(std::move(targetScene)) {}

    // The scene SwitchScene() loads.
    std::string TargetScene;

    void SwitchScene();
    void SwitchScene(std::string_view sceneName);

    void Start() override;
};

}  // namespace gf
