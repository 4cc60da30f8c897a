/*
 * Follows ad impressions, clicks and named events from the hub and the app-open manager to the
 * fake attribution and analytics SDKs, which keep the records for inspection. Calls also land in
 * one shared journal, which shows their order across SDKs or that nothing was sent. Tests of a
 * running hub bring it up with a chosen dependency status first, and clear the journal where
 * start-up calls would disturb the check. The app-open tests use a scene with the manager alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/app_open_ad_manager.h"
#include "monetisation_fixture.h"

namespace monetisation_test {
namespace {

using services::DependencyStatus;

// The unit and format here are fixed, so a test that passes another unit or type code to the hub
// can tell which source a record took it from.
services::AdInfo BannerInfo(double revenue = 0.5) {
    return {"banner-unit-1", "BANNER", "Google AdMob", "", revenue};
}

// std::get throws when the parameter holds another type, so a number sent where a text belongs
// fails the test too.
std::string Text(const services::EventParameter& parameter) {
    return std::get<std::string>(parameter.value);
}

using AdRevenueEvents = MonetisationTest;

// One revenue of 0.5 leaves in two scales: attribution gets 0.5 * 1000 = 500 as an eCPM, analytics
// gets the plain 0.5. Swapping or sharing the two values would misreport revenue by a factor of a
// thousand.
TEST_F(AdRevenueEvents, AMediatedImpressionRecordsTheScaledEcpmThenTheUnscaledRevenueEvent) {
    startChain(DependencyStatus::Available);
    sdk.journal.clear();
    const services::AdInfo info = BannerInfo(0.5);
    hub->TrackAdImpression("banner-unit-1", &info, game::AdTypeCode::Banner);

    EXPECT_EQ(sdk.journal.texts(), (std::vector<std::string>{"attribution.trackAdImpression",
                                                             "analytics.logEvent ad_impression"}));
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);
    const services::AdImpressionRecord& record = sdk.attribution.impressions[0];
    EXPECT_EQ(record.adPlatform, "Google AdMob");
    // The mediation platform is a fixed text, while the ad platform above is the network named in
    // the ad information.
    EXPECT_EQ(record.mediationPlatform, "Max");
    EXPECT_FALSE(record.adAppId);
    EXPECT_EQ(record.adUnitId, "banner-unit-1");
    EXPECT_EQ(record.adType, 5);
    EXPECT_DOUBLE_EQ(record.ecpm, 500.0);
    EXPECT_EQ(record.currency, "USD");
    EXPECT_TRUE(record.rendered);
    EXPECT_FALSE(record.customProperties);
    EXPECT_FALSE(record.checkId);

    ASSERT_EQ(sdk.analytics.events.size(), 1u);
    const LoggedEvent& event = sdk.analytics.events[0];
    EXPECT_EQ(event.name, "ad_impression");
    // The checks below index the parameters by position, so the count must hold first, and adding
    // or reordering a parameter means changing this test.
    ASSERT_EQ(event.parameters.size(), 6u);
    const char* names[] = {"ad_platform", "ad_source", "ad_unit_name",
                           "ad_format",   "value",     "currency"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(event.parameters[i].name, names[i]);
    EXPECT_EQ(Text(event.parameters[0]), "AppLovin");
    EXPECT_EQ(Text(event.parameters[1]), "Google AdMob");
    EXPECT_EQ(Text(event.parameters[2]), "banner-unit-1");
    EXPECT_EQ(Text(event.parameters[3]), "BANNER");
    EXPECT_DOUBLE_EQ(std::get<double>(event.parameters[4].value), 0.5);
    EXPECT_EQ(Text(event.parameters[5]), "USD");
}

// The type code is passed through as given and not derived from the ad information, whose format
// stays "BANNER" in every case. Zero revenue is still recorded, with an eCPM of 0.
TEST_F(AdRevenueEvents, EcpmAndAdTypeOfEachMediatedFormat) {
    startChain(DependencyStatus::Available);
    const struct {
        int adtype;
        double revenue;
        double ecpm;
    } cases[] = {{3, 0.0125, 12.5}, {5, 0.5, 500.0}, {9, 0.002, 2.0}, {9, 0.0, 0.0}};
    // One hub serves all cases, so records pile up and back() is the one just made.
    for (const auto& c : cases) {
        const services::AdInfo info = BannerInfo(c.revenue);
        hub->TrackAdImpression("unit", &info, c.adtype);
        hub->TrackAdClick("unit", &info, c.adtype);
        ASSERT_FALSE(sdk.attribution.impressions.empty());
        EXPECT_EQ(sdk.attribution.impressions.back().adType, c.adtype);
        EXPECT_DOUBLE_EQ(sdk.attribution.impressions.back().ecpm, c.ecpm) << c.revenue;
        EXPECT_EQ(sdk.attribution.clicks.back().adType, c.adtype);
    }
}

// An empty ad unit drops the click, while the impression goes to both attribution and analytics.
TEST_F(AdRevenueEvents, AClickRecordCarriesItsFieldsAndNeedsAnAdUnit) {
    startChain(DependencyStatus::Available);
    sdk.journal.clear();
    const services::AdInfo info = BannerInfo();
    hub->TrackAdClick("", &info, game::AdTypeCode::Interstitial);
    hub->TrackAdImpression("", &info, game::AdTypeCode::Interstitial);
    EXPECT_TRUE(sdk.attribution.clicks.empty());
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);  // no ad-unit test for impressions
    EXPECT_EQ(sdk.attribution.impressions[0].adUnitId, "");
    EXPECT_EQ(sdk.analytics.events.size(), 1u);

    hub->TrackAdClick("inter-unit", &info, game::AdTypeCode::Interstitial);
    ASSERT_EQ(sdk.attribution.clicks.size(), 1u);
    const services::AdClickRecord& click = sdk.attribution.clicks[0];
    EXPECT_EQ(click.adPlatform, "Google AdMob");
    EXPECT_EQ(click.adType, 3);
    // The unit comes from the argument, not from the ad information, which says "banner-unit-1".
    EXPECT_EQ(click.adUnitId, "inter-unit");
    EXPECT_EQ(click.mediationPlatform, "Max");
    EXPECT_FALSE(click.customProperties);
    EXPECT_EQ(click.checkId, "123");
}

// A null pointer ends both calls before they reach an SDK; the empty journal shows that not even a
// partial record is sent.
TEST_F(AdRevenueEvents, AbsentAdInformationRecordsNothing) {
    startChain(DependencyStatus::Available);
    sdk.journal.clear();
    hub->TrackAdImpression("unit", nullptr, 5);
    hub->TrackAdClick("unit", nullptr, 5);
    EXPECT_TRUE(sdk.journal.calls().empty());
}

TEST_F(AdRevenueEvents, ALowMemoryHubReportsNothing) {
    // The memory size is set before the scene loads, so the hub finds the small device when it
    // starts.
    setDevice(1024, engine::NetworkReachability::ViaLocalAreaNetwork);
    loadScene();
    frame();
    // Without this check the empty journal below could have some cause other than low memory.
    ASSERT_TRUE(hub->IsLowRamDevice());
    const services::AdInfo info = BannerInfo();
    hub->TrackAdImpression("unit", &info, 5);
    hub->TrackAdClick("unit", &info, 5);
    hub->OnPanelOpened("Shop");
    hub->LogEvent("level_start");
    // The journal is not cleared in this test, so this also shows that loading and the first frame
    // made no journaled call.
    EXPECT_TRUE(sdk.journal.calls().empty());
}

// The connection is tested at each call. Events raised offline are dropped, not queued: after
// going online the list holds two entries, not four.
TEST_F(AdRevenueEvents, PanelEventsAreSentOnlyWhileOnline) {
    startChain(DependencyStatus::Available);
    setOnline(false);
    hub->OnPanelOpened("Shop");
    hub->OnPanelClosed("Shop");
    EXPECT_TRUE(sdk.attribution.customEvents.empty());

    setOnline(true);
    hub->OnPanelOpened("Shop");
    hub->OnPanelClosed("Settings");
    ASSERT_EQ(sdk.attribution.customEvents.size(), 2u);
    EXPECT_EQ(sdk.attribution.customEvents[0].first, "panel_interaction");
    EXPECT_EQ(sdk.attribution.customEvents[0].second,
              (services::Properties{{"panel_name", "Shop"}, {"action", "opened"}}));
    EXPECT_EQ(sdk.attribution.customEvents[1].first, "panel_interaction");
    EXPECT_EQ(sdk.attribution.customEvents[1].second,
              (services::Properties{{"panel_name", "Settings"}, {"action", "closed"}}));
}

// An unmet dependency check silences LogEvent but not the ad_impression event, so the two must not
// share one gate.
TEST_F(AdRevenueEvents, NamedEventsNeedAvailableDependenciesButRevenueEventsDoNot) {
    startChain(DependencyStatus::UnavailableUpdateRequired);
    hub->LogEvent("level_start");
    EXPECT_TRUE(sdk.analytics.events.empty());
    const services::AdInfo info = BannerInfo();
    hub->TrackAdImpression("unit", &info, 5);
    ASSERT_EQ(sdk.analytics.events.size(), 1u);
    EXPECT_EQ(sdk.analytics.events[0].name, "ad_impression");

    // A second rig has its own world and SDKs, so its dependency result is independent of the
    // fixture's and its event list starts empty.
    Rig rig;
    game::MediationHandler* available = nullptr;
    rig.world.loadSceneNow({"splash", [&](engine::World& w) {
                                available =
                                    &w.createObject("Hub").addComponent<game::MediationHandler>();
                            }});
    // The start-up is driven by hand, in order: a first frame, the end of mediation
    // initialization, 2.1 s of game time, the dependency result, and one more frame before the
    // event is logged.
    rig.world.step(1.0f / 60.0f);
    rig.sdk.mediation.finishInitialization();
    rig.world.run(2.1f);
    rig.sdk.analytics.dependencyCheck.setResult(DependencyStatus::Available);
    rig.world.step(1.0f / 60.0f);
    available->LogEvent("level_start");
    ASSERT_EQ(rig.sdk.analytics.events.size(), 1u);
    EXPECT_EQ(rig.sdk.analytics.events[0].name, "level_start");
    EXPECT_TRUE(rig.sdk.analytics.events[0].parameters.empty());
}

// A scene with the app-open manager and no hub, so what is recorded comes from the manager itself.
// No frame is stepped after loading.
class AppOpenRevenue : public MonetisationTest {
protected:
    AppOpenRevenue() {
        world.loadSceneNow(
            {"splash", [&](engine::World& w) {
                 manager =
                     &w.createObject("AppOpenAdManager").addComponent<game::AppOpenAdManager>();
             }});
        // Lines written while loading are dropped, because a test below counts the log lines
        // exactly.
        log.clear();
    }
    game::AppOpenAdManager* manager = nullptr;
};

// 1500 micros are 0.0015, which gives an eCPM of 1.5. The format name misses the table, so the
// record is still sent, with type 0.
TEST_F(AppOpenRevenue, APaidValueInMicrosBecomesAnEcpmWithTheUnknownAppOpenType) {
    const std::string unit = "ca-app-pub-0000000000000000/0000000000";
    manager->LogAdmobRevenue("Admob", unit, "APP_OPEN_AD", 1500.0);
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);
    const services::AdImpressionRecord& record = sdk.attribution.impressions[0];
    EXPECT_EQ(record.adPlatform, "Admob");
    // Both platform fields carry the network name passed in, unlike the hub's records, where they
    // differ.
    EXPECT_EQ(record.mediationPlatform, "Admob");
    EXPECT_FALSE(record.adAppId);
    EXPECT_EQ(record.adUnitId, unit);
    EXPECT_EQ(record.adType, 0);  // "APP_OPEN_AD" is not in the format table
    EXPECT_DOUBLE_EQ(record.ecpm, 1.5);
    EXPECT_EQ(record.currency, "USD");
    EXPECT_TRUE(record.rendered);
    EXPECT_FALSE(record.customProperties);
    EXPECT_FALSE(record.checkId);
    // This path reports to attribution alone; the hub's impressions also log an analytics event.
    EXPECT_TRUE(sdk.analytics.events.empty());

    // The conversion line, then the revenue line with format, unscaled value and currency, and
    // never the unit identifier.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("'APP_OPEN_AD'"), std::string::npos);
    EXPECT_NE(lines[1].text.find("APP_OPEN_AD"), std::string::npos);
    EXPECT_NE(lines[1].text.find("1500"), std::string::npos);
    EXPECT_EQ(lines[1].text.substr(lines[1].text.size() - 3), "USD");
    for (const engine::LogLine& line : lines) EXPECT_EQ(line.text.find(unit), std::string::npos);
}

// Neither low memory nor a missing connection holds this record back, in contrast to the hub's
// events.
TEST_F(AppOpenRevenue, IsRecordedOnALowMemoryDeviceAndFromTheNetworksThread) {
    setDevice(1024, engine::NetworkReachability::NotReachable);
    // Joining before the checks makes the other thread's writes visible here. No frame is stepped
    // in between, so the record is made within the call itself: 2,000,000 micros are 2.0, an eCPM
    // of 2000.
    std::thread([this] { manager->LogAdmobRevenue("Admob", "unit", "REWARDED", 2.0e6); }).join();
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);
    EXPECT_EQ(sdk.attribution.impressions[0].adType, 1);
    EXPECT_DOUBLE_EQ(sdk.attribution.impressions[0].ecpm, 2000.0);
}

}  // namespace
}  // namespace monetisation_test
