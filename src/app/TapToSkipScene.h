#pragma once
// BTapToSkipScene: the skip control of a scene that plays by itself (the splashes, the story).
// SkipToNextScene turns a scene name into the state manager's matching jump, so the game state
// goes along with the scene: "Story" GoToStory, "Title" GoToTitle, "Collection" GoToCollection,
// "Gameplay" RestartGame. Any other name logs "Should have loaded something by now!" and does
// nothing else.
#include <string_view>

#include "platform/Component.h"

namespace gf {

class BTapToSkipScene : public Component {
public:
    void SkipToNextScene(std::string_view sceneToLoad);
};

}  // namespace gf
