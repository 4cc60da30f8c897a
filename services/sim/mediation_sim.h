#pragma once
// The ad-mediation SDK, simulated: it initialises after a delay with the scenario's consent
// geography, fills loads with the scenario's fill rate after a seeded latency (picking the
// filling network by weight and the revenue from its range), fails loads with the scenario's
// error codes or "no network" when the device is offline, shows full-screen ads for a while
// (displayed, revenue paid, maybe clicked, hidden; the rewarded ad's reward before or after the
// hidden event, or missing, as scripted), and keeps banners loading and refreshing. Every call
// and event is recorded. Events reach the game on the main thread, through the main-thread
// queue; calls must come from the main thread.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ad_mediation.h"
#include "services/sim/ad_screen.h"
#include "services/sim/dice.h"
#include "services/sim/scenario.h"
#include "services/sim/sim_context.h"

namespace services::sim {

class MediationSim final : public AdMediation {
public:
    MediationSim(const MediationScript& script, SimContext context, std::uint64_t seed);

    void setHasUserConsent(bool consent) override;
    void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> identifiers) override;
    void setSdkKey(std::string key) override;
    void initializeSdk() override;
    bool isInitialized() const override { return configuration_.has_value(); }
    std::optional<SdkConfiguration> sdkConfiguration() const override { return configuration_; }

    void loadInterstitial(const std::string& adUnitId) override;
    bool isInterstitialReady(const std::string& adUnitId) const override;
    void showInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;

    void loadRewardedAd(const std::string& adUnitId) override;
    bool isRewardedAdReady(const std::string& adUnitId) const override;
    void showRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;

    void createBanner(const std::string& adUnitId, BannerPosition position) override;
    void setBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                 const std::string& value) override;
    void setBannerWidth(const std::string& adUnitId, float width) override;
    void showBanner(const std::string& adUnitId) override;
    void hideBanner(const std::string& adUnitId) override;
    void updateBannerPosition(const std::string& adUnitId, BannerPosition position) override;
    void destroyBanner(const std::string& adUnitId) override;

    // Where full-screen ads and banners are drawn; without a screen a full-screen ad closes by
    // itself after its scripted time and banners are not drawn.
    void setScreen(AdScreen* screen) { screen_ = screen; }

    // The paid impressions the SDK served so far (one per revenue-paid event it sent) and
    // their revenue: what the game's reports should add up to.
    struct Served {
        int interstitials = 0;
        int rewarded = 0;
        int bannerImpressions = 0;
        double revenueUsd = 0;
    };
    const Served& served() const { return served_; }

    // What a test may want to see.
    bool bannerVisible(const std::string& adUnitId) const;
    bool bannerExists(const std::string& adUnitId) const { return banners_.count(adUnitId) > 0; }

private:
    enum class Kind { Interstitial, Rewarded };
    enum class AdState { None, Loading, Ready, Showing };
    struct Fullscreen {
        AdState state = AdState::None;
        AdInfo ad;
    };
    struct Banner {
        BannerPosition position = BannerPosition::TopCenter;
        bool visible = false;
        bool loaded = false;
        bool paidForThisLoad = false;
        std::uint64_t generation = 0;  // a destroyed and re-created banner drops old callbacks
        AdInfo ad;
        std::map<std::string, std::string> extras;
        float width = 0;
    };

    const FormatScript& scriptOf(Kind kind) const;
    FullscreenAdEvents& eventsOf(Kind kind);
    std::map<std::string, Fullscreen>& adsOf(Kind kind);
    const std::map<std::string, Fullscreen>& adsOf(Kind kind) const;
    static const char* nameOf(Kind kind);

    void load(Kind kind, const std::string& adUnitId);
    void show(Kind kind, const std::string& adUnitId, const std::string& placement);
    bool anyShowing() const;
    void loadBanner(const std::string& adUnitId, std::uint64_t generation);
    void payBanner(const std::string& adUnitId);
    void clickBanner(const std::string& adUnitId, std::uint64_t generation);
    // Puts the banner on the screen when it is visible and loaded, takes it off otherwise.
    void drawBanner(const std::string& adUnitId);
    // The ad a fill gives: a network by weight, its revenue.
    AdInfo fill(const FormatScript& script, const std::string& adUnitId, const char* format);
    ErrorInfo loadError(const FormatScript& script);
    bool offline() const { return !context_.device.internetReachable(); }
    Json adFields(const std::string& adUnitId, const AdInfo& info) const;
    void after(double seconds, std::function<void()> call);

    MediationScript script_;
    SimContext context_;
    Dice dice_;
    std::string sdkKey_;
    bool initializing_ = false;
    std::optional<SdkConfiguration> configuration_;
    std::map<std::string, Fullscreen> interstitials_;
    std::map<std::string, Fullscreen> rewarded_;
    std::map<std::string, Banner> banners_;
    std::uint64_t nextBannerGeneration_ = 1;
    AdScreen* screen_ = nullptr;
    Served served_;
};

}  // namespace services::sim
