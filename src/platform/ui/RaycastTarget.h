#pragma once
// RaycastTarget: an invisible element that takes touches and draws nothing (a touch area over
// a region, or a full-screen blocker). It has no geometry and never needs a rebuild.

#include "platform/ui/Graphic.h"

namespace gf {

class RaycastTarget : public Graphic {};

}  // namespace gf
