// Procedural drawing: signed-distance shapes painted with one pixel of anti-aliasing.
//
// Coordinates are pixels of the canvas, origin at the top-left, y down; a pixel's centre is at
// (x + 0.5, y + 0.5). A Shape is a signed distance in pixels (negative inside) plus a bounding
// box outside which it is known to be empty, so painting touches only the pixels it can cover.
// Canvas pixels are premultiplied RGBA floats; colours handed in are straight alpha.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "Source.h"

namespace gf::bake {

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(V2 a) { return std::sqrt(Dot(a, a)); }
inline V2 Rotate(V2 p, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Shape {
    std::function<float(V2)> sdf;
    Box box;
};

// Primitives (sizes in pixels, angles in radians).
Shape Circle(V2 c, float r);
Shape Ellipse(V2 c, float rx, float ry);
Shape RoundBox(V2 c, float halfW, float halfH, float radius, float angle = 0);
Shape Capsule(V2 a, V2 b, float r);
Shape Polygon(std::vector<V2> pts);  // any simple polygon, either winding
Shape Star(V2 c, float outer, float inner, int points, float angle = 0);
Shape Ring(V2 c, float r, float thickness);
Shape Arc(V2 c, float r, float thickness, float fromAngle, float toAngle);  // angles from +x, y down

// Combinators.
Shape Union(const Shape& a, const Shape& b);
Shape SmoothUnion(const Shape& a, const Shape& b, float k);  // gloopy merge over k pixels
Shape Subtract(const Shape& a, const Shape& b);              // a without b
Shape Intersect(const Shape& a, const Shape& b);
Shape Grow(const Shape& a, float by);                        // positive grows, negative shrinks
Shape Transformed(const Shape& a, V2 offset, float scaleX, float scaleY, V2 origin);

// A colour that may vary over the canvas (gradients, noise).
using Paint = std::function<Rgba(V2)>;
Paint Solid(Rgba c);
Paint Linear(V2 p0, Rgba c0, V2 p1, Rgba c1);
Paint Radial(V2 c, float r, Rgba inner, Rgba outer);

Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float a);
Rgba Lighten(Rgba c, float t);  // toward white
Rgba Darken(Rgba c, float t);   // toward black
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);  // deterministic pseudo-random in [0,1)

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h);
    int W() const { return w_; }
    int H() const { return h_; }

    // Source-over of `shape` filled with `paint`; `opacity` scales the coverage.
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.f);
    void Fill(const Shape& shape, Rgba color, float opacity = 1.f) { Fill(shape, Solid(color), opacity); }
    // Fill with a dark rim: the rim is the shape grown by `width`, drawn first.
    void FillOutlined(const Shape& shape, const Paint& paint, Rgba rim, float width);
    void Stroke(const Shape& shape, float width, Rgba color, float opacity = 1.f);
    // Paints only where the canvas already has alpha (shading inside a drawn body).
    void FillInside(const Shape& shape, const Paint& paint, float opacity = 1.f);
    void FillInside(const Shape& shape, Rgba color, float opacity = 1.f) { FillInside(shape, Solid(color), opacity); }
    void FillOutlined(const Shape& shape, Rgba color, Rgba rim, float width) { FillOutlined(shape, Solid(color), rim, width); }
    // Every pixel's alpha times `a`, colours scaled toward `tint` by `t` (fades, hit flashes).
    void Fade(float a);
    void Tint(Rgba tint, float t);
    // Composites `src` at integer offset (dx, dy), scaled by `opacity`.
    void Blit(const Canvas& src, int dx, int dy, float opacity = 1.f);
    // Nearest-free bilinear resample of `src` drawn into the rectangle at (dx, dy) of size (w, h).
    void BlitScaled(const Canvas& src, float dx, float dy, float w, float h, float opacity = 1.f);

    // Premultiplied access.
    const float* Pixel(int x, int y) const { return &px_[(size_t(y) * w_ + x) * 4]; }
    float* Pixel(int x, int y) { return &px_[(size_t(y) * w_ + x) * 4]; }
    // Straight-alpha 8-bit RGBA rows, top first.
    std::vector<uint8_t> ToRgba8() const;

private:
    template <class Cover>
    void Paint_(const Box& box, const Paint& paint, float opacity, bool inside, Cover cover);
    int w_ = 0, h_ = 0;
    std::vector<float> px_;
};

}  // namespace gf::bake
