#pragma once
// Conversions between the engine's glm types and Bullet's (engine/physics internals only).
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cmath>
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
    btMatrix3x3 out = m;
    for (int i = 0; i < 3; ++i) {
        const btVector3& row = m[i];
        const bool allNegative =
            std::signbit(row.x()) && std::signbit(row.y()) && std::signbit(row.z());
        for (int j = 0; j < 3; ++j)
            if (row[j] == 0) out[i][j] = allNegative ? -0.0f : 0.0f;
    }
    return out;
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
