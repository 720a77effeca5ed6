/*
 * Bounds the mask's rectangle with an upright box in world space, taken from its four transformed
 * corners.
 */
#include "platform/ui/RectMask2D.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace gf {

Rect RectMask2D::WorldRect() const {
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    if (!rt) return Rect{};
    Vector3 c[4];
    rt->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Rotation or negative scale can make any corner the extreme.
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

}  // namespace gf
