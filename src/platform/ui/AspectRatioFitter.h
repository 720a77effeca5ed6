#pragma once
// AspectRatioFitter: keeps the element's rect at a width/height ratio.
//   WidthControlsHeight  height = width / ratio
//   HeightControlsWidth  width = height * ratio
//   FitInParent          anchors forced to the parent's corners, anchoredPosition 0; the
//                        largest rect of that ratio inside the parent
//   EnvelopeParent       the same, but the smallest rect that covers the parent
// ratio is clamped to [0.001, 1000]. Applied by the canvas update, parents before children.

#include "platform/Component.h"

namespace gf {

class AspectRatioFitter : public Component {
public:
    enum class AspectMode : uint8_t { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f;

    void Apply();
};

}  // namespace gf
