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

inline uint8_t Mul255(int a, int b) { return uint8_t((a * b + 127) / 255); }

struct Sampler {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    bool linear = false;

    void Sample(float u, float v, int out[4]) const {
        if (!linear) {
            int tx = int(std::floor(u * float(width)));
            int ty = int(std::floor(v * float(height)));
            tx = std::clamp(tx, 0, width - 1);
            ty = std::clamp(ty, 0, height - 1);
            const uint8_t* p = pixels + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
            out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
            return;
        }
        const float fx = u * float(width) - 0.5f, fy = v * float(height) - 0.5f;
        const float flx = std::floor(fx), fly = std::floor(fy);
        const int wx = int((fx - flx) * 256.0f + 0.5f), wy = int((fy - fly) * 256.0f + 0.5f);
        const int x0 = std::clamp(int(flx), 0, width - 1), x1 = std::clamp(int(flx) + 1, 0, width - 1);
        const int y0 = std::clamp(int(fly), 0, height - 1), y1 = std::clamp(int(fly) + 1, 0, height - 1);
        const uint8_t* p00 = pixels + (size_t(y0) * size_t(width) + size_t(x0)) * 4;
        const uint8_t* p10 = pixels + (size_t(y0) * size_t(width) + size_t(x1)) * 4;
        const uint8_t* p01 = pixels + (size_t(y1) * size_t(width) + size_t(x0)) * 4;
        const uint8_t* p11 = pixels + (size_t(y1) * size_t(width) + size_t(x1)) * 4;
        for (int c = 0; c < 4; ++c) {
            const int top = p00[c] * (256 - wx) + p10[c] * wx;
            const int bottom = p01[c] * (256 - wx) + p11[c] * wx;
            out[c] = (top * (256 - wy) + bottom * wy + 32768) >> 16;
        }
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
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t((src[c] * a + dst[c] * (255 - a) + 127) / 255);
        dst[3] = uint8_t(a + Mul255(dst[3], 255 - a));
        return;
    case BlendMode::Additive:
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::min(255, dst[c] + Mul255(src[c], a)));
        return;
    case BlendMode::Multiply:
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::min(255, Mul255(src[c], dst[c]) + Mul255(dst[c], 255 - a)));
        return;
    case BlendMode::Opaque:
        dst[0] = uint8_t(src[0]), dst[1] = uint8_t(src[1]), dst[2] = uint8_t(src[2]), dst[3] = uint8_t(src[3]);
        return;
    }
}
} // namespace

bool SoftwareRasterizer::BeginFrame(int targetWidth, int targetHeight, uint32_t clearRgba, bool capture) {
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
    if (texture && texture->empty()) texture = nullptr;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        const int n = int(vertices.size());
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        DrawTriangle(texture, blend, clip, vertices[size_t(i0)], vertices[size_t(i1)], vertices[size_t(i2)]);
    }
}

void SoftwareRasterizer::DrawTriangle(const Texture* texture, BlendMode blend, const PixelRect& clip,
                                      const Vertex& va, const Vertex& vb, const Vertex& vc) {
    const Vertex* v[3] = {&va, &vb, &vc};
    FixedPoint p[3] = {Snap(va), Snap(vb), Snap(vc)};
    int64_t area = Edge(p[0], p[1], p[2].x, p[2].y);
    if (area == 0) return;
    if (area < 0) {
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
    const int x0 = std::max<int64_t>(clipX0, (minX - kSub / 2 + kSub - 1) >> kSubBits);
    const int x1 = std::min<int64_t>(clipX1 - 1, (maxX - kSub / 2) >> kSubBits);
    const int y0 = std::max<int64_t>(clipY0, (minY - kSub / 2 + kSub - 1) >> kSubBits);
    const int y1 = std::min<int64_t>(clipY1 - 1, (maxY - kSub / 2) >> kSubBits);
    if (x0 > x1 || y0 > y1) return;

    // Edge k is opposite vertex k.
    const FixedPoint* ea[3] = {&p[1], &p[2], &p[0]};
    const FixedPoint* eb[3] = {&p[2], &p[0], &p[1]};
    int64_t bias[3];
    int64_t stepX[3];
    for (int k = 0; k < 3; ++k) {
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
    const bool flatColor = va.r == vb.r && va.r == vc.r && va.g == vb.g && va.g == vc.g && va.b == vb.b &&
                           va.b == vc.b && va.a == vb.a && va.a == vc.a;
    const float inv = 1.0f / float(area);

    const int64_t startX = int64_t(x0) * kSub + kSub / 2;
    for (int y = y0; y <= y1; ++y) {
        const int64_t py = int64_t(y) * kSub + kSub / 2;
        int64_t w[3];
        for (int k = 0; k < 3; ++k) w[k] = Edge(*ea[k], *eb[k], startX, py);
        uint8_t* row = surface_.row(y);
        for (int x = x0; x <= x1; ++x) {
            if (w[0] + bias[0] >= 0 && w[1] + bias[1] >= 0 && w[2] + bias[2] >= 0) {
                const float l0 = float(w[0]) * inv, l1 = float(w[1]) * inv, l2 = float(w[2]) * inv;
                int color[4];
                if (flatColor) {
                    color[0] = va.r, color[1] = va.g, color[2] = va.b, color[3] = va.a;
                } else {
                    color[0] = int(l0 * v[0]->r + l1 * v[1]->r + l2 * v[2]->r + 0.5f);
                    color[1] = int(l0 * v[0]->g + l1 * v[1]->g + l2 * v[2]->g + 0.5f);
                    color[2] = int(l0 * v[0]->b + l1 * v[1]->b + l2 * v[2]->b + 0.5f);
                    color[3] = int(l0 * v[0]->a + l1 * v[1]->a + l2 * v[2]->a + 0.5f);
                    for (int& c : color) c = std::clamp(c, 0, 255);
                }
                int src[4];
                if (texture) {
                    const float u = l0 * v[0]->u + l1 * v[1]->u + l2 * v[2]->u;
                    const float t = l0 * v[0]->v + l1 * v[1]->v + l2 * v[2]->v;
                    int texel[4];
                    sampler.Sample(u, t, texel);
                    for (int c = 0; c < 4; ++c) src[c] = Mul255(texel[c], color[c]);
                } else {
                    for (int c = 0; c < 4; ++c) src[c] = color[c];
                }
                BlendPixel(row + size_t(x) * 4, src, blend);
            }
            for (int k = 0; k < 3; ++k) w[k] += stepX[k];
        }
    }
}

void SoftwareRasterizer::EndFrame() { hasFrame_ = true; }

bool SoftwareRasterizer::ReadPixels(Image& out) {
    if (!hasFrame_ || surface_.empty()) return false;
    out = surface_;
    return true;
}

} // namespace gf
