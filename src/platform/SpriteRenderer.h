#pragma once
// SpriteRenderer: draws one Sprite at its transform, tinted by `color`.
//
// The sprite is drawn around its pivot, scaled and rotated by the transform's world matrix.
// flipX/flipY mirror the picture about the pivot only (transform and colliders unchanged).
// Sorted by sorting layer, order in layer, then world z (see Renderer). Renderers whose world
// bounds do not touch the camera's view are skipped (counted in FrameStats::culled).
// A sprite whose texture is missing or empty draws nothing and is logged once.
// Tweens reach the colour and alpha through ITweenColorTarget / ITweenAlphaTarget.

#include "platform/Graphics.h"
#include "platform/Renderer.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"

#include <memory>

namespace gf {

class SpriteRenderer : public Renderer, public ITweenColorTarget, public ITweenAlphaTarget {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite) : sprite_(std::move(sprite)) {}
    SpriteRenderer(const SpriteRenderer& other) = default;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);

    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    BlendMode blend = BlendMode::Alpha;

    // The four corners (bottom-left, bottom-right, top-right, top-left) in world units with
    // colour and uv, as drawn. False when there is nothing to draw.
    bool BuildWorldQuad(Vertex (&out)[4]) const;
    // Same, with an explicit matrix (MergedMesh bakes children with it).
    static bool BuildQuad(const Sprite& sprite, const Matrix4x4& localToWorld, const Color& color, bool flipX,
                          bool flipY, Vertex (&out)[4]);

    void Submit(const CameraView& view) override;

    // Tween hooks.
    Color GetTweenColor() const override { return color; }
    void SetTweenColor(Color c) override { color = c; }
    float GetTweenAlpha() const override { return color.a; }
    void SetTweenAlpha(float a) override { color.a = a; }

private:
    std::shared_ptr<Sprite> sprite_;
    bool reportedMissing_ = false;
};

} // namespace gf
