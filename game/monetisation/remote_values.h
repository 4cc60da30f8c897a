#pragma once
// The holder of the remotely configured values. It does not start by itself: the ad start-up
// calls Initialize once the analytics service reported its dependencies available. Initialize
// registers the default table, starts the one fetch of the run and activates the values when
// that fetch succeeds. Until then, and on devices where that never happens, lookups answer the
// built-in default without asking the service.
//
// The one remote value, "PreGameplayMhAds", picks the source of the pre-game interstitial: true
// the mediation hub, false the second ad network.
//
// Threads: Initialize and the lookups run on the main thread. The fetch's continuation runs on
// whichever thread completes the fetch; it reads only the service and writes only the log.
#include <string>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "services/analytics.h"
#include "services/task.h"

namespace game {

class RemoteValues : public engine::Component, public engine::SingleInstance<RemoteValues> {
public:
    static constexpr const char* PreGameplayMhAdsKey = "PreGameplayMhAds";
    // The service may answer from values it fetched less than this long ago.
    static constexpr std::chrono::seconds FetchCacheExpiration = std::chrono::minutes(1);

    // Registers the defaults and starts the fetch, once per run; later calls do nothing. Does
    // nothing either when no remote-configuration service is installed, so lookups keep
    // answering the built-in default.
    void Initialize();
    // Starts the fetch; the returned task is that of its continuation (nobody waits for it).
    services::Task<services::Done> FetchDataAsync();
    // Logs how the fetch ended and activates fetched values after a success. Touches only the
    // service it is given and the log, so it may run on any thread.
    static void FetchComplete(services::RemoteConfig& remoteConfig,
                              const services::Task<services::Done>& fetchTask);
    // The service's value for `key` (logged with its text).
    services::ConfigValue getRemoteValue(const std::string& key);
    // True before Initialize, without asking the service or logging.
    bool IsPreGameplayMhAds();

    // One information line, "RemoteConfig::" followed by the message.
    static void log(const std::string& msg);

    bool IsInitialized() const { return is_initialized; }
    const services::ConfigDefaults& Defaults() const { return defaults; }

    void Awake() override;

private:
    services::RemoteConfig* RemoteConfig() const;

    bool is_initialized = false;
    services::ConfigDefaults defaults;
};

}  // namespace game
