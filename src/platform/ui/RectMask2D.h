#pragma once
// RectMask2D: clips the drawing of every graphic below it to its own rect, and hides the parts
// outside from raycasts (a button scrolled out of a scroll view's viewport cannot be pressed).
// Works on screen-space canvases (clip rectangles are screen-aligned; rotated masks clip to
// their bounding box). Nested masks intersect.

#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

class RectMask2D : public Component {
public:
    // The mask's rect in canvas world space (screen pixels for screen-space canvases).
    Rect WorldRect() const;
};

}  // namespace gf
