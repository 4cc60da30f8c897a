#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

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
    // A 30 degree tilt gives y = -sin 30 = -0.5; the bound leaves a little room for rounding.
    EXPECT_LT(down.y, -0.49f);
    for (float yaw : {0.0f, 45.0f, 179.0f, 270.0f, 359.5f})
        EXPECT_NEAR(eulerYaw(fromEuler(0, yaw, 0)), yaw, 1e-3);
    // A negative yaw reads back as its positive equivalent: -90 + 360 = 270.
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

// lookRotation as the basis matrix and glm::quat_cast: the results the game's poses (and
// recorded runs) were built on.
Quat lookRotationThroughMatrix(const Vec3& fwd, const Vec3& upHint) {
    float len = glm::length(fwd);
    if (len < 1e-6f) return Quat{1, 0, 0, 0};
    Vec3 z = fwd / len;
    Vec3 x = glm::cross(upHint, z);
    if (glm::length(x) < 1e-6f) x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kForward, z);
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

bool sameBits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

TEST(Math, LookRotationGivesTheMatrixRoutesBits) {
    // Every branch of the matrix-to-rotation step (w, x, y or z largest), the axes with both
    // signs of zero, a forward along the up hint, a tiny forward, and a spread of directions
    // and up hints.
    std::vector<std::pair<Vec3, Vec3>> cases = {
        {{0, 0, 1}, kUp},        {{0, 0, -1}, kUp},      {{-0.0f, 0, -1}, kUp},
        {{1, 0, 0}, kUp},        {{-1, 0, 0}, kUp},      {{1, 0, -0.0f}, kUp},
        {{0, 1, 0}, kUp},        {{0, -1, 0}, kUp},      {{0, 0.95f, 0.1f}, kUp},
        {{1e-7f, 0, 0}, kUp},    {{0, 0, 0}, kUp},       {{3, -2, -7}, kUp},
        {{0, 0, 1}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {1, 0, 0}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int i = 0; i < 20000; ++i) {
        const Vec3 forward{component(random), i % 3 ? 0.0f : component(random), component(random)};
        const Vec3 up = i % 5 ? kUp : Vec3{component(random), component(random), component(random)};
        cases.emplace_back(forward * (i % 7 ? 1.0f : 40.0f), up);
    }
    int branchesSeen[4] = {};
    for (const auto& [forward, up] : cases) {
        const Quat expected = lookRotationThroughMatrix(forward, up);
        const Quat actual = lookRotation(forward, up);
        ASSERT_TRUE(sameBits(actual, expected))
            << "forward (" << forward.x << ", " << forward.y << ", " << forward.z << ") up ("
            << up.x << ", " << up.y << ", " << up.z << "): " << actual.w << " " << actual.x << " "
            << actual.y << " " << actual.z << " against " << expected.w << " " << expected.x << " "
            << expected.y << " " << expected.z;
        const Quat q = glm::normalize(expected);
        const float parts[4] = {std::abs(q.w), std::abs(q.x), std::abs(q.y), std::abs(q.z)};
        ++branchesSeen[std::max_element(parts, parts + 4) - parts];
    }
    for (int seen : branchesSeen) EXPECT_GT(seen, 0);
}

TEST(Math, SmoothDampMatchesAReferenceStep) {
    // From 1 towards 0 over 0.1 s with a smoothing time of 0.25 s, worked by hand: omega 8,
    // x 0.8, decay 1 / 2.22752; value 1.8 / 2.22752, velocity -6.4 / 2.22752.
    float velocity = 0;
    EXPECT_NEAR(smoothDamp(1, 0, velocity, 0.25f, 0.1f), 0.8080736f, 1e-6f);
    EXPECT_NEAR(velocity, -2.8731504f, 1e-5f);
}

TEST(Math, SmoothDampFollowsACriticallyDampedSpringAtAnyFrameRate) {
    // A critically damped spring released at rest covers 1 - (1 + 2k) / e^(2k) of the way in k
    // smoothing times: 0.594 after one, 0.908 after two, 0.997 after four.
    constexpr float kSmoothTime = 0.25f;
    struct Sample {
        int smoothTimes;
        float covered;
    };
    const Sample samples[] = {{1, 0.5939942f}, {2, 0.9084218f}, {4, 0.9969808f}};
    for (int framesPerSmoothTime : {30, 15, 5}) {  // 120, 60 and 20 frames per second
        SCOPED_TRACE(framesPerSmoothTime);
        const float dt = kSmoothTime / static_cast<float>(framesPerSmoothTime);
        float value = 0;
        float velocity = 0;
        // Not reset between samples: at 30 frames per smoothing time the samples are read after
        // 30, 60 and 120 frames of one continuous run.
        int frame = 0;
        for (const Sample& sample : samples) {
            for (; frame < sample.smoothTimes * framesPerSmoothTime; ++frame) {
                const float next = smoothDamp(value, 1, velocity, kSmoothTime, dt);
                ASSERT_GE(next, value) << "turned back at frame " << frame;
                ASSERT_LE(next, 1.0f) << "overshot at frame " << frame;
                value = next;
            }
            EXPECT_NEAR(value, sample.covered, 2e-3f) << sample.smoothTimes << " smoothing times";
        }
        // Then it settles: float steps this close to the target round to nothing.
        for (int i = 0; i < 40 * framesPerSmoothTime; ++i)
            value = smoothDamp(value, 1, velocity, kSmoothTime, dt);
        EXPECT_NEAR(value, 1.0f, 1e-6f);
        EXPECT_LE(value, 1.0f);
    }
}

TEST(Math, SmoothDampNeverPassesTheTarget) {
    struct Case {
        const char* name;
        float velocity, smoothTime, dt;
    };
    // The first case has a single frame of 20 smoothing times. In the second the starting speed
    // alone would cover 50 * 0.1 = 5 units where 1 is left.
    const Case cases[] = {
        {"a frame far longer than the smoothing time", 0, 0.05f, 1.0f},
        {"already rushing towards the target", -50, 0.25f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float velocity = c.velocity;
        const float value = smoothDamp(1, 0, velocity, c.smoothTime, c.dt);
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 0.01f);
        if (value == 0.0f) {
            EXPECT_EQ(velocity, 0.0f) << "landed on the target but kept moving";
        }
    }
}

TEST(Math, AngleHelpersTurnTheShortWay) {
    // 10 - 350 = -340, and a full turn more gives the short way, 20.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    float v = 0;
    float a = smoothDampAngle(350, 10, v, 0.1f, kInfinity, 0.02f);
    // Heads up towards 370, the same direction as 10, instead of back through 180.
    EXPECT_GT(a, 350);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(moveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    // The target is 5 away, so a step of 1 ends at (0.6, 0.8, 0).
    Vec3 m = moveTowards(Vec3{0}, Vec3{3, 4, 0}, 1);
    EXPECT_NEAR(glm::length(m), 1, 1e-6);
    Quat s = slerp(fromEuler(0, 0, 0), fromEuler(0, 90, 0), 0.5f);
    EXPECT_NEAR(eulerYaw(s), 45, 1e-3);
}

}  // namespace
