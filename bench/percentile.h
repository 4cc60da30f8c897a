#pragma once
// Nearest-rank percentile of benchmark samples (fraction 0.5 is the median, 0.99 the p99).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pacerun_bench {

inline double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace pacerun_bench
