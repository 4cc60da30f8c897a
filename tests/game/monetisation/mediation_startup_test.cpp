/*
 * Drives the ad hub's start-up against fake SDKs and checks the journal in which those SDKs record
 * their calls. The hub initializes mediation, waits two seconds after that finishes, starts
 * attribution and the analytics dependency check, and begins loading ads once the check is
 * answered and the device is online. World time moves only when a test steps frames, and the fakes
 * answer only when told to, so a test decides where the chain pauses or branches. Tests with a
 * table of cases build a new Rig for each one, because a world keeps a single hub.
 */
#include <gtest/gtest.h>

#include <thread>

#include "monetisation_fixture.h"

namespace monetisation_test {
namespace {

using services::ConsentGeography;
using services::DependencyStatus;

constexpr double kFrame = 1.0 / 60.0;

// `later` came `seconds` after `earlier`, give or take the frame in which a wait ends.
void ExpectDelay(std::optional<double> earlier, std::optional<double> later, double seconds) {
    // The check keeps the dereferences below off empty optionals. A fatal failure here leaves only
    // this helper, so the calling test carries on with its next line.
    ASSERT_TRUE(earlier && later);
    EXPECT_GE(*later - *earlier, seconds - 1e-6);
    // For a delay of 2.0 s the accepted range runs from 1.999999 s to just under 2.016668 s,
    // because a wait can end only on a frame.
    EXPECT_LT(*later - *earlier, seconds + kFrame + 1e-6);
}

using MediationStartup = MonetisationTest;

TEST_F(MediationStartup, RunsTheChainWithItsDelaysAndLoadsTheFormatsOneAfterAnother) {
    loadScene();
    frame();
    EXPECT_EQ(world.time().targetFrameRate, 60);
    EXPECT_FALSE(hub->IsLowRamDevice());
    // Compares the whole journal, so it fixes the order as well as the calls: consent and key must
    // reach the SDK before it is initialized.
    EXPECT_EQ(sdk.journal.texts(),
              (std::vector<std::string>{"mediation.setHasUserConsent true", "mediation.setSdkKey",
                                        "mediation.initializeSdk"}));
    EXPECT_EQ(sdk.mediation.sdkKey, kSdkKey);

    runFor(1.0f);  // the SDK takes its time; nothing else starts meanwhile
    EXPECT_EQ(sdk.journal.calls().size(), 3u);
    // Stepping frames is what moves the clock, so this is the exact time at which initialization
    // finishes. The hub must react inside that call, since no frame runs before MaxSdkReady is
    // checked.
    const double initialized = world.time().time;
    sdk.mediation.finishInitialization();
    EXPECT_TRUE(hub->MaxSdkReady());
    // Stops 0.1 s short of the two-second wait to show that nothing starts early; the next 0.2 s
    // passes the mark.
    runFor(1.9f);
    EXPECT_EQ(sdk.journal.count("attribution.preInitialize"), 0);
    runFor(0.2f);
    ExpectDelay(initialized, sdk.journal.firstTime("attribution.preInitialize"), 2.0);
    EXPECT_TRUE(hub->SolarEngineReady());
    EXPECT_EQ(sdk.attribution.appKey, kAppKey);
    // Equal times mean the dependency check is started in the same frame as attribution and does
    // not wait for a further delay.
    EXPECT_EQ(sdk.journal.firstTime("analytics.checkAndFixDependencies"),
              sdk.journal.firstTime("attribution.preInitialize"));
    EXPECT_FALSE(hub->FirebaseReady());

    runFor(1.0f);
    sdk.analytics.dependencyCheck.setResult(DependencyStatus::Available);
    EXPECT_FALSE(hub->FirebaseReady());  // continued on the main thread, in the next frame
    // Taken before the frame that handles the answer, so the two seconds to the first ad request
    // count from the answer itself.
    const double answered = world.time().time;
    frame();
    EXPECT_TRUE(hub->FirebaseReady());
    EXPECT_EQ(hub->DependencyStatus(), DependencyStatus::Available);
    EXPECT_TRUE(sdk.analytics.collectionEnabled);
    EXPECT_EQ(sdk.journal.count("analytics.defaultInstance"), 1);
    EXPECT_TRUE(remoteValues->IsInitialized());
    EXPECT_EQ(sdk.journal.count("remoteConfig.fetch"), 1);
    EXPECT_TRUE(hub->AdLoadingStarted());

    // The waits add up to 2 + 3 + 3 + 3 = 11 s, so 12 s takes in the rewarded ad at the end of the
    // sequence.
    runFor(12.0f);
    const auto interstitial = sdk.journal.firstTime("mediation.loadInterstitial inter-unit");
    const auto banner = sdk.journal.firstTime("mediation.createBanner banner-unit-1");
    const auto banner2 = sdk.journal.firstTime("mediation.createBanner banner-unit-2");
    const auto rewarded = sdk.journal.firstTime("mediation.loadRewardedAd rewarded-unit");
    ExpectDelay(answered, interstitial, 2.0);
    ExpectDelay(interstitial, banner, 3.0);
    ExpectDelay(banner, banner2, 3.0);
    ExpectDelay(banner2, rewarded, 3.0);
    EXPECT_EQ(sdk.journal.count("mediation.setBannerExtraParameter banner-unit-1 "
                                "adaptive_banner=true"),
              1);
    EXPECT_EQ(sdk.journal.count("mediation.setBannerWidth banner-unit-2 300"), 1);
}

TEST_F(MediationStartup, LowMemoryStartsNothingFromJustBelowTheThreshold) {
    const struct {
        int memoryMB;
        bool lowRam;
    } cases[] = {{2047, true}, {2048, false}, {512, true}, {8192, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        Rig rig(c.memoryMB);
        engine::World& w = rig.world;
        FakeServices& s = rig.sdk;
        // Filled in by the scene's loader, which has to run inside loadSceneNow for the pointer to
        // be usable after the step.
        game::MediationHandler* h = nullptr;
        w.loadSceneNow({"splash", [&](engine::World& sw) {
                            h = &sw.createObject("Hub").addComponent<game::MediationHandler>();
                        }});
        w.step(1.0f / 60.0f);
        EXPECT_EQ(h->IsLowRamDevice(), c.lowRam);
        // The frame rate is set for low-memory devices too, so that step must stay ahead of the
        // memory check's early stop.
        EXPECT_EQ(w.time().targetFrameRate, 60);
        EXPECT_EQ(s.journal.count("mediation.initializeSdk"), c.lowRam ? 0 : 1);
        if (c.lowRam) {
            // Not even the consent call, the first of a normal start, may reach an SDK.
            EXPECT_TRUE(s.journal.calls().empty());
        }
    }
}

TEST_F(MediationStartup, TestDevicesGoToTheSdkOnlyInTestModeAndWhenSet) {
    const struct {
        bool testMode;
        std::optional<std::vector<std::string>> devices;
        bool handedOver;
    } cases[] = {
        {true, std::nullopt, false},
        {true, std::vector<std::string>{"device-a", "device-b"}, true},
        {false, std::vector<std::string>{"device-a"}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        engine::World& w = rig.world;
        FakeServices& s = rig.sdk;
        w.loadSceneNow({"splash", [&](engine::World& sw) {
                            // The settings are applied before the component wakes, so they are in
                            // place when the hub decides about test devices during start-up.
                            sw.createObject("Hub").addConfiguredComponent<game::MediationHandler>(
                                [&](game::MediationHandler& h) {
                                    h.isTestMode = c.testMode;
                                    h.TestDevices = c.devices;
                                });
                        }});
        w.step(1.0f / 60.0f);
        EXPECT_EQ(s.journal.count("mediation.setTestDevices"), c.handedOver ? 1 : 0);
        if (c.handedOver) {
            EXPECT_EQ(s.mediation.testDevices, *c.devices);
        }
        EXPECT_EQ(s.journal.count("mediation.initializeSdk"), 1);  // initialisation goes on
    }
}

TEST_F(MediationStartup, GdprGeographyTurnsOnDebugAndGdprAreaAndSetsTheFlag) {
    const struct {
        ConsentGeography geography;
        bool gdpr;
    } cases[] = {
        {ConsentGeography::Gdpr, true},
        {ConsentGeography::Other, false},
        {ConsentGeography::Unknown, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        engine::World& w = rig.world;
        FakeServices& s = rig.sdk;
        w.loadSceneNow({"splash", [&](engine::World& sw) {
                            sw.createObject("Hub").addComponent<game::MediationHandler>();
                        }});
        w.step(1.0f / 60.0f);
        // Must be set before initialization finishes, so that the hub finds this geography when it
        // reacts to that event.
        s.mediation.configuration = services::SdkConfiguration{c.geography, "", false};
        s.mediation.finishInitialization();
        // Passes the two-second wait but leaves the dependency check unanswered, so the journal
        // ends with that check and holds no ad requests.
        w.run(2.1f);

        // Fatal on purpose, as the next line reads the first element.
        ASSERT_EQ(s.attribution.initializations.size(), 1u);
        const services::AttributionConfig& config = s.attribution.initializations[0];
        EXPECT_EQ(config.debugMode, c.gdpr);
        EXPECT_EQ(config.gdprArea, c.gdpr);
        EXPECT_TRUE(config.logEnabled);
        EXPECT_FALSE(config.coppaApplies || config.kidsApp || config.reportOn2G ||
                     config.delayedDeepLink || config.miniGameParameters);
        EXPECT_EQ(config.authorizationWaitingInterval, 0);

        std::vector<std::string> expected{"attribution.preInitialize", "attribution.initialize"};
        // The extra call belongs between initializing attribution and the dependency check, which
        // gives four expected calls for the GDPR case and three for the others.
        if (c.gdpr) expected.push_back("attribution.setGdprArea true");
        expected.push_back("analytics.checkAndFixDependencies");
        std::vector<std::string> calls = s.journal.texts();
        // Drops the consent, key and initialize calls, which are the same in each case, so the
        // comparison covers only what follows them.
        calls.erase(calls.begin(), calls.begin() + 3);  // the mediation start-up
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(MediationStartup, UpdateRequiredStillLoadsAdsButLeavesAnalyticsAndRemoteConfigOff) {
    startChain(DependencyStatus::UnavailableUpdateRequired);
    EXPECT_EQ(hub->DependencyStatus(), DependencyStatus::UnavailableUpdateRequired);
    // Ready means that the check has been answered and handled, not that it succeeded. Ad loading
    // depends on this flag, which is why it still starts here.
    EXPECT_TRUE(hub->FirebaseReady());
    EXPECT_FALSE(sdk.analytics.collectionEnabled);
    EXPECT_EQ(sdk.journal.count("analytics.defaultInstance"), 0);
    EXPECT_FALSE(remoteValues->IsInitialized());
    EXPECT_EQ(sdk.journal.count("remoteConfig.setDefaults"), 0);
    EXPECT_TRUE(hub->AdLoadingStarted());
    runFor(2.1f);
    EXPECT_EQ(sdk.journal.count("mediation.loadInterstitial inter-unit"), 1);
}

TEST_F(MediationStartup, AFaultedDependencyCheckCountsAsUnavailableAndTheChainGoesOn) {
    loadScene();
    frame();
    sdk.mediation.finishInitialization();
    runFor(2.1f);
    sdk.analytics.dependencyCheck.setFault("no play services");
    frame();
    EXPECT_EQ(hub->DependencyStatus(), DependencyStatus::UnavailableOther);
    EXPECT_TRUE(hub->FirebaseReady());
    EXPECT_TRUE(hub->AdLoadingStarted());
}

TEST_F(MediationStartup, OfflineAtReadinessLoadsNothingInThatRunEvenOnceOnline) {
    loadScene();
    frame();
    sdk.mediation.finishInitialization();
    runFor(2.1f);
    // Goes offline after the check was asked for but before it is answered, so the connection is
    // missing at the moment the hub becomes ready to load.
    setOnline(false);
    sdk.analytics.dependencyCheck.setResult(DependencyStatus::Available);
    frame();
    EXPECT_TRUE(hub->FirebaseReady());
    EXPECT_FALSE(hub->AdLoadingStarted());
    setOnline(true);
    // Longer than the 11 s the full loading sequence takes, so a late start after coming back
    // online would show up in the journal.
    runFor(20.0f);
    EXPECT_FALSE(hub->AdLoadingStarted());
    for (const Call& call : sdk.journal.calls()) {
        // Searching backwards from position 0 can match only at the start of the text, so this is
        // a prefix test.
        EXPECT_EQ(call.what.rfind("mediation.createBanner", 0), std::string::npos) << call.what;
        // This prefix covers both the interstitial and the rewarded requests.
        EXPECT_EQ(call.what.rfind("mediation.load", 0), std::string::npos) << call.what;
    }
}

TEST_F(MediationStartup, ASecondReadinessCallAfterLoadingStartedDoesNothing) {
    startChain(DependencyStatus::Available);
    ASSERT_TRUE(hub->AdLoadingStarted());
    runFor(0.5f);
    // Comes 0.5 s into the two-second wait before the first request, so the hub must go by loading
    // having started, not by an ad having been requested. The later call comes after the whole
    // sequence has run.
    hub->OnAllSDKsReady();
    runFor(20.0f);
    hub->OnAllSDKsReady();
    runFor(20.0f);
    EXPECT_EQ(sdk.journal.count("mediation.loadInterstitial inter-unit"), 1);
    EXPECT_EQ(sdk.journal.count("mediation.createBanner banner-unit-1"), 1);
    EXPECT_EQ(sdk.journal.count("mediation.createBanner banner-unit-2"), 1);
    EXPECT_EQ(sdk.journal.count("mediation.loadRewardedAd rewarded-unit"), 1);
}

TEST_F(MediationStartup, ReadinessBeforeEveryServiceAnsweredDoesNothing) {
    loadScene();
    frame();
    hub->OnAllSDKsReady();  // nothing has answered yet
    sdk.mediation.finishInitialization();
    hub->OnAllSDKsReady();  // the attribution step and the dependency check have not
    // Long enough for the attribution step to run at 2 s. The dependency check is never answered,
    // so that alone must hold loading back.
    runFor(15.0f);
    EXPECT_FALSE(hub->AdLoadingStarted());
    EXPECT_EQ(sdk.journal.count("mediation.loadInterstitial inter-unit"), 0);
}

TEST_F(MediationStartup, TheDependencyAnswerFromAnotherThreadIsHandledOnTheMainThread) {
    loadScene();
    frame();
    sdk.mediation.finishInitialization();
    runFor(2.1f);
    // Joining at once means the answer is fully delivered before the next check, so a flag that is
    // still false shows the hub waiting for a frame and not a race between threads.
    std::thread([this] {
        sdk.analytics.dependencyCheck.setResult(DependencyStatus::Available);
    }).join();
    EXPECT_FALSE(hub->FirebaseReady());
    frame();
    EXPECT_TRUE(hub->FirebaseReady());
    EXPECT_TRUE(remoteValues->IsInitialized());
}

TEST_F(MediationStartup, ASecondHubRemovesItsOwnObjectAndTheFirstKeepsGoing) {
    loadScene();
    frame();
    // The first hub must outlive the change of scene, since it is used again after the load.
    game::MediationHandler* first = hub;
    world.loadSceneNow(
        {"menu", [&](engine::World& w) {
             w.createObject("MediationHandler").addComponent<game::MediationHandler>();
         }});
    frame();
    EXPECT_EQ(game::MediationHandler::Instance(world), first);
    EXPECT_EQ(sdk.journal.count("mediation.initializeSdk"), 1);
    EXPECT_EQ(world.findObjectsOfType<game::MediationHandler>().size(), 1u);
    // Finished only after the second hub is gone, which shows that its removal did not cut the
    // first one off from the SDK's event.
    sdk.mediation.finishInitialization();
    EXPECT_TRUE(first->MaxSdkReady());
}

}  // namespace
}  // namespace monetisation_test
