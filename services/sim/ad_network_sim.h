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

    struct Core;  // shared with the ads it made, which may outlive it

private:
    std::shared_ptr<Core> core_;
};

}  // namespace services::sim
