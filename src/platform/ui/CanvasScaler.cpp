/*
 * Turns a screen size into a scale, replacing sizes that would break the divisions and logarithms.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace gf {

float CanvasScaler::ComputeScale(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 0.01f);
    const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1.0f;
    const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1.0f;
    const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            const float logW = std::log2(w / rw), logH = std::log2(h / rh);
            // With m = 0.5, a screen twice the reference width at equal height gives logW = 1 and
            // logH = 0, so the scale is 2^0.5, about 1.41.
            return std::exp2((1.0f - m) * logW + m * logH);
        }
        case ScreenMatchMode::Expand: return std::min(w / rw, h / rh);
        case ScreenMatchMode::Shrink: return std::max(w / rw, h / rh);
    }
    return 1.0f;
}

}  // namespace gf
