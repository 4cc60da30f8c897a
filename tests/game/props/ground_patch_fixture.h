#pragma once
// A world with physics and soft ground patches built the way the course builds them: a mesh on
// a MeshRenderer, a box collider whose top is the mesh's rest surface, and a GroundDeformer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/ground_deformer.h"
#include "game/props/ground_deformer_manager.h"

namespace pacerun_test {

struct PatchPose {
    engine::Vec3 position{0};
    engine::Vec3 euler{0};
    engine::Vec3 scale{1};
};

class GroundPatchWorld : public ::testing::Test {
protected:
    GroundPatchWorld() {
        world.addSystem<engine::physics::PhysicsWorld>();
        world.loadSceneNow({"patches", [](engine::World&) {}});
    }

    // A patch over `mesh`, settings changed by `configure` before it wakes.
    template <class Configure>
    game::GroundDeformer& addPatch(engine::render::MeshRef mesh, PatchPose pose,
                                   Configure configure, const std::string& name = "Patch") {
        engine::GameObject& object = world.createObject(name);
        object.transform().setPosition(pose.position);
        object.transform().setEulerAngles(pose.euler);
        object.transform().setLocalScale(pose.scale);
        auto& renderer = object.addComponent<engine::render::MeshRenderer>();
        renderer.mesh = std::move(mesh);
        const engine::Vec3 min = renderer.mesh->boundsMin(), max = renderer.mesh->boundsMax();
        object.addConfiguredComponent<engine::physics::BoxCollider>(
            [&](engine::physics::BoxCollider& box) {
                box.size = {std::max(max.x - min.x, 0.1f), 0.5f, std::max(max.z - min.z, 0.1f)};
                box.center = {(min.x + max.x) / 2, max.y - 0.25f, (min.z + max.z) / 2};
            });
        return object.addConfiguredComponent<game::GroundDeformer>(configure);
    }
    game::GroundDeformer& addPatch(engine::render::MeshRef mesh, PatchPose pose = {}) {
        return addPatch(std::move(mesh), pose, [](game::GroundDeformer&) {});
    }

    // A mesh of loose vertices (no triangles) at the given local points.
    static engine::render::MeshRef points(std::vector<engine::Vec3> vertices) {
        auto mesh = std::make_shared<engine::render::Mesh>();
        mesh->vertices = std::move(vertices);
        return mesh;
    }

    game::GroundDeformerManager& manager() {
        game::GroundDeformerManager* m = game::GroundDeformerManager::Instance(world);
        EXPECT_TRUE(m);
        return *m;
    }
    static float drop(const game::GroundDeformer& patch, std::size_t i) {
        return patch.OriginalVertex(i).y - patch.CurrentHeight(i);
    }
    static float largestOffset(const game::GroundDeformer& patch) {
        float largest = 0;
        for (std::size_t i = 0; i < patch.VertexCount(); ++i)
            largest = std::max(largest, std::abs(drop(patch, i)));
        return largest;
    }

    engine::World world;
};

}  // namespace pacerun_test
