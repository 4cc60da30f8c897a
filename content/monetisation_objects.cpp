#include "content/monetisation_objects.h"

#include "content/ad_settings.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/remote_values.h"

namespace content {

void buildMonetisationObjects(engine::World& world) {
    const AdSettings* found = world.findState<AdSettings>();
    const AdSettings settings = found ? *found : AdSettings{};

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
            // An empty list counts as none set: nothing is handed to the SDK.
            if (!settings.testDevices.empty()) hub.TestDevices = settings.testDevices;
        });
}

}  // namespace content
