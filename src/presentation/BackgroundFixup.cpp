/*
 * Start hands the main camera to the explicitly set anchor, or else to one beside it.
 */
#include "presentation/BackgroundFixup.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "presentation/CameraAnchor.h"

namespace gf {

void BackgroundFixup::Start() {
    BCameraAnchor* anchor = CameraAnchor ? CameraAnchor.get() : GetComponent<BCameraAnchor>();
    if (anchor) anchor->AnchorTo(Camera::main());
}

}  // namespace gf
