// The progress manager saves three entries (level, points, speed) up to five times a second, on
// the main thread. This times one such save on the SQLite store as the main thread pays for it:
// two ints and a float set, then flush(), which hands them to the store's writing thread. Every
// repetition times a single save, so the aggregates over repetitions are per-save figures; p99 is
// the 99th percentile. The store lives in a fresh folder under the
// temporary directory (set TMPDIR to measure another disk); its background thread checkpoints
// while the benchmark runs, as it would in the game. A second benchmark commits back to back and
// reports the log's largest size and the slowest commits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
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

// Saves back to back, as fast as the main thread makes them (far faster than any game run): the
// writing thread merges what arrives while it commits, the sync thread keeps restarting the log,
// and the commits that meet a restart wait for its final sync (on the writing thread). Counters:
// the largest log seen, and the slowest save and the 99th percentile on the main thread.
void BM_StoreCommitsBackToBack(benchmark::State& state) {
    for (auto _ : state) {
        pacerun_test::TempDir dir("pacerun-store-bench");
        engine::log::setStderrEnabled(false);
        auto store = engine::SqliteStore::open(dir.path());
        engine::log::setStderrEnabled(true);
        if (dynamic_cast<engine::SqliteStore*>(store.get()) == nullptr) {
            state.SkipWithError("no SQLite store (see the log)");
            return;
        }
        const std::filesystem::path log = dir / "store.db-wal";
        std::uintmax_t largest = 0;
        std::vector<double> micros;
        const auto commits = static_cast<std::int32_t>(state.range(0));
        micros.reserve(static_cast<std::size_t>(commits));
        for (std::int32_t i = 1; i <= commits; ++i) {
            const auto start = std::chrono::steady_clock::now();
            store->setInt("GameManager.CurrentLevel", 1 + i / 1000);
            store->setInt("GameManager.CurrentPoints", i);
            store->setFloat("GameManager.CurrentSpeed", 2.5f + static_cast<float>(i % 7));
            store->flush();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(log, ec);
            if (!ec) largest = std::max(largest, size);
        }
        state.counters["log_max_MB"] = static_cast<double>(largest) / (1024.0 * 1024.0);
        state.counters["commit_max_us"] = *std::max_element(micros.begin(), micros.end());
        state.counters["commit_p99_us"] = percentile99(micros);
    }
}
BENCHMARK(BM_StoreCommitsBackToBack)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
