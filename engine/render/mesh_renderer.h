#pragma once
// Draws a mesh with a material at its object's transform while enabled and active.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine::render {

// The world's latest frame that drew its renderers (the render system keeps it), so a question
// about many renderers can first ask whether anything was drawn at all.
struct DrawnFrames {
    long latest = -1;
    // Something was drawn in the frame with this frame count or a later one.
    bool since(long frame) const { return latest >= 0 && latest >= frame; }
};
// The world's record, made (nothing drawn yet) on first use. It lives as long as the world's
// objects, so a component may keep the reference instead of looking it up every frame.
DrawnFrames& drawnFrames(World& world);

class MeshRenderer : public Component {
public:
    MeshRef mesh;
    MaterialRef material;
    bool castShadow = false;  // a soft blob on the ground below the object

    // This renderer's own copy of its material, made on first use, so changes (a scrolling
    // texture offset) do not reach other renderers that share the asset.
    Material& ownMaterial();
    // The same for the mesh (ground patches deform their own vertices).
    Mesh& ownMesh();

    // Drawn by a camera in the latest rendered frame (this frame's, once the render phase ran).
    // Never in a run that draws nothing.
    bool isVisible() const;
    // Drawn in the frame with this frame count or a later one.
    bool drawnSince(long frame) const { return drawnFrame_ >= 0 && drawnFrame_ >= frame; }
    void markDrawn(long frame) { drawnFrame_ = frame; }

private:
    // The copies made here; weak, so a freed copy is never mistaken for a new asset.
    std::weak_ptr<Material> ownedMaterial_;
    std::weak_ptr<Mesh> ownedMesh_;
    long drawnFrame_ = -1;
};

}  // namespace engine::render
