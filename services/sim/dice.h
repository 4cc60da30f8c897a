#pragma once
// A simulator's own random numbers, seeded from the scenario (or the run's seed), so the same
// seed gives the same fills, latencies and revenues. Each simulator holds its own, so one
// service's draws never shift another's. Safe from any thread.
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "services/sim/scenario.h"

namespace services::sim {

class Dice {
public:
    // `stream` tells the simulators apart under one seed.
    Dice(std::uint64_t seed, std::uint64_t stream)
        : engine_(seed * 0x9E3779B97F4A7C15ull + stream) {}

    double uniform(Range range) {
        if (range.max <= range.min) return range.min;
        std::lock_guard lock(mutex_);
        return std::uniform_real_distribution<double>(range.min, range.max)(engine_);
    }
    // True with the given chance; 0 never draws, 1 always holds.
    bool chance(double probability) {
        if (probability <= 0) return false;
        if (probability >= 1) return true;
        std::lock_guard lock(mutex_);
        return std::uniform_real_distribution<double>(0.0, 1.0)(engine_) < probability;
    }
    // An index drawn by weight; 0 for an empty or all-zero list.
    std::size_t pickWeighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w > 0 ? w : 0;
        if (total <= 0) return 0;
        double at = uniform({0.0, total});
        for (std::size_t i = 0; i < weights.size(); ++i) {
            at -= weights[i] > 0 ? weights[i] : 0;
            if (at < 0) return i;
        }
        return weights.size() - 1;
    }
    template <class T>
    T pick(const std::vector<T>& items, T fallback) {
        if (items.empty()) return fallback;
        std::lock_guard lock(mutex_);
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(engine_)];
    }

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace services::sim
