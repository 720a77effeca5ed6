/*
 * Provides plain value types and stateless scalar helpers that other engine code copies freely.
 * Nothing here owns memory or shares state, so calls need no particular order. Vector2 and Vector3
 * convert into each other implicitly, quaternions take angles and directions as Vector3, and
 * matrices are built from a translation, a quaternion and a scale. Comparisons with == are exact,
 * and out-of-range input passes through unless a helper clamps it.
 */
#pragma once
// Small value types of the engine: vectors, colour, rectangle, quaternion, affine matrix, and the
// Mathf helpers. All single-precision; angles in degrees unless a name says radians.
//
// Index: 1. Mathf  2. Vector2  3. Vector3  4. Color  5. Rect  6. Quaternion  7. Matrix4x4
#include <cmath>
#include <cstdint>

namespace gf {

// ---- 1. Mathf ------------------------------------------------------------------------------
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = INFINITY;
    // Smallest positive denormal, as the game's arithmetic expects (not FLT_EPSILON).
    static constexpr float Epsilon = 1.401298e-45f;

    static float Abs(float v) { return std::fabs(v); }
    // If either argument is NaN the comparison is false and b is returned, so Min(NaN, 1) is 1 but
    // Min(1, NaN) is NaN. Max behaves the same way.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    // The int overload keeps integers above 2^24 exact, which float cannot do. Mixing the types,
    // as in Min(1, 2.0f), is ambiguous and does not compile.
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Sqrt(float v) { return std::sqrt(v); }
    // Takes radians: Sin(90 * Deg2Rad) is 1, while Sin(90) is about 0.894.
    static float Sin(float rad) { return std::sin(rad); }
    static float Cos(float rad) { return std::cos(rad); }
    static float Pow(float a, float b) { return std::pow(a, b); }
    static float Floor(float v) { return std::floor(v); }
    static float Ceil(float v) { return std::ceil(v); }
    // Rounds toward minus infinity before the cast: -1.5 becomes -2, where a bare cast would cut
    // it to -1. The result must fit in an int, as the cast is undefined otherwise.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    // Half to even (2.5 -> 2, 3.5 -> 4): game arithmetic was tuned with this rounding.
    static float Round(float v) { return std::nearbyint(v); }
    // nearbyint follows the current floating-point rounding mode, so half to even, here and in
    // Round, depends on that mode staying at its default.
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
    // Sign(0) is 1 on purpose.
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    // lo is tested first, so lo must not exceed hi: Clamp(4, 5, 3) gives 5 but Clamp(6, 5, 3)
    // gives 3. NaN fails both tests and passes through, also by way of Clamp01 and Lerp.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    // t is clamped to [0,1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // t outside 0..1 extrapolates: from 10 to 20, t = 1.5 gives 25.
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b.
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    // |a - b| < max(1e-6 * max(|a|,|b|), 8 * Epsilon)
    static bool Approximately(float a, float b);
    static float MoveTowards(float current, float target, float maxDelta);
    // t - floor(t / length) * length, in [0, length).
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    static float LerpAngle(float a, float b, float t);
    static float SmoothStep(float from, float to, float t);
    // Critically damped spring towards target; velocity is read and written. Times in seconds.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

// ---- 2. Vector2 ----------------------------------------------------------------------------
struct Vector2 {
    float x = 0.0f, y = 0.0f;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // s is not checked for 0: by IEEE rules a non-zero component then becomes infinite and a zero
    // one NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // No tolerance is applied, so results reached by different arithmetic may differ in the last
    // bit and compare unequal. A vector holding NaN is not equal even to itself.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared. The limit must be squared too: (3, 4)
    // gives 25, not 5.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;
    // Zero for perpendicular vectors and negative when they point more than 90 degrees apart; for
    // unit vectors it is the cosine of the angle.
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance);
};
// Lets the scalar stand on the left, which a member operator cannot do.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

// ---- 3. Vector3 ----------------------------------------------------------------------------
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // implicit, as 2D code expects
    // Together with the implicit constructor this lets the left operand decide the result: Vector2
    // + Vector3 is a Vector2 and loses z, while Vector3 + Vector2 keeps it.
    constexpr operator Vector2() const { return {x, y}; }      // drops z

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }  // out of the screen axis for 2D z rotation
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const;
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments sets the sign: Cross(right, up) is (0, 0, 1), which is forward, and
    // swapping them gives back. Parallel vectors give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Includes z, so two points with the same x and y but different depths are not at distance 0.
    // Use Vector2::Distance for a distance in the plane.
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// ---- 4. Color ------------------------------------------------------------------------------
// Linear 0..1 channels, not premultiplied.
struct Color {
    // Alpha defaults to 1, so Color{} is opaque black, not clear().
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // From 8-bit channels (0..255).
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // Dividing by 255, not 256, maps 255 to exactly 1.0; 128 becomes about 0.502.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // t is clamped to [0,1]; all four channels interpolate.
    static Color Lerp(Color x, Color y, float t);
    // Nothing is clamped, and t outside 0..1 can push channels out of range. Pass a t that is
    // already in range, as the particle code does with age / lifetime.
    static Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Tints channel by channel, alpha included: white leaves the colour as it is, and two alphas
    // of 0.5 give 0.25.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha too; to dim a colour without fading it, multiply by Color(s, s, s), whose alpha
    // is 1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

// ---- 5. Rect -------------------------------------------------------------------------------
// Axis-aligned, y up: (x, y) is the minimum corner.
struct Rect {
    // The size is stored rather than the far corner, so changing x or y moves the rectangle
    // without resizing it. width and height should not be negative, or Contains matches nothing.
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Min edges inclusive, max edges exclusive.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: x spans
    // 0..2 and 2..4 fail the test 2 < 2.
    constexpr bool Overlaps(const Rect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    // Turns two corners into a corner and a size: MinMax(1, 2, 4, 6) gives x 1, y 2, width 3,
    // height 4. Swapped corners give negative sizes.
    static constexpr Rect MinMax(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// ---- 6. Quaternion -------------------------------------------------------------------------
// Unit rotation. Euler angles (degrees) apply z first, then x, then y (so a pure z angle reads back
// unchanged, and authored x/y/z triples mean what their authors saw).
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Each component in [0, 360).
    Vector3 eulerAngles() const;
    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(Vector3 v) const;  // rotates v
    // Negating the vector part inverts the rotation only at unit length, so normalize a quaternion
    // that has drifted first.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const;
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static float Angle(Quaternion a, Quaternion b);  // degrees
    // Compares components, not rotations: q and -q turn a vector the same way yet compare unequal.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// ---- 7. Matrix4x4 --------------------------------------------------------------------------
// Column-major: m[col * 4 + row]. Affine use only (last row 0,0,0,1) though stored in full.
struct Matrix4x4 {
    // Starts as the identity, so a default-constructed matrix leaves points where they are.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 Rotate(Quaternion q);
    // Orthographic projection to clip space [-1,1]; used by the drawing code.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // row and col must be 0..3 and are not checked. at(0, 3) is m[12], the x translation.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // affine (no perspective divide)
    Vector3 MultiplyVector(Vector3 v) const; // ignores translation
    // Reads rows 0 to 2 of the fourth column, which holds the translation.
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // General inverse; returns identity for a singular matrix (scale 0).
    Matrix4x4 Inverse() const;
};

}  // namespace gf
