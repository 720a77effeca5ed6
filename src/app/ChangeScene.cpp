/*
 * Hands scene names straight to SceneManager. TargetScene is read at each call, so changing it
 * after Start redirects the switch but leaves the label as it was.
 */
#include "app/ChangeScene.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/ui/Text.h"

namespace gf {

void ChangeScene::Start() {
    if (Text* label = GetComponentInChildren<Text>()) label->SetText(TargetScene);
}

void ChangeScene::SwitchScene() { SceneManager::LoadScene(TargetScene); }

void ChangeScene::SwitchScene(std::string_view sceneName) { SceneManager::LoadScene(sceneName); }

}  // namespace gf
