/*
 * Lays out a string into glyph quads and draws them from the shared glyph atlas. Setters mark the
 * layout dirty, Rebuild refreshes layout_ when its inputs have changed, and Submit turns the
 * stored quads into vertices and indices. Rebuild must therefore run before Submit for a change to
 * show. Colour is applied in Submit, which is why it needs no new layout. The preferred-size
 * methods measure in a separate shared layout and leave the element's own untouched.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/RectTransform.h"

namespace gf {
namespace {

// Scratch buffers of the draw path (main thread only); they keep their capacity.
// Room for a long text up front: the scratch lists never grow while playing.
constexpr size_t kScratchQuads = 2048;
// Four vertices per quad make room for 8192. The buffer is shared by all texts and is refilled for
// each batch.
std::vector<Vertex>& VertexScratch() {
    static std::vector<Vertex> v = [] {
        std::vector<Vertex> made;
        made.reserve(4 * kScratchQuads);
        return made;
    }();
    return v;
}
// Two triangles, thus six indices, per quad: room for 12288.
std::vector<uint16_t>& IndexScratch() {
    static std::vector<uint16_t> i = [] {
        std::vector<uint16_t> made;
        made.reserve(6 * kScratchQuads);
        return made;
    }();
    return i;
}

// Shared by every measurement, so a result has to be read before the next Populate.
TextLayout& MeasureScratch() {
    static TextLayout layout;
    return layout;
}

}  // namespace

Text::Text() { font_ = Font::Default(); }

// The layout and laidOut_ are not copied; the copy starts dirty and makes its own on its first
// Rebuild.
Text::Text(const Text& other)
    : Graphic(other), text_(other.text_), font_(other.font_), settings_(other.settings_), dirty_(true) {}

void Text::SetText(std::string_view text) {
    // Setting the same text again keeps the layout, so callers may do it every frame.
    if (text == text_) return;
    text_.assign(text.data(), text.size());
    dirty_ = true;
}

void Text::SetFont(std::shared_ptr<Font> font) {
    if (font == font_) return;
    font_ = std::move(font);
    dirty_ = true;
}

// A size of 500 is stored as 300, and the layout becomes dirty only if the clamped value differs
// from the stored one.
void Text::SetFontSize(int size) { Change(settings_.fontSize, std::clamp(size, 0, 300)); }

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s = settings_;
    // This is a raw pointer; font_ is what keeps the font alive while the settings are in use.
    s.font = font_ ? font_.get() : nullptr;
    s.generationExtents = extents;
    s.scaleFactor = 1.0f;
    if (const RectTransform* rt = rectTransform()) s.pivot = rt->pivot();
    return s;
}

void Text::Rebuild(float scaleFactor) {
    const RectTransform* rt = rectTransform();
    // Font, extents, pivot and scale are read afresh before the comparison, so a resized rect or a
    // new canvas scale is noticed without any setter being called.
    settings_.font = font_ ? font_.get() : nullptr;
    settings_.generationExtents = rt ? rt->rect().size() : Vector2{0, 0};
    settings_.pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    settings_.scaleFactor = scaleFactor > 0 ? scaleFactor : 1.0f;
    // The quads hold texture coordinates into the atlas, so a new atlas generation makes them
    // stale even when text and settings are the same.
    if (!dirty_ && settings_ == laidOut_ && layout_.atlasGeneration() == GlyphAtlas::Instance().generation()) return;
    layout_.Populate(text_, settings_);
    laidOut_ = settings_;
    dirty_ = false;
}

// Lays out the text on every call. Overflow in both directions keeps the zero extents from
// wrapping or cutting it, and best fit is off so that the configured font size is measured.
float Text::preferredWidth() {
    TextGenerationSettings s = GetGenerationSettings(Vector2{0, 0});
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.resizeTextForBestFit = false;
    TextLayout& l = MeasureScratch();
    l.Populate(text_, s);
    return l.preferredWidth();
}

float Text::preferredHeight() {
    const RectTransform* rt = rectTransform();
    // The current width decides where lines wrap, so the result is valid for that width. The
    // height of 0 does not cut lines because vertical overflow is on.
    TextGenerationSettings s = GetGenerationSettings(Vector2{rt ? rt->rect().width : 0.0f, 0});
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.resizeTextForBestFit = false;
    TextLayout& l = MeasureScratch();
    l.Populate(text_, s);
    return l.preferredHeight();
}

void Text::Submit(const UIDrawContext& ctx) {
    const auto& quads = layout_.quads();
    if (quads.empty()) return;
    const Color base = DrawColor(ctx.groupAlpha);
    const Color tint = canvasRendererColor();
    // Kept apart from base because glyphs with a colour tag need the fade without the element's
    // own colour.
    const float alpha = color().a * tint.a * ctx.groupAlpha;
    if (alpha <= 0.0f) return;
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    // Holds a reference for the whole call, since the draw state stores just the raw pointer.
    const std::shared_ptr<Texture> atlas = GlyphAtlas::Instance().texture();
    // Converts generator pixels back to local units with the scale the quads were made at: at
    // scale 2 an edge at 30 becomes 15.
    const float inv = 1.0f / (laidOut_.scaleFactor > 0 ? laidOut_.scaleFactor : 1.0f);
    const Matrix4x4& m = rt->localToWorldMatrix();
    const auto& styles = layout_.styleColors();
    DrawState st = ctx.state;
    st.texture = atlas.get();
    // Glyphs are rasterized for this exact scale; when the text sits unrotated and unscaled on
    // a screen canvas, shift it by the fraction of a pixel its position has so every glyph
    // pixel lands on a screen pixel (sharp text instead of slightly blurred text).
    float snapX = 0, snapY = 0;
    const float scale = laidOut_.scaleFactor > 0 ? laidOut_.scaleFactor : 1.0f;
    // Elements 0 and 5 are the x and y scale and must match the layout scale; elements 1 and 4 are
    // zero without rotation or skew.
    if (st.space == DrawSpace::Screen && std::fabs(m.m[0] - scale) < 1e-4f * scale && std::fabs(m.m[5] - scale) < 1e-4f * scale &&
        std::fabs(m.m[1]) < 1e-6f && std::fabs(m.m[4]) < 1e-6f) {
        const Vector3 origin = m.MultiplyPoint(Vector3{0, 0, 0});
        // An origin at 100.3 gives a shift of -0.3, one at 100.7 gives +0.3.
        snapX = std::round(origin.x) - origin.x;
        snapY = std::round(origin.y) - origin.y;
    }

    auto& verts = VertexScratch();
    auto& idx = IndexScratch();
    // Indices have 16 bits, so one batch can address 65536 vertices, or 16384 quads. A text of
    // 20000 quads goes out as 16384 and then 3616.
    constexpr size_t kMaxQuadsPerSubmit = 65536 / 4;
    for (size_t start = 0; start < quads.size(); start += kMaxQuadsPerSubmit) {
        const size_t end = std::min(quads.size(), start + kMaxQuadsPerSubmit);
        verts.clear();
        idx.clear();
        for (size_t i = start; i < end; ++i) {
            const TextQuad& q = quads[i];
            Color c = base;
            // A negative index means no colour tag; it and an index beyond the list both leave the
            // base colour.
            if (q.styleColor >= 0 && static_cast<size_t>(q.styleColor) < styles.size()) {
                const Color& sc = styles[static_cast<size_t>(q.styleColor)];
                c = Color{sc.r * tint.r, sc.g * tint.g, sc.b * tint.b, sc.a * alpha};
            }
            const float xs[4] = {q.left, q.right, q.right, q.left};
            const float ys[4] = {q.bottom, q.bottom, q.top, q.top};
            const float us[4] = {q.u0, q.u1, q.u1, q.u0};
            // The bottom corners take v1 and the top ones v0, as v0 belongs to the glyph's top
            // edge.
            const float vs[4] = {q.v1, q.v1, q.v0, q.v0};
            // Restarts at 0 with each batch because the vertices are cleared; its highest value is
            // 65532, so adding 3 still fits.
            const auto base4 = static_cast<uint16_t>(verts.size());
            for (int k = 0; k < 4; ++k) {
                const Vector3 p = m.MultiplyPoint(Vector3{xs[k] * inv, ys[k] * inv, 0.0f});
                Vertex v;
                v.x = p.x + snapX;
                v.y = p.y + snapY;
                v.u = us[k];
                v.v = vs[k];
                SetVertexColor(v, c);
                verts.push_back(v);
            }
            // Corners run bottom left, bottom right, top right, top left; the two triangles share
            // the diagonal from 0 to 2.
            const uint16_t tri[6] = {base4, static_cast<uint16_t>(base4 + 1), static_cast<uint16_t>(base4 + 2),
                                     base4, static_cast<uint16_t>(base4 + 2), static_cast<uint16_t>(base4 + 3)};
            idx.insert(idx.end(), tri, tri + 6);
        }
        Graphics::Submit(st, verts, idx);
    }
}

}  // namespace gf
