#pragma once
// The analytics and remote-configuration service, simulated.
//
// Analytics: the dependency check answers the scenario's status after a delay; events are
// recorded with their parameters and whether the service would have collected them (collection
// enabled and dependencies available).
//
// Remote configuration: defaults, fetch, activate and lookup as the real service keeps them. A
// fetch answers from the last fetched values while they are younger than the cache expiration;
// otherwise it is throttled while a throttle is in force, or when it comes sooner than the
// scenario's minimum interval after the last server contact; otherwise it contacts the "server",
// which answers after a seeded latency with the scenario's next outcome (success with its
// values, failure, or throttled until now + throttleSeconds). The fetch information is updated
// before the task completes. Activated values, fetched ones not yet activated and the fetch
// times are kept in a file in the data folder, so they survive a restart; the service's calendar
// is the wall clock at start-up plus the game time since.
//
// Tasks complete on the scenario's completion thread (the worker by default). Safe from any
// thread.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "services/analytics.h"
#include "services/sim/dice.h"
#include "services/sim/scenario.h"
#include "services/sim/sim_context.h"

namespace services::sim {

class AnalyticsSim final : public Analytics {
public:
    AnalyticsSim(const AnalyticsScript& script, CallbackThread completionThread,
                 SimContext context);

    Task<DependencyStatus> checkAndFixDependenciesAsync() override;
    AppInstance defaultInstance() override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

private:
    AnalyticsScript script_;
    CallbackThread completionThread_;
    SimContext context_;
    std::atomic<bool> collectionEnabled_{false};
    std::atomic<bool> available_{false};
};

class RemoteConfigSim final : public RemoteConfig {
public:
    static constexpr std::string_view kStateFileName = "remote-config.json";

    // `stateFile` empty: nothing survives the object. `startedAt`: the calendar at game time 0.
    RemoteConfigSim(const RemoteConfigScript& script, SimContext context, std::uint64_t seed,
                    std::filesystem::path stateFile, DateTime startedAt);

    Task<Done> setDefaultsAsync(const ConfigDefaults& defaults) override;
    Task<Done> fetchAsync(std::chrono::seconds cacheExpiration) override;
    Task<bool> activateAsync() override;
    ConfigInfo info() const override;
    ConfigValue getValue(const std::string& key) const override;

    // The server contacts so far (tests).
    int serverContacts() const;

private:
    struct Stored {
        std::map<std::string, std::string> active;
        std::optional<std::map<std::string, std::string>> fetched;  // not yet activated
        ConfigInfo info;
        std::optional<DateTime> lastContact;
    };
    DateTime now() const;
    void load();
    void saveLocked() const;
    template <class T>
    void complete(TaskSource<T> source, double delay, std::function<void(TaskSource<T>&)> end);

    RemoteConfigScript script_;
    SimContext context_;
    Dice dice_;
    std::filesystem::path stateFile_;
    DateTime startedAt_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_;
    Stored stored_;
    int contacts_ = 0;
};

}  // namespace services::sim
