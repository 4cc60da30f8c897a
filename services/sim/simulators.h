#pragma once
// The local simulators of the four outside SDKs, installed into a world as one engine system:
// they share one delivery clock (the world's game time), one traffic record and the world's
// device, and they fill services::serviceSet(world), through which the game reaches them.
//
//   auto& sims = services::sim::Simulators::install(world, {scenario, seed, dataDir});
//   ...                    // frames: due callbacks are handed on at the end of each frame
//   sims.shutdown();       // before the world tears its objects down
//
// At the end of every frame the system hands on the callbacks whose time has come (see
// Delivery) and applies the scenario's reachability changes that are due. At the start of the
// next frame, before anything else and before the main-thread queue runs, it waits until the
// worker thread has run what it was handed: worker callbacks still run on their own thread,
// alongside the rest of the frame's end, but what they post lands in the same frame and what
// they draw comes in the same order every run, so a run replays exactly from its seed.
#include <filesystem>
#include <memory>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "services/sim/ad_network_sim.h"
#include "services/sim/ad_screen.h"
#include "services/sim/analytics_sim.h"
#include "services/sim/attribution_sim.h"
#include "services/sim/delivery.h"
#include "services/sim/mediation_sim.h"
#include "services/sim/records.h"
#include "services/sim/scenario.h"

namespace services::sim {

struct SimulatorOptions {
    Scenario scenario;
    std::uint64_t seed = 1;  // used when the scenario names none
    // Records (services.jsonl) and the remote configuration's state go here; empty: memory only.
    std::filesystem::path dataDir;
    // Draw the ads on an engine UI canvas in the world (full-screen ads pause the game until
    // closed; see AdScreen). Off: full-screen ads close by themselves after their scripted time.
    bool drawAds = false;
    // Press a full-screen ad's close control as soon as it is active (autoplay, headless runs).
    bool autoCloseAds = false;
};

class Simulators final : public engine::System {
public:
    static Simulators& install(engine::World& world, SimulatorOptions options);

    Simulators(engine::World& world, SimulatorOptions options);
    ~Simulators() override;

    // Before the window's events (kPlatform), so nothing of the new frame runs before the wait.
    static constexpr int kOrder = engine::systemOrder::kPlatform - 50;
    engine::SystemSchedule schedule() const override {
        return {engine::SystemPhase::PlatformEvents | engine::SystemPhase::EndFrame, kOrder};
    }
    void platformEvents(engine::World& world) override;
    void endFrame(engine::World& world) override;

    // Stops the worker thread after what it was given; nothing is delivered afterwards. Call it
    // before the world destroys the objects whose handlers a callback might still reach.
    void shutdown();

    MediationSim& mediation() { return *mediation_; }
    const MediationSim& mediation() const { return *mediation_; }
    AdNetworkSim& adNetwork() { return *adNetwork_; }
    AnalyticsSim& analytics() { return *analytics_; }
    RemoteConfigSim& remoteConfig() { return *remoteConfig_; }
    AttributionSim& attribution() { return *attribution_; }
    Records& records() { return *records_; }
    Delivery& delivery() { return *delivery_; }
    // Null unless the options asked for drawn ads.
    AdScreen* screen() { return screen_.get(); }
    const Scenario& scenario() const { return scenario_; }

private:
    void applyReachability(engine::World& world);

    Scenario scenario_;
    engine::Device& device_;
    std::unique_ptr<Delivery> delivery_;
    std::unique_ptr<Records> records_;
    std::unique_ptr<AdScreen> screen_;
    std::unique_ptr<MediationSim> mediation_;
    std::unique_ptr<AdNetworkSim> adNetwork_;
    std::unique_ptr<AnalyticsSim> analytics_;
    std::unique_ptr<RemoteConfigSim> remoteConfig_;
    std::unique_ptr<AttributionSim> attribution_;
    std::size_t nextReachabilityChange_ = 0;
};

}  // namespace services::sim
