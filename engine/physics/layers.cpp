#include "engine/physics/layers.h"

#include <array>

namespace engine::physics {

namespace {
constexpr std::array<std::string_view, kLayerCount> kLayerNames{
    "Default", "TransparentFX", "Ignore Raycast", "",       "Water",  "UI",
    "Ground",  "Props",         "Player",         "Hurdle", "Ragdoll"};
}  // namespace

int Layers::nameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (kLayerNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return kLayerNames[static_cast<std::size_t>(layer)];
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (std::string_view n : names) m |= layerBit(nameToLayer(n));
    return m;
}

}  // namespace engine::physics
