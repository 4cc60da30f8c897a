// The shortcut for a product with the identity must give Bullet's own product to the bit, signed
// zeros included (a yaw-only rotation is full of them, and they reach the velocities' bits).
#include "engine/physics/detail/bullet_math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using engine::physics::detail::isIdentity;
using engine::physics::detail::timesIdentity;

bool sameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::bit_cast<std::uint32_t>(a[i][j]) != std::bit_cast<std::uint32_t>(b[i][j]))
                return false;
    return true;
}

TEST(BulletMath, TimesIdentityIsBulletsProductToTheBit) {
    std::vector<btQuaternion> turns;
    // Every combination of signed zeros and halves: rotations about the axes and diagonals, and
    // the signs of zero they leave in the matrix.
    const float parts[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
    for (float x : parts)
        for (float y : parts)
            for (float z : parts)
                for (float w : parts)
                    if (x * x + y * y + z * z + w * w > 0) turns.emplace_back(x, y, z, w);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        // Yaw only (zeros in x and z, with either sign) and any turn.
        const float sx = i % 2 ? -0.0f : 0.0f, sz = i % 3 ? -0.0f : 0.0f;
        turns.emplace_back(sx, unit(rng), sz, unit(rng));
        turns.emplace_back(unit(rng), unit(rng), unit(rng), unit(rng));
    }
    for (const btQuaternion& q : turns) {
        const btMatrix3x3 m(q);
        ASSERT_TRUE(sameBits(timesIdentity(m), m * btMatrix3x3::getIdentity()))
            << q.x() << " " << q.y() << " " << q.z() << " " << q.w();
    }
}

TEST(BulletMath, OnlyTheExactIdentityCountsAsOne) {
    EXPECT_TRUE(isIdentity(btMatrix3x3::getIdentity()));
    btMatrix3x3 negativeZero = btMatrix3x3::getIdentity();
    negativeZero[0][1] = -0.0f;
    EXPECT_FALSE(isIdentity(negativeZero));
    EXPECT_FALSE(isIdentity(btMatrix3x3(btQuaternion(btVector3(0, 1, 0), 1e-6f))));
}

}  // namespace
