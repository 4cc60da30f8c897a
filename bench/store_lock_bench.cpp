// A headless run while another program holds a write lock on its store.db, against the same run
// without: the executable's own session (autoplay, fixed 1/60 s frames, 60 game seconds, an award
// about every 0.2 s), as fast as the machine runs it. The foreign program's connection opens a
// write transaction on the database before the run starts and keeps it to the end, so no commit
// of the run can land. Counters: the run's real time, the mean frame time, and the exit status
// (1 when the run ended with unsaved progress). Argument: 1 with the foreign lock, 0 without.
// The data folder is a fresh one under the temporary directory (set TMPDIR to measure another
// disk).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/foreign_write_lock.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kGameSeconds = 60;
constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_HeadlessRunUnderForeignWriteLock(benchmark::State& state) {
    for (auto _ : state) {
        pacerun_test::TempDir dir("pacerun-store-lock-bench");
        app::RunOptions options;
        options.headless = true;
        options.autoplay = true;
        options.quiet = true;
        options.seconds = kGameSeconds;
        options.dataDir = dir / "data";
        options.contentDir = PACERUN_CONTENT_DIR;
        // The database exists (empty) before the foreign program opens it.
        engine::log::setStderrEnabled(false);
        engine::SqliteStore::open(options.dataDir).reset();
        std::optional<pacerun_test::ForeignWriteLock> foreign;
        if (state.range(0) != 0) {
            foreign.emplace(options.dataDir / "store.db");
            if (!foreign->held()) {
                state.SkipWithError(("the foreign write lock failed: " + foreign->error()).c_str());
                return;
            }
        }
        const auto start = std::chrono::steady_clock::now();
        const int status = app::runSession(options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        foreign.reset();
        engine::log::setFile({});
        engine::log::setStderrEnabled(true);
        state.SetIterationTime(took.count());
        state.counters["run_s"] = took.count();
        state.counters["frame_mean_us"] = took.count() * 1e6 / (kGameSeconds / kFrameSeconds);
        state.counters["exit_status"] = status;
    }
}
BENCHMARK(BM_HeadlessRunUnderForeignWriteLock)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
