#pragma once
// BackgroundFixup: when it first becomes active, anchors its object's screen anchor
// (CameraAnchor, on the same object) to the main camera, for backdrops made before the camera.
#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class BCameraAnchor;

class BackgroundFixup : public Component {
public:
    // The anchor to fix; when unset, the one on this object.
    Ref<BCameraAnchor> CameraAnchor;

    void Start() override;
};

}  // namespace gf
