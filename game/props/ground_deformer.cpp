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
// A row's spring-back rate at which nothing in it moved: none yet.
constexpr float kNotStopped = -1;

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

// The working heights of one span of a row as a plain float array: `approach` on the heights of
// `count` vertices, written back into them when some moved.
template <class Target>
bool approachHeights(engine::Vec3* vertices, std::size_t count, float t, Target target) {
    thread_local std::vector<float> working;
    if (working.size() < count) working.resize(count);
    float* const heights = working.data();
    for (std::size_t i = 0; i < count; ++i) heights[i] = vertices[i].y;
    if (!approach(count, heights, t, target)) return false;
    for (std::size_t i = 0; i < count; ++i) vertices[i].y = heights[i];
    return true;
}

using RowSpan = engine::render::Mesh::RowSpan;

// The first to the last of `count` coordinates (`stride` apart) whose square distance from
// `centre` is under `rr`. A vertex in the dent (dx^2 + dz^2 < rr) passes this along x and
// along z, so the dent lies within the band of rows and columns that do.
RowSpan reach(const float* coordinates, std::uint32_t count, std::size_t stride, float centre,
              float rr) {
    RowSpan span{0, 0};
    bool found = false;
    for (std::uint32_t k = 0; k < count; ++k) {
        const float d = coordinates[k * stride] - centre;
        if (d * d < rr) {
            if (!found) span.first = k;
            span.end = k + 1;
            found = true;
        }
    }
    return span;
}

}  // namespace

void GroundDeformer::Awake() {
    auto* renderer = getComponent<engine::render::MeshRenderer>();
    if (renderer && renderer->mesh) {
        engine::render::Mesh& own = renderer->ownMesh();
        own.dynamic = true;
        mesh = renderer->mesh;
        if (own.normals.size() != own.vertices.size()) {
            own.recalculateNormals();
            _normalsFromFullPass = true;
        }
        _rest = GroundRestShape::Share(own.vertices, own.latticeColumns());
    } else {
        world().warnOnce("GroundDeformer.noMesh." + gameObject().name(),
                         "GroundDeformer on '" + gameObject().name() +
                             "' has no MeshRenderer with a mesh; it does not deform");
    }
    _offRest.assign(_rest->rows, RowSpan{});
    _ticked.assign(_rest->rows, RowSpan{});
    _movedSinceNormals.assign(_rest->rows, RowSpan{});
    _stoppedAt.assign(_rest->rows, kNotStopped);
    radiusSqr = radius * radius;
    GroundDeformerManager::CreateIfMissing(world());
}

std::vector<engine::Vec3> GroundDeformer::OriginalVertices() const {
    std::vector<engine::Vec3> vertices(_rest->size());
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i] = _rest->vertex(i);
    return vertices;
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

// Every vertex steps towards its target; only vertices that can move are gone over, so the
// others keep the very bits a pass over them would leave: in each row the columns off rest or in
// the dent's reach, and of rows out of its reach (whose targets are their rest heights) none
// while the row stopped short at a rate no smaller than this tick's (a step (rest - y) x t only
// shrinks with t).
void GroundDeformer::Tick(float deltaTime) {
    const bool inContact = _collisionTouching || _playerProximityTouching;
    if (inContact && !_wasInContact) ++_dentCount;
    _wasInContact = inContact;

    const GroundRestShape& rest = *_rest;
    const std::size_t columns = rest.columns;
    // The working heights are the mesh's own (a mesh since resized is left alone).
    engine::Vec3* const vertices =
        mesh && mesh->vertices.size() == rest.size() ? mesh->vertices.data() : nullptr;
    const std::uint32_t rows = vertices ? rest.rows : 0;
    const float* const restX = rest.x.data();
    const float* const restY = rest.y.data();
    const float* const restZ = rest.z.data();
    const float t = std::clamp((inContact ? deformSpeed : restoreSpeed) * deltaTime, 0.0f, 1.0f);
    engine::Vec3 centre{0};
    RowSpan dentRows{0, 0}, dentColumns{0, 0};
    if (inContact) {
        centre = transform().inverseTransformPoint(_collisionTouching ? _collisionContactPoint
                                                                      : _playerContactPoint);
        dentRows = {0, rest.rows};
        dentColumns = {0, rest.columns};
        if (rest.lattice) {
            dentRows = reach(restZ, rest.rows, columns, centre.z, radiusSqr);
            dentColumns = reach(restX, rest.columns, 1, centre.x, radiusSqr);
        }
    }
    const float cx = centre.x, cz = centre.z, rr = radiusSqr, down = depth;
    bool moved = false;
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::size_t row = r * columns;
        RowSpan& ticked = _ticked[r];
        ticked = {};
        // Columns whose vertices aim at their rest heights (all of a row out of reach).
        auto springBack = [&](RowSpan span) {
            if (span.empty()) return false;
            const float* const y = restY + row + span.first;
            const bool spanMoved =
                approachHeights(vertices + row + span.first, span.end - span.first, t,
                                [=](std::size_t i) { return y[i]; });
            if (spanMoved) ticked = RowSpan::hull(ticked, span);
            return spanMoved;
        };
        const RowSpan off = _offRest[r];
        if (r < dentRows.first || r >= dentRows.end) {
            if (off.empty() || t <= _stoppedAt[r]) continue;
            if (springBack(off)) {
                _stoppedAt[r] = kNotStopped;
                moved = true;
            } else {
                _stoppedAt[r] = std::max(_stoppedAt[r], t);
            }
            continue;
        }
        // In reach: the dent's columns aim at the dent, those off rest beside them at rest.
        bool rowMoved = false;
        if (!dentColumns.empty()) {
            _offRest[r] = RowSpan::hull(off, dentColumns);
            const std::size_t begin = row + dentColumns.first;
            const float* const x = restX + begin;
            const float* const y = restY + begin;
            const float* const z = restZ + begin;
            if (approachHeights(vertices + begin, dentColumns.end - dentColumns.first, t,
                                [=](std::size_t i) {
                                    const float dx = x[i] - cx, dz = z[i] - cz;
                                    const float d2 = dx * dx + dz * dz;
                                    const float falloff = 1 - d2 / rr;
                                    return d2 < rr ? y[i] - falloff * falloff * down : y[i];
                                })) {
                ticked = dentColumns;
                rowMoved = true;
            }
            rowMoved |= springBack({off.first, std::min(off.end, dentColumns.first)});
            rowMoved |= springBack({std::max(off.first, dentColumns.end), off.end});
        } else {
            rowMoved = springBack(off);
        }
        if (rowMoved) {
            _stoppedAt[r] = kNotStopped;
            moved = true;
        }
    }

    if (moved) {
        mesh->markVerticesDirty();
        for (std::uint32_t r = 0; r < rows; ++r)
            _movedSinceNormals[r] = RowSpan::hull(_movedSinceNormals[r], _ticked[r]);
        if (++frameCounter >= normalUpdateInterval) {
            frameCounter = 0;
            RecalculateNormals();
        }
        return;
    }
    if (inContact) return;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::size_t i = r * columns + _offRest[r].first; i < r * columns + _offRest[r].end;
             ++i)
            if (std::abs(vertices[i].y - restY[i]) > kMoveEpsilon) return;  // stopped short: stays
    if (GroundDeformerManager* manager = GroundDeformerManager::Instance(world()))
        manager->Unregister(this);
}

std::vector<float> GroundDeformer::CurrentHeights() const {
    std::vector<float> heights(VertexCount());
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = CurrentHeight(i);
    return heights;
}

void GroundDeformer::RecalculateNormals() {
    if (mesh) {
        // Only the normals around vertices that moved change, once they all came from a full
        // pass (which a mesh with normals of its own never had).
        if (_normalsFromFullPass) {
            mesh->recalculateNormals(_movedSinceNormals);
        } else {
            mesh->recalculateNormals();
            _normalsFromFullPass = true;
        }
    }
    std::fill(_movedSinceNormals.begin(), _movedSinceNormals.end(), RowSpan{});
}

}  // namespace game
