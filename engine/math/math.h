#pragma once
// Vectors, rotations and smoothing in the game's conventions, on glm.
//
// Metres, seconds, degrees, y up. Euler angles are (pitch about x, yaw about y, roll about z),
// applied roll first, then pitch, then yaw (rotation = yaw * pitch * roll). Yaw 0 faces +z and a
// heading h points along (sin h, 0, cos h): positive yaw turns from +z towards +x. Positive pitch
// tilts the forward axis down. The renderer mirrors x so that +x shows on the right of a camera
// that looks along +z, as the game's controls expect.
#include <cstring>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kInfinity = 3.402823466e+38f;
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees: x pitch, y yaw, z roll.
Quat fromEuler(const Vec3& eulerDegrees);
inline Quat fromEuler(float pitch, float yaw, float roll) {
    return fromEuler(Vec3{pitch, yaw, roll});
}
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 toEuler(const Quat& rotation);
// The rotation's Euler yaw in [0, 360).
float eulerYaw(const Quat& rotation);

inline Vec3 forward(const Quat& q) {
    return q * kForward;
}
inline Vec3 right(const Quat& q) {
    return q * kRight;
}
inline Vec3 up(const Quat& q) {
    return q * kUp;
}

// Rotation whose forward (+z) axis points along `forward` and whose up axis lies in the plane of
// forward and `up`. Identity for a zero forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Rotation that turns `from` towards `to` by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angle(const Quat& a, const Quat& b);  // degrees between two rotations

float repeat(float t, float length);            // t wrapped into [0, length)
float deltaAngle(float current, float target);  // shortest signed turn, in (-180, 180]
// Equal as stored, not as compared: +0 and -0 (or two NaNs) can lead to different results, so a
// kept result may stand in for a computation only when its inputs have the same bits.
template <class T>
bool sameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline Quat slerp(const Quat& from, const Quat& to, float t) {  // t clamped to [0, 1]
    return glm::slerp(from, to, clamp01(t));
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
inline float sqrMagnitude(const Vec2& v) {
    return glm::dot(v, v);
}
inline float sqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}
// Normalised copy, or zero when the length is at most 1e-5.
Vec3 normalizedOrZero(const Vec3& v);
Vec2 clampMagnitude(const Vec2& v, float maxLength);

// Critically damped smoothing of a value towards a target (the usual "smooth damp" spring):
// omega = 2 / smoothTime, x = omega * dt, decay = 1 / (1 + x + 0.48x^2 + 0.235x^3); the result
// never overshoots the target (it lands on it and the velocity becomes 0). `velocity` carries the
// spring's state between calls. The change per call is limited to maxSpeed * smoothTime.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
inline float smoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
    return smoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}
// The same for angles in degrees, turning the shorter way round.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime);

}  // namespace math
}  // namespace engine
