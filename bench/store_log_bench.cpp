// The store's write-ahead log over a long headless run: the executable's own session (autoplay,
// fixed 1/60 s frames) for 10 game hours, as fast as the machine runs it (about two minutes
// here, a commit every 0.7 ms of real time). A second thread reads the log's size every
// millisecond. Counters: the largest log seen, the process's peak resident memory and the
// run's real time. The data folder is a fresh one under the temporary directory (set TMPDIR to
// measure another disk).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

// The process's peak resident set (VmHWM) in megabytes.
double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void BM_HeadlessRunWriteAheadLog(benchmark::State& state) {
    for (auto _ : state) {
        pacerun_test::TempDir dir("pacerun-store-log-bench");
        app::RunOptions options;
        options.headless = true;
        options.autoplay = true;
        options.quiet = true;
        options.seconds = static_cast<double>(state.range(0));
        options.dataDir = dir / "data";
        options.contentDir = PACERUN_CONTENT_DIR;

        const std::filesystem::path log = options.dataDir / "store.db-wal";
        std::atomic<std::uintmax_t> largest{0};
        int status = 0;
        {
            std::jthread watcher([&](std::stop_token stop) {
                while (!stop.stop_requested()) {
                    std::error_code ec;
                    const std::uintmax_t size = std::filesystem::file_size(log, ec);
                    if (!ec && size > largest.load()) largest = size;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            status = app::runSession(options);
        }
        engine::log::setFile({});
        engine::log::setStderrEnabled(true);
        if (status != 0) state.SkipWithError("the headless run failed (see its log)");
        state.counters["log_max_MB"] = static_cast<double>(largest.load()) / (1024.0 * 1024.0);
        state.counters["rss_peak_MB"] = peakResidentMegabytes();
    }
}
BENCHMARK(BM_HeadlessRunWriteAheadLog)
    ->Arg(10 * 3600)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
