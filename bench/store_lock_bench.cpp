// A headless run while another program holds a write lock on its store.db, against the same run
// without: the executable's own session (autoplay, fixed 1/60 s frames, 60 game seconds, an award
// about every 0.2 s), as fast as the machine runs it. The foreign program's connection opens a
// write transaction on the database before the run starts and keeps it to the end, so no commit
// of the run can land. The frames are timed apart from the end of the run (which may wait for
// the last commit): the session logs the wall clock's end right after its last frame, and a
// watcher thread notes when that line appears. Counters: the frames' mean time, the time the
// frames took, the end's wait, and the exit status (1 when the run ended with unsaved progress).
// Argument: 1 with the foreign lock, 0 without. The data folder is a fresh one under the
// temporary directory (set TMPDIR to measure another disk).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/foreign_write_lock.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGameSeconds = 60;
constexpr double kFrames = kGameSeconds * 60;

void BM_HeadlessRunUnderForeignWriteLock(benchmark::State& state) {
    for (auto _ : state) {
        pacerun_test::TempDir dir("pacerun-store-lock-bench");
        app::RunOptions options;
        options.headless = true;
        options.autoplay = true;
        options.quiet = true;
        options.seconds = kGameSeconds;
        options.now = std::chrono::sys_seconds{std::chrono::seconds{1777627800}};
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
        engine::LogCapture log;
        const auto start = Clock::now();
        std::atomic<Clock::rep> framesEnded{0};
        int status = 0;
        {
            std::jthread watcher([&](std::stop_token stop) {
                while (!stop.stop_requested() && framesEnded.load() == 0) {
                    if (log.countContaining("Wall clock at the end of the run") > 0)
                        framesEnded = (Clock::now() - start).count();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            status = app::runSession(options);
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        const std::chrono::duration<double> frames = Clock::duration(framesEnded.load());
        foreign.reset();
        engine::log::setFile({});
        engine::log::setStderrEnabled(true);
        state.SetIterationTime(took.count());
        state.counters["frame_mean_us"] = frames.count() * 1e6 / kFrames;
        state.counters["frames_s"] = frames.count();
        state.counters["end_wait_s"] = took.count() - frames.count();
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
