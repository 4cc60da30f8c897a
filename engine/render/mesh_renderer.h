#pragma once
// Draws a mesh with a material at its object's transform while enabled and active.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine::render {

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

private:
    // The copies made here; weak, so a freed copy is never mistaken for a new asset.
    std::weak_ptr<Material> ownedMaterial_;
    std::weak_ptr<Mesh> ownedMesh_;
};

}  // namespace engine::render
