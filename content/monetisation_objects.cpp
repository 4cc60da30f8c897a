#include "content/monetisation_objects.h"

#include "content/ad_settings.h"
#include "game/monetisation/app_open_ad_manager.h"
#include "game/monetisation/interstitial_ad_manager.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/mrec_ad_manager.h"
#include "game/monetisation/remote_values.h"

namespace content {

namespace {

void buildLastingServices(engine::World& world, const AdSettings& settings) {
    world.createObject("RemoteValues").addComponent<game::RemoteValues>();
    world.createObject("MediationHandler")
        .addConfiguredComponent<game::MediationHandler>([&](game::MediationHandler& hub) {
            hub.MaxSdkKey = settings.mediationSdkKey;
            hub.ApplovinBannerId = settings.bannerUnitId;
            hub.ApplovinBannerId2 = settings.bannerUnitId2;
            hub.ApplovinInterstitialId = settings.interstitialUnitId;
            hub.ApplovinRewarded = settings.rewardedUnitId;
            hub.AppKey = settings.attributionAppKey;
            hub.isTestMode = settings.testMode;
            // The first banner shows as soon as it loads, at the bottom centre where the
            // on-screen controls leave room; the second waits for a control that asks for it.
            hub.isShowBanner = true;
            hub._BannerPosition = services::BannerPosition::BottomCenter;
            // An empty list counts as none set: nothing is handed to the SDK.
            if (!settings.testDevices.empty()) hub.TestDevices = settings.testDevices;
        });
    world.createObject("AppOpenAdManager")
        .addConfiguredComponent<game::AppOpenAdManager>([&](game::AppOpenAdManager& manager) {
            if (!settings.appOpenUnitId.empty()) manager._adUnitId = settings.appOpenUnitId;
        });
}

}  // namespace

void buildMonetisationObjects(engine::World& world, SceneAdObjects sceneObjects) {
    const AdSettings* found = world.findState<AdSettings>();
    const AdSettings settings = found ? *found : AdSettings{};
    // The hub stands for the three: they come and go together.
    if (!game::MediationHandler::Instance(world)) buildLastingServices(world, settings);
    world.createObject("InterstitialAdManager")
        .addConfiguredComponent<game::InterstitialAdManager>(
            [&](game::InterstitialAdManager& manager) {
                manager._adUnitId = settings.networkInterstitialUnitId;
            });
    if (!sceneObjects.mediumRectangle) return;
    world.createObject("MRecAdManager")
        .addConfiguredComponent<game::MRecAdManager>(
            [&](game::MRecAdManager& manager) { manager._adUnitId = settings.mrecUnitId; });
}

}  // namespace content
