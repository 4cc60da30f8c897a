// What the second network's simulator draws: a full-screen panel with a countdown and a close
// control while an ad is up, a medium rectangle at its corner; taps become the ads' events.
#include "app/ad_network_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/services/sim_world.h"

namespace {

using pacerun_test::SimWorld;

// Counts over the whole run so far, not since the last check, so an expected 1 also means the
// event did not fire twice. Each comparison adds 0 or 1.
int Count(SimWorld& sim, const std::string& name) {
    int n = 0;
    for (const auto& line : sim->records().lines()) n += line["name"] == name;
    return n;
}

TEST(AdNetworkView, AFullScreenAdIsAPanelWithCountdownAndCloseAndTheMrecSitsBottomLeft) {
    // A click rate of 0 leaves the button presses below as the source of the click events, and a
    // display fail rate of 0 lets show() succeed.
    SimWorld sim(R"({"adNetwork": {"callbackThread": "main", "initSeconds": 0.1,
                     "appOpen": {"fillRate": 1, "latency": 0.2, "showSeconds": 10, "clickRate": 0,
                                 "displayFailRate": 0},
                     "banner": {"fillRate": 1, "latency": 0.2}}})");
    sim.world.addSystem<app::AdNetworkView>(sim->adNetwork());
    std::shared_ptr<services::AppOpenAd> ad;
    sim->adNetwork().loadAppOpenAd("app-open-unit", {},
                                   [&](std::shared_ptr<services::AppOpenAd> loaded, auto) {
                                       ad = loaded;
                                   });
    // The load answers through the callback, so the world has to run until it arrives; the
    // assertion also keeps show() from being called on a null ad.
    ASSERT_TRUE(sim.runUntil([&] { return ad != nullptr; }));
    // One more frame gives the view a chance to draw, which it must not do for an ad that is
    // loaded but not shown.
    sim.step();
    EXPECT_EQ(sim.world.find("AdNetworkFullScreen"), nullptr);

    ad->show();
    // 10 - 3.2 leaves 6.8 s, which the countdown rounds up to 7. Stopping away from a whole second
    // keeps the text the same if the clocks differ by a frame.
    sim.run(3.2);
    engine::GameObject* panel = sim.world.find("AdNetworkFullScreen");
    ASSERT_NE(panel, nullptr);
    engine::GameObject* countdown = sim.world.find("AdNetworkCountdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getComponent<engine::ui::Text>()->text, "Closes in 7 s");

    ASSERT_TRUE(panel->getComponent<engine::ui::Button>()->click());
    sim.run(0.1);
    EXPECT_EQ(Count(sim, "appOpen.clicked"), 1);
    // Looked up after the tap on the panel: a click on the ad must leave it open until the close
    // control is used.
    engine::GameObject* close = sim.world.find("AdNetworkClose");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->getComponent<engine::ui::Button>()->click());
    sim.run(0.1);
    EXPECT_EQ(Count(sim, "appOpen.closed"), 1);
    EXPECT_EQ(sim.world.find("AdNetworkFullScreen"), nullptr);

    auto view = sim->adNetwork().createBannerView(
        "mrec-unit", services::AdSize::mediumRectangle(), services::AdPosition::BottomLeft);
    view->loadAd({});
    // Longer than the banner's 0.2 s latency, so the loaded rectangle has been drawn by now.
    sim.run(0.5);
    engine::GameObject* banner = sim.world.find("AdNetworkBanner");
    ASSERT_NE(banner, nullptr);
    const auto* rect = banner->getComponent<engine::ui::RectTransform>();
    // Anchor and pivot both at the origin put the rectangle's own lower left corner on its
    // parent's.
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(rect->pivot, (engine::Vec2{0, 0}));
    EXPECT_EQ(rect->sizeDelta, (engine::Vec2{300, 250}));
    ASSERT_TRUE(banner->getComponent<engine::ui::Button>()->click());
    sim.run(0.1);
    EXPECT_EQ(Count(sim, "banner.clicked"), 1);
    view->destroy();
    sim.step();
    EXPECT_EQ(sim.world.find("AdNetworkBanner"), nullptr);
}

}  // namespace
