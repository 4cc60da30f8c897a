// ToCompactString runs every frame for the HUD and on every earning tick; this measures one call
// over a spread of magnitudes (plain, K to T, rounding carries, negative, extremes).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <limits>

#include "game/progression/number_format_utility.h"

namespace {

constexpr std::array<std::int64_t, 16> kValues{
    0,
    7,
    -999,
    1005,
    1500,
    12345,
    99950,
    999999,
    1234567,
    -2340000,
    2147483647,
    1000000000000,
    1000000000000000,
    std::numeric_limits<std::int64_t>::max(),
    std::numeric_limits<std::int64_t>::min(),
    245000,
};

void BM_ToCompactStringSpread(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::NumberFormatUtility::ToCompactString(kValues[i]));
        i = (i + 1) % kValues.size();
    }
}
BENCHMARK(BM_ToCompactStringSpread);

// The HUD's typical case: a points count in the thousands.
void BM_ToCompactStringThousands(benchmark::State& state) {
    std::int64_t value = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::NumberFormatUtility::ToCompactString(value));
        value = value < 999999 ? value + 7 : 1000;
    }
}
BENCHMARK(BM_ToCompactStringThousands);

}  // namespace
