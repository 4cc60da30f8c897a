// The front end played without a pointer, as the executable builds it, rendered offscreen at
// 1280x720: a gamepad picks a mode with the d-pad and the south button, the focused card framed
// in the picture; the keyboard claims the daily reward and then tabs through the main menu.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/ui/navigation.h"
#include "tests/app/screen_tests/offscreen.h"
#include "tests/app/screen_tests/pixels.h"
#include "tests/support/gl_presence.h"

namespace {

using engine::input::GamepadButton;
using engine::input::Key;
using screen_test::countPixels;
using screen_test::kHeight;
using screen_test::kWidth;
using screen_test::Region;

// All three channels must exceed 0.85, so a pale but tinted card edge is not taken for the focus
// frame.
bool white(engine::Color c) {
    return std::min({c.r, c.g, c.b}) > 0.85f;
}

// Drives the front end through the input system alone: a test calls open with its scene, sends
// taps, and reads the result from the focused button's name, the objects present in the world, or
// a picture.
class FrontEndNavigation : public ::testing::Test {
protected:
    // Called by each test instead of SetUp because the scene differs. An ASSERT or skip in here
    // leaves only this method, so callers must check for both before touching the world.
    void open(int scene) {
        engine::log::setStderrEnabled(false);
        options = screen_test::offscreenOptions("unused.png", false);
        options.scene = scene;
        SCREEN_TEST_OPEN_OFFSCREEN(display, options);
        world = std::make_unique<engine::World>(options.seed);
        // A fixed date, set before the scene is built, keeps the daily reward's due day
        // independent of when the test runs.
        world->wallClock().startAt(engine::WallClock::parse("2026-05-01T09:30:00Z").value());
        app::prepareWorld(*world, options, display);
        input = world->system<engine::input::InputSystem>();
        navigation = world->system<engine::ui::Navigation>();
        ASSERT_TRUE(input && navigation);
        frame();
        frame();
    }
    void TearDown() override {
        world.reset();  // before the display: the renderer needs its GL context
        engine::log::setStderrEnabled(true);
    }
    void frame() { world->step(1.0f / 60.0f); }
    // Press and release each get a frame of their own, so two taps of the same button in a row
    // arrive as two separate presses.
    void tap(GamepadButton button) {
        input->gamepadButton(button, true);
        frame();
        input->gamepadButton(button, false);
        frame();
    }
    void tap(Key key) {
        input->keyDown(key);
        frame();
        input->keyUp(key);
        frame();
    }
    // An empty string stands for no focus, so tests can compare that case like any name.
    std::string focused() const {
        const engine::ui::Button* b = navigation->focused();
        return b ? b->gameObject().name() : "";
    }

    app::RunOptions options;
    app::Display display;
    std::unique_ptr<engine::World> world;
    // Both pointers belong to the world and are valid only until TearDown resets it.
    engine::input::InputSystem* input = nullptr;
    engine::ui::Navigation* navigation = nullptr;
};

TEST_F(FrontEndNavigation, AGamepadPicksTheSecondModeAndTheFocusedCardIsFramed) {
    open(1);
    if (HasFatalFailure() || IsSkipped()) return;
    tap(GamepadButton::DpadRight);
    EXPECT_EQ(focused(), "Mode1Button") << "the first input focuses the first card";
    tap(GamepadButton::DpadRight);
    ASSERT_EQ(focused(), "Mode2Button");

    auto image = world->system<engine::render::RenderSystem>()->capture(*world);
    ASSERT_TRUE(image);
    EXPECT_TRUE(
        engine::render::writePng(screen_test::outputDir() / "front_end_modes_focused.png", *image));
    const Region card = screen_test::regionOf(*world, "Mode2Button", kWidth, kHeight);
    // A strip four pixels deep just outside the card, where white can come from the frame but not
    // from the card's own face.
    const Region below{card.x0, card.y0 - 4, card.x1, card.y0};
    const Region aboveOther = screen_test::regionOf(*world, "Mode1Button", kWidth, kHeight);
    EXPECT_GT(countPixels(*image, below, white), below.area() * 3 / 4) << "the focus frame";
    EXPECT_LT(countPixels(*image, {aboveOther.x0, aboveOther.y0 - 4, aboveOther.x1, aboveOther.y0},
                          white),
              below.area() / 4)
        << "no frame round the card that lost the focus";

    tap(GamepadButton::South);
    // The fallback of -1 differs from the expected 1, so a mode that was never stored fails the
    // check.
    EXPECT_EQ(world->store().getInt("CurrentMode", -1), 1) << "mode 2 is stored as 1";
    EXPECT_FALSE(world->find("Mode2Button")) << "the cards give way to the loading bar";
    EXPECT_EQ(focused(), "");
}

TEST_F(FrontEndNavigation, TheKeyboardClaimsTheRewardThenTabsThroughEveryMenuButton) {
    open(2);
    if (HasFatalFailure() || IsSkipped()) return;
    tap(Key::Down);
    EXPECT_EQ(focused(), "Day1") << "the first input focuses the due day, the first in the panel";
    tap(Key::Tab);
    EXPECT_EQ(focused(), "ClaimButton") << "the days not due are passed over";
    tap(Key::Tab);
    EXPECT_EQ(focused(), "Day1") << "nothing under the panel can be reached";
    // Down from Day1 lands on the same button as Tab did, so both ways of moving are held inside
    // the panel.
    tap(Key::Down);
    EXPECT_EQ(focused(), "ClaimButton");
    tap(Key::Enter);
    EXPECT_FALSE(world->find("DailyRewardPanel")) << "claimed";

    // Collected once the panel has gone, since until then the focus was confined to it. The names
    // below must be among these, but the menu may hold more.
    std::set<std::string> menu;
    for (const engine::ui::Button* b : engine::ui::Navigation::focusable(*world))
        menu.insert(b->gameObject().name());
    for (const char* name :
         {"SoundButton", "StartButton", "PrivacyButton", "RateUsButton", "MoreGamesButton"})
        EXPECT_TRUE(menu.count(name)) << name << " can take the focus";
    std::set<std::string> reached;
    // Two rounds' worth of tabs, so the starting button does not matter: five buttons get ten
    // taps, and the set drops the repeats.
    for (std::size_t i = 0; i < 2 * menu.size(); ++i) {
        tap(Key::Tab);
        reached.insert(focused());
    }
    // Equality works both ways: a button that is skipped fails, and so does a tap that leaves
    // nothing focused, because that adds an empty name.
    EXPECT_EQ(reached, menu) << "Tab goes round every button of the menu";
}

}  // namespace
