/*
 * Draws indexed triangles into an offscreen RGBA surface on the CPU. BeginFrame sizes and clears
 * the surface, then Draw sends valid index triples to a rectangle path or a general triangle path,
 * which share one per-pixel blend. EndFrame marks the picture as finished, and ReadPixels hands it
 * out only after that. Draw does not check that a frame was begun, so callers must honour a false
 * result from BeginFrame.
 */
#include "platform/headless/SoftwareRasterizer.h"

#include "platform/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gf {

namespace {
// Vertices are snapped to 1/16 pixel so edge tests are exact integers: a pixel on an edge shared
// by two triangles goes to exactly one of them.
constexpr int kSubBits = 4;
constexpr int64_t kSub = 1 << kSubBits;

// Coordinates in sixteenths of a pixel. They have 64 bits because edge tests multiply two
// differences: a 4096 pixel span is 65536 units, and its square already exceeds 32 bits.
struct FixedPoint {
    int64_t x, y;
};

FixedPoint Snap(const Vertex& v) {
    return {int64_t(std::lround(double(v.x) * kSub)), int64_t(std::lround(double(v.y) * kSub))};
}

// Twice the signed area of (a, b, p); positive when p is on the inner side of a->b.
inline int64_t Edge(const FixedPoint& a, const FixedPoint& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Antisymmetric in the edge direction, so a shared edge belongs to exactly one side.
inline bool OwnsEdge(const FixedPoint& a, const FixedPoint& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return dy > 0 || (dy == 0 && dx < 0);
}

// a * b / 255, rounded (exact for 0..255 operands).
inline int Mul255(int a, int b) {
    // The shift pair divides by 255 without a division. For 200 * 128, t is 25728, t >> 8 is 100,
    // and 25828 >> 8 gives 100, where the true quotient is 100.39.
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Texel fetch at texture coordinates already scaled to texels (u * width, v * height).
struct Sampler {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    bool linear = false;

    void Sample(float tu, float tv, int out[4]) const {
        if (!linear) {
            const int tx = std::clamp(int(std::floor(tu)), 0, width - 1);
            const int ty = std::clamp(int(std::floor(tv)), 0, height - 1);
            const uint8_t* p = pixels + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
            return;
        }
        // 8 fractional bits; texel centres at +0.5; edge texels clamped. Adding 2^23 before the
        // conversion makes it a floor for every coordinate a sane texture can have.
        const int fx = int((tu - 0.5f) * 256.0f + 8388608.0f) - 8388608;
        const int fy = int((tv - 0.5f) * 256.0f + 8388608.0f) - 8388608;
        // The low 8 bits are the weight of the next texel and the arithmetic shift gives the texel
        // index, also for negative values. A tu of 2.75 gives fx = 576, so bx is 2 and wx is 64:
        // three quarters of texel 2 and one quarter of texel 3.
        const int wx = fx & 255, wy = fy & 255;
        const int bx = fx >> 8, by = fy >> 8;
        const int x0 = std::clamp(bx, 0, width - 1), x1 = std::clamp(bx + 1, 0, width - 1);
        const int y0 = std::clamp(by, 0, height - 1), y1 = std::clamp(by + 1, 0, height - 1);
        const uint8_t* r0 = pixels + size_t(y0) * size_t(width) * 4;
        const uint8_t* r1 = pixels + size_t(y1) * size_t(width) * 4;
        const uint32_t top = Lerp4(Load(r0 + size_t(x0) * 4), Load(r0 + size_t(x1) * 4), wx);
        const uint32_t bottom = Lerp4(Load(r1 + size_t(x0) * 4), Load(r1 + size_t(x1) * 4), wx);
        const uint32_t texel = Lerp4(top, bottom, wy);
        out[0] = int(texel & 0xFF), out[1] = int((texel >> 8) & 0xFF);
        out[2] = int((texel >> 16) & 0xFF), out[3] = int(texel >> 24);
    }

    static uint32_t Load(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    // Blends the four bytes of a and b by w / 256, two bytes per multiply (lanes never carry:
    // 255 * 256 fits in 16 bits).
    static uint32_t Lerp4(uint32_t a, uint32_t b, int w) {
        const uint32_t iw = uint32_t(256 - w), uw = uint32_t(w);
        // Adding 0x00800080 puts half into each lane, so the shift rounds to nearest: mixing 0 and
        // 255 with w = 128 gives 32640 + 128 = 32768, and 32768 >> 8 is 128. The mask then removes
        // upper-lane bits that the shift moved down.
        const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * uw + 0x00800080u) >> 8) & 0x00FF00FFu;
        const uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * uw + 0x00800080u) >> 8) & 0x00FF00FFu;
        return rb | (ga << 8);
    }
};

inline void BlendPixel(uint8_t* dst, const int src[4], BlendMode blend) {
    const int a = src[3];
    switch (blend) {
    case BlendMode::Alpha:
        if (a == 0) return;
        if (a == 255) {
            dst[0] = uint8_t(src[0]), dst[1] = uint8_t(src[1]), dst[2] = uint8_t(src[2]), dst[3] = 255;
            return;
        }
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(Mul255(src[c], a) + Mul255(dst[c], 255 - a));
        dst[3] = uint8_t(a + Mul255(dst[3], 255 - a));
        return;
    case BlendMode::Additive:
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::min(255, dst[c] + Mul255(src[c], a)));
        return;
    case BlendMode::Multiply:
        // The source colour is not scaled by its alpha, so the sum can pass 255: white over white
        // with a = 0 gives 510, hence the clamp. It also means that zero alpha is not a no-op
        // here.
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::min(255, Mul255(src[c], dst[c]) + Mul255(dst[c], 255 - a)));
        return;
    case BlendMode::Opaque:
        dst[0] = uint8_t(src[0]), dst[1] = uint8_t(src[1]), dst[2] = uint8_t(src[2]), dst[3] = uint8_t(src[3]);
        return;
    }
}
} // namespace

bool SoftwareRasterizer::BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) {
    // A skipped frame leaves the surface and hasFrame_ alone, so an earlier finished picture can
    // still be read.
    if (!drawEveryFrame_ && !capture) return false;
    if (surface_.width() != targetWidth || surface_.height() != targetHeight) {
        surface_ = Image(targetWidth, targetHeight, clearRgba);
    } else {
        const uint8_t px[4] = {uint8_t(clearRgba >> 24), uint8_t(clearRgba >> 16), uint8_t(clearRgba >> 8),
                               uint8_t(clearRgba)};
        auto pixels = surface_.pixels();
        for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
    }
    hasFrame_ = false;
    return !surface_.empty();
}

void SoftwareRasterizer::Draw(const Texture* texture, BlendMode blend, const PixelRect& clip,
                              std::span<const Vertex> vertices, std::span<const int> indices) {
    // An empty texture draws as plain vertex colour. A zero size would otherwise reach the clamps
    // to size - 1, whose upper bound would lie below the lower one.
    if (texture && texture->empty()) texture = nullptr;
    const int n = int(vertices.size());
    auto valid = [n](int i) { return i >= 0 && i < n; };
    // A trailing group of one or two indices is ignored, and a triangle with an index out of range
    // is skipped without affecting the rest.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (!valid(i0) || !valid(i1) || !valid(i2)) continue;
        // A quad as (a, b, c), (a, c, d)?
        if (i + 5 < indices.size() && indices[i + 3] == i0 && indices[i + 4] == i2 && valid(indices[i + 5]) &&
            DrawRect(texture, blend, clip, vertices[size_t(i0)], vertices[size_t(i1)], vertices[size_t(i2)],
                     vertices[size_t(indices[i + 5])])) {
            // Together with the loop's own step this passes both triangles: indices 0, 1, 2, 0, 2,
            // 3 can be one rectangle. If DrawRect declines, the second triple gets its own turn in
            // the next round.
            i += 3;
            continue;
        }
        DrawTriangle(texture, blend, clip, vertices[size_t(i0)], vertices[size_t(i1)], vertices[size_t(i2)]);
    }
}

// Returns true when the quad has been dealt with, also when nothing was visible, and false only
// before any pixel was written, so the caller can fall back to triangles without drawing twice.
bool SoftwareRasterizer::DrawRect(const Texture* texture, BlendMode blend, const PixelRect& clip, const Vertex& a,
                                  const Vertex& b, const Vertex& c, const Vertex& d) {
    auto sameColor = [](const Vertex& p, const Vertex& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    if (!sameColor(a, b) || !sameColor(a, c) || !sameColor(a, d)) return false;
    // Corners in order around the rectangle, either starting along x or along y.
    const bool alongX = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x && a.v == b.v && c.v == d.v &&
                        b.u == c.u && d.u == a.u;
    const bool alongY = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y && a.u == b.u && c.u == d.u &&
                        b.v == c.v && d.v == a.v;
    if (!alongX && !alongY) return false;
    const Vertex& xa = a;                  // a corner, and the corner across on x
    const Vertex& xb = alongX ? b : d;
    const Vertex& ya = a;                  // and the corner across on y
    const Vertex& yb = alongX ? d : b;
    // a and c are opposite corners, so their minimum and maximum give the rectangle whichever
    // corner the quad starts from and whichever way it winds.
    const FixedPoint pa = Snap(a), pc = Snap(c);
    const int64_t fx0 = std::min(pa.x, pc.x), fx1 = std::max(pa.x, pc.x);
    const int64_t fy0 = std::min(pa.y, pc.y), fy1 = std::max(pa.y, pc.y);
    if (fx0 == fx1 || fy0 == fy1) return true;  // empty: nothing to draw

    // Pixels whose centres lie in [x0, x1) x [y0, y1).
    auto first = [](int64_t f) { return int((f - kSub / 2 + kSub - 1) >> kSubBits); };
    // first rounds up to the first centre at or after an edge: 165 gives 172 >> 4 = 10, whose
    // centre is at 168, while 169 gives 11. Subtracting 1 on the far side leaves a centre exactly
    // on that edge to the neighbouring rectangle.
    int px0 = first(fx0), px1 = first(fx1) - 1, py0 = first(fy0), py1 = first(fy1) - 1;
    px0 = std::max({px0, clip.x, 0});
    py0 = std::max({py0, clip.y, 0});
    px1 = std::min({px1, clip.x + clip.width - 1, surface_.width() - 1});
    py1 = std::min({py1, clip.y + clip.height - 1, surface_.height() - 1});
    if (px0 > px1 || py0 > py1) return true;

    const uint8_t color[4] = {a.r, a.g, a.b, a.a};
    const bool white = a.r == 255 && a.g == 255 && a.b == 255 && a.a == 255;
    if (!texture) {
        int src[4] = {color[0], color[1], color[2], color[3]};
        const bool fill = blend == BlendMode::Opaque || (blend == BlendMode::Alpha && a.a == 255);
        for (int y = py0; y <= py1; ++y) {
            uint8_t* px = surface_.row(y) + size_t(px0) * 4;
            for (int x = px0; x <= px1; ++x, px += 4) {
                if (fill) std::memcpy(px, color, 4);
                else BlendPixel(px, src, blend);
            }
        }
        return true;
    }

    // Texture coordinate (in texels) at a pixel centre, linear between the two corners.
    const float tw = float(texture->width()), th = float(texture->height());
    const float sxa = float(Snap(xa).x) / kSub, sxb = float(Snap(xb).x) / kSub;
    const float sya = float(Snap(ya).y) / kSub, syb = float(Snap(yb).y) / kSub;
    // The divisors are not zero, because the empty test above returned for equal snapped sides. A
    // 32 texel wide texture with u from 0 to 1 over x 10 to 26 gives du = 2, so pixel 10 samples
    // at t = 0.5 * 2 = 1.
    const float du = (xb.u - xa.u) * tw / (sxb - sxa), dv = (yb.v - ya.v) * th / (syb - sya);
    const bool linear = texture->filter() == TextureFilter::Linear;
    const int W = texture->width(), H = texture->height();
    // Turns a texel coordinate into two clamped neighbours and the weight of the second, with the
    // same arithmetic as Sampler::Sample. For t = 1 the linear case gives f = 128, so i0 is 0, i1
    // is 1 and w is 128.
    auto locate = [linear](float t, int size, int& i0, int& i1, int& w) {
        if (!linear) {
            i0 = i1 = std::clamp(int(std::floor(t)), 0, size - 1);
            w = 0;
            return;
        }
        const int f = int((t - 0.5f) * 256.0f + 8388608.0f) - 8388608;
        w = f & 255;
        i0 = std::clamp(f >> 8, 0, size - 1);
        i1 = std::clamp((f >> 8) + 1, 0, size - 1);
    };
    // The horizontal texel choice depends on x alone here, so one lookup per column serves every
    // row.
    columns_.resize(size_t(px1 - px0 + 1));
    for (int x = px0; x <= px1; ++x) {
        Column& col = columns_[size_t(x - px0)];
        locate(xa.u * tw + (float(x) + 0.5f - sxa) * du, W, col.x0, col.x1, col.w);
    }
    const uint8_t* pixels = texture->pixels().data();
    for (int y = py0; y <= py1; ++y) {
        int r0, r1, wy;
        locate(ya.v * th + (float(y) + 0.5f - sya) * dv, H, r0, r1, wy);
        const uint8_t* row0 = pixels + size_t(r0) * size_t(W) * 4;
        const uint8_t* row1 = pixels + size_t(r1) * size_t(W) * 4;
        uint8_t* px = surface_.row(y) + size_t(px0) * 4;
        for (size_t i = 0; i < columns_.size(); ++i, px += 4) {
            const Column& col = columns_[i];
            uint32_t texel;
            if (linear) {
                const uint32_t top = Sampler::Lerp4(Sampler::Load(row0 + size_t(col.x0) * 4), Sampler::Load(row0 + size_t(col.x1) * 4), col.w);
                const uint32_t bottom = Sampler::Lerp4(Sampler::Load(row1 + size_t(col.x0) * 4), Sampler::Load(row1 + size_t(col.x1) * 4), col.w);
                texel = Sampler::Lerp4(top, bottom, wy);
            } else {
                texel = Sampler::Load(row0 + size_t(col.x0) * 4);
            }
            int src[4] = {int(texel & 0xFF), int((texel >> 8) & 0xFF), int((texel >> 16) & 0xFF), int(texel >> 24)};
            // A zero alpha stays zero after tinting, so the pixel can be skipped early. Multiply
            // and Opaque can still change the destination with such a texel.
            if (src[3] == 0 && (blend == BlendMode::Alpha || blend == BlendMode::Additive)) continue;
            if (!white)
                for (int ch = 0; ch < 4; ++ch) src[ch] = Mul255(src[ch], color[ch]);
            BlendPixel(px, src, blend);
        }
    }
    return true;
}

void SoftwareRasterizer::DrawTriangle(const Texture* texture, BlendMode blend, const PixelRect& clip,
                                      const Vertex& va, const Vertex& vb, const Vertex& vc) {
    const Vertex* v[3] = {&va, &vb, &vc};
    FixedPoint p[3] = {Snap(va), Snap(vb), Snap(vc)};
    int64_t area = Edge(p[0], p[1], p[2].x, p[2].y);
    // Zero area means the snapped corners lie on one line. Returning here also keeps the division
    // by area below defined.
    if (area == 0) return;
    if (area < 0) {
        // Turns the triangle so that inner weights are positive. Positions and vertices swap
        // together, or the attributes would belong to the wrong corners.
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }

    // Pixel range whose centres may be inside, limited by the clip and the surface.
    const int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    const int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    const int clipX0 = std::max(0, clip.x), clipY0 = std::max(0, clip.y);
    const int clipX1 = std::min(surface_.width(), clip.x + clip.width);
    const int clipY1 = std::min(surface_.height(), clip.y + clip.height);
    // The near side rounds up to the first centre at or after minX, the far side down to the last
    // one at or before maxX. With minX = 0 and maxX = 64 this is pixels 0 to 3.
    const int x0 = int(std::max<int64_t>(clipX0, (minX - kSub / 2 + kSub - 1) >> kSubBits));
    const int x1 = int(std::min<int64_t>(clipX1 - 1, (maxX - kSub / 2) >> kSubBits));
    const int y0 = int(std::max<int64_t>(clipY0, (minY - kSub / 2 + kSub - 1) >> kSubBits));
    const int y1 = int(std::min<int64_t>(clipY1 - 1, (maxY - kSub / 2) >> kSubBits));
    if (x0 > x1 || y0 > y1) return;

    // Edge k is opposite vertex k, so its edge function is vertex k's barycentric weight.
    const FixedPoint* ea[3] = {&p[1], &p[2], &p[0]};
    const FixedPoint* eb[3] = {&p[2], &p[0], &p[1]};
    int64_t bias[3], stepX[3];
    for (int k = 0; k < 3; ++k) {
        // Weights are whole numbers, so a bias of -1 turns w >= 0 into w > 0 and leaves a centre
        // exactly on that edge to the triangle on the other side.
        bias[k] = OwnsEdge(*ea[k], *eb[k]) ? 0 : -1;
        stepX[k] = -(eb[k]->y - ea[k]->y) * kSub;
    }

    Sampler sampler;
    if (texture) {
        sampler.pixels = texture->pixels().data();
        sampler.width = texture->width();
        sampler.height = texture->height();
        sampler.linear = texture->filter() == TextureFilter::Linear;
    }
    // With one colour on all corners only u and v are interpolated, and the tint can be read from
    // va whether or not the corners were swapped.
    const bool flatColor = va.r == vb.r && va.r == vc.r && va.g == vb.g && va.g == vc.g && va.b == vb.b &&
                           va.b == vc.b && va.a == vb.a && va.a == vc.a;
    const bool white = flatColor && va.r == 255 && va.g == 255 && va.b == 255 && va.a == 255;

    // Attributes (u and v in texels, r, g, b, a) are affine in the pixel position: the value at
    // a span's first pixel comes from the barycentrics, then a constant step per pixel.
    const float inv = 1.0f / float(area);
    const float tw = float(sampler.width), th = float(sampler.height);
    float attr[3][6];
    for (int k = 0; k < 3; ++k) {
        attr[k][0] = v[k]->u * tw;
        attr[k][1] = v[k]->v * th;
        attr[k][2] = v[k]->r;
        attr[k][3] = v[k]->g;
        attr[k][4] = v[k]->b;
        attr[k][5] = v[k]->a;
    }
    float step[6];
    for (int i = 0; i < 6; ++i)
        step[i] = (attr[0][i] * float(stepX[0]) + attr[1][i] * float(stepX[1]) + attr[2][i] * float(stepX[2])) * inv;
    // With 2, the colour entries of a stay unset, so the flat branches below must not read them.
    const int attrCount = flatColor ? 2 : 6;

    const int64_t startX = int64_t(x0) * kSub + kSub / 2;
    for (int y = y0; y <= y1; ++y) {
        const int64_t py = int64_t(y) * kSub + kSub / 2;
        // The pixels whose centres pass all three edge tests: w + bias >= 0 solved for x (the
        // same inequality a per-pixel test would use).
        int spanL = x0, spanR = x1;
        int64_t w[3];
        for (int k = 0; k < 3; ++k) {
            w[k] = Edge(*ea[k], *eb[k], startX, py);
            const int64_t need = -(w[k] + bias[k]);  // inside when stepX * n >= need
            const int64_t sx = stepX[k];
            if (sx > 0) {
                // Rounds up to the first pixel that passes: need = 1000 and sx = 256 give 1255 /
                // 256 = 4 steps.
                const int64_t steps = need <= 0 ? 0 : (need + sx - 1) / sx;
                spanL = int(std::max<int64_t>(spanL, x0 + steps));
            } else if (sx < 0) {
                // The weight falls to the right, so a row that fails at x0 fails throughout, and a
                // spanR below x0 makes it empty. Otherwise the division rounds down to the last
                // passing pixel: need = -1000 and sx = -256 give 3.
                if (need > 0) spanR = x0 - 1;
                else spanR = int(std::min<int64_t>(spanR, x0 + (-need) / (-sx)));
            } else if (need > 0) {
                // An edge along x has one weight for the whole row, so failing once rejects the
                // row.
                spanR = x0 - 1;
            }
        }
        if (spanL > spanR) continue;

        float a[6];
        const int64_t ox = int64_t(spanL - x0);
        // The weights start from exact integers on each row, so rounding in the per-pixel
        // additions does not build up from row to row.
        const float l0 = float(w[0] + stepX[0] * ox) * inv;
        const float l1 = float(w[1] + stepX[1] * ox) * inv;
        const float l2 = float(w[2] + stepX[2] * ox) * inv;
        for (int i = 0; i < attrCount; ++i) a[i] = l0 * attr[0][i] + l1 * attr[1][i] + l2 * attr[2][i];

        uint8_t* px = surface_.row(y) + size_t(spanL) * 4;
        if (!texture && flatColor && (blend == BlendMode::Opaque || (blend == BlendMode::Alpha && va.a == 255))) {
            const uint8_t fill[4] = {va.r, va.g, va.b, va.a};
            for (int x = spanL; x <= spanR; ++x, px += 4) std::memcpy(px, fill, 4);
            continue;
        }
        for (int x = spanL; x <= spanR; ++x, px += 4) {
            int src[4];
            if (texture) {
                sampler.Sample(a[0], a[1], src);
                if (src[3] == 0 && (blend == BlendMode::Alpha || blend == BlendMode::Additive)) {  // no change
                    // The interpolated values must advance even for a skipped pixel, or the rest
                    // of the span would sample shifted texels.
                    for (int i = 0; i < attrCount; ++i) a[i] += step[i];
                    continue;
                }
                if (!white) {
                    if (flatColor) {
                        src[0] = Mul255(src[0], va.r), src[1] = Mul255(src[1], va.g);
                        src[2] = Mul255(src[2], va.b), src[3] = Mul255(src[3], va.a);
                    } else {
                        // Adding 0.5 rounds to nearest, and the clamp catches values that float
                        // error pushes just outside 0 to 255.
                        for (int c = 0; c < 4; ++c) src[c] = Mul255(src[c], std::clamp(int(a[2 + c] + 0.5f), 0, 255));
                    }
                }
            } else if (flatColor) {
                src[0] = va.r, src[1] = va.g, src[2] = va.b, src[3] = va.a;
            } else {
                for (int c = 0; c < 4; ++c) src[c] = std::clamp(int(a[2 + c] + 0.5f), 0, 255);
            }
            BlendPixel(px, src, blend);
            for (int i = 0; i < attrCount; ++i) a[i] += step[i];
        }
    }
}

void SoftwareRasterizer::EndFrame() { hasFrame_ = true; }

bool SoftwareRasterizer::ReadPixels(Image& out) {
    // Fails before the first finished frame and while a drawn frame is still open; out is then
    // left as it was.
    if (!hasFrame_ || surface_.empty()) return false;
    out = surface_;
    return true;
}

} // namespace gf
