#pragma once
// 2D colliders for trigger detection: BoxCollider2D and CircleCollider2D.
//
// Shapes are in the object's local space (offset and size/radius in local units) and follow the
// transform: a box is scaled and rotated with it (an oriented box in the world), a circle's
// radius is scaled by the larger of |scale.x| and |scale.y|. A collider takes part while it is
// enabled on an active object. Two colliders touch when their shapes overlap (touching edges
// count); a pair reports trigger events when at least one of them `isTrigger`. See Physics2D.

#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>

namespace gf {

enum class ColliderShape : uint8_t { Box, Circle };

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset{0.0f, 0.0f};

    ColliderShape shape() const { return shape_; }

    // World-space axis-aligned bounds of the shape (as of the last call; computed on demand).
    struct Bounds {
        float minX, minY, maxX, maxY;
    };
    Bounds WorldBounds() const;
    // True when the shapes of the two colliders overlap now.
    bool Overlaps(const Collider2D& other) const;
    // True when a world point is inside the shape.
    bool OverlapPoint(Vector2 world) const;

    void OnEnable() override;
    void OnDisable() override;

    // Creation number, unique per collider (copies get their own); orders event delivery.
    uint64_t serial() const { return serial_; }

    // The shape in world space, as Physics2D tests it.
    struct WorldShape {
        ColliderShape shape;
        float cx, cy;          // centre
        float ax, ay, bx, by;  // box: half-extent vectors along its two sides
        float radius;          // circle
        Bounds bounds;
    };
    WorldShape ComputeWorldShape() const;
    static bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

protected:
    explicit Collider2D(ColliderShape shape);
    Collider2D(const Collider2D& other);

private:
    ColliderShape shape_;
    uint64_t serial_;
};

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() : Collider2D(ColliderShape::Box) {}
    explicit BoxCollider2D(Vector2 boxSize) : Collider2D(ColliderShape::Box), size(boxSize) {}
    BoxCollider2D(const BoxCollider2D& other) = default;
    Vector2 size{1.0f, 1.0f};  // local units
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() : Collider2D(ColliderShape::Circle) {}
    explicit CircleCollider2D(float r) : Collider2D(ColliderShape::Circle), radius(r) {}
    CircleCollider2D(const CircleCollider2D& other) = default;
    float radius = 0.5f;  // local units
};

} // namespace gf
