#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
float wrap360(float degrees) {
    // A tiny negative angle such as -1e-6 rounds to exactly 360 when a turn is added, so that end
    // value is folded to 0.
    float w = repeat(degrees, 360.0f);
    return w >= 360.0f ? 0.0f : w;
}
}  // namespace

// glm::angleAxis without the sine and cosine of a zero angle: sin(+-0) is +-0 and cos(0) is 1,
// so the result is the same to the bit. Most bones of a pose turn about one or two axes only.
static Quat axisRotation(float angle, const Vec3& axis) {
    if (angle == 0) return Quat(1.0f, axis * (angle * 0.5f));
    return glm::angleAxis(angle, axis);
}

Quat fromEuler(const Vec3& e) {
    Quat yaw = axisRotation(e.y * kDeg, kUp);
    Quat pitch = axisRotation(e.x * kDeg, kRight);
    Quat roll = axisRotation(e.z * kDeg, kForward);
    return yaw * pitch * roll;
}

Vec3 toEuler(const Quat& q) {
    // For R = Ry * Rx * Rz: m12 = -sin(pitch), m02 / m22 give yaw, m10 / m11 give roll (m_rc is
    // row r, column c; glm stores columns first).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float m12 = m[2][1];
    float pitch, yaw, roll;
    // Within about 0.26 degrees of vertical, both arguments of the yaw and roll atan2 calls shrink
    // towards zero and rounding would decide the angles.
    if (std::abs(m12) < 0.99999f) {
        pitch = std::asin(-m12);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: fold roll into yaw
        pitch = m12 < 0 ? 1.5707963f : -1.5707963f;
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {wrap360(pitch / kDeg), wrap360(yaw / kDeg), wrap360(roll / kDeg)};
}

float eulerYaw(const Quat& q) {
    return toEuler(q).y;
}

// The basis (x, y, z) of the rotation, then glm::quat_cast of the matrix with those columns,
// written out on the basis itself: the same operations in the same order, so the same bits,
// without building the matrix, and x's length worked out once for the test and the
// normalisation (glm::normalize is x * (1 / sqrt(dot(x, x)))).
Quat lookRotation(const Vec3& fwd, const Vec3& upHint) {
    const float len = std::sqrt(glm::dot(fwd, fwd));
    if (len < 1e-6f) return Quat{1, 0, 0, 0};
    const Vec3 z = fwd / len;
    Vec3 x = glm::cross(upHint, z);
    float xLength = std::sqrt(glm::dot(x, x));
    if (xLength < 1e-6f) {
        x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kForward, z);
        xLength = std::sqrt(glm::dot(x, x));
    }
    x = x * (1.0f / xLength);
    const Vec3 y = glm::cross(z, x);

    const float fourWSquaredMinus1 = x.x + y.y + z.z;
    const float fourXSquaredMinus1 = x.x - y.y - z.z;
    const float fourYSquaredMinus1 = y.y - x.x - z.z;
    const float fourZSquaredMinus1 = z.z - x.x - y.y;
    int biggestIndex = 0;
    float fourBiggestSquaredMinus1 = fourWSquaredMinus1;
    if (fourXSquaredMinus1 > fourBiggestSquaredMinus1) {
        fourBiggestSquaredMinus1 = fourXSquaredMinus1;
        biggestIndex = 1;
    }
    if (fourYSquaredMinus1 > fourBiggestSquaredMinus1) {
        fourBiggestSquaredMinus1 = fourYSquaredMinus1;
        biggestIndex = 2;
    }
    if (fourZSquaredMinus1 > fourBiggestSquaredMinus1) {
        fourBiggestSquaredMinus1 = fourZSquaredMinus1;
        biggestIndex = 3;
    }
    const float biggest = std::sqrt(fourBiggestSquaredMinus1 + 1.0f) * 0.5f;
    const float mult = 0.25f / biggest;
    Quat q;
    switch (biggestIndex) {
        case 0:
            q = Quat(biggest, (y.z - z.y) * mult, (z.x - x.z) * mult, (x.y - y.x) * mult);
            break;
        case 1:
            q = Quat((y.z - z.y) * mult, biggest, (x.y + y.x) * mult, (z.x + x.z) * mult);
            break;
        case 2:
            q = Quat((z.x - x.z) * mult, (x.y + y.x) * mult, biggest, (y.z + z.y) * mult);
            break;
        default:
            q = Quat((x.y - y.x) * mult, (z.x + x.z) * mult, (y.z + z.y) * mult, biggest);
            break;
    }
    return glm::normalize(q);
}

float angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cap at 1 keeps a rounded-up
    // dot product from making acos return NaN.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) / kDeg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float total = angle(from, to);
    if (total <= 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; a limit beyond the remaining angle lands
    // on the target.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / total));
}

float repeat(float t, float length) {
    // floor rounds down for negatives too: repeat(-30, 360) is -30 + 360 = 330.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes
    // -20.
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters for a negative maxDistance, where the division below would otherwise
    // be by zero.
    if (dist <= maxDistance || dist == 0.0f) return target;
    return current + d / dist * maxDistance;
}

Vec3 normalizedOrZero(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3{0};
}

Vec2 clampMagnitude(const Vec2& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength ? v / len * maxLength : v;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float offset = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    offset = std::clamp(offset, -maxChange, maxChange);
    // Beyond maxChange the spring aims at a nearer, substitute target, which is why the real one
    // was saved for the overshoot test.
    target = current - offset;
    float temp = (velocity + omega * offset) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (offset + temp) * decay;
    // Never overshoot: land on the target and stop.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        velocity = 0.0f;
    }
    return result;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    // The target is restated relative to current, so 350 towards 10 aims at 370. The result is not
    // wrapped and may leave 0 to 360.
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime) {
    // Each axis is its own spring and can land, zeroing its part of the velocity, before the
    // others.
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace engine::math
