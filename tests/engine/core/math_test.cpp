#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace {

using namespace engine;
using namespace engine::math;

TEST(Math, EulerConventions) {
    // Yaw 0 faces +z, yaw 90 faces +x, positive pitch tilts forward down.
    Vec3 f0 = forward(fromEuler(0, 0, 0));
    Vec3 f90 = forward(fromEuler(0, 90, 0));
    Vec3 down = forward(fromEuler(30, 0, 0));
    EXPECT_NEAR(f0.z, 1, 1e-6);
    EXPECT_NEAR(f90.x, 1, 1e-6);
    EXPECT_LT(down.y, -0.49f);
    for (float yaw : {0.0f, 45.0f, 179.0f, 270.0f, 359.5f})
        EXPECT_NEAR(eulerYaw(fromEuler(0, yaw, 0)), yaw, 1e-3);
    EXPECT_NEAR(eulerYaw(fromEuler(0, -90, 0)), 270.0f, 1e-3);
    Vec3 e = toEuler(fromEuler(20, 130, 10));
    EXPECT_NEAR(e.x, 20, 1e-3);
    EXPECT_NEAR(e.y, 130, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST(Math, LookRotationPointsForwardAndStaysUpright) {
    Quat q = lookRotation({1, 0, 1});
    Vec3 f = forward(q);
    EXPECT_NEAR(f.x, f.z, 1e-5);
    EXPECT_NEAR(up(q).y, 1, 1e-5);
    EXPECT_NEAR(eulerYaw(q), 45, 1e-3);
}

TEST(Math, SmoothDampFollowsTheCriticallyDampedFormulaAndNeverOvershoots) {
    float v = 0;
    // One step by hand: omega = 8, x = 0.8, decay = 1 / (1 + 0.8 + 0.3072 + 0.12032).
    float decay = 1.0f / (1.0f + 0.8f + 0.48f * 0.64f + 0.235f * 0.512f);
    float offset = 1.0f;
    float temp = (0 + 8 * offset) * 0.1f;
    float expected = 0 + (offset + temp) * decay;
    EXPECT_NEAR(smoothDamp(1, 0, v, 0.25f, 0.1f), expected, 1e-6);
    EXPECT_NEAR(v, (0 - 8 * temp) * decay, 1e-6);

    float value = 0;
    v = 0;
    for (int i = 0; i < 200; ++i) {
        value = smoothDamp(value, 1, v, 0.1f, 0.05f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(Math, AngleHelpersTurnTheShortWay) {
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    float v = 0;
    float a = smoothDampAngle(350, 10, v, 0.1f, kInfinity, 0.02f);
    EXPECT_GT(a, 350);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(moveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    Vec3 m = moveTowards(Vec3{0}, Vec3{3, 4, 0}, 1);
    EXPECT_NEAR(glm::length(m), 1, 1e-6);
    Quat s = slerp(fromEuler(0, 0, 0), fromEuler(0, 90, 0), 0.5f);
    EXPECT_NEAR(eulerYaw(s), 45, 1e-3);
}

}  // namespace
