// The simulator scenario reader on any text: it never crashes, and a scenario it accepts has
// rates between 0 and 1, ordered non-negative ranges and reachability changes in time order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/sim/scenario.h"

namespace {

using services::sim::FormatScript;
using services::sim::Range;

void requireRate(double rate) {
    // Written as a negated range test so that NaN aborts too: comparisons with NaN are false, and
    // "rate < 0 || rate > 1" would let it pass.
    if (!(rate >= 0 && rate <= 1)) std::abort();
}
void requireRange(const Range& range) {
    // The finiteness tests come first because NaN would slip through both comparisons, and so
    // would an infinite max. Equal ends are allowed: 0 to 0 passes, 5 to 3 aborts.
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.min < 0 ||
        range.min > range.max)
        std::abort();
}
void requireSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) std::abort();
}
void requireFormat(const FormatScript& format) {
    requireRate(format.fillRate);
    requireRate(format.displayFailRate);
    requireRate(format.clickRate);
    requireRange(format.latency);
    requireRange(format.revenueMicros);
    requireSeconds(format.showSeconds);
    requireSeconds(format.refreshSeconds);
    for (const auto& network : format.networks) {
        // Unlike a rate, a weight has no upper limit here, and zero is accepted.
        if (!std::isfinite(network.weight) || network.weight < 0) std::abort();
        requireRange(network.revenue);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input bytes carry no terminating null, so the length has to travel with the view.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto scenario = services::sim::parseScenario(text, "fuzz/scenario.json");
    // Rejecting the text is a normal result; only an accepted scenario has to meet the checks
    // below.
    if (!scenario) return 0;
    for (const FormatScript* format :
         {&scenario->mediation.interstitial, &scenario->mediation.rewarded,
          &scenario->mediation.banner, &scenario->adNetwork.appOpen,
          &scenario->adNetwork.interstitial, &scenario->adNetwork.banner})
        requireFormat(*format);
    requireSeconds(scenario->mediation.initSeconds);
    requireSeconds(scenario->adNetwork.initSeconds);
    requireSeconds(scenario->analytics.dependencySeconds);
    requireRange(scenario->remoteConfig.fetchLatency);
    requireSeconds(scenario->remoteConfig.throttleSeconds);
    requireSeconds(scenario->remoteConfig.minimumFetchInterval);
    if (scenario->remoteConfig.fetchOutcomes.empty()) std::abort();
    double last = 0;
    for (const auto& change : scenario->reachability) {
        // Runs before the order test: a NaN time would compare as not earlier, then become last
        // and disable the next comparison.
        requireSeconds(change.at);
        // Equal times are in order: 2, 2, 5 passes, while 2, 5, 4 aborts at the 4.
        if (change.at < last) std::abort();
        last = change.at;
    }
    return 0;
}
