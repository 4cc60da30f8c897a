#pragma once
// The script of the local SDK simulators: how each service behaves in a run. The default,
// content/scenario.json, is a realistic one (most loads fill within a second or two, revenue in
// the usual ranges, the second network's callbacks on a worker thread); tests and --scenario FILE
// script their own. Every field is optional and has the default given here; a field of the
// wrong type or out of range is an error naming the file, the entry and the field, and a run
// does not start on a scenario with errors.
//
// Times are seconds of game time; rates are chances from 0 to 1; a range [min, max] is drawn
// uniformly (a single number means exactly that value). Mediated revenue is in USD per
// impression, the second network's in micros (millionths of the currency unit).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/device.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "services/sim/delivery.h"

namespace services::sim {

struct Range {
    double min = 0;
    double max = 0;
};

// A network that can fill a mediated ad, chosen by weight among those of its format.
struct NetworkFill {
    std::string name;
    double weight = 1;
    Range revenue{0.001, 0.01};  // USD per impression
};

struct FormatScript {
    double fillRate = 1;
    Range latency{0.5, 1.5};
    std::vector<int> loadErrorCodes;    // drawn for a load that does not fill
    double displayFailRate = 0;         // a show that fails to display
    double clickRate = 0;               // a shown ad that is clicked
    double showSeconds = 5;             // on screen, from displayed to hidden or closed
    std::vector<NetworkFill> networks;  // mediated formats only
    Range revenueMicros{500, 5000};     // second-network formats only
    double refreshSeconds = 30;         // banners: a loaded banner reloads after this
};

// Where the mediated rewarded ad's reward comes relative to its hidden event.
enum class RewardOrder { BeforeHidden, AfterHidden, Missing };

struct MediationScript {
    double initSeconds = 1.0;
    ConsentGeography geography = ConsentGeography::Other;
    std::string countryCode = "US";
    FormatScript interstitial;
    FormatScript rewarded;
    FormatScript banner;
    RewardOrder rewardOrder = RewardOrder::BeforeHidden;
    Reward reward{"coins", 1};
};

struct NetworkScript {
    double initSeconds = 0.5;
    CallbackThread callbackThread = CallbackThread::Worker;
    FormatScript appOpen;
    FormatScript interstitial;
    FormatScript banner;
};

struct AnalyticsScript {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencySeconds = 0.3;
};

enum class FetchOutcome { Success, Failure, Throttled };

struct RemoteConfigScript {
    std::map<std::string, std::string> serverValues;  // key → the text the server holds
    // One outcome per server contact, the last repeating.
    std::vector<FetchOutcome> fetchOutcomes{FetchOutcome::Success};
    Range fetchLatency{0.3, 0.8};
    double throttleSeconds = 3600;    // how long a throttled answer refuses fetching
    double minimumFetchInterval = 0;  // contacts closer than this are throttled
    CallbackThread completionThread = CallbackThread::Worker;
};

// The device's internet reachability from a time on (on top of --offline / --network).
struct ReachabilityChange {
    double at = 0;
    engine::NetworkReachability reachability = engine::NetworkReachability::ViaLocalAreaNetwork;
};

struct Scenario {
    std::optional<std::uint64_t> seed;  // the run's --seed when absent
    MediationScript mediation;
    NetworkScript adNetwork;
    AnalyticsScript analytics;
    RemoteConfigScript remoteConfig;
    std::vector<ReachabilityChange> reachability;  // in time order
};

// nullopt after logging every problem (file, entry and field).
std::optional<Scenario> loadScenario(const std::filesystem::path& file);
// The same from text (tests); `source` names it in messages.
std::optional<Scenario> parseScenario(std::string_view text, const std::string& source);

}  // namespace services::sim
