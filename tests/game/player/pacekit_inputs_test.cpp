/*
 * Checks how move, look, jump and sprint values reach the shared input state, and how that state
 * controls the pointer lock. Key and mouse events travel through the input system and the player
 * input component during a step, while direct handler calls, the canvas forwarder and plain field
 * writes take effect at once. That is why some tests step the world before checking and others do
 * not.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/ui_canvas_controller_input.h"

namespace {

using engine::Vec2;
using engine::input::Key;

class InputState : public ::testing::Test {
protected:
    void SetUp() override {
        input = &world.addSystem<engine::input::InputSystem>();
        world.loadSceneNow(
            {"inputs", [this](engine::World& w) {
                 auto& player = w.createObject("Player");
                 player.addComponent<engine::input::PlayerInput>();
                 state = &player.addComponent<Pacekit::PacekitInputs>();
                 forwarder =
                     &w.createObject("Canvas").addComponent<Pacekit::UICanvasControllerInput>();
                 // The forwarder writes to whatever this reference names, so it is joined to the
                 // same state the key events reach.
                 forwarder->pacekitInputs = state;
             }});
        world.step(1.0f / 60);
    }
    engine::World world;
    engine::input::InputSystem* input = nullptr;
    Pacekit::PacekitInputs* state = nullptr;
    Pacekit::UICanvasControllerInput* forwarder = nullptr;
};

TEST_F(InputState, ActionsReachTheHandlersThroughThePlayerInput) {
    input->keyDown(Key::W);
    input->keyDown(Key::Space);
    input->keyDown(Key::LeftShift);
    world.step(1.0f / 60);
    EXPECT_EQ(state->move, Vec2(0, 1));
    EXPECT_TRUE(state->jump);
    EXPECT_TRUE(state->sprint);
    input->keyUp(Key::Space);
    world.step(1.0f / 60);
    EXPECT_FALSE(state->jump);
}

TEST_F(InputState, WithoutCursorInputForLookOnlyTheLookActionIsIgnored) {
    // The flag blocks the look action from the mouse, while the handler, the forwarder and a
    // direct field write still get through.
    state->cursorInputForLook = false;
    input->setCursorLocked(true);
    input->mouseMotion({10, 10}, {5, 3});
    world.step(1.0f / 60);
    EXPECT_EQ(state->look, Vec2(0));
    state->LookInput({1, 2});
    EXPECT_EQ(state->look, Vec2(1, 2));
    forwarder->VirtualLookInput({3, 4});
    EXPECT_EQ(state->look, Vec2(3, 4));
    state->look = {5, 6};  // the touch look area writes the field directly
    EXPECT_EQ(state->look, Vec2(5, 6));
}

TEST_F(InputState, TheLastWriteWinsAndTheForwarderWritesEveryField) {
    forwarder->VirtualMoveInput({1, 0});
    forwarder->VirtualMoveInput({0, -1});
    forwarder->VirtualJumpInput(true);
    forwarder->VirtualSprintInput(true);
    EXPECT_EQ(state->move, Vec2(0, -1));
    EXPECT_TRUE(state->jump);
    EXPECT_TRUE(state->sprint);
    // An empty reference turns the forwarder's call into a no-op, so the last move of (0, -1) must
    // remain.
    forwarder->pacekitInputs.reset();
    forwarder->VirtualMoveInput({1, 1});  // unset: nothing happens
    EXPECT_EQ(state->move, Vec2(0, -1));
}

TEST_F(InputState, EveryFocusChangeRestoresTheWantedPointerLock) {
    for (bool focused : {true, false}) {
        // The lock is put in the wrong state first, so finding it right afterwards proves that the
        // focus event restored it. Gaining and losing focus are both tried.
        input->setCursorLocked(false);
        world.sendApplicationFocus(focused);
        EXPECT_TRUE(input->cursorLocked()) << "focus " << focused;
    }
    // The reverse case: with no lock wanted, a focus change must release a pointer that is locked.
    state->cursorLocked = false;
    input->setCursorLocked(true);
    world.sendApplicationFocus(false);
    EXPECT_FALSE(input->cursorLocked());
}

}  // namespace
