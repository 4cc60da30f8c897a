/*
 * Resolves a text's font, keeping the default in a function static.
 */
#include "engine/render/text_mesh.h"

namespace engine::render {

const Font& TextMesh::resolvedFont() const {
    static const FontRef fallback = defaultFont();
    return font ? *font : *fallback;
}

}  // namespace engine::render
