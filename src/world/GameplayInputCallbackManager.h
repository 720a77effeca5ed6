#pragma once
// BGameplayInputCallbackManager: the two tap areas of the gameplay screen.
//
// OnLeftButtonClicked / OnRightButtonClicked are bound to the left and right halves of the
// screen; each asks Player for that move while play is allowed (Tutorial or Gameplay) and does
// nothing otherwise. Update reads the taps from Input (keys, pad buttons and, while
// handlePointer is set, pointer presses on a screen half), so the game plays before and without
// on-screen tap areas; a scene that binds tap area widgets to the two handlers clears
// handlePointer so a press is not taken twice.
#include "platform/Component.h"

namespace gf {

class BGameplayInputCallbackManager : public Component {
public:
    void OnLeftButtonClicked();
    void OnRightButtonClicked();
    void Update() override;

    bool handlePointer = true;
};

}  // namespace gf
