#pragma once
// The ad-mediation SDK: banner, interstitial and rewarded ads served through one SDK that picks
// among many networks. The game starts it (consent flag, test devices, SDK key, initialise),
// then loads and shows ads by ad-unit identifier and follows them through per-format event
// streams.
//
// Threads: every call is made on the main thread, and every event of this SDK (initialised,
// loaded, displayed, hidden, clicked, revenue paid, reward, failures) is delivered on the main
// thread, from the engine's main-thread queue.
//
// Failures are events, never exceptions: a load that finds no ad answers the load-failed stream
// with an ErrorInfo; a show with no ready ad answers the display-failed stream.
#include <optional>
#include <string>
#include <vector>

#include "services/event_stream.h"

namespace services {

// What the SDK knows about one ad it served.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string format;       // "BANNER", "INTER", "REWARDED", ...
    std::string networkName;  // the network that filled it ("AppLovin", "Google AdMob", ...)
    std::string placement;    // as given to show; "" for none
    double revenue = 0;       // of this impression, in USD (not per thousand)
};

// Why a load or a display failed.
struct ErrorInfo {
    int code = 0;  // see MediationErrorCode
    std::string message;
    int mediatedNetworkErrorCode = 0;  // the filling network's own code, 0 when none
    std::string mediatedNetworkErrorMessage;
};

// The codes the SDK reports in ErrorInfo::code.
namespace MediationErrorCode {
inline constexpr int kUnspecified = -1;
inline constexpr int kNoFill = 204;
inline constexpr int kAdLoadFailed = -5001;
inline constexpr int kAdDisplayFailed = -4205;
inline constexpr int kNetworkError = -1000;
inline constexpr int kNetworkTimeout = -1001;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kFullscreenAdAlreadyShowing = -23;
inline constexpr int kFullscreenAdNotReady = -24;
}  // namespace MediationErrorCode

struct Reward {
    std::string label;
    int amount = 0;
};

// Where the user is, for the consent flow.
enum class ConsentGeography { Unknown, Gdpr, Other };

// Handed to the SDK-initialised event and kept by the SDK afterwards.
struct SdkConfiguration {
    ConsentGeography consentFlowUserGeography = ConsentGeography::Unknown;
    std::string countryCode;  // two letters, "" when not known
    bool isTestModeEnabled = false;
};

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// The events of one full-screen format (interstitial). Every event carries the ad unit.
struct FullscreenAdEvents {
    EventStream<const std::string&, const AdInfo&> loaded;
    EventStream<const std::string&, const ErrorInfo&> loadFailed;
    EventStream<const std::string&, const AdInfo&> displayed;
    EventStream<const std::string&, const ErrorInfo&, const AdInfo&> displayFailed;
    EventStream<const std::string&, const AdInfo&> clicked;
    EventStream<const std::string&, const AdInfo&> hidden;
    EventStream<const std::string&, const AdInfo&> revenuePaid;
};

// The rewarded format: the full-screen events and the reward.
struct RewardedAdEvents : FullscreenAdEvents {
    EventStream<const std::string&, const Reward&, const AdInfo&> receivedReward;
};

// The banner events, shared by all banners; each carries the banner's ad unit.
struct BannerAdEvents {
    EventStream<const std::string&, const AdInfo&> loaded;
    EventStream<const std::string&, const ErrorInfo&> loadFailed;
    EventStream<const std::string&, const AdInfo&> clicked;
    EventStream<const std::string&, const AdInfo&> revenuePaid;
};

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // --- start-up
    virtual void setHasUserConsent(bool consent) = 0;
    virtual void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> identifiers) = 0;
    virtual void setSdkKey(std::string key) = 0;
    // Starts the SDK; sdkInitialized() fires once it is ready (it never fires without a key).
    virtual void initializeSdk() = 0;
    virtual bool isInitialized() const = 0;
    // Known once the SDK has initialised; nullopt before.
    virtual std::optional<SdkConfiguration> sdkConfiguration() const = 0;
    EventStream<const SdkConfiguration&>& sdkInitialized() { return sdkInitialized_; }

    // --- interstitial
    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void showInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;
    FullscreenAdEvents& interstitialEvents() { return interstitialEvents_; }

    // --- rewarded
    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void showRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                                const std::string& customData = {}) = 0;
    RewardedAdEvents& rewardedEvents() { return rewardedEvents_; }

    // --- banners: created hidden and loading at once; they refresh on their own.
    virtual void createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void setBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                         const std::string& value) = 0;
    virtual void setBannerWidth(const std::string& adUnitId, float width) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;
    virtual void updateBannerPosition(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void destroyBanner(const std::string& adUnitId) = 0;
    BannerAdEvents& bannerEvents() { return bannerEvents_; }

protected:
    EventStream<const SdkConfiguration&> sdkInitialized_;
    FullscreenAdEvents interstitialEvents_;
    RewardedAdEvents rewardedEvents_;
    BannerAdEvents bannerEvents_;
};

}  // namespace services
