#pragma once
// Graphic: base of the visible (or at least touchable) UI elements: images, texts, and the
// invisible raycast target. Lives on an object with a RectTransform under a Canvas.
//
// Colour: `color` is the element's own colour. Selectables tint it through a separate renderer
// colour (CrossFadeColor/CrossFadeAlpha), which multiplies it when drawn but is not visible in
// color(), so game code reading a colour never sees the press tint.
// Drawn alpha = color.a x tint.a x the canvas groups' alpha.
//
// Raycasts: a graphic can be hit when raycastTarget is set, it is active and enabled, the point
// is inside its rect and inside every RectMask2D above it, and no canvas group above it has
// blocksRaycasts off.

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/Tween.h"

namespace gf {

class RectTransform;
class Canvas;

// What the canvas walk hands to each graphic it draws.
struct UIDrawContext {
    DrawState state;          // space, pass, sort key and clip for this subtree
    float groupAlpha = 1.0f;  // product of the canvas groups above
    float scaleFactor = 1.0f; // the canvas's pixels per canvas unit
};

class Graphic : public Component, public ITweenAlphaTarget, public ITweenColorTarget {
public:
    Color color() const { return color_; }
    void SetColor(Color c);
    bool raycastTarget = true;

    // Renderer tint, see above. Fades run on unscaled time when ignoreTimeScale (as the
    // selectables use them), else on game time; duration 0 applies at once.
    Color canvasRendererColor() const { return tint_; }
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    void SetCanvasRendererColor(Color c) { tint_ = c; fadeRemaining_ = 0; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Tween hooks: alpha and colour of `color`.
    float GetTweenAlpha() const override { return color_.a; }
    void SetTweenAlpha(float a) override;
    Color GetTweenColor() const override { return color_; }
    void SetTweenColor(Color c) override { SetColor(c); }

    // ---- driven by the canvas ----
    // Layout step (before raycasts and drawing): `scaleFactor` is the canvas's.
    virtual void Rebuild(float scaleFactor) {}
    // Adds this graphic's geometry to the frame.
    virtual void Submit(const UIDrawContext& ctx) {}
    // Advances the tint fade by one frame (called once per frame by the canvas update).
    void StepFade();
    // True when a point in the canvas's world space (screen pixels on screen-space canvases,
    // world units on world-space ones) is inside this graphic's rect, edges included.
    virtual bool ContainsScreenPoint(Vector3 canvasSpacePoint) const;
    // Colour to draw with: color x tint x group alpha.
    Color DrawColor(float groupAlpha) const;

    // Position in draw order within the frame (set by the canvas walk; higher = on top).
    int drawSequence() const { return drawSequence_; }

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    friend class UISystem;
    Color color_{1, 1, 1, 1};
    Color tint_{1, 1, 1, 1};
    Color fadeFrom_{1, 1, 1, 1}, fadeTo_{1, 1, 1, 1};
    float fadeDuration_ = 0, fadeRemaining_ = 0;
    bool fadeUnscaled_ = true;
    int fadeFrame_ = -1;
    int drawSequence_ = 0;
};

}  // namespace gf
