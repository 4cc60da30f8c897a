#pragma once
// Triangle meshes with writable vertices. Triangles wind so that cross(b - a, c - a) points out of
// the surface (clockwise as seen from outside in the game's left-handed frame).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/shared_array.h"

namespace engine::render {

struct Mesh;
using MeshRef = std::shared_ptr<Mesh>;

struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;           // one per vertex, or empty (then computed on upload)
    SharedArray<Vec2> uvs;               // one per vertex, or empty (then all zero)
    SharedArray<std::uint32_t> indices;  // three per triangle
    // The uvs and triangles are shared by copies (clone, ownMesh) and by grids of one size until
    // written: change them through edit().
    // Frequently rewritten (deforming ground): the backend streams it instead of keeping a
    // static buffer.
    bool dynamic = false;

    // Call after changing vertices, normals, uvs or indices so the backend uploads them again.
    void markDirty() {
        ++version_;
        indexVersion_ = version_;
    }
    // The same when only vertices, normals or uvs changed (same count): the backend rewrites
    // the vertex buffer in place and leaves the triangles alone.
    void markVerticesDirty() { ++version_; }
    std::uint64_t version() const { return version_; }
    // The version at the last markDirty: the triangles changed since a backend saw an older one.
    std::uint64_t indexVersion() const { return indexVersion_; }

    // Smooth per-vertex normals: the area-weighted sum of the faces that use each vertex.
    // Triangles with an index out of range are skipped; a vertex no face lends a direction gets
    // (0, 1, 0). Allocates nothing once `normals` has one entry per vertex. Marks the vertices
    // dirty.
    void recalculateNormals();
    // The vertices of one row of a grid that moved: columns [first, end).
    struct RowSpan {
        std::uint32_t first = 0, end = 0;
        bool empty() const { return first >= end; }
        // The smallest span holding both (an empty one adds nothing).
        static RowSpan hull(RowSpan a, RowSpan b) {
            if (a.empty()) return b;
            if (b.empty()) return a;
            return {a.first < b.first ? a.first : b.first, a.end > b.end ? a.end : b.end};
        }
    };
    // The same normals as the full pass, worked out only where they can differ from the last
    // pass's: `moved` holds one span per row of the grid's vertices (latticeRows()) with the
    // vertices that moved since then; the normals elsewhere must be as that pass left them. A
    // mesh whose triangles are no longer grid()'s gets the full pass.
    void recalculateNormals(std::span<const RowSpan> moved);
    // Vertices per row and rows of vertices of a mesh grid() made whose vertex count and
    // triangles are unchanged (its rows run along x, one after another along z); 0 otherwise.
    std::uint32_t latticeColumns() const { return intactLattice() ? latticeColumns_ + 1 : 0; }
    std::uint32_t latticeRows() const { return intactLattice() ? latticeRows_ + 1 : 0; }
    // Sizes consistent and every index in range; the backend skips (and reports) other meshes.
    bool valid() const;
    std::size_t triangleCount() const { return indices.size() / 3; }
    // Local axis-aligned bounds of the vertices (zero for an empty mesh).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

    MeshRef clone() const { return std::make_shared<Mesh>(*this); }

    // Factories, centred on the origin.
    static MeshRef box(Vec3 size = Vec3{1});
    static MeshRef sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // Along `direction` (0 x, 1 y, 2 z); height includes the caps.
    static MeshRef capsule(float radius = 0.5f, float height = 2, int direction = 1,
                           int segments = 16, int capRings = 6);
    // A flat grid in the xz plane facing +y, `width` x `depth` units, `columns` x `rows` quads;
    // uvs span [0, 1].
    static MeshRef grid(int columns, int rows, float width, float depth);
    static MeshRef plane(float width = 10, float depth = 10) { return grid(10, 10, width, depth); }
    // A single quad in the xy plane facing -z (towards a camera that looks along +z).
    static MeshRef quad(float width = 1, float height = 1);

private:
    bool intactLattice() const;

    // Set by grid(): its quads per side and the triangles it shared.
    std::uint32_t latticeColumns_ = 0, latticeRows_ = 0;
    SharedArray<std::uint32_t> latticeIndices_;
    std::uint64_t version_ = 1;
    std::uint64_t indexVersion_ = 1;
};

}  // namespace engine::render
