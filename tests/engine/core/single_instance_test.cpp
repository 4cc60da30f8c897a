#include "engine/core/single_instance.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using engine::World;

// Claims the place when it wakes; a later one of its kind gives way.
struct Hub : engine::Component, engine::SingleInstance<Hub> {
    bool claimed = false;
    void Awake() override { claimed = claimInstance(); }
};

// Takes the place over whatever held it.
struct Config : engine::Component, engine::SingleInstance<Config> {
    void Awake() override { takeOverInstance(); }
};

// Only the kind itself can set its place: the setters are out of reach of every other caller.
template <class T>
concept SettableFromOutside = requires(T& t) {
    t.claimInstance();
}
|| requires(T& t) {
    t.takeOverInstance();
};
static_assert(!SettableFromOutside<Hub>);
static_assert(!SettableFromOutside<Config>);

TEST(SingleInstance, TheFirstClaimHoldsTheOthersGiveWayAndADestroyedOneFreesThePlace) {
    World world;
    EXPECT_EQ(Hub::Instance(world), nullptr);
    Hub& first = world.createObject("First").addComponent<Hub>();
    Hub& second = world.createObject("Second").addComponent<Hub>();
    EXPECT_TRUE(first.claimed);
    EXPECT_FALSE(second.claimed);
    EXPECT_EQ(Hub::Instance(world), &first);

    world.destroy(first.gameObject());
    EXPECT_EQ(Hub::Instance(world), nullptr);  // at once, not at the end of the frame
    world.step(1.0f / 60.0f);
    Hub& third = world.createObject("Third").addComponent<Hub>();
    EXPECT_TRUE(third.claimed);
    EXPECT_EQ(Hub::Instance(world), &third);
}

TEST(SingleInstance, ATakeOverReplacesTheHolder) {
    World world;
    Config& first = world.createObject("First").addComponent<Config>();
    EXPECT_EQ(Config::Instance(world), &first);
    Config& second = world.createObject("Second").addComponent<Config>();
    EXPECT_EQ(Config::Instance(world), &second);
    EXPECT_TRUE(first.alive());
}

TEST(SingleInstance, EachWorldHasItsOwnInstance) {
    auto a = std::make_unique<World>();
    World b;
    Hub& inA = a->createObject("A").addComponent<Hub>();
    EXPECT_EQ(Hub::Instance(b), nullptr);
    Hub& inB = b.createObject("B").addComponent<Hub>();
    EXPECT_TRUE(inB.claimed) << "a hub of another world took this world's place";
    EXPECT_EQ(Hub::Instance(*a), &inA);
    EXPECT_EQ(Hub::Instance(b), &inB);
    EXPECT_EQ(Config::Instance(b), nullptr);  // kinds do not share a place

    a.reset();
    EXPECT_EQ(Hub::Instance(b), &inB);
}

}  // namespace
