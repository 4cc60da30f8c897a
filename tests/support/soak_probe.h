#pragma once
// Watches a long run of the executable's own session in process (app::runSession's frame
// observer) and reads what should stay flat: the process's resident memory and heap, the store's
// write-ahead log, the floating-text pool, the SDK event streams' subscriptions, the world's
// objects, routines and delayed calls, and the warning and error lines of the log. Shared by the
// soak benchmark (bench/soak.cpp) and its bounded test (tests/app/soak_run_test.cpp).
//
//   pacerun_test::SoakProbe probe(options.dataDir);
//   app::runSession(options, [&](engine::World& world, long) {
//       probe.afterFrame(world);
//       if (due) std::puts(pacerun_test::formatSample(probe.sample(world), "1h").c_str());
//   });
//
// The subscription counts are checked against what the ad hub's rules predict from the SDK
// traffic the simulators recorded (services.jsonl): a show-side handler is added by every show
// and all of its subscriptions go with the next event of its kind, the load side is subscribed
// once per load, the rewarded handlers once for the run. A count that drifts from the
// prediction is a leaked (or lost) handler.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace pacerun_test {

// A warning or error line the run is designed to write: its exact text, or its beginning when the
// rest is an SDK's error text.
struct ExpectedLine {
    engine::LogLevel level;
    std::string text;
    bool prefix = false;
    bool matches(engine::LogLevel lineLevel, const std::string& line) const;
};
// The error lines the game writes by design while the simulated SDKs do what the scenario makes
// them do: the ad hub's banner reports (every paid impression and click of a banner), and the
// second network's failed loads and shows, each followed by the SDK's error text.
std::vector<ExpectedLine> designedLogLines();

struct StreamCount {
    std::string name;  // "interstitial.clicked", ...
    std::size_t subscribed = 0;
    std::size_t predicted = 0;
};

struct LogTally {
    engine::LogLevel level;
    std::string text;
    long count = 0;
    bool expected = false;
};

struct SoakSample {
    double gameSeconds = 0;
    long frames = 0;
    double peakRssMB = 0;  // VmHWM
    double rssMB = 0;  // VmRSS: RssAnon (heap, stacks) + RssFile (code and mapped files) + RssShmem
    double rssAnonMB = 0;
    double rssFileMB = 0;
    double rssShmemMB = 0;   // SQLite's write-ahead log index among it
    double heapInUseMB = 0;  // malloc's bytes handed out (mallinfo2: uordblks + hblkhd)
    double heapArenaMB = 0;  // what malloc holds from the system (arena + hblkhd)
    std::uintmax_t walBytes = 0;
    std::uintmax_t walMaxBytes = 0;  // the largest size seen at any frame so far
    std::uintmax_t recordBytes = 0;  // services.jsonl: the SDK traffic, one line per call and event
    std::uintmax_t logBytes = 0;     // pacerun.log
    std::size_t poolIdle = 0;
    std::size_t poolActive = 0;
    std::size_t poolTotal = 0;         // idle + active: every text the pool made
    std::size_t poolPeakActive = 0;    // the most texts floating at once in any frame so far
    std::size_t poolInitial = 0;       // created in advance
    std::size_t poolPredictedMax = 0;  // see SoakProbe::predictedPoolMax
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t routines = 0;
    std::size_t delayedCalls = 0;
    std::size_t adNetworkLiveAds = 0;  // the second network's ad objects not yet freed
    std::vector<StreamCount> streams;
    long warningLines = 0;
    long errorLines = 0;
    long unexpectedLines = 0;

    std::size_t subscriptions() const;
    std::vector<StreamCount> offPrediction() const;
    // The pool made no text but those it had to: its initial ones, then one for every text
    // floating beyond them at the busiest frame, and never more than the components allow.
    bool poolAsPredicted() const;
};

class SoakProbe {
public:
    explicit SoakProbe(std::filesystem::path dataDir,
                       std::vector<ExpectedLine> expected = designedLogLines());

    // Every frame: the write-ahead log's size, the texts floating now, the log lines so far.
    void afterFrame(engine::World& world);
    // Reads everything; catches up with the traffic record first.
    SoakSample sample(engine::World& world);

    // Warning and error lines by text, most frequent first.
    std::vector<LogTally> logTally() const;
    // How many lines of the mediation SDK's traffic carried this name ("interstitial.show",
    // "banner.revenuePaid"), as of the last sample.
    long traffic(const std::string& name) const;

    // The most texts that can float at once: every source (the character's own earning, each run
    // machine) spawns one per interval and a text lives at most its longest rise and a frame.
    static std::size_t predictedPoolMax(engine::World& world);

private:
    void drainLog();
    void readRecords();
    void applyRecord(const std::string& type, const std::string& name);

    std::filesystem::path dataDir_;
    std::filesystem::path wal_;
    std::vector<ExpectedLine> expected_;
    engine::LogCapture capture_;
    std::map<std::pair<engine::LogLevel, std::string>, long> tally_;
    long framesSinceDrain_ = 0;
    long frames_ = 0;
    std::uintmax_t walMax_ = 0;
    std::size_t poolPeakActive_ = 0;
    std::size_t poolPredictedMax_ = 0;
    // The traffic record, read on from where the last sample stopped.
    std::ifstream records_;
    std::string partialLine_;
    std::map<std::string, std::size_t> predicted_;
    std::map<std::string, long> traffic_;
};

// Takes the ads panel's rewarded ad ("BONUS AD") at every other ad break where one is ready
// before the autoplay presser presses "WATCH AD", so a long run shows rewarded ads as well as
// interstitials (autoplay alone takes one rewarded ad a run).
class BonusAdTaker {
public:
    void afterFrame(engine::World& world);
    long breaks() const { return breaks_; }
    long taken() const { return taken_; }

private:
    bool panelUp_ = false;
    bool wanted_ = false;
    long breaks_ = 0;
    long taken_ = 0;
};

// One line: "soak <label> game_s=.. frames=.. rss_peak_MB=.. ..." and, indented below it, the
// subscriptions per stream (predicted in brackets where they differ) and the warning and error
// lines by text.
std::string formatSample(const SoakSample& sample, const std::string& label,
                         const std::vector<LogTally>& log);

}  // namespace pacerun_test
