/*
 * Supplies the small value types that the rest of the runtime computes with, plus scalar helpers
 * in Mathf. The types hold plain floats and share no state, so a copy is independent of its
 * source. Binary operators return new values, while the compound ones change the left side and
 * return it for chaining. Vector2 widens to Vector3 implicitly; the step between these types and
 * glm is always spelled out, through glm() one way and an explicit constructor the other.
 */
#pragma once
// Vector, quaternion and colour types of the runtime, on glm.
//
// Coordinates: x right, y up, z forward. A positive turn about +y turns +z
// toward +x; Euler angles are in degrees and applied Z first, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

// A pair of floats that starts at (0, 0). Dividing by a scalar does no zero check, so the caller
// must rule out a zero divisor if the result has to be finite.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared; the other side must then be squared
    // too. For (3, 4) this is 25 where magnitude() is 5, so a limit of 6 is tested as 25 < 36.
    float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the floats exactly, with no tolerance: results that differ by one rounding step are
    // unequal, and a vector holding a NaN does not even equal itself.
    constexpr bool operator==(const Vector2&) const = default;

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
};
// Lets the scalar stand on the left, which a member operator cannot do.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Deliberately not explicit: a Vector2 can be passed wherever a Vector3 is expected and lands
    // on the z = 0 plane.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr explicit Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
    // The method shares its name with the glm namespace. That works because the lookup of a name
    // before :: ignores functions, so glm::vec3 still finds the namespace inside this class.
    constexpr glm::vec3 glm() const { return {x, y, z}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// unit vector, or zero for a vector too short to normalise
    Vector3 normalized() const;
    // One NaN or infinite component is enough to make this false.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    // Index 0 is x, 1 is y and every other value reads z, so 3 or -1 gives z as well; callers keep
    // to 0..2.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Same mapping as the const version, but returns a reference so that v[1] = 5 writes y.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters: swapping them flips the sign. Cross(up, forward) works
    // out as x = 1*1 - 0*0 = 1 with y and z 0, which is right(). Parallel vectors, or a zero one,
    // give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component. There is no operator* for two vectors, so a product has
    // to be named as Scale, Dot or Cross.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    // Goes past the ends when t lies outside 0..1: from 0 to 10, t = 1.5 gives 15 and t = -0.5
    // gives -5. At t = 1 rounding can leave the result slightly off b.
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 Min(Vector3 a, Vector3 b);
    static Vector3 Max(Vector3 a, Vector3 b);
    /// unsigned angle in degrees, 0..180
    static float Angle(Vector3 from, Vector3 to);
    /// angle in degrees from `from` to `to`, positive when the turn is clockwise
    /// looking down `axis` (so about +y, +z toward +x is positive)
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Carries four values with exact comparison and no arithmetic. Here w starts at 0, unlike in
// Quaternion, where it starts at 1.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vector4&) const = default;
};

// Rotation stored as x, y, z, w. The default w of 1 makes a default-constructed value the identity
// rather than an all-zero quaternion, which is no rotation.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    // The glm constructor is given w first, while this struct's own takes it last. Passing the
    // four in the same order to both would yield a different rotation.
    glm::quat glm() const { return glm::quat(w, x, y, z); }

    static constexpr Quaternion identity() { return {}; }

    /// degrees, applied Z, then X, then Y
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    // Each component is the angle about the axis of the same name; the vector is not a direction.
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    /// rotation whose forward (+z) is `forward` and whose up leans toward `up`
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static Quaternion Inverse(Quaternion q);
    /// angle in degrees between two rotations
    static float Angle(Quaternion a, Quaternion b);
    // For unit quaternions this is the cosine of half the angle between them: identity against 90
    // degrees about y gives 0.7071, the cosine of 45. The sign can be negative for near-equal
    // rotations, since q and -q turn a vector the same way.
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    /// Euler angles in degrees, each in [0, 360)
    Vector3 eulerAngles() const;
    Quaternion normalized() const;
    bool IsFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
    }

    Quaternion operator*(Quaternion o) const;
    Vector3 operator*(Vector3 v) const;
    // Compares components, not rotations: q and -q rotate alike but are unequal here.
    constexpr bool operator==(const Quaternion&) const = default;
};

// Channels are floats with 1 as full intensity, and alpha defaults to opaque. The constructor and
// operators do not clamp, so values above 1 or below 0 are kept.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // The green and blue values are 235/255 and 4/255, so this is not the pure (1, 1, 0).
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    /// from 0..255 channels, or "#RRGGBB" / "#RRGGBBAA"
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // The float divisor avoids integer division, which would turn 128 into 0. A channel of 51
        // becomes 0.2; one beyond 255 is not clamped, so 510 becomes 2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static bool TryParseHtml(const std::string& text, Color& out);
    static Color Lerp(Color a, Color b, float t);

    // Alpha is scaled along with the colour: white() * 0.5f is half transparent, not an opaque
    // grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is added too, so the sum of two opaque colours has an alpha of 2.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

/// Scalar helpers in the usual game-engine form.
namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal positive float, not the rounding step near 1: adding it to 1 leaves 1
// unchanged. It suits a test against zero, not a tolerance between ordinary values.
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = INFINITY;

// Expects lo <= hi. The lower bound is tested first, so Clamp(5, 10, 0) gives 10. A NaN fails both
// comparisons and comes back unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A call that mixes the types, such as Clamp(1, 0.0f, 1.0f), is ambiguous between the two
// overloads and does not compile.
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Holds t to 0..1, so the result stays between the ends: Lerp(10, 20, 1.5f) gives 20 where
// LerpUnclamped gives 25.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
/// shortest difference between two angles in degrees, in (-180, 180]
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float maxDelta);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
/// equal within a relative tolerance fit for single precision
bool Approximately(float a, float b);
/// nearest integer, halves to even (2.5 -> 2, 3.5 -> 4); beyond an int it is held at
/// the int's ends, NaN gives 0 (also for CeilToInt and FloorToInt)
int RoundToInt(float v);
float Round(float v);
int CeilToInt(float v);
int FloorToInt(float v);
float Sign(float v);
} // namespace Mathf

} // namespace engine
