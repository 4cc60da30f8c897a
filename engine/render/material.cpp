/*
 * Sets and reads a material's texture offset by property name and builds shared materials;
 * "_MainTex" and the empty name both reach the one textureOffset field.
 */
#include "engine/render/material.h"

#include <string>

#include "engine/core/log.h"

namespace engine::render {
namespace {

bool isMainTexture(std::string_view property) {
    return property == "_MainTex" || property.empty();
}

}  // namespace

void Material::setTextureOffset(std::string_view property, Vec2 offset) {
    if (!isMainTexture(property)) {
        log::warning("Material has no texture property '" + std::string(property) + "'");
        return;
    }
    textureOffset = offset;
}

// An unknown name gives a zero offset and, unlike in the setter, no warning.
Vec2 Material::getTextureOffset(std::string_view property) const {
    return isMainTexture(property) ? textureOffset : Vec2{0};
}

MaterialRef Material::make(Color color, TextureRef texture) {
    auto material = std::make_shared<Material>();
    material->color = color;
    material->texture = std::move(texture);
    return material;
}

}  // namespace engine::render
