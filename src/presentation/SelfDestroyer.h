#pragma once
// BSelfDestroyer: on objects that fade out and remove themselves; tween callbacks call it.
// Finds the CanvasGroup on its object when created (none is fine: UpdateAlpha then does nothing).
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class CanvasGroup;

class BSelfDestroyer : public Component {
public:
    void Awake() override;
    // Destroys the object at the end of the frame.
    void DestroySelf();
    // Sets the group's alpha (0..1).
    void UpdateAlpha(float alpha);

private:
    Ref<CanvasGroup> group;
};

}  // namespace gf
