/*
 * Turns a collider's local shape into world space and tests pairs of such shapes for overlap. Each
 * query recomputes the world shape from the current transform, then compares bounds before
 * choosing the exact test for the pair of kinds. Point queries go through the same path. Enabling
 * and disabling a collider registers and unregisters it with the physics system.
 */
#include "platform/Collider2D.h"

#include "platform/Physics2D.h"
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
// Both constructors draw from this counter, so a copy gets a later number than its source.
uint64_t g_nextSerial = 1;

float Dot(float ax, float ay, float bx, float by) { return ax * bx + ay * by; }

// Projected half-length of a box (half-extent vectors a, b) on the unit axis n.
float Radius(const Collider2D::WorldShape& s, float nx, float ny) {
    return std::fabs(Dot(s.ax, s.ay, nx, ny)) + std::fabs(Dot(s.bx, s.by, nx, ny));
}

// Compares projections on the side directions of both boxes; one axis with a gap is enough to
// report them apart. The comparison is strict so that contact counts: with half-widths of 1 and
// centres 2 apart, 2 > 2 is false.
bool BoxBox(const Collider2D::WorldShape& a, const Collider2D::WorldShape& b) {
    const float dx = b.cx - a.cx, dy = b.cy - a.cy;
    const float axes[4][2] = {{a.ax, a.ay}, {a.bx, a.by}, {b.ax, b.ay}, {b.bx, b.by}};
    for (const auto& axis : axes) {
        const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
        // A side of zero length has no direction, and normalising it would divide by zero.
        if (len <= 0.0f) continue;
        const float nx = axis[0] / len, ny = axis[1] / len;
        if (std::fabs(Dot(dx, dy, nx, ny)) > Radius(a, nx, ny) + Radius(b, nx, ny)) return false;
    }
    return true;
}

bool CircleBox(const Collider2D::WorldShape& c, const Collider2D::WorldShape& box) {
    const float dx = c.cx - box.cx, dy = c.cy - box.cy;
    // Closest point of the box to the circle centre, in the box's own (possibly skewed) frame.
    const float la = std::sqrt(box.ax * box.ax + box.ay * box.ay);
    const float lb = std::sqrt(box.bx * box.bx + box.by * box.by);
    float px = box.cx, py = box.cy;
    if (la > 0.0f) {
        // Distance along this side's direction, limited to the box. With half-length 2 and the
        // circle centre 5 along it, t is 2, leaving a gap of 3 that a radius of 3 just reaches.
        const float t = std::clamp(Dot(dx, dy, box.ax, box.ay) / la, -la, la);
        px += box.ax / la * t, py += box.ay / la * t;
    }
    if (lb > 0.0f) {
        const float t = std::clamp(Dot(dx, dy, box.bx, box.by) / lb, -lb, lb);
        px += box.bx / lb * t, py += box.by / lb * t;
    }
    const float ex = c.cx - px, ey = c.cy - py;
    return ex * ex + ey * ey <= c.radius * c.radius;
}
} // namespace

Collider2D::Collider2D(ColliderShape shape) : shape_(shape), serial_(g_nextSerial++) {}

// Written out because a defaulted copy constructor would duplicate the serial.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other), isTrigger(other.isTrigger), offset(other.offset), shape_(other.shape_),
      serial_(g_nextSerial++) {}

Collider2D::WorldShape Collider2D::ComputeWorldShape() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    WorldShape s{};
    s.shape = shape_;
    const Vector3 c = m.MultiplyPoint({offset.x, offset.y, 0.0f});
    s.cx = c.x;
    s.cy = c.y;
    if (shape_ == ColliderShape::Box) {
        // The cast relies on shape_ matching the concrete class, which the BoxCollider2D and
        // CircleCollider2D constructors ensure. A negative size acts like its absolute value.
        const Vector2 size = static_cast<const BoxCollider2D*>(this)->size;
        const Vector3 a = m.MultiplyVector({std::fabs(size.x) * 0.5f, 0.0f, 0.0f});
        const Vector3 b = m.MultiplyVector({0.0f, std::fabs(size.y) * 0.5f, 0.0f});
        s.ax = a.x, s.ay = a.y, s.bx = b.x, s.by = b.y;
        // The corners are centre ± a ± b, so the absolute components add up to the extents. A 2 x
        // 2 box turned 45 degrees has ex = 0.707 + 0.707, about 1.414.
        const float ex = std::fabs(a.x) + std::fabs(b.x), ey = std::fabs(a.y) + std::fabs(b.y);
        s.bounds = {s.cx - ex, s.cy - ey, s.cx + ex, s.cy + ey};
    } else {
        const Vector3 sx = m.MultiplyVector({1.0f, 0.0f, 0.0f});
        const Vector3 sy = m.MultiplyVector({0.0f, 1.0f, 0.0f});
        // The lengths of the transformed unit axes give the scale without being affected by
        // rotation about z. Scale (2, 3) with radius 0.5 yields 1.5.
        const float scale = std::max(std::sqrt(sx.x * sx.x + sx.y * sx.y), std::sqrt(sy.x * sy.x + sy.y * sy.y));
        s.radius = std::fabs(static_cast<const CircleCollider2D*>(this)->radius) * scale;
        s.bounds = {s.cx - s.radius, s.cy - s.radius, s.cx + s.radius, s.cy + s.radius};
    }
    return s;
}

bool Collider2D::ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    // Cheap rejection before the exact tests; equal edges pass on, since touching counts.
    if (a.bounds.maxX < b.bounds.minX || b.bounds.maxX < a.bounds.minX || a.bounds.maxY < b.bounds.minY ||
        b.bounds.maxY < a.bounds.minY)
        return false;
    if (a.shape == ColliderShape::Circle && b.shape == ColliderShape::Circle) {
        const float dx = a.cx - b.cx, dy = a.cy - b.cy, r = a.radius + b.radius;
        return dx * dx + dy * dy <= r * r;
    }
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Box) return BoxBox(a, b);
    // CircleBox expects the circle first, so a mixed pair is swapped when needed.
    return a.shape == ColliderShape::Circle ? CircleBox(a, b) : CircleBox(b, a);
}

Collider2D::Bounds Collider2D::WorldBounds() const { return ComputeWorldShape().bounds; }

bool Collider2D::Overlaps(const Collider2D& other) const {
    return ShapesOverlap(ComputeWorldShape(), other.ComputeWorldShape());
}

bool Collider2D::OverlapPoint(Vector2 world) const {
    // The point becomes a circle whose radius stays 0 from the value initialisation.
    WorldShape point{};
    point.shape = ColliderShape::Circle;
    point.cx = world.x;
    point.cy = world.y;
    point.bounds = {world.x, world.y, world.x, world.y};
    return ShapesOverlap(ComputeWorldShape(), point);
}

void Collider2D::OnEnable() { Physics2D::Register(this); }
void Collider2D::OnDisable() { Physics2D::Unregister(this); }

} // namespace gf
