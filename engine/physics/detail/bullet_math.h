#pragma once
// Conversions between the engine's glm types and Bullet's (engine/physics internals only).
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cstdint>

#include "engine/math/math.h"

namespace engine::physics::detail {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat{q.w(), q.x(), q.y(), q.z()};
}
inline btTransform toBt(const Vec3& position, const Quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

// m * identity as Bullet's matrix product works it out, bit for bit, without its 27 products:
// each entry is its row times a column of ones and zeros, summed in order. A non-zero entry comes
// out unchanged; a zero one is a sum of three signed zeros, negative only when every entry of
// its row carries a minus sign.
inline btMatrix3x3 timesIdentity(const btMatrix3x3& m) {
    float e[3][3];
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits[3];
        for (int j = 0; j < 3; ++j) bits[j] = std::bit_cast<std::uint32_t>(m[i][j]);
        const std::uint32_t zero = bits[0] & bits[1] & bits[2] & 0x80000000u;
        for (int j = 0; j < 3; ++j)
            e[i][j] = std::bit_cast<float>((bits[j] << 1) == 0 ? zero : bits[j]);
    }
    return btMatrix3x3(e[0][0], e[0][1], e[0][2], e[1][0], e[1][1], e[1][2], e[2][0], e[2][1],
                       e[2][2]);
}

// Whether m is the identity to the bit (off-diagonal zeros positive).
inline bool isIdentity(const btMatrix3x3& m) {
    const btMatrix3x3& identity = btMatrix3x3::getIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::bit_cast<std::uint32_t>(m[i][j]) !=
                std::bit_cast<std::uint32_t>(identity[i][j]))
                return false;
    return true;
}

}  // namespace engine::physics::detail
