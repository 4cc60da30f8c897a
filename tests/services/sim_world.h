#pragma once
// A bare world with the SDK simulators installed, on a device with enough memory and a local
// network, stepped at 60 frames a second. Scenarios come from JSON text, so each test shows the
// script it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "services/sim/simulators.h"

namespace pacerun_test {

inline services::sim::Scenario scenarioFrom(const std::string& json) {
    auto scenario = services::sim::parseScenario(json, "test scenario");
    EXPECT_TRUE(scenario) << json;
    return scenario.value_or(services::sim::Scenario{});
}

class SimWorld {
public:
    // `drawAds`: the ads go on an AdScreen in the world, as in the executable.
    explicit SimWorld(const std::string& scenarioJson, std::uint64_t seed = 7,
                      std::filesystem::path dataDir = {}, bool drawAds = false)
        : mainThread(std::this_thread::get_id()) {
        engine::device(world).setSystemMemoryMB(4096);
        engine::device(world).setInternetReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        services::sim::SimulatorOptions options{scenarioFrom(scenarioJson), seed,
                                                std::move(dataDir)};
        options.drawAds = drawAds;
        sims = &services::sim::Simulators::install(world, std::move(options));
    }
    ~SimWorld() { sims->shutdown(); }
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    // Frames run far faster than real time here, so after each one the worker thread is given
    // the time to finish what that frame handed it: the outcome never depends on the machine's
    // load.
    void step() {
        world.step(1.0f / 60.0f);
        sims->delivery().waitUntilWorkerIdle();
    }
    void run(double seconds) {
        const double end = world.time().time + seconds - 1e-9;
        while (world.time().time < end) step();
    }
    // Steps until the condition holds (checked after each frame), at most `seconds` of game time.
    template <class Condition>
    bool runUntil(Condition condition, double seconds = 30) {
        const double end = world.time().time + seconds;
        while (!condition()) {
            if (world.time().time > end) return false;
            step();
        }
        return true;
    }
    // Steps without waiting for the worker, so its callbacks run while frames do (what
    // ThreadSanitizer should see), until the condition holds or `realSeconds` have passed.
    template <class Condition>
    bool runConcurrentlyUntil(Condition condition, double realSeconds = 20) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world.step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    double now() const { return world.time().time; }
    services::sim::Simulators& operator*() { return *sims; }
    services::sim::Simulators* operator->() { return sims; }

    engine::World world{1};
    services::sim::Simulators* sims = nullptr;
    const std::thread::id mainThread;
};

}  // namespace pacerun_test
