/*
 * Starts a fetch of remote settings and answers lookups from the service. Initialize registers the
 * defaults and starts the fetch, whose continuation ends in FetchComplete, which logs the outcome
 * and activates the values after a success. Initialize, FetchDataAsync and getRemoteValue each
 * look the service up anew and do without it when there is none. The is_initialized flag decides
 * whether IsPreGameplayMhAds gives its built-in answer or asks the service.
 */
#include "game/monetisation/remote_values.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "services/service_set.h"

namespace game {

void RemoteValues::Awake() {
    // The last holder to wake answers from now on; an earlier one is not removed.
    takeOverInstance();
    world().dontDestroyOnLoad(gameObject());
}

services::RemoteConfig* RemoteValues::RemoteConfig() const {
    return services::serviceSet(world()).remoteConfig;
}

void RemoteValues::log(const std::string& msg) {
    engine::log::info("RemoteConfig::" + msg);
}

void RemoteValues::Initialize() {
    if (is_initialized) return;
    services::RemoteConfig* remoteConfig = RemoteConfig();
    // Returning before the flag is set leaves a later call free to try again once a service is
    // installed.
    if (!remoteConfig) return;
    defaults = services::ConfigDefaults{{PreGameplayMhAdsKey, true}};
    // Neither the registration nor the fetch is waited for.
    (void)remoteConfig->setDefaultsAsync(defaults);
    (void)FetchDataAsync();
    // Set once the fetch has started, not once it has ended.
    is_initialized = true;
}

services::Task<services::Done> RemoteValues::FetchDataAsync() {
    log("Fetching data...");
    services::RemoteConfig* remoteConfig = RemoteConfig();
    // Without a service the caller gets a default-constructed task and no continuation is
    // attached.
    if (!remoteConfig) return {};
    // A plain continuation: it runs on the thread that completes the fetch.
    return remoteConfig->fetchAsync(FetchCacheExpiration)
        .continueWith([remoteConfig](const services::Task<services::Done>& fetchTask) {
            // The lambda captures the service pointer and not `this`, so the component may be gone
            // by now; the service itself must outlive the fetch.
            FetchComplete(*remoteConfig, fetchTask);
        });
}

void RemoteValues::FetchComplete(services::RemoteConfig& remoteConfig,
                                 const services::Task<services::Done>& fetchTask) {
    if (fetchTask.isCancelled()) {
        log("Fetch canceled.");
    } else if (fetchTask.isFaulted()) {
        log("Fetch encountered an error.");
    } else if (fetchTask.isCompletedSuccessfully()) {
        log("Fetch completed successfully!");
    }

    // The task's outcome above is only logged. Whether values are activated depends on the status
    // the service itself reports.
    const services::ConfigInfo info = remoteConfig.info();
    switch (info.lastFetchStatus) {
        case services::LastFetchStatus::Success:
            (void)remoteConfig.activateAsync();
            log("Remote data loaded and ready (last fetch time " +
                services::toText(info.fetchTime) + ").");
            break;
        case services::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case services::FetchFailureReason::Throttled:
                    log("Fetch throttled until " + services::toText(info.throttledEndTime));
                    break;
                case services::FetchFailureReason::Error:
                    log("Fetch failed for unknown reason");
                    break;
                case services::FetchFailureReason::Invalid:
                    break;
            }
            break;
        case services::LastFetchStatus::Pending:
            log("Latest Fetch call still pending.");
            break;
    }
}

services::ConfigValue RemoteValues::getRemoteValue(const std::string& key) {
    services::RemoteConfig* remoteConfig = RemoteConfig();
    if (!remoteConfig) return {};
    const services::ConfigValue logged = remoteConfig->getValue(key);
    log("Getting Remote Value for Key: " + key + " Value:" + logged.stringValue());
    // A second reading is what the caller gets.
    return remoteConfig->getValue(key);
}

bool RemoteValues::IsPreGameplayMhAds() {
    // True matches the default that Initialize registers for this key, so the two have to be
    // changed together.
    if (!is_initialized) return true;
    return getRemoteValue(PreGameplayMhAdsKey).booleanValue();
}

}  // namespace game
