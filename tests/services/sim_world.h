#pragma once
// A bare world with the SDK simulators installed, on a device with enough memory and a local
// network, stepped at 60 frames a second. Scenarios come from JSON text, so each test shows the
// script it runs.
#include <gtest/gtest.h>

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
    explicit SimWorld(const std::string& scenarioJson, std::uint64_t seed = 7,
                      std::filesystem::path dataDir = {})
        : mainThread(std::this_thread::get_id()) {
        engine::device(world).setSystemMemoryMB(4096);
        engine::device(world).setInternetReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        sims = &services::sim::Simulators::install(
            world, {scenarioFrom(scenarioJson), seed, std::move(dataDir)});
    }
    ~SimWorld() { sims->shutdown(); }
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    void run(double seconds) { world.run(static_cast<float>(seconds)); }
    // Steps until the condition holds (checked after each frame), at most `seconds` of game time.
    template <class Condition>
    bool runUntil(Condition condition, double seconds = 30) {
        const double end = world.time().time + seconds;
        while (!condition()) {
            if (world.time().time > end) return false;
            world.step(1.0f / 60.0f);
            std::this_thread::yield();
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
