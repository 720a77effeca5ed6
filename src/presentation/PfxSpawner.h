#pragma once
// BPfxSpawner: a development component for trying out the break effects in a scene of its own.
//
// When it first becomes active it switches to the Space environment, loads that catalogue and
// fills the effect pools. Each frame after that, every switch that is on is turned off again and
// its effect is requested (at the spawner's position; the effect returns itself to its pool).
#include "platform/Component.h"

namespace gf {

class BPfxSpawner : public Component {
public:
    bool SpawnBreak = false;
    bool SpawnCrate = false;
    bool SpawnCrystal = false;

    void Start() override;
    void Update() override;

    // True once the pools are filled and switches are served.
    bool IsReady() const { return ready; }

private:
    Routine Prepare();
    void Place(GameObject* pfx) const;

    bool ready = false;
};

}  // namespace gf
