/*
 * Checks how full-screen ads and banners are drawn in the engine's world, and how presses on them
 * come back as events. The first three tests go through the simulated mediation: they load an ad,
 * show it, step frames and then read the drawn texts, the time scale and the recorded events. The
 * last one puts an AdScreen into a bare world with an input system, so touches and mouse clicks at
 * real positions are tried. A full-screen ad stops game time, so waits under it count frames or
 * unscaled time. Events arrive some frames after a press, so tests step before they read them.
 */
#include "services/sim/ad_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/services/sim_world.h"

namespace {

using pacerun_test::SimWorld;
using services::AdInfo;

const std::string kKey(86, 'k');
const std::string kUnit = "drawn-interstitial";
const std::string kBanner = "drawn-banner-unit";

// A component of the game that hears the application pause, as the ad components do.
class PauseProbe : public engine::Component {
public:
    // One entry for each call, so a test sees a repeated or missing pause as well as a wrong
    // order.
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// The texts drawn under the screen's canvas right now.
std::vector<std::string> drawnTexts(engine::World& world) {
    std::vector<std::string> texts;
    // Searches the whole world and not one canvas, so a Text that a test made itself would be
    // listed too.
    for (const engine::ui::Text* text : world.findObjectsOfType<engine::ui::Text>())
        texts.push_back(text->text);
    return texts;
}
bool drawn(engine::World& world, const std::string& text) {
    // Compares whole texts: "Close in 2" does not match "Close in 20".
    for (const std::string& t : drawnTexts(world))
        if (t == text) return true;
    return false;
}

// Ranges with equal ends and a single network for each format fix the latency, the revenue and the
// name on the ad, so the tests can expect exact texts. The 5 in showSeconds is where the close
// countdown starts.
constexpr const char* kScenario = R"({"mediation": {"initSeconds": 0.1,
    "interstitial": {"fillRate": 1, "latency": [0.2, 0.2], "clickRate": 0, "showSeconds": 5,
                     "networks": [{"name": "Google AdMob", "weight": 1, "revenue": [0.02, 0.02]}]},
    "banner": {"fillRate": 1, "latency": [0.2, 0.2], "clickRate": 0, "refreshSeconds": 30,
               "networks": [{"name": "AppLovin", "weight": 1, "revenue": [0.001, 0.001]}]}}})";

// Game time stands still under a full-screen ad, so these waits count frames.
void steps(SimWorld& sim, int frames) {
    for (int i = 0; i < frames; ++i) sim.step();
}

struct Seen {
    std::vector<std::string> events;
};

void follow(services::AdMediation& sdk, Seen& seen) {
    auto& inter = sdk.interstitialEvents();
    // The three streams take the same handler signature, so one loop serves them. Each handler
    // holds its own copy of the name and a reference to `seen`, which has to live as long as
    // events can arrive.
    for (auto [stream, name] :
         {std::pair{&inter.displayed, "displayed"}, std::pair{&inter.clicked, "clicked"},
          std::pair{&inter.hidden, "hidden"}})
        stream->add({&seen, name},
                    [&seen, n = std::string(name)](const std::string&, const AdInfo&) {
                        seen.events.push_back(n);
                    });
    sdk.bannerEvents().clicked.add({&seen, "banner"},
                                   [&seen](const std::string& unit, const AdInfo&) {
                                       seen.events.push_back("banner clicked " + unit);
                                   });
}

TEST(AdScreen, AFullScreenAdPausesTheGameUntilItsCloseControlIsPressedAfterTheCountdown) {
    SimWorld sim(kScenario, 7, {}, true);
    // Added before the ad is shown, so that it hears both the pause and the return.
    auto& probe = sim.world.createObject("Probe").addComponent<PauseProbe>();
    services::AdMediation& sdk = sim->mediation();
    Seen seen;
    follow(sdk, seen);
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    sdk.loadInterstitial(kUnit);
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInterstitialReady(kUnit); }));

    // A value other than 1 is needed here: with 1, putting back the old scale would look the same
    // as simply resetting it.
    sim.world.time().timeScale = 0.5f;  // whatever the game had set comes back afterwards
    sdk.showInterstitial(kUnit);
    ASSERT_TRUE(sim.runUntil([&] { return sim->screen()->showingFullScreen(); }, 1));
    sim.step();
    EXPECT_EQ(seen.events, std::vector<std::string>{"displayed"});
    EXPECT_EQ(sim.world.time().timeScale, 0.0f);
    EXPECT_EQ(probe.pauses, std::vector<bool>{true});
    EXPECT_TRUE(drawn(sim.world, "Google AdMob"));
    EXPECT_TRUE(drawn(sim.world, "Close in 5"));

    // Game time stands still; the countdown runs on real time.
    const double gameTime = sim.world.time().time;
    // 180 frames at 60 a second are 3 s of real time, which takes the countdown from 5 to 2 while
    // game time does not move.
    for (int i = 0; i < 60 * 3; ++i) sim.step();
    EXPECT_EQ(sim.world.time().time, gameTime);
    EXPECT_TRUE(drawn(sim.world, "Close in 2"));
    // The early press is refused and leaves no trace: the events checked below hold the click but
    // no "hidden".
    EXPECT_FALSE(sim->screen()->pressClose());  // not yet active
    EXPECT_TRUE(sim->screen()->pressAd());      // a tap on the ad is a click
    steps(sim, 2);  // handed on at the end of a frame, run at the start of the next
    EXPECT_EQ(seen.events, (std::vector<std::string>{"displayed", "clicked"}));

    // The remaining 2 s of the countdown, with two frames to spare.
    for (int i = 0; i < 60 * 2 + 2; ++i) sim.step();
    EXPECT_TRUE(drawn(sim.world, "Close  X"));
    EXPECT_TRUE(sim->screen()->showingFullScreen());  // nobody closed it
    EXPECT_TRUE(sim->screen()->pressClose());
    // The panel, the time scale and the pause state are all set back within pressClose() itself;
    // only the "hidden" event needs further frames.
    EXPECT_FALSE(sim->screen()->showingFullScreen());
    EXPECT_EQ(sim.world.time().timeScale, 0.5f);
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
    steps(sim, 2);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"displayed", "clicked", "hidden"}));
    sim.step();  // the panel's objects are gone at the end of the frame
    EXPECT_FALSE(drawn(sim.world, "Google AdMob"));
}

TEST(AdScreen, AutoCloseEndsTheAdWhenTheCountdownEnds) {
    SimWorld sim(kScenario, 7, {}, true);
    // Set before the ad is shown. Without it the ad stays up after the countdown until someone
    // presses the control, as the test above shows.
    sim->screen()->autoClose = true;
    services::AdMediation& sdk = sim->mediation();
    Seen seen;
    follow(sdk, seen);
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    sdk.loadInterstitial(kUnit);
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInterstitialReady(kUnit); }));
    sdk.showInterstitial(kUnit);
    steps(sim, 2);
    ASSERT_TRUE(sim->screen()->showingFullScreen());
    // Unscaled time is the clock to use, since game time stands still until the ad closes.
    const double shownAt = sim.world.time().unscaledTime;
    // The 10 s limit ends the loop if the ad never closes; the check below then fails instead of
    // the test hanging.
    while (sim->screen()->showingFullScreen() && sim.world.time().unscaledTime < shownAt + 10)
        sim.step();
    // Allows two frames either way, as the ad can open and close only on frame steps.
    EXPECT_NEAR(sim.world.time().unscaledTime - shownAt, 5.0, 2.0 / 60);
    steps(sim, 2);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"displayed", "hidden"}));
}

TEST(AdScreen, ABannerIsDrawnAtItsPositionWhileShownAndLoadedAndATapIsAClick) {
    SimWorld sim(kScenario, 7, {}, true);
    services::AdMediation& sdk = sim->mediation();
    Seen seen;
    follow(sdk, seen);
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    // No load is requested anywhere in this test: creating the banner starts it, and the fill
    // comes 0.2 s later.
    sdk.createBanner(kBanner, services::BannerPosition::BottomRight);
    sdk.showBanner(kBanner);  // before the load: nothing to draw yet
    EXPECT_FALSE(sim->screen()->bannerShown(kBanner));
    ASSERT_TRUE(sim.runUntil([&] { return sim->screen()->bannerShown(kBanner); }, 2));
    EXPECT_TRUE(drawn(sim.world, "AppLovin banner"));
    // The banner is the only button in this world, so a search by type is enough to find it.
    const auto* banner = sim.world.findObjectOfType<engine::ui::Button>();
    ASSERT_NE(banner, nullptr);
    const auto* rect = banner->gameObject().getComponent<engine::ui::RectTransform>();
    // Anchors run from 0 to 1, to the right and upwards, so (1, 0) is the bottom right corner and
    // (0, 1), expected after the move, the top left.
    EXPECT_EQ(rect->anchorMin, engine::Vec2(1, 0));

    EXPECT_TRUE(sim->screen()->pressBanner(kBanner));
    EXPECT_TRUE(sim.runUntil([&] { return !seen.events.empty(); }, 0.1));
    EXPECT_EQ(seen.events, std::vector<std::string>{"banner clicked " + kBanner});

    sdk.updateBannerPosition(kBanner, services::BannerPosition::TopLeft);
    sim.step();
    // Looked up afresh, so the test holds whether the move changes the old object or draws a new
    // one.
    const auto* moved = sim.world.findObjectOfType<engine::ui::Button>();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->gameObject().getComponent<engine::ui::RectTransform>()->anchorMin,
              engine::Vec2(0, 1));
    sdk.hideBanner(kBanner);
    EXPECT_FALSE(sim->screen()->bannerShown(kBanner));
    // Once hidden, the banner is not there to press, and the call reports that by returning false.
    EXPECT_FALSE(sim->screen()->pressBanner(kBanner));
}

TEST(AdScreen, AFingerTapsTheAdAndTheMouseClosesItOnceTheCountdownEnds) {
    engine::World world;
    world.addSystem<engine::ui::EventSystem>();
    auto& input = world.addSystem<engine::input::InputSystem>();
    input.setScreenSize({1920, 1080});
    world.loadSceneNow({"game", [](engine::World&) {}});
    // Nothing else drives this screen, so the test has to call update() itself for the countdown
    // to move.
    services::sim::AdScreen screen(world);
    int clicks = 0, closes = 0;
    services::sim::AdScreen::FullScreenAd ad;
    ad.network = "AppLovin";
    ad.format = "Rewarded";
    ad.closeAfterSeconds = 1;
    ad.onClick = [&] { ++clicks; };
    ad.onClose = [&] { ++closes; };
    ASSERT_TRUE(screen.present(ad));
    world.step(1.0f / 60.0f);

    const engine::Vec2 card{960, 540};
    // With y counted upwards, this is the point (1700, 985), near the top right corner of the 1920
    // by 1080 screen; `card` is its centre.
    const engine::Vec2 close{1920 - 40 - 180, 1080 - 40 - 55};
    // Press and release fall in separate frames, so the input system sees the pointer down for one
    // step and up in the next.
    const auto tap = [&](engine::Vec2 at, bool mouse) {
        if (mouse)
            input.mouseButton(-1, true, at);
        else
            input.touchDown(0, at);
        world.step(1.0f / 60.0f);
        if (mouse)
            input.mouseButton(-1, false, at);
        else
            input.touchUp(0, at);
        world.step(1.0f / 60.0f);
    };
    tap(card, false);
    EXPECT_EQ(clicks, 1);
    tap(close, true);  // the countdown still runs: the control does not take it
    EXPECT_EQ(closes, 0);
    // 60 frames of 1/60 s cover the 1 s countdown, and update() then makes the control active for
    // the second tap.
    for (int i = 0; i < 60; ++i) {
        world.step(1.0f / 60.0f);
        screen.update();
    }
    tap(close, true);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(screen.showingFullScreen());
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

}  // namespace
