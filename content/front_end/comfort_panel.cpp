/*
 * Lays out the settings panel and connects it to a ComfortMenu. Rows are built first and hand back
 * pointers to their value text and buttons; the texts then go to the menu component, and the
 * clicks are bound to its methods. The captions start empty here, and the panel's behaviour lives
 * in ComfortMenu.
 */
#include "content/front_end/comfort_panel.h"

#include <string>

#include "content/front_end/loading_bar.h"
#include "content/front_end/ui_binding.h"
#include "content/ui_parts.h"
#include "engine/ui/ui_element.h"
#include "game/frontend/comfort_menu.h"

namespace content {

namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;

namespace {

const TextButtonStyle kValueStyle{
    .tint = kFrontEndButtonTint, .captionColor = {1, 1, 1, 1}, .fontSize = 48};
constexpr float kRowHeight = 120;

// One row of the panel: its name on the left, and on the right a button whose caption is the
// value (or, for the sensitivity, the value between - and + buttons).
struct Row {
    // In a row without steps value is the button's own caption, and minus stays null.
    ui::Text* value = nullptr;
    ui::Button* button = nullptr;  // the value's own button, or +
    ui::Button* minus = nullptr;
};

Row buildRow(engine::World& world, GameObject& box, const std::string& name,
             const std::string& caption, int index, bool stepped) {
    // Rows go down from the top of the box: index 0 sits at -170 and index 3 at -530.
    const float y = -170 - index * kRowHeight;
    GameObject& label =
        pinnedElement(world, box, name + "Label", {0, 1}, {80, y}, {620, 90});
    addLabel(label, caption, 52).alignment = ui::TextAnchor::MiddleLeft;
    Row row;
    if (!stepped) {
        GameObject& object = pinnedElement(world, box, name + "Button", {1, 1}, {-80, y}, {300, 90});
        row.button = &addTextButton(world, object, "", kValueStyle);
        // Relies on addTextButton putting its caption in the button's first child. If that
        // changed, this would pick up the wrong object or none.
        row.value = object.transform().children().front()->gameObject().getComponent<ui::Text>();
        return row;
    }
    // All three parts are pinned by their right edge. From the box's right side, minus covers 430
    // to 340, the value 330 to 180 and plus 170 to 80, which leaves gaps of 10. Changing one width
    // means moving its neighbours.
    GameObject& minus = pinnedElement(world, box, name + "Down", {1, 1}, {-340, y}, {90, 90});
    row.minus = &addTextButton(world, minus, "-", kValueStyle);
    GameObject& value = pinnedElement(world, box, name + "Value", {1, 1}, {-180, y}, {150, 90});
    row.value = &addLabel(value, "", 52);
    GameObject& plus = pinnedElement(world, box, name + "Up", {1, 1}, {-80, y}, {90, 90});
    row.button = &addTextButton(world, plus, "+", kValueStyle);
    return row;
}

}  // namespace

void buildComfortPanel(engine::World& world, GameObject& canvas) {
    // Sits 30 units right of the main menu's sound switch, which ends at 60 + 150 = 210, and
    // shares its vertical centre at -135.
    GameObject& open = ui::createElement(world, canvas, "SettingsButton", {0, 1}, {0, 1}, {0, 1},
                                         {240, -80}, {300, 110});
    ui::Button& openButton = addTextButton(world, open, "SETTINGS", kValueStyle);

    const ModalPanel modal = buildModalPanel(world, canvas, "Comfort", "SETTINGS", {1200, 860});
    GameObject& panel = *modal.panel;
    GameObject& box = *modal.box;
    const Row leftHanded = buildRow(world, box, "LeftHanded", "LEFT-HANDED", 0, false);
    const Row sensitivity = buildRow(world, box, "Sensitivity", "LOOK SENSITIVITY", 1, true);
    const Row invert = buildRow(world, box, "InvertLook", "INVERT LOOK", 2, false);
    const Row lowEnd = buildRow(world, box, "LowEndMode", "LOW-END MODE", 3, false);
    // Starts at -175 - 480 = -655, below the low-end row, which ends at -620. It ends at -705,
    // just above the DONE button, whose top is at -720 in this box 860 high. A fifth row would
    // need a taller box.
    GameObject& suggestion = ui::createElement(world, box, "LowEndSuggestion", {0, 1}, {1, 1},
                                               {0.5f, 1}, {0, -175 - 4 * kRowHeight}, {0, 50});
    ui::Text& suggestionText =
        addLabel(suggestion, "suggested for this device", 36, {0.8f, 0.85f, 0.95f, 1}, false);
    GameObject& done = pinnedElement(world, box, "ComfortDone", {0.5f, 0}, {0, 40}, {360, 100});
    ui::Button& doneButton = addTextButton(world, done, "DONE", {.tint = kFrontEndGold});

    auto& menu = world.createObject("ComfortMenu")
                     .addConfiguredComponent<game::ComfortMenu>([&](game::ComfortMenu& m) {
                         m.panel = &panel;
                         m.leftHandedText = leftHanded.value;
                         m.sensitivityText = sensitivity.value;
                         m.invertLookText = invert.value;
                         m.lowEndModeText = lowEnd.value;
                         m.lowEndSuggestion = &suggestionText;
                     });
    bindClick(openButton, menu, &game::ComfortMenu::Open);
    bindClick(doneButton, menu, &game::ComfortMenu::Close);
    bindClick(*leftHanded.button, menu, &game::ComfortMenu::ToggleLeftHanded);
    bindClick(*sensitivity.button, menu, &game::ComfortMenu::SensitivityUp);
    // Only a stepped row has a minus button, so this dereference depends on the true passed for
    // sensitivity above.
    bindClick(*sensitivity.minus, menu, &game::ComfortMenu::SensitivityDown);
    bindClick(*invert.button, menu, &game::ComfortMenu::ToggleInvertLook);
    bindClick(*lowEnd.button, menu, &game::ComfortMenu::ToggleLowEndMode);
}

}  // namespace content
