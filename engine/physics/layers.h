#pragma once
// Collision layers: 32 of them, each object on one (GameObject::layer), filtered by bit masks.
//
// The engine names only its built-in layers (Layers). A game names its own at world setup, in the
// world's LayerNames (layerNames(world).name(8, "Player")); the engine itself works with numbers.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace engine::physics {

using LayerMask = std::uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// The mask bit of a layer; 0 for a number outside 0..31.
inline constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : LayerMask{0};
}

// The engine's built-in layers; every other number is free for the game to name.
struct Layers {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
};

// The names of the 32 layers: the built-in ones from the start, the others as they are given.
class LayerNames {
public:
    LayerNames();

    // Gives an unnamed layer its name (giving a layer the name it has is fine). Refused, with an
    // error line naming the layer and the name, when the number is outside 0..31, the name is
    // empty, the layer already has another name or another layer has this one.
    bool name(int layer, std::string_view name);

    // The layer with that name ("Ground"), or -1 if no layer has it.
    int nameToLayer(std::string_view name) const;
    // The name of a layer, or "" for an unnamed or invalid one.
    std::string_view layerToName(int layer) const;
    // The mask of the named layers; unknown names add nothing.
    LayerMask mask(std::initializer_list<std::string_view> names) const;
    // Every name given, in layer order.
    std::vector<std::string_view> names() const;

private:
    std::array<std::string, kLayerCount> names_;
};

// The layer names of this world (world-owned state).
LayerNames& layerNames(World& world);

// Queries hit every layer except "Ignore Raycast" unless told otherwise.
inline constexpr LayerMask kDefaultRaycastLayers = ~layerBit(Layers::IgnoreRaycast);

}  // namespace engine::physics
