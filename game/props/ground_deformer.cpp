#include "game/props/ground_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/types.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/ground_deformer_manager.h"

namespace game {
namespace {

// Steps this small are dropped, and a restoring patch this close to its rest heights is settled.
constexpr float kMoveEpsilon = 0.0001f;

// One pass over the heights towards `target(i)`; true when some vertex moved by more than the
// epsilon. Branch-free over plain float arrays, so the compiler turns it into vector code.
template <class Target>
bool approach(std::size_t count, float* __restrict heights, float t, Target target) {
    int moved = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float y = heights[i];
        const float next = y + (target(i) - y) * t;
        const float step = next - y;
        const int moves = (step > kMoveEpsilon) | (step < -kMoveEpsilon);
        heights[i] = moves ? next : y;
        moved |= moves;
    }
    return moved != 0;
}

}  // namespace

void GroundDeformer::Awake() {
    auto* renderer = getComponent<engine::render::MeshRenderer>();
    if (renderer && renderer->mesh) {
        engine::render::Mesh& own = renderer->ownMesh();
        own.dynamic = true;
        mesh = renderer->mesh;
        originalVertices = own.vertices;
        if (own.normals.size() != own.vertices.size()) own.recalculateNormals();
    } else {
        world().warnOnce("GroundDeformer.noMesh." + gameObject().name(),
                         "GroundDeformer on '" + gameObject().name() +
                             "' has no MeshRenderer with a mesh; it does not deform");
    }
    _restX.resize(originalVertices.size());
    _restY.resize(originalVertices.size());
    _restZ.resize(originalVertices.size());
    for (std::size_t i = 0; i < originalVertices.size(); ++i) {
        _restX[i] = originalVertices[i].x;
        _restY[i] = originalVertices[i].y;
        _restZ[i] = originalVertices[i].z;
    }
    currentHeights = _restY;
    radiusSqr = radius * radius;
    GroundDeformerManager::CreateIfMissing(world());
}

void GroundDeformer::OnValidate() {
    radiusSqr = radius * radius;
}

void GroundDeformer::OnCollisionStay(const engine::physics::Collision& collision) {
    if (collision.contacts.empty()) return;
    _collisionContactPoint = collision.contacts.front().point;
    _collisionTouching = true;
    if (GroundDeformerManager* manager = GroundDeformerManager::Instance(world()))
        manager->Register(this);
}

void GroundDeformer::OnCollisionExit(const engine::physics::Collision&) {
    // A body still touching sets it again at its next step.
    _collisionTouching = false;
}

void GroundDeformer::SetPlayerProximityContact(engine::Vec3 worldPoint) {
    _playerContactPoint = worldPoint;
    _playerProximityTouching = true;
    if (GroundDeformerManager* manager = GroundDeformerManager::Instance(world()))
        manager->Register(this);
}

void GroundDeformer::ClearPlayerProximityContact() {
    _playerProximityTouching = false;
}

void GroundDeformer::Tick(float deltaTime) {
    const bool inContact = _collisionTouching || _playerProximityTouching;
    if (inContact && !_wasInContact) ++_dentCount;
    _wasInContact = inContact;

    const std::size_t count = currentHeights.size();
    float* const current = currentHeights.data();
    const float* const restY = _restY.data();
    const float t = std::clamp((inContact ? deformSpeed : restoreSpeed) * deltaTime, 0.0f, 1.0f);
    bool moved;
    if (inContact) {
        const engine::Vec3 centre = transform().inverseTransformPoint(
            _collisionTouching ? _collisionContactPoint : _playerContactPoint);
        const float cx = centre.x, cz = centre.z, rr = radiusSqr, down = depth;
        const float* const restX = _restX.data();
        const float* const restZ = _restZ.data();
        moved = approach(count, current, t, [=](std::size_t i) {
            const float dx = restX[i] - cx, dz = restZ[i] - cz;
            const float d2 = dx * dx + dz * dz;
            const float falloff = 1 - d2 / rr;
            return d2 < rr ? restY[i] - falloff * falloff * down : restY[i];
        });
    } else {
        moved = approach(count, current, t, [=](std::size_t i) { return restY[i]; });
    }

    if (moved) {
        Upload();
        if (++frameCounter >= normalUpdateInterval) {
            frameCounter = 0;
            if (mesh) mesh->recalculateNormals();
        }
        return;
    }
    if (inContact) return;
    for (std::size_t i = 0; i < count; ++i)
        if (std::abs(current[i] - restY[i]) > kMoveEpsilon) return;  // stopped short: stays
    if (GroundDeformerManager* manager = GroundDeformerManager::Instance(world()))
        manager->Unregister(this);
}

void GroundDeformer::Upload() {
    if (!mesh || mesh->vertices.size() != currentHeights.size()) return;
    engine::Vec3* vertices = mesh->vertices.data();
    for (std::size_t i = 0; i < currentHeights.size(); ++i) vertices[i].y = currentHeights[i];
    mesh->markVerticesDirty();
}

}  // namespace game
