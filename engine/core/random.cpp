#include "engine/core/random.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

float Random::range(float min, float max) {
    if (min > max) std::swap(min, max);
    if (min == max) return min;
    // nextafter makes the upper end reachable: the range is closed on both sides.
    std::uniform_real_distribution<float> dist(
        min, std::nextafter(max, std::numeric_limits<float>::max()));
    float v = dist(engine_);
    return v > max ? max : v;
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(engine_);
}

}  // namespace engine
