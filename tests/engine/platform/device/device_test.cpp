/*
 * Reads the machine's memory size through a World's device and then overrides memory and
 * reachability. The overrides belong to one world, which a second, untouched world proves.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace {

TEST(Device, StartsFromTheMachineAndTakesOverridesPerWorld) {
    EXPECT_GT(engine::Device::readSystemMemoryMB(), 0);
    engine::World first;
    engine::World second;
    EXPECT_EQ(engine::device(first).systemMemoryMB(), engine::Device::readSystemMemoryMB());

    engine::device(first).setSystemMemoryMB(2047);
    engine::device(first).setInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(engine::device(first).systemMemoryMB(), 2047);
    EXPECT_FALSE(engine::device(first).internetReachable());
    // Still the machine's own figure, so the 2047 set on the first world did not leak into shared
    // state.
    EXPECT_EQ(engine::device(second).systemMemoryMB(), engine::Device::readSystemMemoryMB());

    engine::device(first).setInternetReachability(
        engine::NetworkReachability::ViaCarrierDataNetwork);
    // A carrier connection counts as reachable, just as NotReachable did not.
    EXPECT_TRUE(engine::device(first).internetReachable());
    EXPECT_EQ(engine::toString(engine::device(first).internetReachability()), "carrier");
}

}  // namespace
