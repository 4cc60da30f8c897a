#pragma once
// A screen-space canvas: the root of a UI hierarchy. Its children are laid out in canvas units,
// which are screen pixels divided by the scale factor; the canvas itself covers the whole screen.
//
// The scale factor fits the reference resolution to the screen: it blends, in log space, between
// matching the width (matchWidthOrHeight 0) and matching the height (1), so a 1920x1080 layout
// looks the same on every phone.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"

namespace engine::ui {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height, clamped to [0, 1]
    int sortingOrder = 0;             // higher draws on top and receives pointers first
    // The camera the canvas is rendered with; unset (or destroyed) means a screen overlay.
    // Layout and hit testing are in screen pixels either way.
    Ref<render::Camera> worldCamera;

    // Scale factor for the current screen (InputSystem::screenSize(); 1920x1080 without one).
    float scaleFactor() const;
    // Scale factor for a given screen size; 0 for an empty screen or reference.
    float scaleFactorFor(Vec2 screenPixels) const;
    // The screen size the canvas lays out against.
    Vec2 screenSize() const;
    // The canvas that owns this one's layout (the outermost canvas above it), or this one.
    const Canvas& rootCanvas() const;
};

}  // namespace engine::ui
