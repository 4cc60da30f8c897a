#pragma once
// Draws the UI: every root canvas, in sorting order (ties in creation order), its elements in
// hierarchy order (later siblings on top), as screen quads over the scene. Images draw their
// colour and sprite (filled ones only their filled part); texts are laid out in their rectangle
// by their alignment, without wrapping. Colours take the alpha of the canvas groups above them.
// Canvases with a world camera draw like overlays: their layout is in screen pixels either way.
// The button that keyboard or gamepad navigation focused (ui/navigation.h) gets a frame in the
// navigation's highlight colour around its rectangle, drawn after it and its children.
#include "engine/core/world.h"
#include "engine/render/frame.h"
#include "engine/render/render_system.h"

namespace engine::render {

// Appends the world's canvases to the frame's screen quads.
void collectCanvases(World& world, Frame& frame);

// Makes the render system draw the UI every frame.
inline void enableUiDrawing(RenderSystem& renderer) {
    renderer.addCollector(collectCanvases);
}

}  // namespace engine::render
