#pragma once
// A world with the four fake SDKs, a device of chosen memory and reachability, and a first scene
// that holds the ad hub and the remote-configuration holder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "fake_services.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/remote_values.h"

namespace monetisation_test {

inline constexpr const char* kInterstitialUnit = "inter-unit";
inline constexpr const char* kBannerUnit = "banner-unit-1";
inline constexpr const char* kBannerUnit2 = "banner-unit-2";
inline constexpr const char* kRewardedUnit = "rewarded-unit";
inline constexpr const char* kSdkKey = "sdk-key";
inline constexpr const char* kAppKey = "app-key";

// A world with the fakes installed, for tests that build several. The world goes first: its
// objects are destroyed while the SDKs they unsubscribe from still live.
struct Rig {
    explicit Rig(int memoryMB = 4096, engine::NetworkReachability reachability =
                                          engine::NetworkReachability::ViaLocalAreaNetwork) {
        engine::device(world).setSystemMemoryMB(memoryMB);
        engine::device(world).setInternetReachability(reachability);
    }
    ~Rig() { worldStorage.reset(); }
    std::unique_ptr<engine::World> worldStorage = std::make_unique<engine::World>();
    engine::World& world = *worldStorage;
    FakeServices sdk{world};
};

class MonetisationTest : public ::testing::Test {
protected:
    MonetisationTest() { setDevice(4096, engine::NetworkReachability::ViaLocalAreaNetwork); }
    // The world goes first: its objects are destroyed while the SDKs they unsubscribe from live.
    ~MonetisationTest() override { worldStorage.reset(); }

    void setDevice(int memoryMB, engine::NetworkReachability reachability) {
        engine::device(world).setSystemMemoryMB(memoryMB);
        engine::device(world).setInternetReachability(reachability);
    }
    void setOnline(bool online) {
        engine::device(world).setInternetReachability(
            online ? engine::NetworkReachability::ViaCarrierDataNetwork
                   : engine::NetworkReachability::NotReachable);
    }

    // Loads the first scene; `configure` adjusts the hub's settings before it wakes.
    void loadScene(std::function<void(game::MediationHandler&)> configure = {}) {
        world.loadSceneNow({"splash", [&](engine::World& w) {
                                auto& remote = w.createObject("RemoteValues");
                                remoteValues = &remote.addComponent<game::RemoteValues>();
                                auto& hubObject = w.createObject("MediationHandler");
                                hub = &hubObject.addConfiguredComponent<game::MediationHandler>(
                                    [&](game::MediationHandler& h) {
                                        h.MaxSdkKey = kSdkKey;
                                        h.AppKey = kAppKey;
                                        h.ApplovinInterstitialId = kInterstitialUnit;
                                        h.ApplovinBannerId = kBannerUnit;
                                        h.ApplovinBannerId2 = kBannerUnit2;
                                        h.ApplovinRewarded = kRewardedUnit;
                                        if (configure) configure(h);
                                    });
                            }});
    }

    void frame() { world.step(1.0f / 60.0f); }
    void runFor(float seconds) { world.run(seconds); }

    // Takes the chain as far as the dependency check's answer (handled in the next frame).
    void startChain(services::DependencyStatus status) {
        loadScene();
        frame();
        sdk.mediation.finishInitialization();
        runFor(2.1f);
        sdk.analytics.dependencyCheck.setResult(status);
        frame();
    }

    engine::LogCapture log;
    std::unique_ptr<engine::World> worldStorage = std::make_unique<engine::World>();
    engine::World& world = *worldStorage;
    FakeServices sdk{world};
    game::MediationHandler* hub = nullptr;
    game::RemoteValues* remoteValues = nullptr;
};

}  // namespace monetisation_test
