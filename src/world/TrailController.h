#pragma once
// BTrailController: the particle trail the player has equipped, on the character's visual.
//
// A steady trail stands 150 world units above the character while it exists, and every move
// plays a burst 90 units above it (turned 180 degrees about x for a move to the left). Nothing is
// made when the equipped trail is None. The trail's material is the sprite
// "Prefabs/Trails/Materials/<trail name>"; the steady trail is "Prefabs/Trails/Idle", the burst
// "Prefabs/Trails/Jump".
#include <memory>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class Sprite;

class BTrailController : public Component {
public:
    static constexpr const char* MaterialPrefix = "Prefabs/Trails/Materials/";
    static constexpr const char* IdlePath = "Prefabs/Trails/Idle";
    static constexpr const char* JumpPath = "Prefabs/Trails/Jump";

    void Start() override;
    void OnDestroy() override;
    // dir: the move's column offset, -1 or +1.
    void PlayMoveTrail(int dir);

    Ref<GameObject> idleTrail;

private:
    std::shared_ptr<Sprite> currentTrailMat;
    Ref<GameObject> jumpTrailPrefab;
};

}  // namespace gf
