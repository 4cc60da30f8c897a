/*
 * Turns a JSON scenario into a Scenario, checking each value on the way. loadScenario and
 * parseScenario fill a JsonReader from a file or a text and hand it to readScenario, which walks
 * the sections in turn. The small read helpers share one pattern: a missing value gives the
 * fallback, a wrong one reports an error on its field and gives the fallback too, so reading goes
 * on and later mistakes are reported as well. The verdict comes at the very end, when
 * reader.finish decides whether the filled Scenario is returned or dropped.
 */
#include "services/sim/scenario.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/data/json_reader.h"

namespace services::sim {
namespace {

using engine::data::describe;
using engine::data::Json;
using engine::data::JsonObject;
using engine::data::JsonReader;

// Shortest text that reads back as the same number ("0", "1.5", "31536000").
std::string numberText(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
    // no terminator, which is why the string is cut at result.ptr.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// A number in [minimum, maximum]; the fallback when missing or wrong.
double readNumber(const JsonObject& object, std::string_view field, double fallback, double minimum,
                  double maximum) {
    const Json* value = object.raw(field);
    if (!value) return fallback;
    // The finite test has to come before the bounds test below: NaN compares false with both
    // bounds and would pass as being in range.
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        object.error(field, "expected a number, got " + describe(*value));
        return fallback;
    }
    const double number = value->get<double>();
    if (number < minimum || number > maximum) {
        object.error(field, "expected a number from " + numberText(minimum) + " to " +
                                numberText(maximum) + ", got " + numberText(number));
        return fallback;
    }
    return number;
}

constexpr double kLongest = 86400.0 * 365;  // a year of game time: more is a typo

double readSeconds(const JsonObject& object, std::string_view field, double fallback) {
    return readNumber(object, field, fallback, 0.0, kLongest);
}
double readRate(const JsonObject& object, std::string_view field, double fallback) {
    return readNumber(object, field, fallback, 0.0, 1.0);
}

// A number, or [min, max] with min <= max, each in [minimum, maximum].
Range readRange(const JsonObject& object, std::string_view field, Range fallback, double minimum,
                double maximum) {
    const Json* value = object.raw(field);
    if (!value) return fallback;
    // Tests the type before calling get, so it can be used on array elements of any kind, such as
    // the text in [1, "2"].
    auto inBounds = [&](const Json& v) {
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= minimum &&
               v.get<double>() <= maximum;
    };
    const std::string expected = "expected a number or [min, max] with min <= max, each from " +
                                 numberText(minimum) + " to " + numberText(maximum) + ", got " +
                                 describe(*value);
    if (value->is_number()) {
        if (!inBounds(*value)) {
            object.error(field, expected);
            return fallback;
        }
        // A single number becomes a range of no width: 2 gives {2, 2}, so whoever draws from it
        // needs no special case.
        return {value->get<double>(), value->get<double>()};
    }
    // The order of the tests matters: the size is checked before the elements are indexed, and
    // both elements are known to be numbers before they are compared. [0.5, 1.5] and [1, 1] pass;
    // [3, 1], [1] and [1, 2, 3] are errors.
    if (!value->is_array() || value->size() != 2 || !inBounds((*value)[0]) ||
        !inBounds((*value)[1]) || (*value)[0].get<double>() > (*value)[1].get<double>()) {
        object.error(field, expected);
        return fallback;
    }
    return {(*value)[0].get<double>(), (*value)[1].get<double>()};
}

CallbackThread readThread(const JsonObject& object, std::string_view field,
                          CallbackThread fallback) {
    // getChoice works on texts, so the fallback is turned into its word and the answer back into
    // the enum. The two words must stay the same in both places.
    const std::string text = object.getChoice(
        field, fallback == CallbackThread::Main ? "main" : "worker", {"main", "worker"});
    return text == "main" ? CallbackThread::Main : CallbackThread::Worker;
}

// Decides which fields a format may have. Mediated kinds take networks, the others revenueMicros;
// banners take refreshSeconds in place of displayFailRate and showSeconds.
enum class FormatKind { Mediated, MediatedBanner, Network, NetworkBanner };

// Takes the defaults by value in script, overwrites what the JSON names and returns the result;
// without an object under the field the defaults come back as they were. A new field needs both a
// read below and an entry in the lists of the kinds that accept it.
FormatScript readFormat(const JsonObject& root, std::string_view field, FormatKind kind,
                        FormatScript script) {
    const JsonObject format = root.object(field);
    if (!format) return script;
    const bool mediated = kind == FormatKind::Mediated || kind == FormatKind::MediatedBanner;
    const bool banner = kind == FormatKind::MediatedBanner || kind == FormatKind::NetworkBanner;
    switch (kind) {
        case FormatKind::Mediated:
            format.allowOnly({"fillRate", "latency", "loadErrorCodes", "displayFailRate",
                              "clickRate", "showSeconds", "networks"});
            break;
        case FormatKind::MediatedBanner:
            format.allowOnly({"fillRate", "latency", "loadErrorCodes", "clickRate", "networks",
                              "refreshSeconds"});
            break;
        case FormatKind::Network:
            format.allowOnly({"fillRate", "latency", "loadErrorCodes", "displayFailRate",
                              "clickRate", "showSeconds", "revenueMicros"});
            break;
        case FormatKind::NetworkBanner:
            format.allowOnly({"fillRate", "latency", "loadErrorCodes", "clickRate", "revenueMicros",
                              "refreshSeconds"});
            break;
    }
    script.fillRate = readRate(format, "fillRate", script.fillRate);
    script.latency = readRange(format, "latency", script.latency, 0.0, kLongest);
    // A given list replaces the default codes as a whole; nothing is merged.
    if (format.has("loadErrorCodes"))
        script.loadErrorCodes = format.list<std::int32_t>("loadErrorCodes");
    // Read for banners as well, although their lists above leave out displayFailRate and
    // showSeconds: in a banner that keeps to its list these reads find nothing and the defaults
    // stay.
    script.displayFailRate = readRate(format, "displayFailRate", script.displayFailRate);
    script.clickRate = readRate(format, "clickRate", script.clickRate);
    script.showSeconds = readSeconds(format, "showSeconds", script.showSeconds);
    // The lower bound is 1 second rather than 0, so a script cannot ask for a banner that reloads
    // with no wait in between.
    if (banner)
        script.refreshSeconds =
            readNumber(format, "refreshSeconds", script.refreshSeconds, 1.0, kLongest);
    if (mediated && format.has("networks")) {
        // The given networks replace the default ones. Clearing first also lets the check after
        // the loop tell an empty list from a filled one.
        script.networks.clear();
        for (const JsonObject& entry : format.objects("networks", {.nameField = "name"})) {
            entry.allowOnly({"name", "weight", "revenue"});
            NetworkFill fill;
            fill.name = entry.require<std::string>("name", "");
            // The has test keeps this message to a name that is present but empty; a missing one
            // is left to require.
            if (entry.has("name") && fill.name.empty()) entry.error("name", "must not be empty");
            fill.weight = readNumber(entry, "weight", fill.weight, 0.0, 1e9);
            fill.revenue = readRange(entry, "revenue", fill.revenue, 0.0, 1000.0);
            script.networks.push_back(fill);
        }
        // Speaks up for an empty array and stays silent when the field is not an array at all,
        // which is a different mistake from having no networks.
        if (script.networks.empty() && format.raw("networks") && format.raw("networks")->is_array())
            format.error("networks", "needs at least one network");
    }
    if (!mediated)
        script.revenueMicros = readRange(format, "revenueMicros", script.revenueMicros, 0.0, 1e12);
    return script;
}

// Finds the status by comparing the name with toString of each value from 0 to 7, so there is no
// second table of names to keep in step. The match is exact, including case. The bound 7 must
// follow the enum, as must the check and the message in readDependencyStatus.
std::optional<DependencyStatus> dependencyStatusNamed(std::string_view name) {
    for (int i = 0; i <= 7; ++i) {
        const auto status = static_cast<DependencyStatus>(i);
        if (toString(status) == name) return status;
    }
    return std::nullopt;
}

DependencyStatus readDependencyStatus(const JsonObject& object, std::string_view field,
                                      DependencyStatus fallback) {
    const Json* value = object.raw(field);
    if (!value) return fallback;
    // The value is compared as a 64-bit integer before it is narrowed to int, so a huge number
    // cannot wrap round into the range 0 to 7.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0 &&
        value->get<std::int64_t>() <= 7)
        return static_cast<DependencyStatus>(value->get<int>());
    // An unknown name falls through to the error below, together with values of the wrong type and
    // integers outside 0 to 7.
    if (value->is_string())
        if (auto status = dependencyStatusNamed(value->get<std::string>())) return *status;
    object.error(field,
                 "expected 0 to 7 or one of Available, UnavailableDisabled, UnavailableInvalid, "
                 "UnavailableMissing, UnavailablePermission, UnavailableUpdateRequired, "
                 "UnavailableUpdating, UnavailableOther; got " +
                     describe(*value));
    return fallback;
}

// Any name other than the first two gives the local network, so the caller must limit the choices
// first, as readScenario does with getChoice.
engine::NetworkReachability reachabilityNamed(std::string_view name) {
    if (name == "none") return engine::NetworkReachability::NotReachable;
    if (name == "carrier") return engine::NetworkReachability::ViaCarrierDataNetwork;
    return engine::NetworkReachability::ViaLocalAreaNetwork;
}

// Sections are read without testing that they exist: one that is left out behaves like one without
// fields, and its defaults stay. Nothing returns early on an error, so a single run can report
// problems from several sections.
std::optional<Scenario> readScenario(JsonReader& reader) {
    const JsonObject root = reader.root();
    root.allowOnly({"seed", "mediation", "adNetwork", "analytics", "remoteConfig", "reachability"});
    Scenario scenario;
    if (const Json* seed = root.raw("seed")) {
        // Negative numbers and fractions are refused, while the full unsigned 64-bit range is
        // allowed. Without a seed the optional stays empty, which Simulators takes as the sign to
        // use the seed from its options.
        if (seed->is_number_unsigned())
            scenario.seed = seed->get<std::uint64_t>();
        else
            root.error("seed", "expected a whole number of 0 or more, got " + describe(*seed));
    }

    const JsonObject mediation = root.object("mediation");
    mediation.allowOnly({"initSeconds", "consentGeography", "countryCode", "interstitial",
                         "rewarded", "banner", "rewardOrder", "reward"});
    // A reference into the scenario, so the reads below write in place. Most pass the field's
    // present value as the fallback, which keeps those defaults in one place, the struct.
    MediationScript& m = scenario.mediation;
    m.initSeconds = readSeconds(mediation, "initSeconds", m.initSeconds);
    // Here the default is the word given to getChoice, not the one in MediationScript: the result
    // is assigned even when the field is missing. Changing the default means changing both. The
    // same holds for rewardOrder below.
    const std::string geography =
        mediation.getChoice("consentGeography", "other", {"unknown", "gdpr", "other"});
    m.geography = geography == "gdpr"      ? ConsentGeography::Gdpr
                  : geography == "unknown" ? ConsentGeography::Unknown
                                           : ConsentGeography::Other;
    m.countryCode = mediation.get<std::string>("countryCode", m.countryCode);
    m.interstitial = readFormat(mediation, "interstitial", FormatKind::Mediated, m.interstitial);
    m.rewarded = readFormat(mediation, "rewarded", FormatKind::Mediated, m.rewarded);
    m.banner = readFormat(mediation, "banner", FormatKind::MediatedBanner, m.banner);
    const std::string order = mediation.getChoice("rewardOrder", "beforeHidden",
                                                  {"beforeHidden", "afterHidden", "missing"});
    m.rewardOrder = order == "afterHidden" ? RewardOrder::AfterHidden
                    : order == "missing"   ? RewardOrder::Missing
                                           : RewardOrder::BeforeHidden;
    // Each part falls back by itself: a reward of {"amount": 5} keeps the label "coins".
    if (const JsonObject reward = mediation.object("reward")) {
        reward.allowOnly({"label", "amount"});
        m.reward.label = reward.get<std::string>("label", m.reward.label);
        m.reward.amount = reward.getAtLeast<std::int32_t>("amount", m.reward.amount, 0);
    }

    const JsonObject network = root.object("adNetwork");
    network.allowOnly({"initSeconds", "callbackThread", "appOpen", "interstitial", "banner"});
    NetworkScript& n = scenario.adNetwork;
    n.initSeconds = readSeconds(network, "initSeconds", n.initSeconds);
    n.callbackThread = readThread(network, "callbackThread", n.callbackThread);
    n.appOpen = readFormat(network, "appOpen", FormatKind::Network, n.appOpen);
    n.interstitial = readFormat(network, "interstitial", FormatKind::Network, n.interstitial);
    n.banner = readFormat(network, "banner", FormatKind::NetworkBanner, n.banner);

    const JsonObject analytics = root.object("analytics");
    analytics.allowOnly({"dependencyStatus", "dependencySeconds"});
    scenario.analytics.dependencyStatus =
        readDependencyStatus(analytics, "dependencyStatus", scenario.analytics.dependencyStatus);
    scenario.analytics.dependencySeconds =
        readSeconds(analytics, "dependencySeconds", scenario.analytics.dependencySeconds);

    const JsonObject remote = root.object("remoteConfig");
    remote.allowOnly({"serverValues", "fetch", "fetchLatency", "throttleSeconds",
                      "minimumFetchInterval", "completionThread"});
    RemoteConfigScript& r = scenario.remoteConfig;
    // A value of the wrong type is reported here, and the loop below is entered for an object
    // alone.
    if (const Json* values = remote.raw("serverValues"); values && !values->is_object())
        remote.error("serverValues", "expected an object of key: value, got " + describe(*values));
    if (const Json* values = remote.raw("serverValues"); values && values->is_object()) {
        // Values are kept as the text a server would hold: "abc" stays abc without quotes, true
        // becomes "true" and 5 becomes "5". Null, arrays and nested objects are errors, reported
        // under their own key, as in serverValues.key.
        for (const auto& [key, value] : values->items()) {
            if (value.is_string())
                r.serverValues[key] = value.get<std::string>();
            else if (value.is_boolean())
                r.serverValues[key] = value.get<bool>() ? "true" : "false";
            else if (value.is_number())
                r.serverValues[key] = value.dump();
            else
                remote.error("serverValues." + key,
                             "expected a text, true/false or a number, got " + describe(value));
        }
    }
    // Accepts one word or a list of them: "failure" gives one outcome, ["failure", "success"]
    // gives two in that order.
    if (const Json* fetch = remote.raw("fetch")) {
        auto outcomeOf = [](const Json& v) -> std::optional<FetchOutcome> {
            if (!v.is_string()) return std::nullopt;
            const std::string text = v.get<std::string>();
            if (text == "success") return FetchOutcome::Success;
            if (text == "failure") return FetchOutcome::Failure;
            if (text == "throttled") return FetchOutcome::Throttled;
            return std::nullopt;
        };
        std::vector<FetchOutcome> outcomes;
        const std::string expected = "expected \"success\", \"failure\" or \"throttled\", got ";
        // An empty array is kept out of this branch on purpose: it then fails outcomeOf, not being
        // a text, and ends in the error that asks for a non-empty array.
        if (fetch->is_array() && !fetch->empty()) {
            for (std::size_t i = 0; i < fetch->size(); ++i) {
                if (auto outcome = outcomeOf((*fetch)[i]))
                    outcomes.push_back(*outcome);
                else
                    remote.error("fetch[" + std::to_string(i) + "]",
                                 expected + describe((*fetch)[i]));
            }
        } else if (auto outcome = outcomeOf(*fetch)) {
            outcomes.push_back(*outcome);
        } else {
            remote.error("fetch", expected + describe(*fetch) +
                                      " (or a non-empty array of them, one per fetch)");
        }
        // When no entry could be read, the default stays, so the list of outcomes is not left
        // empty.
        if (!outcomes.empty()) r.fetchOutcomes = outcomes;
    }
    r.fetchLatency = readRange(remote, "fetchLatency", r.fetchLatency, 0.0, kLongest);
    r.throttleSeconds = readSeconds(remote, "throttleSeconds", r.throttleSeconds);
    r.minimumFetchInterval = readSeconds(remote, "minimumFetchInterval", r.minimumFetchInterval);
    r.completionThread = readThread(remote, "completionThread", r.completionThread);

    // Starts below the smallest allowed time, 0, so the first change passes the order check.
    double lastAt = -1;
    for (const JsonObject& change : root.objects("reachability", {.required = false})) {
        change.allowOnly({"at", "network"});
        ReachabilityChange c;
        if (!change.has("at")) change.error("at", "missing (seconds of game time)");
        c.at = readSeconds(change, "at", c.at);
        c.reachability =
            reachabilityNamed(change.getChoice("network", "lan", {"none", "carrier", "lan"}));
        if (!change.has("network")) change.error("network", "missing (none, carrier or lan)");
        // Equal times are allowed. The order matters because Simulators::applyReachability walks
        // the list with one index and stops at the first change that is not yet due; an earlier
        // one behind it would come late.
        if (c.at < lastAt) change.error("at", "must not be earlier than the change before it");
        lastAt = c.at;
        scenario.reachability.push_back(c);
    }

    // Must stay after the last read, so that errors from all the sections count. On failure the
    // scenario, with fallbacks in place of the wrong values, is thrown away.
    if (!reader.finish("simulator scenario")) return std::nullopt;
    return scenario;
}

}  // namespace

// The path names the source in messages. Both entry points just fill a reader and share
// readScenario, so a file and a text obey the same rules.
std::optional<Scenario> loadScenario(const std::filesystem::path& file) {
    JsonReader reader(file.string());
    reader.readFile(file);
    return readScenario(reader);
}

std::optional<Scenario> parseScenario(std::string_view text, const std::string& source) {
    JsonReader reader(source);
    reader.read(text);
    return readScenario(reader);
}

}  // namespace services::sim
