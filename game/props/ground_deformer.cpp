#include "game/props/ground_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/types.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/ground_deformer_manager.h"

namespace game {
namespace {

// Steps this small are dropped, and a restoring patch this close to its rest heights is settled.
constexpr float kMoveEpsilon = 0.0001f;
// A row's spring-back rate at which its vertices off the moving span stood still: none yet.
constexpr float kNotStopped = -1;
// No row stood still yet.
constexpr float kNoStillRow = std::numeric_limits<float>::infinity();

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

using RowSpan = engine::render::Mesh::RowSpan;

// The working heights of one span of a row as a plain float array: `approach` on the heights of
// `count` vertices; the first to the last whose height changed (counted from the span's start)
// are written back and returned, empty when none moved.
template <class Target>
RowSpan approachHeights(engine::Vec3* vertices, std::uint32_t count, float t, Target target) {
    thread_local std::vector<float> working;
    if (working.size() < count) working.resize(count);
    float* const heights = working.data();
    for (std::size_t i = 0; i < count; ++i) heights[i] = vertices[i].y;
    if (!approach(count, heights, t, target)) return {};
    // A vertex that moved stepped by more than the epsilon, so its height differs.
    std::uint32_t first = 0, end = count;
    while (heights[first] == vertices[first].y) ++first;
    while (heights[end - 1] == vertices[end - 1].y) --end;
    for (std::size_t i = first; i < end; ++i) vertices[i].y = heights[i];
    return {first, end};
}

RowSpan shifted(RowSpan span, std::uint32_t by) {
    return span.empty() ? span : RowSpan{span.first + by, span.end + by};
}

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
    _moving.assign(_rest->rows, RowSpan{});
    _movedSinceNormals.assign(_rest->rows, RowSpan{});
    _stillAt.assign(_rest->rows, kNotStopped);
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
// others keep the very bits a pass over them would leave: in each row in the dent's reach the
// columns off rest or in it; in a row out of reach (whose targets are its rest heights) all those
// off rest once the rate is above the one at which the row's others stood still, else only those
// that moved at its last pass (a step (rest - y) x t only shrinks with t). Rows out of reach that
// have nothing left to go over are not visited at all while the rate is no larger than the
// smallest one at which such a row stood still.
void GroundDeformer::Tick(float deltaTime) {
    const bool inContact = _collisionTouching || _playerProximityTouching;
    if (inContact && !_wasInContact) ++_dentCount;
    _wasInContact = inContact;

    const GroundRestShape& rest = *_rest;
    const std::size_t columns = rest.columns;
    // The working heights are the mesh's own (a mesh since resized is left alone).
    engine::Vec3* const vertices =
        mesh && mesh->vertices.size() == rest.size() ? mesh->vertices.data() : nullptr;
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
    // The others are at rest, or out of reach with nothing to go over at this rate.
    const bool onlyLiveRows = t <= _stillFloor;
    const RowSpan visited =
        vertices ? RowSpan::hull(dentRows, onlyLiveRows ? _liveRows : _offRows) : RowSpan{};
    RowSpan liveRows{};
    float stillFloor = onlyLiveRows ? _stillFloor : kNoStillRow;
    const float cx = centre.x, cz = centre.z, rr = radiusSqr, down = depth;
    bool moved = false;
    for (std::uint32_t r = visited.first; r < visited.end; ++r) {
        const std::size_t row = r * columns;
        RowSpan& movedSinceNormals = _movedSinceNormals[r];
        // Columns whose vertices aim at their rest heights (all of a row out of reach); the
        // columns that moved.
        auto springBack = [&](RowSpan span) {
            if (span.empty()) return RowSpan{};
            const float* const y = restY + row + span.first;
            const RowSpan spanMoved =
                shifted(approachHeights(vertices + row + span.first, span.end - span.first, t,
                                        [=](std::size_t i) { return y[i]; }),
                        span.first);
            movedSinceNormals = RowSpan::hull(movedSinceNormals, spanMoved);
            return spanMoved;
        };
        const RowSpan off = _offRest[r];
        RowSpan& moving = _moving[r];
        float& stillAt = _stillAt[r];
        if (r < dentRows.first || r >= dentRows.end) {
            if (!off.empty() && (t > stillAt || !moving.empty())) {
                moving = springBack(t > stillAt ? off : moving);
                stillAt = t;
                moved |= !moving.empty();
            }
        } else {
            // In reach: the dent's columns aim at the dent, those off rest beside them at rest.
            bool rowMoved = false;
            if (!dentColumns.empty()) {
                _offRest[r] = RowSpan::hull(off, dentColumns);
                _offRows = RowSpan::hull(_offRows, {r, r + 1});
                const std::size_t begin = row + dentColumns.first;
                const float* const x = restX + begin;
                const float* const y = restY + begin;
                const float* const z = restZ + begin;
                const RowSpan dentMoved = shifted(
                    approachHeights(vertices + begin, dentColumns.end - dentColumns.first, t,
                                    [=](std::size_t i) {
                                        const float dx = x[i] - cx, dz = z[i] - cz;
                                        const float d2 = dx * dx + dz * dz;
                                        const float falloff = 1 - d2 / rr;
                                        return d2 < rr ? y[i] - falloff * falloff * down : y[i];
                                    }),
                    dentColumns.first);
                movedSinceNormals = RowSpan::hull(movedSinceNormals, dentMoved);
                rowMoved = !dentMoved.empty();
                rowMoved |= !springBack({off.first, std::min(off.end, dentColumns.first)}).empty();
                rowMoved |= !springBack({std::max(off.first, dentColumns.end), off.end}).empty();
            } else {
                rowMoved = !springBack(off).empty();
            }
            if (rowMoved) {
                stillAt = kNotStopped;
                moved = true;
            }
        }
        if (_offRest[r].empty()) continue;
        if (!moving.empty() || stillAt < 0)
            liveRows = RowSpan::hull(liveRows, {r, r + 1});
        else
            stillFloor = std::min(stillFloor, stillAt);
    }
    _liveRows = liveRows;
    _stillFloor = stillFloor;

    if (moved) {
        mesh->markVerticesDirty();
        if (++frameCounter >= normalUpdateInterval) {
            frameCounter = 0;
            RecalculateNormals();
        }
        return;
    }
    if (inContact) return;
    for (std::uint32_t r = vertices ? _offRows.first : 0; vertices && r < _offRows.end; ++r)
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
