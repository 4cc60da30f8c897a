/*
 * Answers analytics and remote-configuration calls from a scenario script and writes the calls and
 * their outcomes to the shared records. Tasks are handed back unfinished and completed later by a
 * callback scheduled on the delivery queue. Fetched values wait apart from the active ones until
 * they are activated, and a lookup tries the active table first, then the defaults. One mutex
 * guards this state; activation and the fetches that get past the cache write it to the state
 * file, which the constructor reads back.
 */
#include "services/sim/analytics_sim.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/json_parse.h"

namespace services::sim {
namespace {

constexpr const char* kAnalytics = "analytics";
constexpr const char* kRemote = "remoteConfig";

// The state file stores these words and load() compares against the same spellings, so a word
// changed only here would make a saved status read back as pending.
const char* statusName(LastFetchStatus s) {
    switch (s) {
        case LastFetchStatus::Success:
            return "success";
        case LastFetchStatus::Failure:
            return "failure";
        case LastFetchStatus::Pending:
            break;
    }
    return "pending";
}
// load() recognises "throttled" and "error" by these spellings and turns other words into Invalid,
// so both places must change together.
const char* reasonName(FetchFailureReason r) {
    switch (r) {
        case FetchFailureReason::Throttled:
            return "throttled";
        case FetchFailureReason::Error:
            return "error";
        case FetchFailureReason::Invalid:
            break;
    }
    return "invalid";
}
const char* sourceName(ValueSource s) {
    switch (s) {
        case ValueSource::RemoteValue:
            return "remote";
        case ValueSource::DefaultValue:
            return "default";
        case ValueSource::StaticValue:
            break;
    }
    return "static";
}

// Starts from an explicit object so that an empty map is written as {} and not as null, which
// valuesFrom() would reject.
Json valuesJson(const std::map<std::string, std::string>& values) {
    Json out = Json::object();
    for (const auto& [key, text] : values) out[key] = text;
    return out;
}

// All or nothing: one value that is not a string rejects the whole table, so {"a": "1", "b": 2}
// gives nullopt and not just "a". An empty object is valid and gives an empty map.
std::optional<std::map<std::string, std::string>> valuesFrom(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) return std::nullopt;
        out[key] = value.get<std::string>();
    }
    return out;
}

}  // namespace

// ============================================================================ analytics

AnalyticsSim::AnalyticsSim(const AnalyticsScript& script, CallbackThread completionThread,
                           SimContext context)
    : script_(script), completionThread_(completionThread), context_(context) {}

// The answer is fixed when the call is made, but availability changes only when the delay has
// passed. Events logged in between are recorded as not collected.
Task<DependencyStatus> AnalyticsSim::checkAndFixDependenciesAsync() {
    context_.records.call(kAnalytics, "checkAndFixDependencies");
    TaskSource<DependencyStatus> source;
    const DependencyStatus status = script_.dependencyStatus;
    context_.delivery.schedule(
        script_.dependencySeconds, completionThread_, [this, source, status]() mutable {
            // Set before the task completes, so a continuation that logs an event at once already
            // sees the new availability.
            available_.store(status == DependencyStatus::Available);
            context_.records.event(
                kAnalytics, "dependencyStatus",
                {{"status", toString(status)}, {"code", static_cast<int>(status)}});
            source.setResult(status);
        });
    return source.task();
}

AppInstance AnalyticsSim::defaultInstance() {
    context_.records.call(kAnalytics, "defaultInstance");
    return {"[DEFAULT]"};
}

// The flag starts false and only affects how later events are marked; events already recorded keep
// their mark.
void AnalyticsSim::setAnalyticsCollectionEnabled(bool enabled) {
    collectionEnabled_.store(enabled);
    context_.records.call(kAnalytics, "setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void AnalyticsSim::logEvent(const std::string& name) {
    logEvent(name, {});
}

// No event is dropped here. With collection enabled but the dependency check still pending, the
// event is recorded with "collected" false.
void AnalyticsSim::logEvent(const std::string& name,
                            const std::vector<EventParameter>& parameters) {
    Json list = Json::array();
    for (const EventParameter& p : parameters) {
        Json entry = {{"name", p.name}};
        // Text is tested first and everything else is read as a double; std::get throws for
        // another alternative, so a new parameter type needs its own branch.
        if (const auto* text = std::get_if<std::string>(&p.value))
            entry["text"] = *text;
        else
            entry["number"] = std::get<double>(p.value);
        list.push_back(entry);
    }
    context_.records.call(kAnalytics, "logEvent",
                          {{"event", name},
                           {"parameters", list},
                           {"collected", collectionEnabled_.load() && available_.load()}});
}

// ============================================================================ remote config

RemoteConfigSim::RemoteConfigSim(const RemoteConfigScript& script, SimContext context,
                                 std::uint64_t seed, std::filesystem::path stateFile,
                                 DateTime startedAt)
    : script_(script),
      context_(context),
      dice_(seed, 3),
      stateFile_(std::move(stateFile)),
      startedAt_(startedAt) {
    // Runs without the mutex, since no other thread can know the object during construction.
    load();
}

// Game time is floored to whole seconds, so 12.9 gives the start time plus 12 seconds. The cache
// and throttle comparisons therefore move in one-second steps.
DateTime RemoteConfigSim::now() const {
    return startedAt_ +
           std::chrono::seconds(static_cast<long long>(std::floor(context_.delivery.now())));
}

// Even with a delay of 0 the callback waits in the delivery queue for a later pump. That is why
// fetchAsync() may call this while holding mutex_, although the callback locks it again.
template <class T>
void RemoteConfigSim::complete(TaskSource<T> source, double delay,
                               std::function<void(TaskSource<T>&)> end) {
    context_.delivery.schedule(delay, script_.completionThread,
                               [source, end = std::move(end)]() mutable { end(source); });
}

// Merges into the existing defaults: a repeated key is overwritten and keys from earlier calls
// stay. Defaults are not part of the saved state, so they have to be set again in each run.
Task<Done> RemoteConfigSim::setDefaultsAsync(const ConfigDefaults& defaults) {
    Json table = Json::object();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : defaults) {
            defaults_[key] = configText(value);
            table[key] = defaults_[key];
        }
    }
    context_.records.call(kRemote, "setDefaults", {{"defaults", table}});
    TaskSource<Done> source;
    complete<Done>(source, 0, [](TaskSource<Done>& s) { s.setResult(Done{}); });
    return source.task();
}

// The checks run in a fixed order: cache, throttle in force, minimum interval, server. Only the
// last uses up a scripted outcome. The lock is held throughout, so two fetches at once cannot both
// pass the interval check before either has noted its contact.
Task<Done> RemoteConfigSim::fetchAsync(std::chrono::seconds cacheExpiration) {
    TaskSource<Done> source;
    std::lock_guard lock(mutex_);
    const DateTime at = now();
    Json fields = {{"cacheExpirationSeconds", cacheExpiration.count()}};
    // A default DateTime stands for "no successful fetch yet". The age test is strict: with a
    // fetch at 10:00:00 and an expiration of 3600 seconds, 10:59:59 is answered from the cache and
    // 11:00:00 goes on to the next checks.
    const bool fetchedBefore = stored_.info.fetchTime != DateTime{};
    if (fetchedBefore && at - stored_.info.fetchTime < cacheExpiration) {
        fields["answer"] = "from cache";
        context_.records.call(kRemote, "fetch", fields);
        // fetchTime stays as it is, so cached answers do not extend the life of the cache.
        stored_.info.lastFetchStatus = LastFetchStatus::Success;
        complete<Done>(source, 0, [this](TaskSource<Done>& s) {
            context_.records.event(kRemote, "fetchCompleted",
                                   {{"status", "success"}, {"from", "cache"}});
            s.setResult(Done{});
        });
        return source.task();
    }
    // Shared by the two refusals below and run under the lock already taken, as saveLocked()
    // needs. It leaves contacts_ and lastContact alone, so a refused fetch neither consumes an
    // outcome nor pushes the minimum interval further out.
    auto throttle = [&](DateTime until, const char* why) {
        fields["answer"] = why;
        context_.records.call(kRemote, "fetch", fields);
        stored_.info.lastFetchStatus = LastFetchStatus::Failure;
        stored_.info.lastFetchFailureReason = FetchFailureReason::Throttled;
        stored_.info.throttledEndTime = until;
        saveLocked();
        // Made into text now, so the record and the fault report this refusal's end even if the
        // stored end changes before delivery.
        const std::string endText = toText(until);
        complete<Done>(source, 0, [this, endText](TaskSource<Done>& s) {
            context_.records.event(
                kRemote, "fetchCompleted",
                {{"status", "failure"}, {"reason", "throttled"}, {"throttledUntil", endText}});
            s.setFault("fetch throttled until " + endText);
        });
    };
    // A fetch at exactly the end time is allowed.
    if (at < stored_.info.throttledEndTime) {
        throttle(stored_.info.throttledEndTime, "throttled (a throttle is in force)");
        return source.task();
    }
    // Fractions are cut off, so a minimum of 0.5 becomes 0 and turns the check off. With 60 and a
    // contact at 10:00:00, a fetch at 10:00:40 is refused until 10:01:00; that end is stored, so a
    // further early fetch is stopped by the throttle check above.
    const auto minimum = std::chrono::seconds(static_cast<long long>(script_.minimumFetchInterval));
    if (minimum.count() > 0 && stored_.lastContact && at - *stored_.lastContact < minimum) {
        throttle(*stored_.lastContact + minimum, "throttled (sooner than the minimum interval)");
        return source.task();
    }
    // Outcomes are used in order and the last one repeats: with three of them, contacts 0, 1, 2, 3
    // and 4 use entries 0, 1, 2, 2 and 2.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(contacts_),
                                                    script_.fetchOutcomes.size() - 1);
    const FetchOutcome outcome = script_.fetchOutcomes[index];
    ++contacts_;
    // Noted and saved before the answer arrives, so a restart during the wait still counts this
    // contact towards the minimum interval.
    stored_.lastContact = at;
    stored_.info.lastFetchStatus = LastFetchStatus::Pending;
    saveLocked();
    fields["answer"] = "server contacted";
    context_.records.call(kRemote, "fetch", fields);
    // The latency is drawn only for a real contact and under the lock, so cached and throttled
    // fetches do not shift the seeded sequence.
    complete<Done>(
        source, dice_.uniform(script_.fetchLatency), [this, outcome](TaskSource<Done>& s) {
            std::string fault;
            Json event;
            {
                // This runs later from the delivery queue, not inside the lock of the fetch that
                // scheduled it. The block ends before the task completes, so a continuation can
                // call activateAsync() or getValue() without blocking on this mutex.
                std::lock_guard inner(mutex_);
                const DateTime answered = now();
                ConfigInfo& info = stored_.info;
                switch (outcome) {
                    case FetchOutcome::Success:
                        info.lastFetchStatus = LastFetchStatus::Success;
                        // Only success moves fetchTime; after a failure the cache age still counts
                        // from the last good answer.
                        info.fetchTime = answered;
                        // Replaces earlier values that were never activated. getValue() does not
                        // see the new ones until activateAsync() is called.
                        stored_.fetched = script_.serverValues;
                        event = {{"status", "success"},
                                 {"values", valuesJson(script_.serverValues)},
                                 {"fetchTime", toText(answered)}};
                        break;
                    case FetchOutcome::Failure:
                        info.lastFetchStatus = LastFetchStatus::Failure;
                        info.lastFetchFailureReason = FetchFailureReason::Error;
                        fault = "the server could not be reached";
                        event = {{"status", "failure"}, {"reason", "error"}};
                        break;
                    case FetchOutcome::Throttled:
                        info.lastFetchStatus = LastFetchStatus::Failure;
                        info.lastFetchFailureReason = FetchFailureReason::Throttled;
                        // Counted from the answer, not the request: an answer at 10:00:02 with
                        // 3600 throttle seconds blocks fetches until 11:00:02.
                        info.throttledEndTime =
                            answered +
                            std::chrono::seconds(static_cast<long long>(script_.throttleSeconds));
                        fault = "fetch throttled until " + toText(info.throttledEndTime);
                        event = {{"status", "failure"},
                                 {"reason", "throttled"},
                                 {"throttledUntil", toText(info.throttledEndTime)}};
                        break;
                }
                saveLocked();
            }
            context_.records.event(kRemote, "fetchCompleted", event);
            // The text is set only in the two failing cases, so an empty one means success.
            if (fault.empty())
                s.setResult(Done{});
            else
                s.setFault(fault);
        });
    return source.task();
}

// The values switch during the call itself, so lookups see them before the task completes. The
// active table is replaced whole: a key the server no longer sends falls back to its default.
Task<bool> RemoteConfigSim::activateAsync() {
    bool activated = false;
    {
        std::lock_guard lock(mutex_);
        if (stored_.fetched) {
            stored_.active = *stored_.fetched;
            // Clearing this makes a second activation without a new fetch answer false.
            stored_.fetched.reset();
            activated = true;
            saveLocked();
        }
    }
    context_.records.call(kRemote, "activate", {{"activated", activated}});
    TaskSource<bool> source;
    complete<bool>(source, 0, [activated](TaskSource<bool>& s) { s.setResult(activated); });
    return source.task();
}

// Copied under the lock so that the status, reason and times belong to the same moment.
ConfigInfo RemoteConfigSim::info() const {
    ConfigInfo info;
    {
        std::lock_guard lock(mutex_);
        info = stored_.info;
    }
    context_.records.call(kRemote, "info",
                          {{"lastFetchStatus", statusName(info.lastFetchStatus)},
                           {"lastFetchFailureReason", reasonName(info.lastFetchFailureReason)},
                           {"throttledEndTime", toText(info.throttledEndTime)},
                           {"fetchTime", toText(info.fetchTime)}});
    return info;
}

// Presence decides, not content: an active value that is empty text still wins over a default. A
// key in neither table returns the ConfigValue as it was constructed.
ConfigValue RemoteConfigSim::getValue(const std::string& key) const {
    ConfigValue value;
    {
        std::lock_guard lock(mutex_);
        if (auto active = stored_.active.find(key); active != stored_.active.end())
            value = ConfigValue(active->second, ValueSource::RemoteValue);
        else if (auto fallback = defaults_.find(key); fallback != defaults_.end())
            value = ConfigValue(fallback->second, ValueSource::DefaultValue);
    }
    context_.records.call(
        kRemote, "getValue",
        {{"key", key}, {"value", value.stringValue()}, {"source", sourceName(value.source())}});
    return value;
}

// Counts since construction; the number is not saved.
int RemoteConfigSim::serverContacts() const {
    std::lock_guard lock(mutex_);
    return contacts_;
}

// ---------------------------------------------------------------------------- the state file

void RemoteConfigSim::load() {
    if (stateFile_.empty()) return;
    std::error_code ec;
    // No file is the normal first run and leaves the state as constructed. With the error code
    // overload a failed check also counts as "not there" and does not throw.
    if (!std::filesystem::exists(stateFile_, ec)) return;
    std::ifstream in(stateFile_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const engine::data::ParsedJson parsed = engine::data::parseJson(text);
    const Json* doc = parsed.document ? &*parsed.document : nullptr;
    // Times are stored as whole seconds since the epoch. A field that is missing or not an integer
    // gives nullopt, so each time can fall back on its own.
    auto seconds = [&](const char* field) -> std::optional<DateTime> {
        if (!doc || !doc->contains(field) || !(*doc)[field].is_number_integer())
            return std::nullopt;
        return DateTime(std::chrono::seconds((*doc)[field].get<long long>()));
    };
    std::optional<std::map<std::string, std::string>> active;
    // Only "active" decides whether the file is usable: text that does not parse, a root that is
    // not an object, or a bad table all lead to the branch below, before anything has been copied
    // into stored_.
    if (doc && doc->is_object() && doc->contains("active")) active = valuesFrom((*doc)["active"]);
    if (!active) {
        // Kept for a person to look at, never deleted; the service starts from its defaults.
        std::filesystem::path aside = stateFile_;
        aside += ".unreadable";
        std::filesystem::rename(stateFile_, aside, ec);
        engine::log::warning("Remote configuration state " + stateFile_.string() +
                             " cannot be read; moved to " + aside.string() +
                             " and starting from the defaults");
        return;
    }
    stored_.active = *active;
    // A malformed "fetched" table gives nullopt, which simply means nothing is waiting for
    // activation.
    if (doc->contains("fetched")) stored_.fetched = valuesFrom((*doc)["fetched"]);
    stored_.info.fetchTime = seconds("fetchTime").value_or(DateTime{});
    stored_.info.throttledEndTime = seconds("throttledEndTime").value_or(DateTime{});
    // Kept optional, because "never contacted" must skip the minimum interval check.
    stored_.lastContact = seconds("lastContact");
    const std::string status = doc->value("lastFetchStatus", "pending");
    stored_.info.lastFetchStatus = status == "success"   ? LastFetchStatus::Success
                                   : status == "failure" ? LastFetchStatus::Failure
                                                         : LastFetchStatus::Pending;
    const std::string reason = doc->value("lastFetchFailureReason", "invalid");
    stored_.info.lastFetchFailureReason = reason == "throttled" ? FetchFailureReason::Throttled
                                          : reason == "error"   ? FetchFailureReason::Error
                                                                : FetchFailureReason::Invalid;
}

// Written whole to a side file and moved into place, so a crash never leaves half a state.
void RemoteConfigSim::saveLocked() const {
    // The caller must hold mutex_, because the whole of stored_ is read here without locking.
    if (stateFile_.empty()) return;
    Json doc = {{"active", valuesJson(stored_.active)},
                {"fetchTime", stored_.info.fetchTime.time_since_epoch().count()},
                {"throttledEndTime", stored_.info.throttledEndTime.time_since_epoch().count()},
                {"lastFetchStatus", statusName(stored_.info.lastFetchStatus)},
                {"lastFetchFailureReason", reasonName(stored_.info.lastFetchFailureReason)}};
    // Left out when absent so that load() restores an empty optional. An empty fetched table is
    // still written, and still counts as something to activate.
    if (stored_.fetched) doc["fetched"] = valuesJson(*stored_.fetched);
    if (stored_.lastContact) doc["lastContact"] = stored_.lastContact->time_since_epoch().count();
    std::filesystem::path partial = stateFile_;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << doc.dump(2) << '\n';
        // Returning before the rename leaves the previous state file untouched.
        if (!out) {
            engine::log::warning("Remote configuration state cannot be written to " +
                                 partial.string());
            return;
        }
    }
    std::error_code ec;
    // The stream was closed by the end of the block above, so the file is complete when it moves
    // over the old one. A failure is only logged; the state in memory stays in force and the next
    // save tries again.
    std::filesystem::rename(partial, stateFile_, ec);
    if (ec)
        engine::log::warning("Remote configuration state cannot be put in place at " +
                             stateFile_.string() + ": " + ec.message());
}

}  // namespace services::sim
