/*
 * Compares the scene name exactly and case-sensitively, so "story" or an empty name matches no
 * branch, starts no jump and ends in the logged warning.
 */
#include "app/TapToSkipScene.h"

#include "platform/Log.h"
#include "run/GameStateManager.h"

namespace gf {

void BTapToSkipScene::SkipToNextScene(std::string_view sceneToLoad) {
    if (sceneToLoad == "Story") BGameStateManager::GoToStory();
    else if (sceneToLoad == "Title") BGameStateManager::GoToTitle();
    else if (sceneToLoad == "Collection") BGameStateManager::GoToCollection();
    else if (sceneToLoad == "Gameplay") BGameStateManager::RestartGame();
    else Log::Warning("Should have loaded something by now!");
}

}  // namespace gf
