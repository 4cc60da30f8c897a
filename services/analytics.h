#pragma once
// The analytics and remote-configuration service: a dependency check that must answer
// "available" before anything else is used, named events with text or number parameters, and
// remotely configured values (a default table, a fetch with a cache expiration, activation, the
// last fetch's information, and value lookup).
//
// Threads: calls are made on the main thread. Tasks complete on the service's own thread: the
// dependency check's continuation is meant to be continued on the main thread
// (Task::continueOnMainThread); the fetch's continuation may run on the service's thread and then
// touches only the service and the log.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "services/task.h"

namespace services {

// The outcome of the dependency check; only Available lets the service be used.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
// "Available", "UnavailableUpdateRequired", ...
std::string_view toString(DependencyStatus status);

// One event parameter: a name with a text or a number.
struct EventParameter {
    std::string name;
    std::variant<std::string, double> value;
};

// The service's application object ("[DEFAULT]").
struct AppInstance {
    std::string name;
};

class Analytics {
public:
    virtual ~Analytics() = default;

    virtual Task<DependencyStatus> checkAndFixDependenciesAsync() = 0;
    virtual AppInstance defaultInstance() = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name,
                          const std::vector<EventParameter>& parameters) = 0;
};

// --- remote configuration

// Calendar instants of the fetch information (UTC, whole seconds).
using DateTime = std::chrono::sys_seconds;
// "2026-05-01 09:30:00": how a date and time reads in log lines.
std::string toText(DateTime time);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    DateTime throttledEndTime{};  // fetching is refused until then
    DateTime fetchTime{};         // of the last successful fetch; the epoch when none
};

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

// A configured value as the service holds it: text, read in several views.
class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

    const std::string& stringValue() const { return text_; }
    // True for 1, true, t, yes, y, on; false for 0, false, f, no, n, off (any letter case);
    // anything else reads false too.
    bool booleanValue() const { return parseConfigBoolean(text_); }
    // The whole number the text spells, or 0.
    std::int64_t longValue() const;
    // The number the text spells, or 0.
    double doubleValue() const;
    ValueSource source() const { return source_; }

    static bool parseConfigBoolean(std::string_view text);

private:
    std::string text_;  // "" for a key nobody set (StaticValue)
    ValueSource source_ = ValueSource::StaticValue;
};

// A default of the table handed to setDefaultsAsync; kept as its text form.
using ConfigDefault = std::variant<bool, std::int64_t, double, std::string>;
using ConfigDefaults = std::map<std::string, ConfigDefault>;
// The text the service keeps for a default ("true", "5", "0.5", the text itself).
std::string configText(const ConfigDefault& value);

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    virtual Task<Done> setDefaultsAsync(const ConfigDefaults& defaults) = 0;
    // Fetches the server's values, or answers from values fetched less than `cacheExpiration`
    // ago. Fetched values take effect only when activated.
    virtual Task<Done> fetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // True when fetched values replaced the active ones.
    virtual Task<bool> activateAsync() = 0;
    virtual ConfigInfo info() const = 0;
    // The active value: an activated remote value, else the default, else an empty static one.
    virtual ConfigValue getValue(const std::string& key) const = 0;
};

}  // namespace services
