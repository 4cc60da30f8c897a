/*
 * Measures a long session from inside its own process and compares the counts with what the
 * recorded traffic and the HUD's settings say they should be. Between samples only the cheap peaks
 * are followed: the write-ahead log's size and the number of floating texts, with the log captured
 * along the way and folded into a tally by text. A sample first drains that log and reads the
 * traffic record on from where it stopped, because the predicted subscriptions and line counts it
 * reports come from those two steps. The peaks, tally and predictions build up over the probe's
 * whole life, so a later sample includes all that came before. A separate helper presses the
 * rewarded-ad button at alternate ad breaks, and a formatter turns a sample into text.
 */
#include "tests/support/soak_probe.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/json_convert.h"
#include "engine/ui/button.h"
#include "game/hud/floating_billboard_text.h"
#include "game/hud/movement_text_pool.h"
#include "game/hud/ui_manager.h"
#include "game/monetisation/mediation_handler.h"
#include "game/player/third_person_controller.h"
#include "game/props/player_run_machine.h"
#include "services/sim/simulators.h"

namespace pacerun_test {
namespace {

// Bounds how long captured lines, Info ones included, pile up in memory before drainLog() folds
// them into the tally.
constexpr long kLogDrainFrames = 600;

// A field of /proc/self/status ("VmHWM:", "VmRSS:") in megabytes.
double statusMegabytes(const char* field) {
    // The kernel writes these fields in kB, and std::stod skips the blanks before the number and
    // stops at the unit: "VmRSS:   20480 kB" gives 20480 / 1024 = 20.0. A field that isn't found
    // gives 0.
    std::ifstream status("/proc/self/status");
    const std::string key = field;
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}

std::uintmax_t fileSize(const std::filesystem::path& path) {
    // The error_code overload keeps a file that doesn't exist yet from throwing; it counts as 0
    // bytes.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// A stream the traffic has not touched has no entry in `predicted` and is expected to have no
// subscribers, so a handler on it shows up as a difference.
template <class Stream>
void addStream(std::vector<StreamCount>& out, std::string name, const Stream& stream,
               const std::map<std::string, std::size_t>& predicted) {
    const auto found = predicted.find(name);
    out.push_back({name, stream.size(), found == predicted.end() ? 0 : found->second});
}

// The names built here must match the keys applyRecord() writes, such as "interstitial.hidden"; a
// key spelled differently would read as a prediction of 0.
void addFullscreen(std::vector<StreamCount>& out, const std::string& format,
                   const services::FullscreenAdEvents& events,
                   const std::map<std::string, std::size_t>& predicted) {
    addStream(out, format + ".loaded", events.loaded, predicted);
    addStream(out, format + ".loadFailed", events.loadFailed, predicted);
    addStream(out, format + ".displayed", events.displayed, predicted);
    addStream(out, format + ".displayFailed", events.displayFailed, predicted);
    addStream(out, format + ".clicked", events.clicked, predicted);
    addStream(out, format + ".hidden", events.hidden, predicted);
    addStream(out, format + ".revenuePaid", events.revenuePaid, predicted);
}

// Anything but Error reads as "warning", which relies on drainLog() having left the Info lines out
// of the tally.
const char* levelName(engine::LogLevel level) {
    return level == engine::LogLevel::Error ? "error" : "warning";
}

}  // namespace

std::vector<ExpectedLine> designedLogLines() {
    using engine::LogLevel;
    // The first four are compared whole, so the blank at their end counts. The last four are
    // prefixes, since the text after the colon varies.
    return {{LogLevel::Error, "TrackAdImpression BannerAd 1 "},
            {LogLevel::Error, "TrackAdImpression BannerAd 2 "},
            {LogLevel::Error, "TrackAdClick BannerAd 1 "},
            {LogLevel::Error, "TrackAdClick BannerAd 2 "},
            {LogLevel::Error, "App Open Ad failed to load: ", true},
            {LogLevel::Error, "App Open Ad failed to show: ", true},
            {LogLevel::Error, "Interstitial failed to load: ", true},
            {LogLevel::Error, "Interstitial failed to show: ", true}};
}

bool ExpectedLine::matches(engine::LogLevel lineLevel, const std::string& line) const {
    return lineLevel == level && (prefix ? line.rfind(text, 0) == 0 : line == text);
}

std::size_t SoakSample::subscriptions() const {
    std::size_t total = 0;
    for (const StreamCount& s : streams) total += s.subscribed;
    return total;
}

// Compares both ways: a stream with too few subscriptions is listed as well as one with too many.
std::vector<StreamCount> SoakSample::offPrediction() const {
    std::vector<StreamCount> off;
    for (const StreamCount& s : streams)
        if (s.subscribed != s.predicted) off.push_back(s);
    return off;
}

// With 10 texts made in advance and a peak of 13 afloat, the total must be 13; with a peak of 4 it
// must still be 10. A larger total means a text was made while an idle one could have been reused.
bool SoakSample::poolAsPredicted() const {
    return poolTotal == std::max(poolInitial, poolPeakActive) && poolTotal <= poolPredictedMax;
}

// wal_ is built from the member dataDir_, not from the parameter, which has been moved from by
// then. This needs dataDir_ to stay declared before wal_ in the class.
SoakProbe::SoakProbe(std::filesystem::path dataDir, std::vector<ExpectedLine> expected)
    : dataDir_(std::move(dataDir)),
      wal_(dataDir_ / "store.db-wal"),
      expected_(std::move(expected)) {}

// A source that spawns every `interval` seconds has at most floor(life / interval) + 1 texts
// alive: a life of 1.52 s at 0.5 s gives floor(3.04) + 1 = 4. The sum over the sources is raised
// to the initial pool size if that is larger. Without a HUD the answer is 0.
std::size_t SoakProbe::predictedPoolMax(engine::World& world) {
    const game::UIManager* hud = game::UIManager::Instance(world);
    if (!hud) return 0;
    const double longestLife = static_cast<double>(hud->floatDuration) +
                               std::abs(static_cast<double>(hud->randomDurationVariance)) +
                               static_cast<double>(world.time().deltaTime);
    std::size_t most = 0;
    const auto add = [&](float interval) {
        // The 0.01 s floor keeps a zero or negative interval from dividing by zero or giving a
        // negative count.
        most +=
            static_cast<std::size_t>(std::floor(longestLife / std::max(0.01, double(interval)))) +
            1;
    };
    for (const auto* player : world.findObjectsOfType<Pacekit::ThirdPersonController>(true))
        add(player->MoveTextSpawnInterval);
    for (const auto* machine : world.findObjectsOfType<game::PlayerRunMachine>(true))
        add(machine->MoveTextSpawnInterval);
    return std::max(most, static_cast<std::size_t>(std::max(0, hud->movementTextPoolSize)));
}

void SoakProbe::afterFrame(engine::World& world) {
    ++frames_;
    // Looked at every frame because the file can be larger between two samples than at either of
    // them.
    walMax_ = std::max(walMax_, fileSize(wal_));
    if (game::MovementTextPool::Instance(world))
        poolPeakActive_ = std::max(poolPeakActive_,
                                   world.enabledComponents<game::FloatingBillboardText>().size());
    if (++framesSinceDrain_ >= kLogDrainFrames) drainLog();
}

void SoakProbe::drainLog() {
    framesSinceDrain_ = 0;
    // Lines with the same level and text share one key, so the tally grows with the number of
    // different texts and not with the length of the run.
    for (engine::LogLine& line : capture_.take())
        if (line.level != engine::LogLevel::Info) ++tally_[{line.level, std::move(line.text)}];
}

void SoakProbe::readRecords() {
    // The record may not exist when the first sample is taken, so opening is tried again at each
    // call until it works.
    if (!records_.is_open()) {
        records_.open(dataDir_ / services::sim::Records::kFileName);
        if (!records_.is_open()) return;
    }
    // The previous call ended by hitting the end of the file, which leaves the stream's eof and
    // fail bits set. Without clearing them every later read would fail at once and new lines would
    // never be seen.
    records_.clear();
    char buffer[1 << 14];
    // The last read is usually short and sets the fail bit although it delivered bytes; the
    // gcount() test lets those through, and the next read, with none, ends the loop.
    while (records_.read(buffer, sizeof buffer) || records_.gcount() > 0) {
        partialLine_.append(buffer, static_cast<std::size_t>(records_.gcount()));
        std::size_t start = 0;
        for (std::size_t end; (end = partialLine_.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // A view into partialLine_, valid only until the erase after this loop.
            const std::string_view line(partialLine_.data() + start, end - start);
            // Only the mediation SDK's traffic moves the hub's subscriptions.
            if (line.find(R"("service":"mediation")") == std::string_view::npos) continue;
            // Parsing with exceptions off turns a malformed line into a discarded value, which the
            // next check skips. The same check makes sure both keys exist before they are indexed.
            const engine::data::Json json =
                engine::data::Json::parse(line.begin(), line.end(), nullptr, false);
            if (json.is_discarded() || !json.contains("type") || !json.contains("name")) continue;
            applyRecord(json["type"].get<std::string>(), json["name"].get<std::string>());
        }
        // Drops the finished lines and keeps the unfinished tail for the next chunk or the next
        // sample: after "a\nb\ncd", `start` is 4 and "cd" stays.
        partialLine_.erase(0, start);
    }
}

// The ad hub's subscription rules, applied to one line of the mediation SDK's traffic.
void SoakProbe::applyRecord(const std::string& type, const std::string& name) {
    // Counts calls and events alike, whether or not a rule below applies to the name.
    ++traffic_[name];
    auto& p = predicted_;
    const bool call = type == "call";
    if (call && name == "initializeSdk") {
        p["sdkInitialized"] = 1;  // kept for the run
    } else if (call && name == "interstitial.load") {
        // The load side is taken away and subscribed afresh before every load.
        for (const char* s : {"loaded", "loadFailed", "displayFailed"})
            p[std::string("interstitial.") + s] = 1;
    } else if (call && name == "interstitial.show") {
        // One more of each show-side handler at every show.
        for (const char* s : {"displayed", "clicked", "hidden", "revenuePaid"})
            ++p[std::string("interstitial.") + s];
    } else if (!call && name.rfind("interstitial.", 0) == 0) {
        // Each subscription of the event's handler runs once and removes one of its kind.
        p[name] = 0;
    } else if (name.rfind("rewarded.", 0) == 0) {
        // The rewarded handlers are subscribed once, before the first load, and stay.
        for (const char* s : {"loaded", "loadFailed", "displayed", "displayFailed", "clicked",
                              "hidden", "revenuePaid", "receivedReward"})
            p[std::string("rewarded.") + s] = std::string(s) == "displayed" ? 0 : 1;
    } else if (call && name == "banner.create") {
        // Each slot subscribes its loaded and failed handlers once, as it creates its banner.
        ++p["banner.loaded"];
        ++p["banner.loadFailed"];
    } else if (call && name == "banner.show") {
        // Shows add up until an event of the kind clears them: three shows and then one click
        // leave banner.clicked at 0 and banner.revenuePaid at 3.
        ++p["banner.clicked"];
        ++p["banner.revenuePaid"];
    } else if (!call && (name == "banner.clicked" || name == "banner.revenuePaid")) {
        p[name] = 0;
    }
}

SoakSample SoakProbe::sample(engine::World& world) {
    // Both catch-ups come before anything is read, so that the live subscriptions are set against
    // predictions made from the newest traffic and the tally holds the latest lines.
    drainLog();
    readRecords();
    SoakSample s;
    s.gameSeconds = world.time().time;
    s.frames = frames_;
    s.peakRssMB = statusMegabytes("VmHWM:");
    s.rssMB = statusMegabytes("VmRSS:");
    s.rssAnonMB = statusMegabytes("RssAnon:");
    s.rssFileMB = statusMegabytes("RssFile:");
    s.rssShmemMB = statusMegabytes("RssShmem:");
    const struct mallinfo2 heap = ::mallinfo2();
    // Large blocks that malloc maps on their own (hblkhd) are not part of the arena figures, so
    // they are added to both sums.
    s.heapInUseMB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    s.heapArenaMB = static_cast<double>(heap.arena + heap.hblkhd) / (1024.0 * 1024.0);
    s.walBytes = fileSize(wal_);
    // Keeps the maximum from falling below the size just read, whatever afterFrame() last saw.
    walMax_ = std::max(walMax_, s.walBytes);
    s.walMaxBytes = walMax_;
    s.recordBytes = fileSize(dataDir_ / services::sim::Records::kFileName);
    s.logBytes = fileSize(dataDir_ / "pacerun.log");

    if (const game::MovementTextPool* pool = game::MovementTextPool::Instance(world)) {
        s.poolIdle = pool->IdleCount();
        s.poolActive = world.enabledComponents<game::FloatingBillboardText>().size();
        s.poolTotal = s.poolIdle + s.poolActive;
    }
    poolPeakActive_ = std::max(poolPeakActive_, s.poolActive);
    s.poolPeakActive = poolPeakActive_;
    if (const game::UIManager* hud = game::UIManager::Instance(world))
        s.poolInitial = static_cast<std::size_t>(std::max(0, hud->movementTextPoolSize));
    // The prediction depends on the objects present and on this frame's length, while the peak
    // covers the whole run. Keeping the largest prediction sampled so far stops a later, quieter
    // scene from making an earlier peak look excessive.
    poolPredictedMax_ = std::max(poolPredictedMax_, predictedPoolMax(world));
    s.poolPredictedMax = poolPredictedMax_;

    s.objects = world.findObjectsOfType<engine::Transform>(true).size();
    s.components = world.findObjectsOfType<engine::Component>(true).size();
    s.routines = world.scheduler().runningCount();
    s.delayedCalls = world.scheduler().pendingCallCount();

    if (auto* sims = world.system<services::sim::Simulators>()) {
        s.adNetworkLiveAds = sims->adNetwork().liveAds();
        services::AdMediation& mediation = sims->mediation();
        addStream(s.streams, "sdkInitialized", mediation.sdkInitialized(), predicted_);
        addFullscreen(s.streams, "interstitial", mediation.interstitialEvents(), predicted_);
        addFullscreen(s.streams, "rewarded", mediation.rewardedEvents(), predicted_);
        // Only rewarded ads have this stream, so it is added apart from the seven that
        // addFullscreen() handles for both formats.
        addStream(s.streams, "rewarded.receivedReward", mediation.rewardedEvents().receivedReward,
                  predicted_);
        const services::BannerAdEvents& banners = mediation.bannerEvents();
        addStream(s.streams, "banner.loaded", banners.loaded, predicted_);
        addStream(s.streams, "banner.loadFailed", banners.loadFailed, predicted_);
        addStream(s.streams, "banner.clicked", banners.clicked, predicted_);
        addStream(s.streams, "banner.revenuePaid", banners.revenuePaid, predicted_);
    }
    // The tally is never reset, so these line counts are totals since the probe was made.
    for (const LogTally& line : logTally()) {
        (line.level == engine::LogLevel::Error ? s.errorLines : s.warningLines) += line.count;
        if (!line.expected) s.unexpectedLines += line.count;
    }
    return s;
}

long SoakProbe::traffic(const std::string& name) const {
    // Uses find() because operator[] would insert an entry and can't be called in a const method;
    // a name never seen gives 0.
    const auto found = traffic_.find(name);
    return found == traffic_.end() ? 0 : found->second;
}

std::vector<LogTally> SoakProbe::logTally() const {
    std::vector<LogTally> out;
    for (const auto& [key, count] : tally_) {
        const bool expected = std::any_of(expected_.begin(), expected_.end(), [&](const auto& e) {
            return e.matches(key.first, key.second);
        });
        out.push_back({key.first, key.second, count, expected});
    }
    // The stable sort leaves equal counts in the map's order, by level and then text, so the same
    // tally always prints the same way.
    std::stable_sort(out.begin(), out.end(),
                     [](const LogTally& a, const LogTally& b) { return a.count > b.count; });
    return out;
}

void BonusAdTaker::afterFrame(engine::World& world) {
    const bool up = world.find("AdsPanel") != nullptr;
    // A break is counted only on the frame the panel appears, not on each frame it stays up. The
    // first break is left alone, the second is wanted, the third left alone, and so on.
    if (up && !panelUp_) wanted_ = ++breaks_ % 2 == 0;
    panelUp_ = up;
    // `wanted_` stays set through these early returns, so the attempt is repeated each frame until
    // the ad is ready or the panel goes.
    if (!up || !wanted_ || world.find("SimulatedFullScreenAd")) return;
    game::MediationHandler* hub = game::MediationHandler::Instance(world);
    if (!hub || !hub->IsRewardedAdReady()) return;
    if (engine::GameObject* button = world.find("RewardedButton"))
        if (auto* click = button->getComponent<engine::ui::Button>(); click && click->click()) {
            // Cleared only once click() reports success; a refused click is tried again on the
            // next frame.
            wanted_ = false;
            ++taken_;
        }
}

std::string formatSample(const SoakSample& s, const std::string& label,
                         const std::vector<LogTally>& log) {
    // snprintf cuts the head off at 1023 characters if a label is very long; the parts of
    // unbounded length, streams and log lines, are appended to the string instead.
    char head[1024];
    std::snprintf(
        head, sizeof head,
        "soak %s game_s=%.0f frames=%ld rss_peak_MB=%.2f rss_MB=%.2f rss_anon_MB=%.2f "
        "rss_file_MB=%.2f rss_shmem_MB=%.2f heap_in_use_MB=%.2f "
        "heap_held_MB=%.2f wal_KB=%.0f wal_max_KB=%.0f records_KB=%.0f log_KB=%.0f "
        "pool_total=%zu pool_idle=%zu "
        "pool_active=%zu pool_peak_active=%zu pool_predicted_max=%zu objects=%zu components=%zu "
        "routines=%zu delayed_calls=%zu ad_network_live_ads=%zu subscriptions=%zu "
        "warnings=%ld errors=%ld unexpected=%ld",
        label.c_str(), s.gameSeconds, s.frames, s.peakRssMB, s.rssMB, s.rssAnonMB, s.rssFileMB,
        s.rssShmemMB, s.heapInUseMB, s.heapArenaMB, static_cast<double>(s.walBytes) / 1024.0,
        static_cast<double>(s.walMaxBytes) / 1024.0, static_cast<double>(s.recordBytes) / 1024.0,
        static_cast<double>(s.logBytes) / 1024.0, s.poolTotal, s.poolIdle, s.poolActive,
        s.poolPeakActive, s.poolPredictedMax, s.objects, s.components, s.routines, s.delayedCalls,
        s.adNetworkLiveAds, s.subscriptions(), s.warningLines, s.errorLines, s.unexpectedLines);
    std::string out = head;
    out += "\n  subscriptions:";
    for (const StreamCount& stream : s.streams) {
        out += " " + stream.name + "=" + std::to_string(stream.subscribed);
        if (stream.subscribed != stream.predicted)
            out += "(predicted " + std::to_string(stream.predicted) + ")";
    }
    for (const LogTally& line : log)
        out += std::string("\n  ") + levelName(line.level) + " x" + std::to_string(line.count) +
               (line.expected ? " (expected) \"" : " (UNEXPECTED) \"") + line.text + "\"";
    return out;
}

}  // namespace pacerun_test
