/*
 * Keeps a table of layer names indexed by layer number, with lookups both ways and mask building
 * by name. Once set, a name stays fixed and belongs to one layer, which lets a lookup stop at its
 * first match.
 */
#include "engine/physics/layers.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::physics {

LayerNames::LayerNames() {
    names_[Layers::Default] = "Default";
    names_[Layers::TransparentFX] = "TransparentFX";
    names_[Layers::IgnoreRaycast] = "Ignore Raycast";
    names_[Layers::Water] = "Water";
    names_[Layers::UI] = "UI";
}

bool LayerNames::name(int layer, std::string_view name) {
    const auto refuse = [&](const std::string& why) {
        log::error("layer " + std::to_string(layer) + " \"" + std::string(name) + "\": " + why);
        return false;
    };
    if (layer < 0 || layer >= kLayerCount) return refuse("layers are 0..31");
    if (name.empty()) return refuse("a layer name must not be empty");
    const std::string& current = names_[static_cast<std::size_t>(layer)];
    // Repeating the same registration succeeds; this must precede the next check, which would
    // refuse it as already named.
    if (current == name) return true;
    if (!current.empty()) return refuse("the layer is already named \"" + current + "\"");
    if (const int other = nameToLayer(name); other >= 0)
        return refuse("the name is already layer " + std::to_string(other) + "'s");
    names_[static_cast<std::size_t>(layer)] = std::string(name);
    return true;
}

int LayerNames::nameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view LayerNames::layerToName(int layer) const {
    // An out-of-range layer gives the same empty view as an unnamed one.
    if (layer < 0 || layer >= kLayerCount) return {};
    return names_[static_cast<std::size_t>(layer)];
}

LayerMask LayerNames::mask(std::initializer_list<std::string_view> names) const {
    LayerMask m = 0;
    // An unknown name reaches layerBit as -1.
    for (std::string_view n : names) m |= layerBit(nameToLayer(n));
    return m;
}

// The views point into this table's strings, in ascending layer order with unnamed layers skipped,
// so an index here is not a layer number.
std::vector<std::string_view> LayerNames::names() const {
    std::vector<std::string_view> out;
    for (const std::string& n : names_)
        if (!n.empty()) out.push_back(n);
    return out;
}

LayerNames& layerNames(World& world) {
    return world.state<LayerNames>();
}

}  // namespace engine::physics
