/*
 * Builds shapes as distance functions with bounding boxes, then paints them onto a float canvas.
 * Primitives make a Shape, and combinators wrap the functions of other shapes and adjust their
 * boxes. Filling and stroking go through Paint_, which walks the clipped box, turns distance into
 * coverage and blends the paint over the pixel. Canvas pixels stay premultiplied throughout, and
 * only ToRgba8 converts them to straight alpha. A box that is too small cuts the shape off, so
 * every change to a distance function must be matched in its box.
 */
#include "Raster.h"

#include <algorithm>

namespace gf::bake {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
Box Pad(Box b, float p) { return {b.x0 - p, b.y0 - p, b.x1 + p, b.y1 + p}; }
Box Join(Box a, Box b) { return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)}; }
// Boxes that lie well apart give x0 > x1, and the loops in Paint_ then run zero times.
Box Meet(Box a, Box b) { return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)}; }
}  // namespace

// The extra pixel in the box leaves room for the soft edge, which reaches half a pixel outside the
// shape.
Shape Circle(V2 c, float r) {
    return {[=](V2 p) { return Len(p - c) - r; }, Pad({c.x, c.y, c.x, c.y}, r + 1)};
}

Shape Ellipse(V2 c, float rx, float ry) {
    // Scaled-circle distance, corrected by the gradient length: exact enough for 1px edges.
    return {[=](V2 p) {
                // k0 is 1 on the outline. With rx = 10, ry = 5 and a point 12 right of the centre,
                // k0 = 1.2 and k1 = 0.12, giving 1.2 * 0.2 / 0.12 = 2 pixels outside.
                V2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
                float k0 = Len(q);
                // At the centre the gradient vanishes too, so the distance to the nearest side is
                // returned directly.
                if (k0 < 1e-6f) return -std::min(rx, ry);
                V2 g{q.x / rx, q.y / ry};
                float k1 = Len(g);
                return k0 * (k0 - 1.f) / std::max(k1, 1e-6f);
            },
            {c.x - rx - 1, c.y - ry - 1, c.x + rx + 1, c.y + ry + 1}};
}

Shape RoundBox(V2 c, float hw, float hh, float r, float angle) {
    // A radius beyond the shorter half side would break the distance formula; at the limit the
    // short ends become half circles.
    r = std::min(r, std::min(hw, hh));
    // The half diagonal bounds the box at any rotation.
    float ext = std::sqrt(hw * hw + hh * hh) + 1;
    Box box = angle == 0 ? Box{c.x - hw - 1, c.y - hh - 1, c.x + hw + 1, c.y + hh + 1}
                         : Box{c.x - ext, c.y - ext, c.x + ext, c.y + ext};
    return {[=](V2 p) {
                // Turning the point backwards is the same as turning the box forwards, and keeps
                // the formula axis-aligned.
                V2 q = Rotate(p - c, -angle);
                float dx = std::fabs(q.x) - hw + r, dy = std::fabs(q.y) - hh + r;
                float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
                // The root measures outside the inner corner box and the min term inside it. For
                // hw = 10, hh = 4, r = 2 and q = (13, 0), dx = 5 and dy = -2, so the result is 5 +
                // 0 - 2 = 3.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.f) - r;
            },
            box};
}

Shape Capsule(V2 a, V2 b, float r) {
    Box box = Pad({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, r + 1);
    return {[=](V2 p) {
                V2 pa = p - a, ba = b - a;
                // Position of the nearest point along the segment, held to its ends. The floor on
                // the divisor turns a zero-length segment into a circle.
                float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f));
                return Len(pa - ba * h) - r;
            },
            box};
}

// Takes the smallest squared distance to any edge and flips the sign at each edge crossing, so an
// odd number of crossings means inside. Needs at least one point, because v[0] is read.
Shape Polygon(std::vector<V2> v) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 p : v) box = Join(box, {p.x, p.y, p.x, p.y});
    return {[v](V2 p) {
                float d = Dot(p - v[0], p - v[0]);
                float s = 1;
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    V2 e = v[j] - v[i], w = p - v[i];
                    V2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-9f));
                    d = std::min(d, Dot(b, b));
                    // The y test is half-open, so a vertex shared by two edges is not counted
                    // twice.
                    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            Pad(box, 1)};
}

Shape Star(V2 c, float outer, float inner, int n, float angle) {
    std::vector<V2> pts;
    for (int i = 0; i < n * 2; ++i) {
        // Starts pointing up, as y runs down, and alternates outer and inner points; n = 5 gives
        // ten points 36 degrees apart.
        float a = angle - 1.5707963f + i * 3.14159265f / n;
        float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return Polygon(pts);
}

// The band is centred on r: r = 10 and t = 4 cover radii 8 to 12.
Shape Ring(V2 c, float r, float t) {
    return {[=](V2 p) { return std::fabs(Len(p - c) - r) - t * 0.5f; }, Pad({c.x, c.y, c.x, c.y}, r + t + 1)};
}

// Sweeps from a0 towards larger angles, clockwise on screen, with round ends. a1 must not be below
// a0, or only the end caps are drawn.
Shape Arc(V2 c, float r, float t, float a0, float a1) {
    V2 e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    V2 e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    return {[=](V2 p) {
                V2 q = p - c;
                float a = std::atan2(q.y, q.x);
                float span = a1 - a0;
                // atan2 jumps at pi, so the angle is wrapped relative to a0. With a0 = 3, a
                // direction of 3.5 arrives as about -2.78 and wraps to 0.5.
                float rel = a - a0;
                while (rel < 0) rel += 6.2831853f;
                while (rel > 6.2831853f) rel -= 6.2831853f;
                if (rel <= span) return std::fabs(Len(q) - r) - t * 0.5f;
                return std::min(Len(p - e0), Len(p - e1)) - t * 0.5f;
            },
            Pad({c.x, c.y, c.x, c.y}, r + t + 1)};
}

Shape Union(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::min(a.sdf(p), b.sdf(p)); }, Join(a.box, b.box)};
}

// Where both distances are equal the result drops by k / 4: distances of 2 with k = 4 give 1.
// Padding the box by k covers that bulge. k must not be zero.
Shape SmoothUnion(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](V2 p) {
                float da = a.sdf(p), db = b.sdf(p);
                float h = Clamp01(0.5f + 0.5f * (db - da) / k);
                return db + (da - db) * h - k * h * (1 - h);
            },
            Pad(Join(a.box, b.box), k)};
}

Shape Subtract(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.sdf(p), -b.sdf(p)); }, a.box};
}

Shape Intersect(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a.sdf(p), b.sdf(p)); }, Meet(a.box, b.box)};
}

Shape Grow(const Shape& a, float by) {
    // Shrinking keeps the old box, which is larger than needed but still holds the shape.
    return {[a, by](V2 p) { return a.sdf(p) - by; }, Pad(a.box, std::max(by, 0.f))};
}

// Scales about `o`, then moves by `off`; negative scales mirror, which is why the new box sorts
// its corners. Scales must not be zero, as the distance function divides by them.
Shape Transformed(const Shape& a, V2 off, float sx, float sy, V2 o) {
    // The smaller scale keeps distances from being overstated when the two differ.
    float s = std::min(std::fabs(sx), std::fabs(sy));
    Box b = a.box;
    auto mapX = [&](float x) { return o.x + (x - o.x) * sx + off.x; };
    auto mapY = [&](float y) { return o.y + (y - o.y) * sy + off.y; };
    Box nb{std::min(mapX(b.x0), mapX(b.x1)), std::min(mapY(b.y0), mapY(b.y1)), std::max(mapX(b.x0), mapX(b.x1)),
           std::max(mapY(b.y0), mapY(b.y1))};
    return {[a, off, sx, sy, o, s](V2 p) {
                // Undoes the mapping for the sample point: with o = 0, off = 10 and sx = 2, x = 16
                // goes back to 3.
                V2 q{o.x + (p.x - off.x - o.x) / sx, o.y + (p.y - off.y - o.y) / sy};
                return a.sdf(q) * s;
            },
            Pad(nb, 1)};
}

Paint Solid(Rgba c) {
    return [c](V2) { return c; };
}

Rgba Mix(Rgba a, Rgba b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
Rgba Lighten(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
Rgba Darken(Rgba c, float t) { return Mix(c, {0, 0, 0, c.a}, t); }

// Projects the point onto the line from p0 to p1; Mix clamps, so the end colours continue beyond
// both ends.
Paint Linear(V2 p0, Rgba c0, V2 p1, Rgba c1) {
    V2 d = p1 - p0;
    float dd = std::max(Dot(d, d), 1e-6f);
    return [=](V2 p) { return Mix(c0, c1, Dot(p - p0, d) / dd); };
}

Paint Radial(V2 c, float r, Rgba inner, Rgba outer) {
    return [=](V2 p) { return Mix(inner, outer, Len(p - c) / r); };
}

float Hash01(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return (h >> 8) * (1.f / 16777216.f);
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0.f) {}

// `inside` limits coverage by the alpha already there and leaves that alpha unchanged, so the
// silhouette stays as drawn.
template <class Cover>
void Canvas::Paint_(const Box& box, const Paint& paint, float opacity, bool inside, Cover cover) {
    int x0 = std::max(0, int(std::floor(box.x0))), y0 = std::max(0, int(std::floor(box.y0)));
    int x1 = std::min(w_, int(std::ceil(box.x1)) + 1), y1 = std::min(h_, int(std::ceil(box.y1)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            float cov = cover(p) * opacity;
            if (cov <= 0) continue;
            float* d = Pixel(x, y);
            if (inside) {
                cov *= d[3];
                if (cov <= 0) continue;
            }
            Rgba c = paint(p);
            float a = Clamp01(c.a * cov);
            d[0] = c.r * a + d[0] * (1 - a);
            d[1] = c.g * a + d[1] * (1 - a);
            d[2] = c.b * a + d[2] * (1 - a);
            if (!inside) d[3] = a + d[3] * (1 - a);
        }
    }
}

void Canvas::Fill(const Shape& s, const Paint& paint, float opacity) {
    // Coverage is 0.5 when the edge passes through the pixel centre, and full from half a pixel
    // inside.
    Paint_(s.box, paint, opacity, false, [&](V2 p) { return Clamp01(0.5f - s.sdf(p)); });
}

void Canvas::FillInside(const Shape& s, const Paint& paint, float opacity) {
    Paint_(s.box, paint, opacity, true, [&](V2 p) { return Clamp01(0.5f - s.sdf(p)); });
}

void Canvas::FillOutlined(const Shape& s, const Paint& paint, Rgba rim, float width) {
    // The rim lies under the whole shape, so a translucent paint lets it show through.
    Fill(Grow(s, width), rim);
    Fill(s, paint);
}

void Canvas::Stroke(const Shape& s, float width, Rgba color, float opacity) {
    // The line is centred on the outline and reaches outside the shape, so the box must be
    // widened.
    Box b{s.box.x0 - width, s.box.y0 - width, s.box.x1 + width, s.box.y1 + width};
    Paint_(b, Solid(color), opacity, false, [&](V2 p) { return Clamp01(0.5f - (std::fabs(s.sdf(p)) - width * 0.5f)); });
}

void Canvas::Fade(float a) {
    // Scaling all four premultiplied channels lowers alpha and keeps the straight colour.
    for (float& v : px_) v *= a;
}

void Canvas::Tint(Rgba t, float k) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        float a = px_[i + 3];
        // The target is multiplied by alpha to match the premultiplied pixel: alpha 0.5, red 0.1,
        // t.r = 1 and k = 0.5 give 0.3. The alpha of `t` is ignored.
        px_[i + 0] += (t.r * a - px_[i + 0]) * k;
        px_[i + 1] += (t.g * a - px_[i + 1]) * k;
        px_[i + 2] += (t.b * a - px_[i + 2]) * k;
    }
}

void Canvas::Blit(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.h_; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w_) continue;
            const float* s = src.Pixel(x, y);
            float* d = Pixel(tx, ty);
            float a = s[3] * opacity;
            // The source colour already includes its alpha, so only opacity is applied to it.
            for (int k = 0; k < 3; ++k) d[k] = s[k] * opacity + d[k] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

void Canvas::BlitScaled(const Canvas& src, float dx, float dy, float w, float h, float opacity) {
    int x0 = std::max(0, int(dx)), y0 = std::max(0, int(dy));
    int x1 = std::min(w_, int(std::ceil(dx + w))), y1 = std::min(h_, int(std::ceil(dy + h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Maps pixel centres to source centres. Doubling a 4-wide source puts x = 0 at u =
            // -0.25, and the clamp below then repeats the edge pixel.
            float u = (x + 0.5f - dx) / w * src.w_ - 0.5f, v = (y + 0.5f - dy) / h * src.h_ - 0.5f;
            int iu = int(std::floor(u)), iv = int(std::floor(v));
            float fu = u - iu, fv = v - iv;
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // The two bits of k pick one of four neighbours, and their weights sum to 1.
                int sx = std::clamp(iu + (k & 1), 0, src.w_ - 1), sy = std::clamp(iv + (k >> 1), 0, src.h_ - 1);
                float wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                const float* s = src.Pixel(sx, sy);
                for (int c = 0; c < 4; ++c) acc[c] += s[c] * wgt;
            }
            float* d = Pixel(x, y);
            float a = acc[3] * opacity;
            for (int c = 0; c < 3; ++c) d[c] = acc[c] * opacity + d[c] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    for (size_t i = 0; i < size_t(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        float a = Clamp01(p[3]);
        uint8_t* o = &out[i * 4];
        if (a <= 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        // Divides alpha back out, which the early exit above keeps from being a division by zero:
        // 0.25 at alpha 0.5 becomes 0.5 and is stored as 128.
        for (int k = 0; k < 3; ++k) o[k] = uint8_t(std::lround(Clamp01(p[k] / a) * 255.f));
        o[3] = uint8_t(std::lround(a * 255.f));
    }
    return out;
}

}  // namespace gf::bake
