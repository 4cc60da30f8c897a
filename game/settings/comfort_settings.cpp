/*
 * Reads and writes the comfort choices as integers and a float, and steps the sensitivity through
 * the fixed table. Loading repairs a bad sensitivity, while saving writes the fields as they
 * stand.
 */
#include "game/settings/comfort_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

ComfortSettings ComfortSettings::load(const engine::KeyValueStore& store, int deviceMemoryMB) {
    ComfortSettings settings;
    settings.leftHanded = store.getInt(LeftHandedKey, 0) != 0;
    const float sensitivity = store.getFloat(LookSensitivityKey, 1.0f);
    // The finite test comes first because clamp would let NaN through; infinities also become 1.0,
    // not the nearest limit.
    settings.lookSensitivity =
        std::isfinite(sensitivity) ? std::clamp(sensitivity, MinSensitivity, MaxSensitivity) : 1.0f;
    settings.invertLook = store.getInt(InvertLookKey, 0) != 0;
    // A memory size of zero or less does not count as a small device.
    const bool smallDevice = deviceMemoryMB > 0 && deviceMemoryMB < LowEndMemoryMB;
    settings.lowEndMode = store.getInt(LowEndModeKey, smallDevice ? 1 : 0) != 0;
    return settings;
}

void ComfortSettings::save(engine::KeyValueStore& store) const {
    store.setInt(LeftHandedKey, leftHanded ? 1 : 0);
    store.setFloat(LookSensitivityKey, lookSensitivity);
    store.setInt(InvertLookKey, invertLook ? 1 : 0);
    // Once this is written, later loads follow it and no longer the device's memory.
    store.setInt(LowEndModeKey, lowEndMode ? 1 : 0);
}

float ComfortSettings::nextSensitivity(float current, int direction) {
    // From 1.2, up gives 1.5 and down gives 1.0; a direction of 0 steps down. The tolerance stops
    // a value a rounding error away from a step from landing on that same step.
    if (direction > 0) {
        for (float step : SensitivitySteps)
            if (step > current + 1e-4f) return step;
        return SensitivitySteps.back();
    }
    for (auto it = SensitivitySteps.rbegin(); it != SensitivitySteps.rend(); ++it)
        if (*it < current - 1e-4f) return *it;
    return SensitivitySteps.front();
}

std::string ComfortSettings::sensitivityText(float sensitivity) {
    char text[16];
    std::snprintf(text, sizeof text, "%gx", static_cast<double>(sensitivity));
    return text;
}

}  // namespace game
