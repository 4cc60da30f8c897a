#pragma once
// A soft ground patch: the vertices of its own mesh sink in a round dent around whatever presses
// on it (a colliding body's first contact point, or the player's nearest point on the patch that
// the GroundDeformerManager finds) and glide back to their rest heights when nothing does.
//
// The dent is `depth` deep at its centre and falls off as (1 - (distance / radius)^2)^2 in the
// mesh's local x and z, reaching 0 at the rim; vertices move down local y only. The manager ticks
// a patch only while it is in contact or still springing back.
//
// Needs a MeshRenderer with a mesh on the same object (its mesh becomes the patch's own copy,
// streamed to the renderer), and a collider on the object or a child for the player search.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/physics/contact_receiver.h"
#include "engine/render/mesh.h"
#include "game/props/ground_rest_shape.h"

namespace game {

class GroundDeformer : public engine::Component, public engine::physics::ContactReceiver {
public:
    // Deformation
    float radius = 1.5f;     // of a dent, in the mesh's local xz-plane
    float depth = 0.3f;      // at a dent's centre, local units down local y
    float deformSpeed = 10;  // per second, towards the dent while in contact
    float restoreSpeed = 5;  // per second, back to the rest heights without contact
    // Optimization
    int normalUpdateInterval = 5;  // normals are recomputed once every this many moving ticks

    // Read by no step: any colliding body dents the patch, the player's point comes from the
    // manager's search.
    engine::Ref<engine::GameObject> Player;

    // One deformation step; called by the manager only.
    void Tick(float deltaTime);
    // The player's nearest point on the patch (world space) from the latest search; registers
    // the patch with the manager when there is one.
    void SetPlayerProximityContact(engine::Vec3 worldPoint);
    void ClearPlayerProximityContact();

    void Awake() override;
    // After a setting was changed from outside (an editor, a tool): derived values follow.
    void OnValidate();
    void OnCollisionStay(const engine::physics::Collision& collision) override;
    void OnCollisionExit(const engine::physics::Collision& collision) override;

    bool CollisionTouching() const { return _collisionTouching; }
    bool PlayerProximityTouching() const { return _playerProximityTouching; }
    // Rest positions (local space, as at wake), one per mesh vertex; the first makes a copy.
    std::vector<engine::Vec3> OriginalVertices() const;
    engine::Vec3 OriginalVertex(std::size_t i) const { return _rest->vertex(i); }
    std::size_t VertexCount() const { return _rest->size(); }
    // The working copy of vertex i: its rest x and z, its current height (the mesh's, which the
    // ticks change in place).
    float CurrentHeight(std::size_t i) const {
        return mesh && mesh->vertices.size() == VertexCount() ? mesh->vertices[i].y : _rest->y[i];
    }
    engine::Vec3 CurrentVertex(std::size_t i) const {
        return {_rest->x[i], CurrentHeight(i), _rest->z[i]};
    }
    // All of them, a copy.
    std::vector<float> CurrentHeights() const;
    const engine::render::MeshRef& DeformedMesh() const { return mesh; }
    int FrameCounter() const { return frameCounter; }
    // Contacts that started a dent: ticks in contact that follow one without (or the first).
    int DentCount() const { return _dentCount; }

private:
    using RowSpan = engine::render::Mesh::RowSpan;

    void RecalculateNormals();

    engine::render::MeshRef mesh;
    // The rest positions, shared with the patches that rest on the same ones.
    std::shared_ptr<const GroundRestShape> _rest = GroundRestShape::Share({}, 0);
    // Per row of the rest shape: the columns ever gone over (the vertices outside sit exactly
    // at rest), the columns that moved at its latest spring-back pass, and those moved since the
    // normals were last recomputed; the spring-back rate at which its vertices off that moving
    // span stood still (below 0: none, they are all gone over again).
    std::vector<RowSpan> _offRest, _moving, _movedSinceNormals;
    std::vector<float> _stillAt;
    // The rows with columns off rest; those of them that still have something to go over; the
    // smallest rate at which one of the others stood still (no larger than any).
    RowSpan _offRows, _liveRows;
    float _stillFloor = std::numeric_limits<float>::infinity();
    bool _normalsFromFullPass = false;  // the mesh's normals came from a full recomputation
    bool _collisionTouching = false;
    bool _playerProximityTouching = false;
    engine::Vec3 _collisionContactPoint{0};
    engine::Vec3 _playerContactPoint{0};
    float radiusSqr = 0;
    int frameCounter = 0;
    bool _wasInContact = false;
    int _dentCount = 0;
};

}  // namespace game
