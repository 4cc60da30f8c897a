/*
 * Checks how game::MediationHandler runs its two banner slots against the fake mediation SDK. A
 * test starts a handler, emits banner events by hand, and then reads the journal, the number of
 * subscribed handlers and the tracked records. Both slots listen to the same events and do not
 * filter by ad unit, so an event for one banner moves both; several expected counts of two rest on
 * that. A show subscribes the click and revenue reports, and a click report removes itself after
 * it has run.
 */
#include <gtest/gtest.h>

#include "ad_hub_fixture.h"
#include "game/monetisation/ad_reporting.h"

namespace monetisation_test {
namespace {

using services::BannerPosition;

const services::ErrorInfo kNoFill{services::MediationErrorCode::kNoFill, "No fill", 0, ""};
const std::string kShow1 = std::string("mediation.showBanner ") + kBannerUnit;
const std::string kShow2 = std::string("mediation.showBanner ") + kBannerUnit2;

using MediationBanners = AdHubTest;

// Only the second slot's position is changed before the start. With TopCenter and BottomCenter
// expected, a mix-up of the two slots would show.
TEST_F(MediationBanners, CreatesEachBannerAtItsPositionAsAnAdaptive300WideBanner) {
    startHub(4096, true,
             [](game::MediationHandler& h) { h._BannerPosition2 = BannerPosition::BottomCenter; });
    hub->InitializeSmallBanner();
    hub->InitializeSmallBanner2();
    const std::string b1 = kBannerUnit, b2 = kBannerUnit2;
    // The whole journal is compared, so an extra call, such as showing a banner right after
    // creating it, fails here too.
    EXPECT_EQ(sdk.journal.texts(),
              (std::vector<std::string>{
                  "mediation.createBanner " + b1,
                  "mediation.setBannerExtraParameter " + b1 + " adaptive_banner=true",
                  "mediation.setBannerWidth " + b1 + " 300", "mediation.createBanner " + b2,
                  "mediation.setBannerExtraParameter " + b2 + " adaptive_banner=true",
                  "mediation.setBannerWidth " + b2 + " 300"}));
    EXPECT_EQ(sdk.mediation.bannerPositions[b1], BannerPosition::TopCenter);
    EXPECT_EQ(sdk.mediation.bannerPositions[b2], BannerPosition::BottomCenter);
}

TEST_F(MediationBanners, ALoadedBannerWaitsForItsShowUnlessShowOnLoadIsOn) {
    struct Case {
        const char* name;
        bool showOnLoad1, showOnLoad2;
        std::vector<std::string> shownOnLoad;
    };
    const std::vector<Case> cases = {
        {"both off", false, false, {}},
        {"first on", true, false, {kShow1}},
        {"both on", true, true, {kShow1, kShow2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so subscriptions and loaded flags from one case cannot change
        // the counts of the next.
        Rig rig;
        game::MediationHandler& h = StartHubIn(rig, [&](game::MediationHandler& m) {
            m.isShowBanner = c.showOnLoad1;
            m.isShowBanner2 = c.showOnLoad2;
        });
        h.InitializeSmallBanner();
        h.InitializeSmallBanner2();
        h.ShowSmallBanner();  // before the first loaded event: nothing
        h.ShowSmallBanner2();
        rig.sdk.journal.clear();
        // One banner's load reaches both slots.
        rig.sdk.mediation.bannerEvents().loaded.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
        // True even in the "both off" case, where no show call was made: the flag follows the
        // loaded event, not what is on screen.
        EXPECT_TRUE(h.IsBannerShowing());
        EXPECT_TRUE(h.IsBannerShowing2());
        EXPECT_EQ(rig.sdk.journal.texts(), c.shownOnLoad);
        // One click subscription for each banner shown on load: 0, 1 or 2. A higher count would
        // mean that the shows made before the load had subscribed as well.
        EXPECT_EQ(rig.sdk.mediation.bannerEvents().clicked.size(), c.shownOnLoad.size());

        rig.sdk.journal.clear();
        h.ShowSmallBanner();
        EXPECT_EQ(rig.sdk.journal.texts(), std::vector<std::string>{kShow1});
        // With show-on-load, the load has already subscribed slot 1 once and this show adds
        // another, giving 2. With "both off" this show is the first, giving 1.
        EXPECT_EQ(rig.sdk.mediation.bannerEvents().clicked.count({&h, "OnBannerAdClickedEvent"}),
                  c.showOnLoad1 ? 2u : 1u);
    }
}

// The first banner loads well and only the second one fails, yet the first slot loses its loaded
// flag too, because both slots handle the failure event.
TEST_F(MediationBanners, AFailureOfTheSecondBannerClearsBothSlots) {
    startHub();
    hub->InitializeSmallBanner();
    hub->InitializeSmallBanner2();
    banners().loaded.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
    banners().loadFailed.emit(kBannerUnit2, kNoFill);
    EXPECT_FALSE(hub->IsBannerShowing());
    EXPECT_FALSE(hub->IsBannerShowing2());
    sdk.journal.clear();
    // 70 s is longer than 64 s, the longest retry delay of the full-screen ads, so a retry on the
    // same schedule would have shown up by now.
    runFor(70.0f);  // no reload is scheduled
    EXPECT_TRUE(sdk.journal.texts().empty());
    // With its flag cleared the slot ignores a show, just as it does before the first load.
    hub->ShowSmallBanner();
    EXPECT_TRUE(sdk.journal.texts().empty());
}

TEST_F(MediationBanners, OneClickWithBothSlotsShownIsReportedByEachSlotWithItsLogLine) {
    startHub(4096, true, [](game::MediationHandler& h) {
        h.isShowBanner = true;
        h.isShowBanner2 = true;
    });
    hub->InitializeSmallBanner();
    hub->InitializeSmallBanner2();
    // Both slots show on this one load, so each subscribes its own click and revenue handlers.
    banners().loaded.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
    log.clear();

    const services::AdInfo ad = AdFrom(kBannerUnit, "AppLovin", 0.5);
    banners().clicked.emit(kBannerUnit, ad);
    ASSERT_EQ(sdk.attribution.clicks.size(), 2u);
    for (const auto& click : sdk.attribution.clicks) {
        // Both records name the unit of the event, including the one that comes from the second
        // slot.
        EXPECT_EQ(click.adUnitId, kBannerUnit);
        EXPECT_EQ(click.adType, game::AdTypeCode::Banner);
    }
    // The two tracked records look alike; only the log line tells which slot sent it.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "TrackAdClick BannerAd 1 "), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "TrackAdClick BannerAd 2 "), 1);
    banners().clicked.emit(kBannerUnit, ad);  // each handler acted once and removed itself
    EXPECT_EQ(sdk.attribution.clicks.size(), 2u);

    // The ad was made for kBannerUnit but the event names kBannerUnit2, so the check below shows
    // that the record takes its unit from the event's own argument.
    banners().revenuePaid.emit(kBannerUnit2, ad);
    ASSERT_EQ(sdk.attribution.impressions.size(), 2u);
    EXPECT_EQ(sdk.attribution.impressions[0].adUnitId, kBannerUnit2);
    EXPECT_EQ(sdk.attribution.impressions[0].adType, game::AdTypeCode::Banner);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "TrackAdImpression BannerAd 1 "), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "TrackAdImpression BannerAd 2 "), 1);
    // One paid event, counted once by each slot: 2.
    EXPECT_EQ(hub->Tally().bannerImpressions, 2);
}

// Each show adds a subscription without taking away the earlier one. Both then run on the first
// click, and both log lines belong to slot 1.
TEST_F(MediationBanners, TwoShowsBeforeAClickReportThatClickTwiceForTheSlot) {
    startHub();
    hub->InitializeSmallBanner();
    banners().loaded.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
    hub->ShowSmallBanner();
    hub->ShowSmallBanner();
    log.clear();
    banners().clicked.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
    EXPECT_EQ(sdk.attribution.clicks.size(), 2u);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "TrackAdClick BannerAd 1 "), 2);
}

TEST_F(MediationBanners, ShowChecksMemoryAndReachabilityWhileHideAndMoveAlwaysPassThrough) {
    struct Case {
        const char* name;
        // Device memory in MB: 2047 is refused and 4096 accepted, even though the device is online
        // in both cases.
        int memoryMB;
        bool online;
        std::vector<std::string> showCalls;
    };
    const std::vector<Case> cases = {
        {"low memory", 2047, true, {}},
        {"offline", 4096, false, {}},
        {"online", 4096, true, {kShow1}},
    };
    const std::string hide = std::string("mediation.hideBanner ") + kBannerUnit;
    const std::string move = std::string("mediation.updateBannerPosition ") + kBannerUnit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.memoryMB, c.online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                     : engine::NetworkReachability::NotReachable);
        game::MediationHandler& h = StartHubIn(rig);
        h.InitializeSmallBanner();
        rig.sdk.mediation.bannerEvents().loaded.emit(kBannerUnit, AdFrom(kBannerUnit, "AppLovin"));
        rig.sdk.journal.clear();
        h.ShowSmallBanner();
        EXPECT_EQ(rig.sdk.journal.texts(), c.showCalls);

        rig.sdk.journal.clear();
        h.HideSmallBanner();
        h.ResetBannerPos(BannerPosition::BottomRight);
        // The first hide comes from HideSmallBanner; the second hide, the move and the show come
        // from ResetBannerPos. They appear in the low memory and offline cases as well, since the
        // two checks guard only ShowSmallBanner.
        EXPECT_EQ(rig.sdk.journal.texts(), (std::vector<std::string>{hide, hide, move, kShow1}));
        EXPECT_EQ(rig.sdk.mediation.bannerPositions[kBannerUnit], BannerPosition::BottomRight);
        // The move goes to the SDK only. The handler's own field keeps the position it started
        // with.
        EXPECT_EQ(h._BannerPosition, BannerPosition::TopCenter);
    }
}

// No loaded event is emitted here, so the show comes from ResetBannerPos2 itself, which does not
// wait for a load as ShowSmallBanner2 does.
TEST_F(MediationBanners, ResetBannerPosShowsABannerThatWasNeverShown) {
    startHub();
    hub->InitializeSmallBanner2();
    sdk.journal.clear();
    hub->ResetBannerPos2(BannerPosition::CenterLeft);
    const std::string b2 = kBannerUnit2;
    EXPECT_EQ(sdk.journal.texts(),
              (std::vector<std::string>{"mediation.hideBanner " + b2,
                                        "mediation.updateBannerPosition " + b2, kShow2}));
    EXPECT_EQ(sdk.mediation.bannerPositions[b2], BannerPosition::CenterLeft);
    EXPECT_EQ(hub->_BannerPosition2, BannerPosition::TopCenter);
    EXPECT_EQ(banners().clicked.size(), 0u);  // only ShowSmallBanner subscribes the reports
}

}  // namespace
}  // namespace monetisation_test
