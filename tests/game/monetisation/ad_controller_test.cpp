// The interstitial countdown cycle on its own: plain panel objects, a text, and frames of 1/64 s
// (exact in binary, so game time lands on whole seconds).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/monetisation/ad_controller.h"
#include "game/monetisation/mediation_handler.h"
#include "monetisation_fixture.h"

namespace {

using game::AdController;

constexpr float kFrame = 1.0f / 64.0f;
constexpr int kFramesPerSecond = 64;

struct CycleWorld {
    // `withHub`: the scene also holds the ad hub, on the world's fake SDKs.
    explicit CycleWorld(bool withHub = false) {
        world.loadSceneNow(
            {"game", [this, withHub](engine::World& w) {
                 if (withHub)
                     hub = &w.createObject("MediationHandler")
                                .addConfiguredComponent<game::MediationHandler>(
                                    [](game::MediationHandler& h) {
                                        h.ApplovinInterstitialId = "inter-unit";
                                        h.ApplovinRewarded = "rewarded-unit";
                                    });
                 countdownPanel = &w.createObject("AdCountdownPanel");
                 text = &w.createObject("CountdownText").addComponent<engine::ui::Text>();
                 adsPanel = &w.createObject("AdsPanel");
                 adsPanel->setActive(false);
                 controller = &w.createObject("AdController")
                                   .addConfiguredComponent<AdController>([this](AdController& c) {
                                       c.adCountdownPanel = countdownPanel;
                                       c.countdownText = text;
                                       c.AdsPanel = adsPanel;
                                   });
             }});
    }
    // What one frame left on screen.
    struct Seen {
        double time;
        bool countdown;
        std::string text;
        bool ads;
        float timeScale;
    };
    Seen frame() {
        world.step(kFrame);
        return {world.time().time, countdownPanel->activeSelf(), text->text, adsPanel->activeSelf(),
                world.time().timeScale};
    }
    // Steps until the ads panel is up (at most `limit` game seconds); the frames seen.
    std::vector<Seen> runUntilAdsPanel(int limitSeconds = 200) {
        std::vector<Seen> seen;
        for (int i = 0; i < limitSeconds * kFramesPerSecond; ++i) {
            seen.push_back(frame());
            if (seen.back().ads) break;
        }
        return seen;
    }
    static double firstTime(const std::vector<Seen>& seen, bool (*what)(const Seen&)) {
        for (const Seen& s : seen)
            if (what(s)) return s.time;
        return -1;
    }

    monetisation_test::Rig rig;
    engine::World& world = rig.world;
    game::MediationHandler* hub = nullptr;
    engine::GameObject* countdownPanel = nullptr;
    engine::GameObject* adsPanel = nullptr;
    engine::ui::Text* text = nullptr;
    AdController* controller = nullptr;
};

bool countdownUp(const CycleWorld::Seen& s) {
    return s.countdown;
}
bool adsUp(const CycleWorld::Seen& s) {
    return s.ads;
}

TEST(AdControllerText, IsZeroZeroColonAndAtLeastTwoDigits) {
    const std::vector<std::pair<int, std::string>> cases{
        {10, "00:10"}, {9, "00:09"}, {1, "00:01"}, {0, "00:00"}, {120, "00:120"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(AdController::CountdownText(seconds), text);
}

TEST(AdControllerCycle, CountsDownAfterSixtySecondsAndFreezesTheGameTenSecondsLater) {
    CycleWorld scene;
    EXPECT_EQ(scene.controller->adInterval, 60.0f);
    EXPECT_FALSE(scene.frame().countdown) << "hidden on the first frame";

    const auto seen = scene.runUntilAdsPanel();
    ASSERT_TRUE(seen.back().ads) << "no ads panel within 200 s";
    // The cycle starts in the first frame; a routine that waits for another goes on in the frame
    // after that one ended.
    EXPECT_NEAR(CycleWorld::firstTime(seen, countdownUp), 60.0, kFrame);
    EXPECT_NEAR(CycleWorld::firstTime(seen, adsUp), 70.0, 2 * kFrame);

    // The texts of the countdown, in order, each for one second; the panel is gone when the ads
    // panel comes up.
    std::vector<std::string> texts;
    std::vector<int> framesOf;
    for (const auto& s : seen) {
        if (!s.countdown) continue;
        if (texts.empty() || texts.back() != s.text) {
            texts.push_back(s.text);
            framesOf.push_back(0);
        }
        ++framesOf.back();
        EXPECT_EQ(s.timeScale, 1.0f) << "the game runs during the countdown";
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"00:10", "00:09", "00:08", "00:07", "00:06", "00:05",
                                               "00:04", "00:03", "00:02", "00:01"}));
    for (int frames : framesOf) EXPECT_NEAR(frames, kFramesPerSecond, 1);
    EXPECT_FALSE(seen.back().countdown);
    EXPECT_EQ(seen.back().timeScale, 0.0f);
    EXPECT_EQ(scene.controller->CurrentPhase(), AdController::Phase::AdsPanelUp);
}

TEST(AdControllerCycle, WhileTheAdsPanelIsUpTheNextCountdownComesNoCloser) {
    CycleWorld scene;
    scene.runUntilAdsPanel();
    const double frozenAt = scene.world.time().time;
    for (int i = 0; i < 120 * kFramesPerSecond; ++i) {
        const auto s = scene.frame();
        ASSERT_TRUE(s.ads);
        ASSERT_FALSE(s.countdown) << "a countdown at frame " << i << " of the frozen game";
        ASSERT_EQ(s.timeScale, 0.0f);
    }
    EXPECT_EQ(scene.world.time().time, frozenAt);
    EXPECT_EQ(scene.controller->CurrentPhase(), AdController::Phase::AdsPanelUp);

    // ShowAd unfreezes and closes the panel; the interval counts from here.
    scene.controller->ShowAd();
    EXPECT_EQ(scene.world.time().timeScale, 1.0f);
    EXPECT_FALSE(scene.adsPanel->activeSelf());
    EXPECT_EQ(scene.controller->CurrentPhase(), AdController::Phase::Waiting);
    const auto next = scene.runUntilAdsPanel();
    EXPECT_NEAR(CycleWorld::firstTime(next, countdownUp) - frozenAt, 60.0, kFrame);
    EXPECT_NEAR(CycleWorld::firstTime(next, adsUp) - frozenAt, 70.0, 2 * kFrame);
}

TEST(AdControllerCycle, HidesTheAdsPanelAgainHalfASecondAfterShowAd) {
    CycleWorld scene;
    scene.runUntilAdsPanel();
    scene.controller->ShowAd();
    // Something shows the panel again in between (a second binding, an animation): the delayed
    // hide takes it down once more.
    scene.adsPanel->setActive(true);
    int framesShown = 0;
    while (scene.frame().ads) ++framesShown;
    EXPECT_NEAR(framesShown, kFramesPerSecond / 2, 1);
}

TEST(AdControllerCycle, TimeScaleSetBackToOneWithThePanelUpRestartsTheInterval) {
    CycleWorld scene;
    scene.runUntilAdsPanel();
    for (int i = 0; i < 5 * kFramesPerSecond; ++i) scene.frame();
    // As a rewarded ad's reward does: the game runs again, the panel is still there.
    const double unfrozenAt = scene.world.time().time;
    scene.world.time().timeScale = 1;
    EXPECT_EQ(scene.controller->CurrentPhase(), AdController::Phase::Waiting);
    EXPECT_FLOAT_EQ(scene.controller->SecondsToCountdown(), 60.0f);

    std::vector<CycleWorld::Seen> seen;
    for (int i = 0; i < 61 * kFramesPerSecond; ++i) seen.push_back(scene.frame());
    EXPECT_TRUE(seen.front().ads) << "the panel stays up";
    EXPECT_NEAR(CycleWorld::firstTime(seen, countdownUp) - unfrozenAt, 60.0, kFrame);
}

// With the hub: the panel's control asks it for an interstitial, and a rewarded ad's reward that
// arrives while the panel is up unfreezes the game and restarts the interval under the panel.
TEST(AdControllerWithHub, ShowAdAsksTheHubForTheReadyInterstitialOnce) {
    CycleWorld scene(true);
    scene.rig.sdk.mediation.interstitialReady = true;
    scene.runUntilAdsPanel();
    EXPECT_EQ(scene.rig.sdk.journal.count("mediation.showInterstitial inter-unit"), 0)
        << "nothing is shown before the control is pressed";
    scene.controller->ShowAd();
    EXPECT_EQ(scene.rig.sdk.journal.count("mediation.showInterstitial inter-unit"), 1);
    EXPECT_EQ(scene.world.time().timeScale, 1.0f);
}

TEST(AdControllerWithHub, ARewardWithThePanelUpRestartsTheIntervalWithThePanelStillShown) {
    CycleWorld scene(true);
    scene.hub->InitializeRewardedAds();  // the rewarded handlers, as the loading routine adds them
    scene.runUntilAdsPanel();
    for (int i = 0; i < 3 * kFramesPerSecond; ++i) scene.frame();
    const double frozenAt = scene.world.time().time;
    bool rewarded = false;
    scene.hub->NotifyReward = [&rewarded] { rewarded = true; };
    scene.rig.sdk.mediation.rewardedEvents().receivedReward.emit("rewarded-unit", {"coins", 1}, {});
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(scene.world.time().timeScale, 1.0f);

    std::vector<CycleWorld::Seen> seen;
    for (int i = 0; i < 61 * kFramesPerSecond; ++i) seen.push_back(scene.frame());
    EXPECT_TRUE(seen.front().ads) << "the reward does not close the panel";
    EXPECT_NEAR(CycleWorld::firstTime(seen, countdownUp) - frozenAt, 60.0, kFrame);
}

}  // namespace
