#pragma once
// Small integer vector used for chunk corners and cell arithmetic, and the four directions.
#include <cstdint>
#include <string>

namespace gf {

enum class Direction : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

struct IntVector {
    int32_t x = 0;
    int32_t y = 0;

    constexpr IntVector() = default;
    constexpr IntVector(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    constexpr IntVector operator+(IntVector o) const { return {x + o.x, y + o.y}; }
    constexpr IntVector operator-(IntVector o) const { return {x - o.x, y - o.y}; }
    // Dot product.
    constexpr int32_t operator*(IntVector o) const { return x * o.x + y * o.y; }
    constexpr IntVector operator*(int32_t k) const { return {x * k, y * k}; }
    friend constexpr IntVector operator*(int32_t k, IntVector v) { return v * k; }
    // Two-dimensional cross product x * v.y - y * v.x.
    constexpr int32_t Cross(IntVector v) const { return x * v.y - y * v.x; }

    constexpr bool operator==(const IntVector&) const = default;

    // "(x, y)"
    std::string ToString() const {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
};

}  // namespace gf
