/*
 * Builds the simulated services around one delivery clock and one record, and ties them to the
 * world's frames. install creates the system in the world and publishes its services in the
 * ServiceSet. From then on endFrame moves the clock and hands on what is due, and platformEvents
 * waits for the worker at the start of the next frame.
 */
#include "services/sim/simulators.h"

#include "engine/core/log.h"
#include "services/service_set.h"

namespace services::sim {

Simulators& Simulators::install(engine::World& world, SimulatorOptions options) {
    Simulators& sims = world.addSystem<Simulators>(world, std::move(options));
    ServiceSet& set = serviceSet(world);
    // These are borrowed pointers: the system keeps ownership, so they are valid for as long as it
    // lives.
    set.mediation = sims.mediation_.get();
    set.adNetwork = sims.adNetwork_.get();
    set.analytics = sims.analytics_.get();
    set.remoteConfig = sims.remoteConfig_.get();
    set.attribution = sims.attribution_.get();
    return sims;
}

Simulators::Simulators(engine::World& world, SimulatorOptions options)
    : scenario_(std::move(options.scenario)), device_(engine::device(world)) {
    // The scenario's own seed wins over the one in the options.
    const std::uint64_t seed = scenario_.seed.value_or(options.seed);
    // Built first, since the record's clock and the context below refer to it. The members are
    // declared in the same order, so the simulators are destroyed before the delivery and the
    // record they use.
    delivery_ = std::make_unique<Delivery>(world.mainThreadQueue().poster());
    const Delivery* clock = delivery_.get();
    const bool persistent = !options.dataDir.empty();
    records_ = std::make_unique<Records>(
        persistent ? options.dataDir / Records::kFileName : std::filesystem::path{},
        [clock] { return clock->now(); });
    if (persistent && !records_->fileOk())
        engine::log::warning("The SDK simulators cannot write their record to " +
                             records_->file().string() + "; it is kept in memory only");
    const SimContext context{*delivery_, *records_, device_};
    mediation_ = std::make_unique<MediationSim>(scenario_.mediation, context, seed);
    adNetwork_ = std::make_unique<AdNetworkSim>(scenario_.adNetwork, context, seed);
    analytics_ = std::make_unique<AnalyticsSim>(scenario_.analytics,
                                                scenario_.remoteConfig.completionThread, context);
    remoteConfig_ = std::make_unique<RemoteConfigSim>(
        scenario_.remoteConfig, context, seed,
        persistent ? options.dataDir / RemoteConfigSim::kStateFileName : std::filesystem::path{},
        std::chrono::floor<std::chrono::seconds>(world.wallClock().now()));
    attribution_ = std::make_unique<AttributionSim>(context);
    if (options.drawAds) {
        screen_ = std::make_unique<AdScreen>(world);
        screen_->autoClose = options.autoCloseAds;
        mediation_->setScreen(screen_.get());
    }
    records_->event("simulators", "start",
                    {{"seed", seed},
                     {"memoryMB", device_.systemMemoryMB()},
                     {"reachability", engine::toString(device_.internetReachability())}});
}

Simulators::~Simulators() {
    // Stops delivery before any member is destroyed, so no callback runs into a simulator that is
    // gone. It may follow an explicit shutdown, so a second call must do no harm.
    shutdown();
}

void Simulators::shutdown() {
    if (delivery_) delivery_->shutdown();
}

void Simulators::platformEvents(engine::World&) {
    delivery_->waitUntilWorkerIdle();
}

void Simulators::endFrame(engine::World& world) {
    delivery_->pump(world.time().time);  // first: the clock the record reads moves on
    if (screen_) screen_->update();
    applyReachability(world);
}

void Simulators::applyReachability(engine::World& world) {
    const auto& changes = scenario_.reachability;
    // Applies all changes that are due, in order: if a frame goes from 0.9 to 2.1, changes at 1
    // and 2 are both applied and recorded, and the last one holds. The small tolerance keeps
    // rounding in the summed game time from delaying a change by a frame.
    while (nextReachabilityChange_ < changes.size() &&
           changes[nextReachabilityChange_].at <= world.time().time + 1e-9) {
        const ReachabilityChange& change = changes[nextReachabilityChange_++];
        device_.setInternetReachability(change.reachability);
        records_->event("device", "reachability",
                        {{"reachability", engine::toString(change.reachability)}});
    }
}

}  // namespace services::sim
