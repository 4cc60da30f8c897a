#pragma once
// Text in the 3D scene, in its object's local xy plane, readable from a camera that looks along the
// object's +z axis (turn the object to face the camera, or set billboard). Drawn unlit, blended,
// from both sides.
#include <string>

#include "engine/core/component.h"
#include "engine/render/font.h"

namespace engine::render {

class TextMesh : public Component {
public:
    std::string text;
    FontRef font;        // null: defaultFont()
    float fontSize = 1;  // a line is fontSize * characterSize world units high
    float characterSize = 0.1f;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // whether pointer and ray queries may hit it
    bool billboard = false;     // the renderer turns it to face the camera

    float lineHeight() const { return fontSize * characterSize; }
    const Font& resolvedFont() const;
};

}  // namespace engine::render
