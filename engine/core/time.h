#pragma once
// Game clocks. Scaled time stops at a time scale of 0; unscaled ("real") time does not.
// Totals are doubles so long sessions keep millisecond precision.

namespace engine {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  // physics step, in scaled seconds
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    float timeScale = 1.0f;
    float deltaTime = 0.0f;          // scaled frame time
    float unscaledDeltaTime = 0.0f;  // clamped real frame time
    double time = 0.0;               // scaled seconds since start
    double unscaledTime = 0.0;       // real seconds since start (sum of frame times)
    long frameCount = 0;
    int targetFrameRate = -1;  // -1: platform default

    // Advances by one frame of the given real duration (clamped to kMaximumDeltaTime).
    void advance(float realFrameSeconds) {
        float real = realFrameSeconds < 0 ? 0 : realFrameSeconds;
        if (real > kMaximumDeltaTime) real = kMaximumDeltaTime;
        unscaledDeltaTime = real;
        deltaTime = real * (timeScale < 0 ? 0 : timeScale);
        time += deltaTime;
        unscaledTime += real;
        ++frameCount;
    }
};

}  // namespace engine
