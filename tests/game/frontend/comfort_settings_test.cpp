// The comfort settings as stored, and the main menu's panel that changes them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/key_value_store.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/ui/graphic.h"
#include "game/frontend/comfort_menu.h"
#include "game/settings/comfort_settings.h"

namespace {

using game::ComfortSettings;

TEST(ComfortSettings, ReadsWhatIsStoredAndBringsASensitivityIntoRange) {
    struct Case {
        float stored;
        float read;
    };
    // The range is 0.25 to 4: 0.1 and -1 rise to 0.25, and 9 drops to 4. NaN and infinity are not
    // clamped but replaced by the default 1, so infinity does not become 4.
    const Case cases[] = {{2, 2}, {0.1f, 0.25f}, {9, 4}, {-1, 0.25f},
                          {std::numeric_limits<float>::quiet_NaN(), 1},
                          {std::numeric_limits<float>::infinity(), 1}};
    for (const Case& c : cases) {
        engine::World world;
        world.store().setFloat(ComfortSettings::LookSensitivityKey, c.stored);
        EXPECT_EQ(ComfortSettings::load(world.store(), 4096).lookSensitivity, c.read) << c.stored;
    }
}

TEST(ComfortSettings, TheLowEndModeIsSuggestedBelow2048MegabytesUntilThePlayerChooses) {
    engine::World world;
    // The limit is strict: exactly 2048 MB is not low-end, 2047 MB is.
    EXPECT_FALSE(ComfortSettings::load(world.store(), 2048).lowEndMode);
    EXPECT_TRUE(ComfortSettings::load(world.store(), 2047).lowEndMode);
    ComfortSettings chosen = ComfortSettings::load(world.store(), 2047);
    // The choice is the opposite of what 2047 MB suggests, so reading false back proves that the
    // stored value wins over the suggestion.
    chosen.lowEndMode = false;
    chosen.leftHanded = true;
    chosen.save(world.store());
    const ComfortSettings again = ComfortSettings::load(world.store(), 2047);
    EXPECT_FALSE(again.lowEndMode);
    EXPECT_TRUE(again.leftHanded);
}

TEST(ComfortSettings, SensitivityStepsStopAtTheirEnds) {
    EXPECT_EQ(ComfortSettings::nextSensitivity(1, +1), 1.5f);
    EXPECT_EQ(ComfortSettings::nextSensitivity(1, -1), 0.75f);
    EXPECT_EQ(ComfortSettings::nextSensitivity(4, +1), 4.0f);
    EXPECT_EQ(ComfortSettings::nextSensitivity(0.25f, -1), 0.25f);
    // A value off the list goes to the next step in the asked direction, so 1.2 rises to 1.5 and
    // not to some fixed distance above 1.2.
    EXPECT_EQ(ComfortSettings::nextSensitivity(1.2f, +1), 1.5f) << "from between two steps";
    EXPECT_EQ(ComfortSettings::sensitivityText(0.25f), "0.25x");
}

TEST(ComfortMenu, ShowsTheStoredChoicesAndStoresEachChange) {
    engine::World world;
    // Set before the menu exists, because the menu shows the low-end suggestion as soon as it is
    // added; 1024 is below the 2048 MB limit.
    engine::device(world).setSystemMemoryMB(1024);
    auto& panel = world.createObject("ComfortPanel");
    // Each text sits on an object of its own owned by the world, so the returned references stay
    // usable for the whole test.
    auto text = [&](const char* name) -> engine::ui::Text& {
        return world.createObject(name).addComponent<engine::ui::Text>();
    };
    auto& leftHanded = text("LeftHanded");
    auto& sensitivity = text("Sensitivity");
    auto& invert = text("Invert");
    auto& lowEnd = text("LowEnd");
    auto& suggestion = text("Suggestion");
    auto& menu = world.createObject("ComfortMenu")
                     .addConfiguredComponent<game::ComfortMenu>([&](game::ComfortMenu& m) {
                         m.panel = &panel;
                         m.leftHandedText = &leftHanded;
                         m.sensitivityText = &sensitivity;
                         m.invertLookText = &invert;
                         m.lowEndModeText = &lowEnd;
                         m.lowEndSuggestion = &suggestion;
                     });
    // No frame is stepped in this test: the panel is closed and the texts are filled as soon as
    // the component is added.
    EXPECT_FALSE(panel.activeSelf()) << "closed until opened";
    EXPECT_TRUE(suggestion.gameObject().activeSelf()) << "a 1024 MB device";
    EXPECT_EQ(lowEnd.text, "ON");
    EXPECT_EQ(sensitivity.text, "1x");
    menu.Open();
    EXPECT_TRUE(panel.activeSelf());
    menu.ToggleLeftHanded();
    // Two steps up from the default: 1 to 1.5, then 1.5 to 2.
    menu.SensitivityUp();
    menu.SensitivityUp();
    menu.ToggleInvertLook();
    // Nothing was stored yet, so this flips the suggested ON to OFF and makes it the player's own
    // choice.
    menu.ToggleLowEndMode();
    EXPECT_EQ(leftHanded.text, "ON");
    EXPECT_EQ(sensitivity.text, "2x");
    EXPECT_EQ(invert.text, "ON");
    EXPECT_EQ(lowEnd.text, "OFF");
    // Read back before Close, so each change must have been stored when it was made. Passing 1024
    // MB again would bring back low-end mode if the OFF had not been saved.
    const ComfortSettings stored = ComfortSettings::load(world.store(), 1024);
    EXPECT_TRUE(stored.leftHanded);
    EXPECT_EQ(stored.lookSensitivity, 2.0f);
    EXPECT_TRUE(stored.invertLook);
    EXPECT_FALSE(stored.lowEndMode);
    menu.Close();
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
