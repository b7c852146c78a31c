/*
 * The larger vector, quaternion, colour and scalar routines, with glm doing the quaternion work.
 * Angles go in and out in degrees and are turned into radians only inside. Vectors too short to
 * have a direction give a zero vector, a zero angle or the identity rotation. The stepping
 * functions build on the measuring ones: RotateTowards needs Angle, and MoveTowardsAngle needs
 * DeltaAngle, which in turn needs Repeat.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

// (3, 4) has length 5 and gives (0.6, 0.8). At 1e-5 or shorter the direction is mostly rounding
// noise, so the result is zero.
Vector2 Vector2::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
// Compares squares, so the root is taken only when shortening: (6, 8) with a limit of 5 has 100 >
// 25 and is scaled by 5/10 to (3, 4).
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vector3 Vector3::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    // Returns the target itself, so repeated steps arrive exactly and do not overshoot. The zero
    // test keeps a negative maxDelta from dividing by zero.
    if (dist <= maxDelta || dist == 0) return target;
    return current + d / dist * maxDelta;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength && sq > 0) return v * (maxLength / std::sqrt(sq));
    return v;
}
// Dividing by the squared length means n need not be a unit vector: (3, 4, 0) onto (2, 0, 0) gives
// 6/4 = 1.5 times n, which is (3, 0, 0). With a near-zero n the result is zero, so ProjectOnPlane
// returns v unchanged.
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    float sq = Dot(n, n);
    if (sq < Mathf::Epsilon) return zero();
    return n * (Dot(v, n) / sq);
}
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
Vector3 Vector3::Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Vector3::Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

// The axis decides the sign: from +X to +Y is 90 about +Z and -90 about -Z. When the cross product
// has no part along the axis, the angle stays positive.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float angle = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    return s < 0 ? -angle : angle;
}

// ---- Quaternion -------------------------------------------------------------

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // eulerAngles takes a rotation apart in the same order, so the two must change together.
    glm::quat qx = glm::angleAxis(xDeg * Mathf::Deg2Rad, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(yDeg * Mathf::Deg2Rad, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(zDeg * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
    // Z is applied first, then X, then Y.
    return Quaternion(qy * qx * qz);
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    // glm expects a unit axis, and a zero axis names no rotation.
    if (n == Vector3::zero()) return identity();
    return Quaternion(glm::angleAxis(deg * Mathf::Deg2Rad, n.glm()));
}

// Builds right, up and forward as matrix columns, so the result turns +Z onto forward. The given
// up need be neither unit length nor perpendicular; it only picks the roll.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // The helper axis depends on how steep forward is: looking straight up, f.y is 1, so
    // Vector3::up() would be parallel again and forward() is used.
    if (r == Vector3::zero()) {
        // forward parallel to up: any right vector perpendicular to forward will do
        r = Vector3::Cross(std::abs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f).normalized();
        if (r == Vector3::zero()) r = Vector3::right();
    }
    // Already unit length, as f and r are perpendicular unit vectors.
    Vector3 u = Vector3::Cross(f, r);
    glm::mat3 m(r.glm(), u.glm(), f.glm());
    return Quaternion(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    return Quaternion(glm::rotation(a.glm(), b.glm()));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return Quaternion(glm::slerp(a.glm(), b.glm(), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    glm::quat qa = a.glm(), qb = b.glm();
    // q and -q are the same rotation; flipping one keeps the blend on the shorter way round.
    if (glm::dot(qa, qb) < 0) qb = -qb;
    return Quaternion(glm::normalize(qa * (1 - t) + qb * t));
}

// The absolute value treats q and -q as equal. The dot product is the cosine of half the angle,
// hence the doubling: 0.7071 gives 45, so 90 degrees. Near 1 it returns exactly 0, which
// RotateTowards tests for.
float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::min(std::abs(Dot(a.normalized(), b.normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0) return to;
    // Turns the step into a fraction: 30 degrees of a 90 degree gap gives t = 1/3. The cap at 1
    // stops it passing the target.
    float t = std::min(1.0f, maxDegrees / angle);
    return Quaternion(glm::slerp(from.glm(), to.glm(), t));
}

Quaternion Quaternion::Inverse(Quaternion q) { return Quaternion(glm::inverse(q.glm())); }

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

// fmod keeps the sign, so -30 becomes 330. A tiny negative plus 360 can round to 360 itself, which
// the last test brings back to 0.
static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 Quaternion::eulerAngles() const {
    // R = Ry * Rx * Rz; R(1,2) = -sin(x), R(0,2)/R(2,2) give y, R(1,0)/R(1,1) give z.
    glm::mat3 m = glm::mat3_cast(glm::normalize(glm()));
    // glm stores columns first, so the indices are swapped here to read like the formulas above.
    auto R = [&](int row, int col) { return m[col][row]; };
    float sx = Mathf::Clamp(-R(1, 2), -1.0f, 1.0f);
    float ex, ey, ez;
    // With x near 90 or -90 degrees, y and z turn about the same line and cannot be told apart.
    // The other branch puts the whole turn into y and sets z to 0.
    if (std::abs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(R(0, 2), R(2, 2));
        ez = std::atan2(R(1, 0), R(1, 1));
    } else {
        ex = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
        ey = std::atan2(-R(2, 0), R(0, 0));
        ez = 0;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

// The right-hand rotation is applied first: (a * b) * v equals a * (b * v).
Quaternion Quaternion::operator*(Quaternion o) const { return Quaternion(glm() * o.glm()); }
Vector3 Quaternion::operator*(Vector3 v) const { return Vector3(glm() * v.glm()); }

// ---- Color ------------------------------------------------------------------

bool Color::TryParseHtml(const std::string& text, Color& out) {
    // Takes six digits, or eight with alpha. On failure `out` is left untouched.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Checked up front because strtol would also accept signs and spaces.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // In "#FF8000", byte(3) reads "80", which is 128.
    auto byte = [&](size_t i) { return static_cast<int>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16)); };
    out = FromBytes(byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 255);
    return true;
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---- Mathf ------------------------------------------------------------------

namespace Mathf {

// Works for a falling range too: from 10 to 0, the value 2.5 gives 0.75.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// floor rounds down, so negatives wrap upwards: -30 with length 360 gives 330. The clamp catches
// rounding just outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// Runs up, then back down: 7 with length 5 gives 5 - |7 - 5| = 3.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    return length - std::abs(t - length);
}

// The shorter way round, signed: 350 to 10 gives 20, and 10 to 350 gives 340 - 360 = -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta rather than target, so 350 towards 10 by 5 gives 355 instead of
    // going back down through 180.
    return MoveTowards(current, current + delta, maxDelta);
}

// The curve is flat at both ends: t = 0.25 becomes 0.15625.
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Eases towards the target like a damped spring. The caller must keep `velocity` between calls, as
// each step reads and updates it; e approximates exp(-x).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance is what limits the speed. The target is then moved to match, and the
    // real one is kept in originalTo for the check below.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True once the step has passed the real target: going from 9.9 to 10 and reaching 10.2 snaps
    // to 10 with velocity 0.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

// The tolerance grows with the values, so 1000000 and 1000000.5 match (limit 1); the Epsilon term
// takes over near zero.
bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), Epsilon * 8);
}

namespace {
// a float beyond an int (a modder's 3e38, an infinity) is held at the int's ends; NaN is 0
int ToIntSaturated(float whole) {
    if (std::isnan(whole)) return 0;
    // 2147483648 is the first float past the largest int, while -2147483648 still fits, hence >=
    // here and < below. Casting a value outside the range is undefined.
    if (whole >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (whole < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}
} // namespace

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float v) { return ToIntSaturated(std::nearbyint(v)); }
float Round(float v) { return std::nearbyint(v); }
int CeilToInt(float v) { return ToIntSaturated(std::ceil(v)); }
int FloorToInt(float v) { return ToIntSaturated(std::floor(v)); }
// Zero counts as positive, so the result is never 0.
float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

} // namespace Mathf
} // namespace engine
