/*
 * Edits a working copy of the comfort settings, loaded once in Awake. The toggles and sensitivity
 * steps change one field of the copy, then Store saves it and redraws the labels. Closing the
 * panel therefore has nothing to save and undoes nothing.
 */
#include "game/frontend/comfort_menu.h"

#include "engine/core/world.h"
#include "engine/platform/device.h"

namespace game {

namespace {
const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}
}  // namespace

void ComfortMenu::Awake() {
    const int memory = engine::device(world()).systemMemoryMB();
    _settings = ComfortSettings::load(world().store(), memory);
    // A memory reading of 0 or less hides the suggestion, as does one exactly at the limit. This
    // only shows the hint; it does not change the mode.
    if (lowEndSuggestion)
        lowEndSuggestion->gameObject().setActive(memory > 0 &&
                                                 memory < ComfortSettings::LowEndMemoryMB);
    Show();
    // Open does not redraw, so the labels are filled before the panel is hidden.
    if (panel) panel->setActive(false);
}

void ComfortMenu::Open() {
    if (panel) panel->setActive(true);
}

void ComfortMenu::Close() {
    if (panel) panel->setActive(false);
}

void ComfortMenu::ToggleLeftHanded() {
    _settings.leftHanded = !_settings.leftHanded;
    Store();
}

void ComfortMenu::SensitivityUp() {
    _settings.lookSensitivity = ComfortSettings::nextSensitivity(_settings.lookSensitivity, +1);
    Store();
}

void ComfortMenu::SensitivityDown() {
    _settings.lookSensitivity = ComfortSettings::nextSensitivity(_settings.lookSensitivity, -1);
    Store();
}

void ComfortMenu::ToggleInvertLook() {
    _settings.invertLook = !_settings.invertLook;
    Store();
}

void ComfortMenu::ToggleLowEndMode() {
    _settings.lowEndMode = !_settings.lowEndMode;
    Store();
}

void ComfortMenu::Store() {
    _settings.save(world().store());
    Show();
}

void ComfortMenu::Show() {
    if (leftHandedText) leftHandedText->text = onOff(_settings.leftHanded);
    if (sensitivityText)
        sensitivityText->text = ComfortSettings::sensitivityText(_settings.lookSensitivity);
    if (invertLookText) invertLookText->text = onOff(_settings.invertLook);
    if (lowEndModeText) lowEndModeText->text = onOff(_settings.lowEndMode);
}

}  // namespace game
