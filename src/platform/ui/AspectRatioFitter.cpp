/*
 * Resizes a RectTransform to a width/height ratio, writing a value only when it differs so that a
 * settled layout is left untouched.
 */
#include "platform/ui/AspectRatioFitter.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace gf {

void AspectRatioFitter::Apply() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || aspectMode == AspectMode::None) return;
    // The lower bound keeps the divisions below away from zero.
    const float ratio = std::clamp(aspectRatio, 0.001f, 1000.0f);
    const Rect own = rt->rect();
    switch (aspectMode) {
        case AspectMode::None: break;
        case AspectMode::WidthControlsHeight:
            if (own.height != own.width / ratio) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, own.width / ratio);
            break;
        case AspectMode::HeightControlsWidth:
            if (own.width != own.height * ratio) rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, own.height * ratio);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            if (rt->anchorMin() != Vector2{0, 0} || rt->anchorMax() != Vector2{1, 1}) rt->SetAnchors(Vector2{0, 0}, Vector2{1, 1});
            if (rt->anchoredPosition() != Vector2{0, 0}) rt->SetAnchoredPosition(Vector2{0, 0});
            const Rect P = rt->parentRect();
            Vector2 size{0, 0};  // sizeDelta: relative to the parent, since the anchors span it
            // The two modes pick opposite axes. For a 1600 x 900 parent and ratio 1, fitting sets
            // size.x = 900 - 1600 = -700, giving 900 x 900; enveloping sets size.y = 1600 - 900 =
            // 700, giving 1600 x 1600.
            if ((P.height * ratio < P.width) != (aspectMode == AspectMode::FitInParent)) {
                size.y = P.width / ratio - P.height;
            } else {
                size.x = P.height * ratio - P.width;
            }
            if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
            break;
        }
    }
}

}  // namespace gf
