#pragma once
// Draws what the second ad network's simulator has on the screen, as the real SDK would: a
// full-screen ad (app-open or interstitial) as a panel over everything with the network's name,
// a countdown to its close and a close control, and each banner view (the medium rectangle) at
// its size and corner. Taps on an ad are the ad's clicks; the close control closes it. The panel
// takes every tap while it is up, so the game under it gets none, as under a real ad activity.
//
// Sizes are the network's density-independent pixels on a 780 x 360 landscape phone screen.
#include <cstdint>
#include <map>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "services/sim/ad_network_sim.h"

namespace app {

class AdNetworkView final : public engine::System {
public:
    explicit AdNetworkView(services::sim::AdNetworkSim& network) : network_(network) {}

    // After the simulators' own step and the window's events.
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kPlatform + 20};
    }
    void platformEvents(engine::World& world) override;

    static constexpr float kScreenWidthDp = 780;
    static constexpr float kScreenHeightDp = 360;

private:
    struct Shown {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::ui::Text> countdown;  // full-screen ads
        double closesAt = 0;
    };
    engine::GameObject& canvas(engine::World& world, bool fullScreen);
    Shown showFullScreen(engine::World& world, const services::sim::AdNetworkSim::ScreenAd& ad);
    Shown showBanner(engine::World& world, const services::sim::AdNetworkSim::ScreenAd& ad);

    services::sim::AdNetworkSim& network_;
    engine::Ref<engine::GameObject> fullScreenCanvas_;
    engine::Ref<engine::GameObject> bannerCanvas_;
    std::map<std::uint64_t, Shown> shown_;
};

}  // namespace app
