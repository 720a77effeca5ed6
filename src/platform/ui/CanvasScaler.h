#pragma once
// CanvasScaler: chooses a screen-space canvas's scale factor from the screen size.
//   ScaleWithScreenSize, MatchWidthOrHeight: scale = 2^((1 - m) log2(W / Wr) + m log2(H / Hr))
//     (a blend in log space: m = 0 follows the width, m = 1 the height)
//   Expand: min(W / Wr, H / Hr)      Shrink: max(W / Wr, H / Hr)
//   ConstantPixelSize: the configured scaleFactor (at least 0.01)
// Defaults: reference 800 x 600, match 0, ConstantPixelSize. The game's canvases use
// ScaleWithScreenSize with the design resolution 1152 x 2048.
// World-space canvases ignore the scaler.

#include "platform/Component.h"
#include "platform/Math.h"

namespace gf {

class CanvasScaler : public Component {
public:
    enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0..1
    float scaleFactor = 1.0f;         // ConstantPixelSize
    float referencePixelsPerUnit = 100.0f;

    // The scale for a screen of `screen` pixels.
    float ComputeScale(Vector2 screen) const;
};

}  // namespace gf
