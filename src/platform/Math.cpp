/*
 * Implements the scalar helpers, vectors, quaternions and 4x4 matrices used for movement and
 * transforms. Angles go in and out in degrees and are converted to radians only around the
 * trigonometric calls. Matrices are column-major and multiply column vectors, so translation sits
 * in m[12] to m[14] and the right-hand factor of a product acts first; quaternion products follow
 * the same order. Euler, eulerAngles and Rotate share one set of sign and order conventions, so a
 * change to one must be carried through the others.
 */
#include "platform/Math.h"

#include <algorithm>

namespace gf {

// ---- Mathf ---------------------------------------------------------------------------------
bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, and the Epsilon term keeps it above zero near
    // 0. At 1000 it is 0.001, so 1000 and 1000.0005 count as equal.
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Snapping to the target within one step prevents overshoot: from 2 to 5 in steps of 2 gives
    // 4, then 5. A negative maxDelta moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::Repeat(float t, float length) {
    // Floor, unlike truncation, wraps negatives upward: Repeat(-30, 360) is 330. The clamp catches
    // rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    // One full cycle is there and back, hence twice the length. PingPong(5, 3) stays 5 after the
    // wrap and returns 3 - |5 - 3| = 1.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // Picks the shorter way round, giving a result above -180 and up to 180. From 10 to 350 the
    // wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic has zero slope at both ends, so motion starts and stops gently. t = 0.25 becomes
    // 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// A critically damped spring advanced by one time step. The velocity is state carried between
// calls, so the caller must keep one variable per smoothed value and pass it back unchanged.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial approximation of exp(-x), the decay over this step.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed. The working target is then moved to match, while
    // originalTarget stays for the overshoot test below.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // Output now equals originalTarget, so the quotient is 0 and the next step starts from
        // rest.
        velocity = (deltaTime > 0.0f) ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

// ---- vectors and colour --------------------------------------------------------------------
Vector2 Vector2::normalized() const {
    const float m = magnitude();
    // Vectors this short have no reliable direction, so they give zero instead of a division by
    // almost nothing.
    return m > 1e-5f ? *this / m : zero();
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
    const Vector2 d = target - current;
    const float dist = d.magnitude();
    // The separate zero test matters for a negative maxDistance, where the first test fails and
    // the division below would be by zero. From (0, 0) to (3, 4) with distance 1 the result is
    // (0.6, 0.8).
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    const Vector3 d = target - current;
    const float dist = d.magnitude();
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

// ---- Quaternion ----------------------------------------------------------------------------
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    // An axis too short to normalize comes back as zero and means no rotation. Other axes may have
    // any length.
    if (n.sqrMagnitude() == 0.0f) return identity();
    // Quaternions store half the angle: 90 degrees gives sine and cosine of 45, both about 0.707.
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z, then x, then y: q = qy * qx * qz.
    const Quaternion qx = AngleAxis(xDeg, Vector3::right());
    const Quaternion qy = AngleAxis(yDeg, Vector3::up());
    const Quaternion qz = AngleAxis(zDeg, Vector3::forward());
    return qy * qx * qz;
}

// The order matters: a * b rotates by b first, then by a.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Valid for unit quaternions only; with another length the result is no longer a pure rotation.
Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    const Vector3 q{x, y, z};
    const Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::normalized() const {
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

static float WrapDegrees(float d) {
    // fmod keeps the sign of its input, so -370 becomes -10 here and 350 after the next line.
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    // Tiny negatives that rounded to 360 read as 0.
    if (d > 359.9999f && d < 360.0001f) d = 0.0f;
    return d;
}

// The result describes the same rotation but not always the angles given to Euler. asin keeps x
// within 90 degrees of zero, so Euler(100, 0, 0) reads back as about (80, 180, 180).
Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // R[1][2] = 2(yz - wx) = -sin(ex)
    const float sinX = Mathf::Clamp(-2.0f * (yz - wx), -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put everything in y.
        ex = std::asin(sinX);
        // With x at 90 degrees, y and z turn about the same line and only their combination can be
        // recovered: Euler(90, 30, 10) reads back as about (90, 20, 0).
        ey = std::atan2(-2.0f * (xz - wy), 1.0f - 2.0f * (yy + zz));
        ez = 0.0f;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (xz + wy), 1.0f - 2.0f * (xx + yy));
        ez = std::atan2(2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz));
    }
    return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. Negating b when the dot product is negative makes the blend
    // take the shorter arc.
    if (cosTheta < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // For nearly equal inputs sin(theta) approaches 0 and the weights below would divide by it. A
    // straight blend is close enough there, but it cuts inside the unit sphere and so needs
    // normalizing.
    if (cosTheta > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    const float theta = std::acos(cosTheta);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // atan2 of the relative rotation stays precise for small angles, where acos of a dot product does not.
    const Quaternion d = a.Inverse() * b;
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The absolute value treats q and -q alike, which keeps the result between 0 and 180.
    return 2.0f * std::atan2(s, std::fabs(d.w)) * Mathf::Rad2Deg;
}

// ---- Matrix4x4 -----------------------------------------------------------------------------
Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    // Only the translation entries are written, so this relies on a default Matrix4x4 being the
    // identity; Scale and Ortho do too.
    Matrix4x4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Expects a unit quaternion; nothing here normalizes it.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - w * z);
    r.at(0, 2) = 2 * (x * z + w * y);
    r.at(1, 0) = 2 * (x * y + w * z);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - w * x);
    r.at(2, 0) = 2 * (x * z - w * y);
    r.at(2, 1) = 2 * (y * z + w * x);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals Translate * Rotate * Scale without two full products: points
        // are scaled first, then rotated, then moved.
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Maps the box to -1..1 on each axis. With l = 0 and r = 1152, x = 288 lands on -0.5. Z is
// negated: z = -n goes to -1 and z = -f to 1. Opposite bounds must differ, or the divisions are by
// zero.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 o;
    o.at(0, 0) = 2.0f / (r - l);
    o.at(1, 1) = 2.0f / (t - b);
    o.at(2, 2) = -2.0f / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    // The product is built in a separate matrix, because each entry needs the old values of both
    // inputs.
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    }
    return r;
}

// Ignores the bottom row and does no perspective divide, so it suits affine matrices.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation, as directions and offsets must not move with the origin.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion of the full 4x4 (column-major storage, same formulas as row-major).
    const float* a = m;
    // Holds the transposed cofactors; dividing them by the determinant gives the inverse.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors just computed. For Scale(2, 2, 2) the determinant is 8 and inv[0] is 4,
    // so the first entry becomes 0.5.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix without a usable determinant yields the default matrix instead of infinities or
    // NaN.
    if (det == 0.0f || !std::isfinite(det)) return r;
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

}  // namespace gf
