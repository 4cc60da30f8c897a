#pragma once
// Collision layers: 32 of them, each object on one (GameObject::layer), filtered by bit masks.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine::physics {

using LayerMask = std::uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// The mask bit of a layer; 0 for a number outside 0..31.
inline constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : LayerMask{0};
}

struct Layers {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Ground = 6;
    static constexpr int Props = 7;
    static constexpr int Player = 8;
    static constexpr int Hurdle = 9;
    static constexpr int Ragdoll = 10;

    // The layer with that name ("Ground"), or -1 if no layer has it.
    static int nameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or invalid one.
    static std::string_view layerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask mask(std::initializer_list<std::string_view> names);
};

// Queries hit every layer except "Ignore Raycast" unless told otherwise.
inline constexpr LayerMask kDefaultRaycastLayers = ~layerBit(Layers::IgnoreRaycast);

}  // namespace engine::physics
