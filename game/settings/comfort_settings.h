#pragma once
// The player's comfort settings, kept in the store and chosen in the main menu: a left-handed
// layout (joystick right, buttons left, look area on the left half), the look sensitivity
// (0.25x to 4x, mouse, stick and finger alike), an inverted vertical look, and a low-end mode
// (the 3D scene at half resolution, no shadows, 30 frames a second) that devices under 2048 MB
// get unless the player turned it off.
#include <array>
#include <string>

#include "engine/core/key_value_store.h"

namespace game {

struct ComfortSettings {
    static constexpr const char* LeftHandedKey = "Comfort.LeftHanded";
    static constexpr const char* LookSensitivityKey = "Comfort.LookSensitivity";
    static constexpr const char* InvertLookKey = "Comfort.InvertLook";
    static constexpr const char* LowEndModeKey = "Comfort.LowEndMode";
    // The steps the menu offers.
    static constexpr std::array<float, 8> SensitivitySteps{0.25f, 0.5f, 0.75f, 1.0f,
                                                           1.5f,  2.0f, 3.0f,  4.0f};
    static constexpr float MinSensitivity = 0.25f;
    static constexpr float MaxSensitivity = 4.0f;
    static constexpr int LowEndMemoryMB = 2048;  // below it the low-end mode is suggested
    static constexpr int LowEndFrameRate = 30;

    bool leftHanded = false;
    float lookSensitivity = 1.0f;
    bool invertLook = false;
    bool lowEndMode = false;

    // What the store holds; a stored sensitivity outside the range (or not a number) is brought
    // into it. Without a stored choice the low-end mode follows the device's memory.
    static ComfortSettings load(const engine::KeyValueStore& store, int deviceMemoryMB);
    void save(engine::KeyValueStore& store) const;
    // The next step up or down, from wherever the value is.
    static float nextSensitivity(float current, int direction);
    // "1.5x"
    static std::string sensitivityText(float sensitivity);
};

}  // namespace game
