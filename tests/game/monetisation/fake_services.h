/*
 * Stands in for the mediation, analytics, remote config and attribution SDKs that game code
 * reaches through services::ServiceSet. A call from the game becomes a line of text in the
 * journal, and details the text leaves out, such as event parameters or ad records, go into public
 * fields of the fake. Answers travel back in three ways: a test sets plain fields such as
 * interstitialReady, completes a TaskSource, or emits an event of the mediation interface.
 * FakeServices ties the fakes to one world, whose clock stamps the calls, so that world has to
 * outlive it.
 */
#pragma once
// Small fakes of the outside SDKs for the monetisation tests. Each writes what the game asked of
// it into one shared journal (with the world's game time), so a test can check the order of
// calls across services and when they came; tests drive the SDKs' answers by hand.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "services/attribution.h"
#include "services/service_set.h"

namespace monetisation_test {

// Calls made at the same game time carry equal stamps, so their order is their place in the list,
// not the time.
struct Call {
    double time;
    std::string what;
};

// Safe from any thread: the second network's paid events reach the attribution SDK off the
// main thread.
class Journal {
public:
    explicit Journal(const engine::Time& time) : time_(time) {}
    void add(std::string what) {
        // Held for the stamp and the push together, so calls from two threads land whole, one
        // after the other.
        std::lock_guard lock(mutex_);
        calls_.push_back({time_.time, std::move(what)});
    }
    // Hands out a copy, so callers can loop over it without holding the lock. The readers below go
    // through this method and take no lock of their own, since locking a std::mutex twice on one
    // thread is undefined.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Call& call : calls()) out.push_back(call.what);
        return out;
    }
    // Matches the whole text, arguments included: "mediation.loadInterstitial" alone does not
    // count a call journalled as "mediation.loadInterstitial <unit>".
    int count(const std::string& what) const {
        int n = 0;
        for (const Call& call : calls()) n += call.what == what;
        return n;
    }
    // Game time of the first call with this text; nullopt when there was none.
    std::optional<double> firstTime(const std::string& what) const {
        for (const Call& call : calls())
            if (call.what == what) return call.time;
        return std::nullopt;
    }
    // Empties the journal only. What the fakes collect in their own fields, such as clicks or
    // events, stays and keeps adding up.
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    const engine::Time& time_;
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Loading and showing only leave a journal line: no ad becomes ready and no event follows until
// the test sets the flag or emits the event.
class FakeMediation : public services::AdMediation {
public:
    explicit FakeMediation(Journal& journal) : journal_(journal) {}

    // Can be filled in before finishInitialization, but sdkConfiguration() keeps answering nullopt
    // until that call has been made.
    std::optional<services::SdkConfiguration> configuration;  // what initialisation reports
    std::vector<std::string> testDevices;
    std::string sdkKey;
    // One flag answers for every ad unit, as the unit argument is ignored, and no load or show
    // changes it.
    bool interstitialReady = false;
    bool rewardedReady = false;
    // Where each banner was created or last moved to.
    std::map<std::string, services::BannerPosition> bannerPositions;

    // The SDK reports its initialisation (on the main thread, as the real one does).
    void finishInitialization() {
        // With nothing prepared, a default configuration is reported. Both fields are set before
        // the emit, so a listener that asks isInitialized() or sdkConfiguration() from inside its
        // handler already sees the finished state.
        if (!configuration) configuration = services::SdkConfiguration{};
        initialized_ = true;
        sdkInitialized_.emit(*configuration);
    }

    void setHasUserConsent(bool consent) override {
        journal_.add(std::string("mediation.setHasUserConsent ") + (consent ? "true" : "false"));
    }
    void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> identifiers) override {
        testDevices = std::move(identifiers);
        journal_.add("mediation.setTestDevices");
    }
    void setSdkKey(std::string key) override {
        sdkKey = std::move(key);
        journal_.add("mediation.setSdkKey");
    }
    // Does not initialise by itself. The gap up to finishInitialization lets a test look at the
    // game while the SDK is still starting.
    void initializeSdk() override { journal_.add("mediation.initializeSdk"); }
    bool isInitialized() const override { return initialized_; }
    std::optional<services::SdkConfiguration> sdkConfiguration() const override {
        return initialized_ ? configuration : std::nullopt;
    }

    void loadInterstitial(const std::string& unit) override {
        journal_.add("mediation.loadInterstitial " + unit);
    }
    bool isInterstitialReady(const std::string&) const override { return interstitialReady; }
    // The two unnamed arguments are dropped, so the journal tells which unit was shown but not
    // what else was passed.
    void showInterstitial(const std::string& unit, const std::string&,
                          const std::string&) override {
        journal_.add("mediation.showInterstitial " + unit);
    }
    void loadRewardedAd(const std::string& unit) override {
        journal_.add("mediation.loadRewardedAd " + unit);
    }
    bool isRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void showRewardedAd(const std::string& unit, const std::string&, const std::string&) override {
        journal_.add("mediation.showRewardedAd " + unit);
    }
    void createBanner(const std::string& unit, services::BannerPosition position) override {
        // The position goes into the map and not into the text, so a test has to check it
        // separately from the call order.
        bannerPositions[unit] = position;
        journal_.add("mediation.createBanner " + unit);
    }
    void setBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value) override {
        journal_.add("mediation.setBannerExtraParameter " + unit + " " + key + "=" + value);
    }
    void setBannerWidth(const std::string& unit, float width) override {
        // The cast drops the fraction: 300.0f is written as "300", where std::to_string on the
        // float would give "300.000000".
        journal_.add("mediation.setBannerWidth " + unit + " " + std::to_string(int(width)));
    }
    void showBanner(const std::string& unit) override {
        journal_.add("mediation.showBanner " + unit);
    }
    void hideBanner(const std::string& unit) override {
        journal_.add("mediation.hideBanner " + unit);
    }
    void updateBannerPosition(const std::string& unit, services::BannerPosition position) override {
        bannerPositions[unit] = position;
        journal_.add("mediation.updateBannerPosition " + unit);
    }
    // The banner's last entry in bannerPositions remains after this.
    void destroyBanner(const std::string& unit) override {
        journal_.add("mediation.destroyBanner " + unit);
    }

private:
    Journal& journal_;
    bool initialized_ = false;
};

struct LoggedEvent {
    std::string name;
    std::vector<services::EventParameter> parameters;
};

class FakeAnalytics : public services::Analytics {
public:
    explicit FakeAnalytics(Journal& journal) : journal_(journal) {}

    // One source serves every call of checkAndFixDependenciesAsync, so ending it once answers all
    // of them.
    services::TaskSource<services::DependencyStatus> dependencyCheck;  // the test ends it
    std::vector<LoggedEvent> events;
    bool collectionEnabled = false;

    services::Task<services::DependencyStatus> checkAndFixDependenciesAsync() override {
        journal_.add("analytics.checkAndFixDependencies");
        return dependencyCheck.task();
    }
    services::AppInstance defaultInstance() override {
        journal_.add("analytics.defaultInstance");
        return {"[DEFAULT]"};
    }
    void setAnalyticsCollectionEnabled(bool enabled) override {
        collectionEnabled = enabled;
        journal_.add(std::string("analytics.setCollectionEnabled ") + (enabled ? "true" : "false"));
    }
    void logEvent(const std::string& name) override {
        events.push_back({name, {}});
        journal_.add("analytics.logEvent " + name);
    }
    // Journals the same text as the overload without parameters. Only the entry in events tells
    // the two apart, by its parameter list.
    void logEvent(const std::string& name,
                  const std::vector<services::EventParameter>& parameters) override {
        events.push_back({name, parameters});
        journal_.add("analytics.logEvent " + name);
    }

private:
    Journal& journal_;
};

class FakeRemoteConfig : public services::RemoteConfig {
public:
    explicit FakeRemoteConfig(Journal& journal) : journal_(journal) {}

    // A test may fill this before the game runs. Such values win over the game's defaults.
    std::map<std::string, std::string> active;  // the values in effect, as text
    services::ConfigInfo configInfo;
    services::TaskSource<services::Done> fetch;  // the test ends it
    std::optional<services::ConfigDefaults> defaults;
    std::optional<std::chrono::seconds> cacheExpiration;

    services::Task<services::Done> setDefaultsAsync(
        const services::ConfigDefaults& table) override {
        defaults = table;
        // Only missing keys are filled. If active already holds "5" for a key whose default is 1,
        // it stays "5"; a second table likewise does not change a default that an earlier one put
        // in.
        for (const auto& [key, value] : table)
            if (!active.count(key)) active[key] = services::configText(value);
        journal_.add("remoteConfig.setDefaults");
        // The returned task is already complete, so the game can go on without help from the test,
        // unlike after fetchAsync.
        services::TaskSource<services::Done> done;
        done.setResult({});
        return done.task();
    }
    services::Task<services::Done> fetchAsync(std::chrono::seconds expiration) override {
        cacheExpiration = expiration;
        journal_.add("remoteConfig.fetch");
        return fetch.task();
    }
    // Reports success at once and leaves active as it is: values a test puts there can be read
    // before any activation.
    services::Task<bool> activateAsync() override {
        journal_.add("remoteConfig.activate");
        services::TaskSource<bool> done;
        done.setResult(true);
        return done.task();
    }
    services::ConfigInfo info() const override { return configInfo; }
    services::ConfigValue getValue(const std::string& key) const override {
        // Reads are journalled too, so a test can check that they come after the activation. This
        // works in a const method because journal_ is a reference.
        journal_.add("remoteConfig.getValue " + key);
        // An unknown key gives a default-built ConfigValue. A known one is labelled RemoteValue
        // even when its text came from setDefaultsAsync.
        const auto found = active.find(key);
        return found == active.end()
                   ? services::ConfigValue{}
                   : services::ConfigValue{found->second, services::ValueSource::RemoteValue};
    }

private:
    Journal& journal_;
};

class FakeAttribution : public services::Attribution {
public:
    explicit FakeAttribution(Journal& journal) : journal_(journal) {}

    // One entry per initialize call, so a repeated initialisation shows up as a second element.
    std::vector<services::AttributionConfig> initializations;
    std::vector<services::AdImpressionRecord> impressions;
    std::vector<services::AdClickRecord> clicks;
    std::vector<std::pair<std::string, services::Properties>> customEvents;
    std::string appKey;

    void preInitialize(const std::string& key) override {
        // Shared with initialize, so this field holds the key of whichever call came last.
        appKey = key;
        journal_.add("attribution.preInitialize");
    }
    void initialize(const std::string& key, const services::AttributionConfig& config) override {
        appKey = key;
        initializations.push_back(config);
        journal_.add("attribution.initialize");
    }
    void setGdprArea(bool inArea) override {
        journal_.add(std::string("attribution.setGdprArea ") + (inArea ? "true" : "false"));
    }
    void trackAdImpression(const services::AdImpressionRecord& record) override {
        {
            // Covers only the push, as paid events may arrive off the main thread. It is released
            // before the journal takes its own lock, so the two are not held together.
            std::lock_guard lock(mutex_);
            impressions.push_back(record);
        }
        journal_.add("attribution.trackAdImpression");
    }
    void trackAdClick(const services::AdClickRecord& record) override {
        clicks.push_back(record);
        journal_.add("attribution.trackAdClick");
    }
    void trackCustomEvent(const std::string& name,
                          const services::Properties& properties) override {
        customEvents.push_back({name, properties});
        journal_.add("attribution.trackCustomEvent " + name);
    }

private:
    Journal& journal_;
    std::mutex mutex_;
};

// All four fakes, installed in one world.
struct FakeServices {
    explicit FakeServices(engine::World& world)
        : journal(world.time()),
          mediation(journal),
          analytics(journal),
          remoteConfig(journal),
          attribution(journal) {
        // The set receives the addresses of this object's members, so the object has to stay where
        // it is for as long as the world's code uses its services.
        services::ServiceSet& set = services::serviceSet(world);
        set.mediation = &mediation;
        set.analytics = &analytics;
        set.remoteConfig = &remoteConfig;
        set.attribution = &attribution;
    }
    // Declared first because members are built in this order and destroyed in reverse: the fakes
    // keep a reference to the journal, so it has to exist before them and go after them.
    Journal journal;
    FakeMediation mediation;
    FakeAnalytics analytics;
    FakeRemoteConfig remoteConfig;
    FakeAttribution attribution;
};

}  // namespace monetisation_test
