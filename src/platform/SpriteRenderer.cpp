/*
 * Turns a sprite, its transform and its flips into four world-space vertices and submits them as
 * one quad. Submit drops what cannot be seen before filling the draw state; BuildQuad does the
 * geometry and is also usable without a renderer.
 */
#include "platform/SpriteRenderer.h"

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Transform.h"

#include <algorithm>

namespace gf {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    // A different sprite gets its own missing-texture warning; setting the same one again does not
    // repeat it.
    if (sprite != sprite_) reportedMissing_ = false;
    sprite_ = std::move(sprite);
}

bool SpriteRenderer::BuildQuad(const Sprite& sprite, const Matrix4x4& m, const Color& color, bool flipX, bool flipY,
                               Vertex (&out)[4]) {
    float x0 = sprite.localMinX(), x1 = sprite.localMaxX();
    float y0 = sprite.localMinY(), y1 = sprite.localMaxY();
    // Mirroring about the pivot: the local rectangle flips sign, uv stay with their corners.
    if (flipX) std::swap(x0, x1), x0 = -x0, x1 = -x1;
    if (flipY) std::swap(y0, y1), y0 = -y0, y1 = -y1;
    float u0 = sprite.u0(), u1 = sprite.u1(), v0 = sprite.v0(), v1 = sprite.v1();
    // The mirrored rectangle still runs from low to high x, so u must be swapped too. Width 100
    // with pivot 0.25 spans -25..75; flipped it spans -75..25, with u1 on the left.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const float lx[4] = {x0, x1, x1, x0};
    const float ly[4] = {y0, y0, y1, y1};
    const float tu[4] = {u0, u1, u1, u0};
    // Bottom corners take v1 because y points up while v grows downwards from the top row.
    const float tv[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        const Vector3 w = m.MultiplyPoint({lx[i], ly[i], 0.0f});
        out[i].x = w.x;
        out[i].y = w.y;
        out[i].u = tu[i];
        out[i].v = tv[i];
        SetVertexColor(out[i], color);
    }
    return true;
}

bool SpriteRenderer::BuildWorldQuad(Vertex (&out)[4]) const {
    if (!sprite_ || !sprite_->texture() || sprite_->texture()->empty()) return false;
    return BuildQuad(*sprite_, transform()->localToWorldMatrix(), color, flipX, flipY, out);
}

void SpriteRenderer::Submit(const CameraView& view) {
    if (!sprite_) return;
    if (!sprite_->texture() || sprite_->texture()->empty()) {
        if (!reportedMissing_) {
            reportedMissing_ = true;
            Log::Warning("SpriteRenderer on \"" + gameObject()->name() + "\": sprite \"" + sprite_->name() +
                         "\" has no texture; nothing is drawn");
        }
        return;
    }
    if (color.a <= 0.0f) return;
    Vertex q[4];
    // The result can be ignored: the cases where it returns false have already returned above.
    BuildWorldQuad(q);
    // Under rotation the corners are no longer axis-aligned, so the view test uses the box around
    // all four.
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, q[i].x), maxX = std::max(maxX, q[i].x);
        minY = std::min(minY, q[i].y), maxY = std::max(maxY, q[i].y);
    }
    if (!view.Overlaps(minX, minY, maxX, maxY)) {
        Graphics::CountCulled();
        return;
    }
    DrawState st;
    st.texture = sprite_->texture().get();
    st.blend = blend;
    st.space = DrawSpace::World;
    st.key = MakeSortKey();
    Graphics::SubmitQuad(st, q);
}

} // namespace gf
