/*
 * Gives a renderer its own copies of shared assets on demand and answers whether it was drawn
 * lately.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/world.h"

namespace engine::render {

Material& MeshRenderer::ownMaterial() {
    // Assigning another asset from outside breaks the match with the weak pointer, so the next
    // call clones that one.
    if (!material || ownedMaterial_.lock() != material) {
        material = material ? material->clone() : std::make_shared<Material>();
        ownedMaterial_ = material;
    }
    return *material;
}

Mesh& MeshRenderer::ownMesh() {
    if (!mesh || ownedMesh_.lock() != mesh) {
        mesh = mesh ? mesh->clone() : std::make_shared<Mesh>();
        ownedMesh_ = mesh;
    }
    return *mesh;
}

DrawnFrames& drawnFrames(World& world) {
    return world.state<DrawnFrames>();
}

bool MeshRenderer::isVisible() const {
    return drawnSince(world().time().frameCount - 1);
}

}  // namespace engine::render
