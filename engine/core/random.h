#pragma once
// Seedable uniform random numbers; one generator per world so runs replay from a seed.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x9e3779b97f4a7c15ull) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // Uniform over the closed range [min, max] (either order).
    float range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // Uniform in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
