// The pre-game interstitial of the start and mode buttons: the remote switch picks the mediation
// hub or the second network, and loading goes on whatever answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "frontend_fixture.h"
#include "game/frontend/start_game_loader.h"
#include "game/monetisation/interstitial_ad_manager.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/remote_values.h"
#include "services/service_set.h"
#include "tests/game/monetisation/fake_ad_network.h"
#include "tests/game/monetisation/monetisation_fixture.h"

namespace frontend_test {
namespace {

using monetisation_test::FakeAdNetwork;
using monetisation_test::Rig;

// Journal entries that tell the two routes apart: the hub shows an interstitial that is already
// loaded, while the second network is asked to load one. The unit ids in them belong to the
// components AdScene configures.
constexpr const char* kHubShow = "mediation.showInterstitial inter-unit";
constexpr const char* kNetworkLoad = "interstitial.load network-inter-unit";

// The start screen with the ad components of the splash (which survive into it in the game).
struct AdScene {
    Rig rig;
    // Writes to the rig's journal, so `rig` has to be declared first: members are initialised in
    // declaration order.
    FakeAdNetwork network{rig.sdk.journal};
    std::vector<float> fills;
    LoaderParts parts;
    game::RemoteValues* remote = nullptr;
    engine::ui::Button* start = nullptr;
    game::StartGameLoader* loader = nullptr;

    AdScene() {
        // The network is registered before the scene is built, so it is in place when the ad
        // components are created.
        services::serviceSet(rig.world).adNetwork = &network;
        loadFrontScene(rig.world, [&](engine::World& w) {
            remote = &w.createObject("RemoteValues").addComponent<game::RemoteValues>();
            w.createObject("MediationHandler")
                .addConfiguredComponent<game::MediationHandler>([](game::MediationHandler& h) {
                    h.ApplovinInterstitialId = monetisation_test::kInterstitialUnit;
                });
            w.createObject("InterstitialAdManager")
                .addConfiguredComponent<game::InterstitialAdManager>(
                    [](game::InterstitialAdManager& m) { m._adUnitId = "network-inter-unit"; });
            start = &addButton(w, "Start");
            loader = &parts.addLoader<game::StartGameLoader>(
                w, 0.5f, fills, [&](game::StartGameLoader& l) { l.startButton = start; });
        });
        // One frame lets the loader wire its button. The hub's interstitial is then marked ready,
        // and the journal is emptied of whatever start-up wrote.
        rig.world.step(0.25f);
        rig.sdk.mediation.interstitialReady = true;
        rig.sdk.journal.clear();
    }
};

TEST(PreGameInterstitial, TheRemoteSwitchPicksTheHubOrTheSecondNetworkAndLoadingGoesOn) {
    struct Case {
        const char* name;
        bool initialize;                   // the remote values were started
        std::optional<std::string> value;  // the fetched value, when one was activated
        bool fromHub;
    };
    // Only an activated "false" on started remote values leads to the second network. The first
    // row holds the same "false" but never starts them, and still gets the hub.
    const Case cases[] = {
        {"remote values not ready", false, "false", true},
        {"the registered default", true, std::nullopt, true},
        {"fetched true", true, "true", true},
        {"fetched false", true, "false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdScene scene;
        if (c.initialize) scene.remote->Initialize();
        if (c.value) scene.rig.sdk.remoteConfig.active["PreGameplayMhAds"] = *c.value;
        // Drops anything Initialize logged, so the counts below belong to the click alone.
        scene.rig.sdk.journal.clear();

        ASSERT_TRUE(scene.start->click());
        EXPECT_EQ(scene.rig.sdk.journal.count(kHubShow), c.fromHub ? 1 : 0);
        EXPECT_EQ(scene.rig.sdk.journal.count(kNetworkLoad), c.fromHub ? 0 : 1);  // none held
        EXPECT_TRUE(scene.loader->isLoading);
        // Two frames of 0.25 s reach the load duration of 0.5 s. The test delivers no ad result in
        // between, so loading cannot be waiting for one.
        scene.rig.world.step(0.25f);
        scene.rig.world.step(0.25f);
        EXPECT_EQ(scene.rig.world.activeSceneIndex(), 1);
    }
}

// Two loaders in one world both run into the same absent components, so a count of 1 shows that
// the warning is not repeated for each loader.
TEST(PreGameInterstitial, WithoutTheAdComponentsEachMissingOneIsWarnedOncePerWorld) {
    engine::LogCapture log;
    engine::World world;
    std::vector<float> fills;
    LoaderParts first, second;
    game::StartGameLoader* loaders[2] = {};
    loadFrontScene(world, [&](engine::World& w) {
        // Neither loader is given a start button, so the test calls OnStartClicked directly.
        loaders[0] = &first.addLoader<game::StartGameLoader>(w, 1, fills);
        loaders[1] = &second.addLoader<game::StartGameLoader>(w, 1, fills);
    });
    world.step(0.25f);
    loaders[0]->OnStartClicked();
    loaders[1]->OnStartClicked();
    EXPECT_EQ(log.countContaining("no RemoteValues"), 1);
    EXPECT_EQ(log.countContaining("no MediationHandler"), 1);
    // Four frames of 0.25 s make up the duration of 1, so the scene changes although no ad
    // component exists.
    for (int i = 0; i < 4; ++i) world.step(0.25f);
    EXPECT_EQ(world.activeSceneIndex(), 1);
}

}  // namespace
}  // namespace frontend_test
