/*
 * Paints shaded bodies and crystals onto a canvas and builds compound shapes for the caller to
 * fill. GlossyBody and Crystal draw at once, layer over layer, so the order of their fills decides
 * what stays visible; DripBand, Sparkle and StrokeText only return a Shape. Canvas y grows
 * downward throughout. No state is kept between calls, and the variation in DripBand comes from
 * hashing its seed with the drip's index, so a repeated call gives the same shape.
 */
#include "ArtKit.h"

#include <cmath>

namespace gf::bake {

// The rim goes down first as a grown copy of the body, and the body then covers its middle, which
// leaves a ring rimWidth wide. Gradient and highlight are placed from body.box, so the box has to
// fit the shape closely.
void GlossyBody(Canvas& c, const Shape& body, Rgba base, Rgba light, Rgba rim, float rimWidth, float gloss) {
    float top = body.box.y0, bottom = body.box.y1;
    c.Fill(Grow(body, rimWidth), rim);
    c.Fill(body, Linear({0, top}, light, {0, bottom}, base));
    // Bottom shade: a darker band clipped to the body.
    Shape shade = Intersect(body, Subtract(body, Transformed(body, {0, -(bottom - top) * 0.12f}, 1, 1, {0, 0})));
    // The band is what is left of the body once a copy moved up by 12% of its height is cut away:
    // about 12 px on a flat-bottomed body 100 px tall.
    c.Fill(shade, Darken(base, 0.25f), 0.8f);
    // Gloss: a soft ellipse inside the upper-left.
    float w = body.box.x1 - body.box.x0, h = bottom - top;
    Shape g = Intersect(Grow(body, -rimWidth * 0.6f), Ellipse({body.box.x0 + w * 0.36f, top + h * 0.24f}, w * 0.26f, h * 0.11f));
    c.Fill(g, WithAlpha({1, 1, 1, 1}, gloss));
}

Shape DripBand(float x0, float x1, float top, float depth, int drips, const std::string& style, uint32_t seed,
               float radius) {
    // The solid bar fills the upper 0.6 of depth. Each kind of drip starts inside it, so no gap
    // opens between bar and drip.
    Shape band = RoundBox({(x0 + x1) * 0.5f, top + depth * 0.3f}, (x1 - x0) * 0.5f, depth * 0.3f, radius);
    float w = (x1 - x0) / float(drips);
    for (int i = 0; i < drips; ++i) {
        float cx = x0 + w * (i + 0.5f) + (Hash01(seed, uint32_t(i)) - 0.5f) * w * 0.3f;
        float len = depth * (0.55f + 0.45f * Hash01(seed, uint32_t(i), 7));
        Shape d;
        if (style == "point") {
            d = Polygon({{cx - w * 0.42f, top + depth * 0.5f}, {cx + w * 0.42f, top + depth * 0.5f}, {cx, top + len + depth * 0.2f}});
        } else if (style == "flat") {
            // A flat drip is as wide as its slot and ends at 0.65 of depth, just below the bar;
            // len plays no part here.
            d = RoundBox({cx, top + depth * 0.55f}, w * 0.5f, depth * 0.1f, 1);
        } else {
            d = Capsule({cx, top + depth * 0.4f}, {cx, top + len}, w * 0.3f);
        }
        // Only "round" melts the joints together. A style that is none of the three still gets
        // capsules, but with hard joints.
        band = style == "round" ? SmoothUnion(band, d, 4.f) : Union(band, d);
    }
    return band;
}

void Crystal(Canvas& c, V2 base, float len, float width, float angle, Rgba color, Rgba rim) {
    // Negating y turns the crystal's upward axis into the canvas's downward one before the
    // rotation about base.
    auto at = [&](float x, float y) {  // local frame: x across, y along the crystal (up)
        V2 r = Rotate({x, -y}, angle);
        return base + r;
    };
    float hw = width * 0.5f;
    std::vector<V2> outline = {at(-hw, 0), at(-hw, len * 0.72f), at(0, len), at(hw, len * 0.72f), at(hw, 0)};
    Shape body = Polygon(outline);
    c.Fill(Grow(body, 2.5f), rim);
    c.Fill(body, Linear(at(0, 0), Darken(color, 0.15f), at(0, len), Lighten(color, 0.35f)));
    // Left facet lighter, right facet darker: reads as a cut gem even at 40 px.
    c.Fill(Polygon({at(-hw, 0), at(-hw, len * 0.72f), at(0, len), at(-hw * 0.1f, len * 0.7f), at(-hw * 0.1f, 0)}),
           Lighten(color, 0.3f), 0.7f);
    c.Fill(Polygon({at(hw * 0.45f, 0), at(hw * 0.45f, len * 0.7f), at(hw, len * 0.72f), at(hw, 0)}), Darken(color, 0.25f),
           0.6f);
    c.Fill(Capsule(at(-hw * 0.55f, len * 0.2f), at(-hw * 0.55f, len * 0.62f), width * 0.07f), {1, 1, 1, 0.8f});
}

Shape Sparkle(V2 c, float r, float angle) {
    std::vector<V2> pts;
    for (int i = 0; i < 8; ++i) {
        float a = angle + i * 3.14159265f / 4;
        // Even corners are the four tips, odd ones the notches between them: r = 10 puts the
        // notches at 2.2.
        float rr = (i % 2 == 0) ? r : r * 0.22f;
        pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return Polygon(pts);
}

Shape StrokeText(const std::string& text, V2 o, float h, float s, float& advance) {
    // Glyphs on a 0..1 (x) by 0..1 (y, down) box; each is a list of strokes (polylines).
    using Line = std::vector<V2>;
    auto glyph = [](char ch) -> std::vector<Line> {
        switch (ch) {
            case 'R': return {{{0, 1}, {0, 0}, {0.6f, 0}, {0.85f, 0.12f}, {0.85f, 0.38f}, {0.6f, 0.5f}, {0, 0.5f}}, {{0.45f, 0.5f}, {0.9f, 1}}};
            case 'E': return {{{0.85f, 0}, {0, 0}, {0, 1}, {0.85f, 1}}, {{0, 0.5f}, {0.65f, 0.5f}}};
            case 'A': return {{{0, 1}, {0.45f, 0}, {0.9f, 1}}, {{0.18f, 0.62f}, {0.72f, 0.62f}}};
            case 'D': return {{{0, 0}, {0, 1}, {0.5f, 1}, {0.85f, 0.78f}, {0.9f, 0.5f}, {0.85f, 0.22f}, {0.5f, 0}, {0, 0}}};
            case 'Y': return {{{0, 0}, {0.45f, 0.5f}, {0.9f, 0}}, {{0.45f, 0.5f}, {0.45f, 1}}};
            case 'G': return {{{0.88f, 0.2f}, {0.65f, 0.02f}, {0.3f, 0.02f}, {0.05f, 0.25f}, {0.02f, 0.5f}, {0.05f, 0.75f}, {0.3f, 0.98f}, {0.65f, 0.98f}, {0.9f, 0.78f}, {0.9f, 0.55f}, {0.55f, 0.55f}}};
            case 'O': return {{{0.45f, 0.02f}, {0.12f, 0.15f}, {0.02f, 0.5f}, {0.12f, 0.85f}, {0.45f, 0.98f}, {0.78f, 0.85f}, {0.9f, 0.5f}, {0.78f, 0.15f}, {0.45f, 0.02f}}};
            case '!': return {{{0.2f, 0}, {0.2f, 0.62f}}, {{0.2f, 0.98f}, {0.2f, 0.98f}}};
            default: return {};
        }
    };
    auto width = [](char ch) { return ch == '!' ? 0.4f : (ch == ' ' ? 0.5f : 0.9f); };
    // Text without a drawable glyph still needs a Shape to return, so this speck lies far off the
    // canvas. The first real stroke replaces it instead of joining it, which keeps it out of the
    // result's bounds.
    Shape out = Circle({-1000, -1000}, 0.1f);
    float x = o.x;
    bool first = true;
    for (char ch : text) {
        for (const Line& l : glyph(ch)) {
            for (size_t i = 0; i + 1 < l.size(); ++i) {
                V2 a{x + l[i].x * h * 0.62f, o.y + l[i].y * h}, b{x + l[i + 1].x * h * 0.62f, o.y + l[i + 1].y * h};
                Shape seg = Capsule(a, b, s * 0.5f);
                out = first ? seg : Union(out, seg);
                first = false;
            }
            // A stroke whose two points coincide marks a dot, as under the '!'. It gets a circle
            // slightly wider than the stroke.
            if (l.size() == 2 && l[0].x == l[1].x && l[0].y == l[1].y) {
                Shape dot = Circle({x + l[0].x * h * 0.62f, o.y + l[0].y * h}, s * 0.6f);
                out = first ? dot : Union(out, dot);
                first = false;
            }
        }
        // With h = 100 and s = 10 a letter advances 0.9 * 62 + 11 = 66.8 px. An unknown character
        // draws nothing but still takes a letter's width.
        x += width(ch) * h * 0.62f + s * 1.1f;
    }
    // The advance includes the gap after the last letter, so a caller centring the text has to
    // allow for it.
    advance = x - o.x;
    return out;
}

}  // namespace gf::bake
