// The progress manager commits three entries (level, points, speed) up to five times a second,
// on the main thread. This times one such commit on the SQLite store: two ints and a float set,
// then flush(). Every repetition times a single commit, so the aggregates over repetitions are
// per-commit figures; p99 is the 99th percentile. The store lives in a fresh folder under the
// temporary directory (set TMPDIR to measure another disk); its background thread checkpoints
// while the benchmark runs, as it would in the game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/percentile.h"
#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace {

class BenchFolder {
public:
    BenchFolder() {
        engine::log::setStderrEnabled(false);
        store_ = engine::SqliteStore::open(dir_.path());
        engine::log::setStderrEnabled(true);
    }
    engine::KeyValueStore& store() { return *store_; }

private:
    pacerun_test::TempDir dir_{"pacerun-store-bench"};
    std::unique_ptr<engine::KeyValueStore> store_;  // closed before the folder goes
};

engine::KeyValueStore& benchStore() {
    static BenchFolder folder;
    return folder.store();
}

double percentile99(const std::vector<double>& samples) {
    return pacerun_bench::percentile(samples, 0.99);
}

void BM_StoreCommitThreeKeys(benchmark::State& state) {
    engine::KeyValueStore& store = benchStore();
    if (dynamic_cast<engine::SqliteStore*>(&store) == nullptr) {
        state.SkipWithError("no SQLite store (see the log)");
        return;
    }
    static std::int32_t points = 0;
    for (auto _ : state) {
        ++points;
        store.setInt("GameManager.CurrentLevel", 3 + points / 100);
        store.setInt("GameManager.CurrentPoints", points);
        store.setFloat("GameManager.CurrentSpeed", 2.5f + static_cast<float>(points % 7));
        store.flush();
    }
}
BENCHMARK(BM_StoreCommitThreeKeys)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3000)
    ->ComputeStatistics("p99", percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace
