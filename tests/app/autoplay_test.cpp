// The autoplay driver's jump button when the UI's navigation claims it.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace {

using engine::input::GamepadButton;

// A character that never moves gets stuck, so the driver hops every few seconds. A focused control
// takes the first press as its submit; the driver still lets go of it, so the next hop is a new
// press the character sees.
TEST(AutoplayDriver, JumpsAgainAfterAPressTheInterfaceClaimed) {
    engine::World world;
    auto& input = world.addSystem<engine::input::InputSystem>();
    world.addSystem<app::AutoplayDriver>(std::vector<engine::Vec2>{{0, 50}, {50, 0}},
                                         std::vector<int>{});
    world.createObject("Player").setTag("Player");
    int presses = 0;
    bool wasDown = false;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        world.step(1.0f / 60.0f);
        const bool down = input.isButtonDown(GamepadButton::South);
        if (down && !wasDown && ++presses == 1) input.claimButton(GamepadButton::South);
        wasDown = input.isButtonDown(GamepadButton::South);
    }
    EXPECT_GE(presses, 3);
}

}  // namespace
