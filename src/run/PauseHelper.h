#pragma once
// BPauseHelper: the device's back key toggles the pause (one per scene, on the state manager's
// object). While paused (time scale 0) the key resumes; otherwise it opens the pause menu through
// this object's callback (BGameStateManager::Services.OpenPauseMenu). While FreezeBackButton is
// set (a revive advert runs) the key does nothing.
#include "platform/Component.h"

namespace gf {

class BPauseHelper : public Component {
public:
    static inline bool FreezeBackButton = false;

    void Update() override;

    static void Reset() { FreezeBackButton = false; }
};

}  // namespace gf
