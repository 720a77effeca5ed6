/*
 * Turns an image's rect, sprite and colour into one quad for Graphics. DrawnRect works in local
 * units; Submit maps its corners to world space and adds the sprite's UVs and the tint.
 */
#include "platform/ui/UIImage.h"

#include "platform/GameObject.h"
#include "platform/Texture.h"
#include "platform/ui/RectTransform.h"

namespace gf {

Rect UIImage::DrawnRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return Rect{};
    Rect r = rt->rect();
    const auto& sp = activeSprite();
    // Zero sizes are left out because the ratios below divide by both heights and by spriteRatio
    // itself.
    if (preserveAspect && sp && sp->rect().width > 0 && sp->rect().height > 0 && r.width > 0 && r.height > 0) {
        const float spriteRatio = static_cast<float>(sp->rect().width) / static_cast<float>(sp->rect().height);
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = rt->pivot();
        if (spriteRatio > rectRatio) {
            // The sprite is wider than the rect, so the width stays and the height shrinks. A
            // 200x100 sprite in a 100x100 rect gives h = 50, and a pivot.y of 0.5 moves y by 25.
            const float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            const float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    return r;
}

void UIImage::Submit(const UIDrawContext& ctx) {
    const Color c = DrawColor(ctx.groupAlpha);
    if (c.a <= 0.0f) return;
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = DrawnRect();
    const Matrix4x4& m = rt->localToWorldMatrix();
    const Vector3 p[4] = {m.MultiplyPoint(Vector3{r.xMin(), r.yMin(), 0}), m.MultiplyPoint(Vector3{r.xMax(), r.yMin(), 0}),
                          m.MultiplyPoint(Vector3{r.xMax(), r.yMax(), 0}), m.MultiplyPoint(Vector3{r.xMin(), r.yMax(), 0})};
    DrawState st = ctx.state;
    const auto& sp = activeSprite();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Without a usable texture the context's state is passed on with its texture untouched and the
    // UVs span 0 to 1.
    if (sp && sp->texture() && !sp->texture()->empty()) {
        st.texture = sp->texture().get();
        u0 = sp->u0();
        v0 = sp->v0();
        u1 = sp->u1();
        v1 = sp->v1();
    }
    // Corners bottom-left, bottom-right, top-right, top-left; v = 0 is the texture's top row.
    Vertex q[4];
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        q[i].x = p[i].x;
        q[i].y = p[i].y;
        q[i].u = us[i];
        q[i].v = vs[i];
        SetVertexColor(q[i], c);
    }
    Graphics::SubmitQuad(st, q);
}

}  // namespace gf
