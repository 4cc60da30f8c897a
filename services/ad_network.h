#pragma once
// The second ad network, used directly (not through mediation): app-open and interstitial ads
// loaded as objects the game holds, and banner views (the medium rectangle).
//
// Threads: calls are made on the main thread. Every callback of this SDK (the initialisation
// completion, load completions, and the closed, failed-to-show and paid events of an ad) may be
// delivered on another thread: a handler touches only its own arguments, the SDK and the log, or
// hands the rest to the main thread itself.
//
// Failures are values, never exceptions: a load completes with an AdError instead of an ad.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/event_stream.h"

namespace services {

// The name of the app-open format as this network reports it.
inline constexpr std::string_view kAppOpenFormatName = "APP_OPEN_AD";

struct AdError {
    int code = 0;  // see AdErrorCode
    std::string domain;
    std::string message;
    // "Code: 3, Domain: ads.sim, Message: No fill." — every error has this text form.
    std::string text() const;
};

// The codes of AdError::code.
namespace AdErrorCode {
inline constexpr int kInternalError = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetworkError = 2;
inline constexpr int kNoFill = 3;
inline constexpr int kAppIdMissing = 8;
inline constexpr int kAdAlreadyUsed = 19;  // shown twice
inline constexpr int kAdNotReady = 20;
}  // namespace AdErrorCode

// What a paid impression earned.
struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    std::int64_t valueMicros = 0;  // millionths of the currency unit
    std::string currencyCode = "USD";
    Precision precision = Precision::Unknown;
};

// A request with nothing in it: targeting is not used.
struct AdRequest {};

struct AdSize {
    int width = 0;  // density-independent pixels
    int height = 0;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The state of each adapter after initialisation.
struct InitializationStatus {
    std::map<std::string, bool> adapterReady;  // adapter name → ready
};

// A loaded full-screen ad (app-open or interstitial). Show it once; after it closed or failed to
// show, load a new one.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void show() = 0;
    virtual std::string adUnitId() const = 0;
    // Frees the ad; its events stop. Destroying twice is harmless.
    virtual void destroy() = 0;

    EventStream<>& fullScreenContentClosed() { return closed_; }
    // Carries the error, or null when the SDK gives none.
    EventStream<const AdError*>& fullScreenContentFailed() { return failed_; }
    EventStream<const AdValue&>& paid() { return paid_; }
    EventStream<>& impressionRecorded() { return impression_; }
    EventStream<>& clicked() { return clicked_; }

protected:
    EventStream<> closed_;
    EventStream<const AdError*> failed_;
    EventStream<const AdValue&> paid_;
    EventStream<> impression_;
    EventStream<> clicked_;
};

class AppOpenAd : public FullScreenAd {};
class InterstitialAd : public FullScreenAd {};

// A banner view: created at a size and position, loaded with a request, destroyed when done.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual std::string adUnitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    virtual bool isDestroyed() const = 0;

    EventStream<>& loaded() { return loaded_; }
    EventStream<const AdError&>& loadFailed() { return loadFailed_; }
    EventStream<const AdValue&>& paid() { return paid_; }
    EventStream<>& clicked() { return clicked_; }

protected:
    EventStream<> loaded_;
    EventStream<const AdError&> loadFailed_;
    EventStream<const AdValue&> paid_;
    EventStream<> clicked_;
};

class AdNetwork {
public:
    // Exactly one of ad and error is set.
    template <class Ad>
    using LoadCompletion =
        std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

    virtual ~AdNetwork() = default;

    virtual void initialize(std::function<void(const InitializationStatus&)> completion) = 0;
    virtual void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                               LoadCompletion<AppOpenAd> completion) = 0;
    virtual void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    LoadCompletion<InterstitialAd> completion) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
};

}  // namespace services
