#pragma once
// BFadeOutOverAnim: on the block-break and crate-break effects, a sprite animation that fades
// out and then gives its object back to the pool it came from.
//
// Whenever its object becomes active: wait 0.2 s, play the animator's current clip at
// AnimSpeedInFps, and over the clip's length L blend the sprite's colour from what it was toward
// FadeOutColor, reaching it 0.2 s before the clip ends. Then, with PoolHandle set, the object is
// released to that pool and PoolHandle cleared (a second return does nothing); without one it
// logs "wrong break or crate" and destroys itself DestroyDelay seconds later.
#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

class ObjectPool;

class BFadeOutOverAnim : public Component {
public:
    float AnimSpeedInFps = 15.0f;
    Color FadeOutColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    float DestroyDelay = 0.2f;  // game seconds
    // Set by the requester (PfxPoolManager); pools live for the whole program.
    ObjectPool* PoolHandle = nullptr;

    void OnEnable() override;

private:
    Routine FadeOut();
};

}  // namespace gf
