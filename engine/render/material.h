#pragma once
// Surface appearance: colour, an optional texture with offset and scale, lit or unlit.
#include <memory>
#include <string_view>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine::render {

struct Material;
using MaterialRef = std::shared_ptr<Material>;

struct Material {
    Color color{1, 1, 1, 1};
    TextureRef texture;  // null: plain colour
    Vec2 textureOffset{0};
    Vec2 textureScale{1};
    bool lit = true;  // false: colour and texture as they are, no light or shadow
    // Colours with alpha below 1 are drawn blended, after every opaque surface.
    bool transparent() const { return color.a < 0.999f; }

    // Offset of a named texture property; "_MainTex" is the main texture. Unknown names log a
    // warning naming the property and change nothing.
    void setTextureOffset(std::string_view property, Vec2 offset);
    Vec2 getTextureOffset(std::string_view property) const;

    static MaterialRef make(Color color, TextureRef texture = nullptr);
    MaterialRef clone() const { return std::make_shared<Material>(*this); }
};

}  // namespace engine::render
