#pragma once
// The second ad network, simulated: initialisation after a delay, app-open and interstitial loads
// that fill by the scenario's rate after a seeded latency (or fail with its error codes, or with
// a network error when the device is offline), ads that show once (impression, paid value in
// micros, maybe a click, closed after a while; a second show fails), and banner views that load
// and refresh. Every call and event is recorded.
//
// Its callbacks come on the scenario's callback thread: by default the simulators' worker thread,
// as the real SDK may deliver them off the main thread; "main" posts them to the main-thread
// queue. Calls are safe from any thread (a handler on the worker may load the next ad).
#include <memory>

#include "services/ad_network.h"
#include "services/sim/scenario.h"
#include "services/sim/sim_context.h"

namespace services::sim {

class AdNetworkSim final : public AdNetwork {
public:
    AdNetworkSim(const NetworkScript& script, SimContext context, std::uint64_t seed);
    ~AdNetworkSim() override;

    void initialize(std::function<void(const InitializationStatus&)> completion) override;
    void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                       LoadCompletion<AppOpenAd> completion) override;
    void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                            LoadCompletion<InterstitialAd> completion) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;

    // The app-open ads, interstitials and banner views this network made that are not freed yet
    // (a long run checks that none is kept alive after its last use).
    std::size_t liveAds() const;

    struct ScreenAd {
        std::uint64_t id = 0;
        std::string kind;  // "appOpen", "interstitial" or "banner"
        bool fullScreen = false;
        AdSize size;               // banners
        AdPosition position{};     // banners
        double closesAt = 0;       // full-screen ads: game time of the automatic close
        bool operator==(const ScreenAd&) const = default;
    };
    // What is on the screen now, in the order it appeared. Safe from any thread.
    std::vector<ScreenAd> onScreen() const;
    // The player taps the ad: its clicked event follows. False when it is no longer on screen.
    bool click(std::uint64_t id);
    // The player taps a full-screen ad's close control: it closes now. False when it is not a
    // full-screen ad on screen.
    bool close(std::uint64_t id);

    struct Core;  // shared with the ads it made, which may outlive it

private:
    std::shared_ptr<Core> core_;
};

}  // namespace services::sim
