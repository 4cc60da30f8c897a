#include "engine/render/mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace engine::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool windsAgainstNormals(const Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 face =
        glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
    return glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) < 0;
}

// Swaps the last two corners of every triangle that winds against the normals given for its
// corners, so the factories only have to get positions and normals right. Triangles that need
// no swap stay shared.
void orientTriangles(Mesh& mesh) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        if (windsAgainstNormals(mesh, mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2])) {
            std::vector<std::uint32_t>& indices = mesh.indices.edit();
            std::swap(indices[t + 1], indices[t + 2]);
        }
}

// The same test over a lattice's triangles (appendLatticeTriangles from 0), quad by quad.
bool latticeWindsWithNormals(const Mesh& mesh, int columns, int rows) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rows); ++r)
        for (std::uint32_t i = r * stride, end = i + static_cast<std::uint32_t>(columns); i < end;
             ++i)
            if (windsAgainstNormals(mesh, i, i + stride, i + 1) ||
                windsAgainstNormals(mesh, i + 1, i + stride, i + stride + 1))
                return false;
    return true;
}

// Drops triangles without area (the poles of a sphere).
void dropDegenerate(Mesh& mesh) {
    std::vector<std::uint32_t> kept;
    kept.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.vertices[mesh.indices[t]];
        const Vec3 face = glm::cross(mesh.vertices[mesh.indices[t + 1]] - a,
                                     mesh.vertices[mesh.indices[t + 2]] - a);
        if (glm::dot(face, face) > 1e-14f)
            kept.insert(kept.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t),
                        mesh.indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
    mesh.indices = std::move(kept);
}

// The texture coordinates of a (columns + 1) x (rows + 1) lattice of vertices, row by row: u
// along a row, v across rows, both in [0, 1].
void appendLatticeUvs(std::vector<Vec2>& uvs, int columns, int rows) {
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            uvs.push_back({static_cast<float>(c) / columns, static_cast<float>(r) / rows});
}

// Its quads, row by row, two triangles each: (r, c) (r + 1, c) (r, c + 1), then (r, c + 1)
// (r + 1, c) (r + 1, c + 1), for vertex numbers from `base` on.
void appendLatticeTriangles(std::vector<std::uint32_t>& indices, std::uint32_t base, int columns,
                            int rows) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::uint32_t i =
                base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            indices.insert(indices.end(),
                           {i, i + stride, i + 1, i + 1, i + stride, i + stride + 1});
        }
}

// A (columns + 1) x (rows + 1) lattice of vertices from `at(u, v)` with u, v in [0, 1], joined
// into quads.
template <class Position, class Normal>
void addLattice(Mesh& mesh, int columns, int rows, Position position, Normal normal) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
            mesh.vertices.push_back(position(u, v));
            mesh.normals.push_back(normal(u, v));
        }
    appendLatticeUvs(mesh.uvs.edit(), columns, rows);
    appendLatticeTriangles(mesh.indices.edit(), base, columns, rows);
}

// The uvs and triangles of grids of one size, shared while any grid uses them, and the
// extents (width and depth, to the bit) whose vertices and normals they are known to wind with.
struct LatticeArrays {
    SharedArray<Vec2> uvs;
    SharedArray<std::uint32_t> indices;
    bool windsWith = false;
};

class LatticeCache {
public:
    // Those of `grid` (columns x rows quads, `width` x `depth`), whose vertices and normals are
    // made: the winding is tested once for each extent.
    LatticeArrays arraysFor(const Mesh& grid, int columns, int rows, float width, float depth) {
        const std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const auto& e) {
            return e.second.uvs.expired() && e.second.indices.expired();
        });
        Entry& entry = entries_[{columns, rows}];
        auto uvs = entry.uvs.lock();
        if (!uvs) {
            std::vector<Vec2> made;
            made.reserve(static_cast<std::size_t>(columns + 1) *
                         static_cast<std::size_t>(rows + 1));
            appendLatticeUvs(made, columns, rows);
            uvs = std::make_shared<const std::vector<Vec2>>(std::move(made));
            entry.uvs = uvs;
        }
        auto indices = entry.indices.lock();
        if (!indices) {
            std::vector<std::uint32_t> made;
            made.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 6);
            appendLatticeTriangles(made, 0, columns, rows);
            indices = std::make_shared<const std::vector<std::uint32_t>>(std::move(made));
            entry.indices = indices;
            entry.windingExtents.clear();
        }
        const std::pair extent{std::bit_cast<std::uint32_t>(width),
                               std::bit_cast<std::uint32_t>(depth)};
        bool windsWith = std::find(entry.windingExtents.begin(), entry.windingExtents.end(),
                                   extent) != entry.windingExtents.end();
        if (!windsWith && latticeWindsWithNormals(grid, columns, rows)) {
            windsWith = true;
            entry.windingExtents.push_back(extent);
        }
        return {SharedArray<Vec2>::adopt(std::move(uvs)),
                SharedArray<std::uint32_t>::adopt(std::move(indices)), windsWith};
    }

private:
    struct Entry {
        std::weak_ptr<const std::vector<Vec2>> uvs;
        std::weak_ptr<const std::vector<std::uint32_t>> indices;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> windingExtents;
    };
    std::mutex mutex_;
    std::map<std::pair<int, int>, Entry> entries_;
};

// Twice the area of triangle (a, b, c), along the side it faces: cross(b - a, c - a), written
// out in plain floats (as glm has it) so the loops below can run it as vector code.
inline Vec3 faceOf(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy,
                   float cz) {
    const float ux = bx - ax, uy = by - ay, uz = bz - az;
    const float wx = cx - ax, wy = cy - ay, wz = cz - az;
    return {uy * wz - wy * uz, uz * wx - wz * ux, ux * wy - wx * uy};
}

inline Vec3 faceOf(const Vec3& a, const Vec3& b, const Vec3& c) {
    return faceOf(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

// A face sum scaled to unit length, or straight up when it has none; written out in plain floats
// (as glm::length and the division are) so the loop below can run it as vector code.
inline Vec3 unitOrUp(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    const bool unit = length > 1e-12f;
    return {unit ? x / length : 0.0f, unit ? y / length : 1.0f, unit ? z / length : 0.0f};
}

// The faces of one row of quads over the quad columns [first, end): each quad's two triangles
// (in index order, `a` then `b`), one array per coordinate.
struct FaceRow {
    std::uint32_t first = 0, end = 0;
    std::vector<float> ax, ay, az, bx, by, bz;

    bool empty() const { return first >= end; }
    Vec3 a(std::uint32_t c) const { return {ax[c], ay[c], az[c]}; }
    Vec3 b(std::uint32_t c) const { return {bx[c], by[c], bz[c]}; }
};

// The faces of the quads [first, end) of a row whose top-left corners are `v` (the next row
// `stride` further on), one array per coordinate: plain float arrays, so it runs as vector code.
void latticeFaces(const Vec3* v, std::size_t stride, std::size_t first, std::size_t end,
                  float* __restrict ax, float* __restrict ay, float* __restrict az,
                  float* __restrict bx, float* __restrict by, float* __restrict bz) {
    // The coordinates as one float array (glm's unions keep GCC from vectorizing Vec3 reads).
    const float* top = &v[0].x;
    const float* low = &v[stride].x;
    for (std::size_t c = first; c < end; ++c) {
        const float *p = top + 3 * c, *right = p + 3, *below = low + 3 * c, *diagonal = below + 3;
        const Vec3 a =
            faceOf(p[0], p[1], p[2], below[0], below[1], below[2], right[0], right[1], right[2]);
        const Vec3 b = faceOf(right[0], right[1], right[2], below[0], below[1], below[2],
                              diagonal[0], diagonal[1], diagonal[2]);
        ax[c] = a.x, ay[c] = a.y, az[c] = a.z;
        bx[c] = b.x, by[c] = b.y, bz[c] = b.z;
    }
}

// The normals of the vertices [first, end) of a row with quads on all four sides (so 0 < first
// and end <= the quad columns), from the faces of the rows of quads above and below: by
// triangle number, the quad up-left's second, the quad up's two, the quad left's two and the
// quad here's first, as the full pass adds them. Branch-free over plain float arrays, so it runs
// as vector code.
void innerNormals(const FaceRow& above, const FaceRow& below, std::size_t first, std::size_t end,
                  float* __restrict nx, float* __restrict ny, float* __restrict nz) {
    const float *upAx = above.ax.data(), *upAy = above.ay.data(), *upAz = above.az.data();
    const float *upBx = above.bx.data(), *upBy = above.by.data(), *upBz = above.bz.data();
    const float *hereAx = below.ax.data(), *hereAy = below.ay.data(), *hereAz = below.az.data();
    const float *hereBx = below.bx.data(), *hereBy = below.by.data(), *hereBz = below.bz.data();
    for (std::size_t c = first; c < end; ++c) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        x += upBx[c - 1], y += upBy[c - 1], z += upBz[c - 1];
        x += upAx[c], y += upAy[c], z += upAz[c];
        x += upBx[c], y += upBy[c], z += upBz[c];
        x += hereAx[c - 1], y += hereAy[c - 1], z += hereAz[c - 1];
        x += hereBx[c - 1], y += hereBy[c - 1], z += hereBz[c - 1];
        x += hereAx[c], y += hereAy[c], z += hereAz[c];
        const Vec3 n = unitOrUp(x, y, z);
        nx[c] = n.x, ny[c] = n.y, nz[c] = n.z;
    }
}

// The same into a row of a mesh's normals (through one array per coordinate).
void innerNormals(const FaceRow& above, const FaceRow& below, std::size_t first, std::size_t end,
                  Vec3* out) {
    thread_local std::vector<float> resultX, resultY, resultZ;
    for (auto* result : {&resultX, &resultY, &resultZ})
        if (result->size() < end) result->resize(end);
    innerNormals(above, below, first, end, resultX.data(), resultY.data(), resultZ.data());
    for (std::size_t c = first; c < end; ++c) out[c] = {resultX[c], resultY[c], resultZ[c]};
}

}  // namespace

void Mesh::recalculateNormals() {
    const std::size_t count = vertices.size();
    // The sums build up in the normals themselves, so a mesh recomputed every few frames (a
    // deforming patch) reuses its storage.
    normals.resize(count);
    std::fill(normals.begin(), normals.end(), Vec3{0});
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= count || b >= count || c >= count) continue;
        // The cross product's length is twice the area, which weights big faces more.
        const Vec3 face = faceOf(vertices[a], vertices[b], vertices[c]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& n : normals) n = unitOrUp(n.x, n.y, n.z);
    markVerticesDirty();
}

bool Mesh::intactLattice() const {
    return latticeColumns_ > 0 && indices.sharesStorageWith(latticeIndices_) &&
           vertices.size() == static_cast<std::size_t>(latticeColumns_ + 1) * (latticeRows_ + 1);
}

void Mesh::recalculateNormals(std::span<const RowSpan> moved) {
    if (!intactLattice() || moved.size() != latticeRows_ + 1 || normals.size() != vertices.size()) {
        recalculateNormals();
        return;
    }
    // A vertex that moved changes the faces of the quads around it, and so the normals of their
    // corners: the rows and columns next to it. Each of those normals is summed again from the
    // faces around it in the order of the full pass (by triangle number) and normalised the same
    // way, so it gets the same bits. Faces are worked out once, a row of quads at a time.
    const std::uint32_t quadColumns = latticeColumns_, quadRows = latticeRows_;
    const std::uint32_t stride = quadColumns + 1;
    auto affected = [&](std::uint32_t r) {
        RowSpan span{stride, 0};
        for (std::uint32_t m = r == 0 ? 0 : r - 1; m <= std::min(r + 1, quadRows); ++m)
            if (!moved[m].empty()) {
                span.first = std::min(span.first, moved[m].first == 0 ? 0 : moved[m].first - 1);
                span.end = std::max(span.end, std::min(moved[m].end + 1, stride));
            }
        return span;
    };
    thread_local FaceRow rows[2];
    auto fillFaces = [&](FaceRow& out, std::uint32_t quadRow, RowSpan quads) {
        out.first = quads.first;
        out.end = quads.end;
        for (auto* coordinate : {&out.ax, &out.ay, &out.az, &out.bx, &out.by, &out.bz})
            coordinate->resize(stride);
        latticeFaces(vertices.data() + static_cast<std::size_t>(quadRow) * stride, stride,
                     quads.first, quads.end, out.ax.data(), out.ay.data(), out.az.data(),
                     out.bx.data(), out.by.data(), out.bz.data());
    };
    // The quads a span of vertices touches in a row of quads above or below it.
    auto quadsOf = [&](RowSpan span) {
        return RowSpan{span.first == 0 ? 0 : span.first - 1, std::min(span.end, quadColumns)};
    };

    RowSpan next = affected(0);
    bool haveAbove = false;  // rows[0] holds the quad row above the current vertex row
    for (std::uint32_t r = 0; r <= quadRows; ++r) {
        const RowSpan span = next;
        next = r < quadRows ? affected(r + 1) : RowSpan{};
        // The quad row below this vertex row serves this row and the next.
        if (r < quadRows) {
            const RowSpan quads = RowSpan::hull(span.empty() ? RowSpan{} : quadsOf(span),
                                                next.empty() ? RowSpan{} : quadsOf(next));
            if (!quads.empty())
                fillFaces(rows[1], r, quads);
            else
                rows[1].end = rows[1].first = 0;
        }
        if (!span.empty()) {
            const FaceRow* above = haveAbove ? &rows[0] : nullptr;
            const FaceRow* below = r < quadRows ? &rows[1] : nullptr;
            Vec3* n = normals.data() + static_cast<std::size_t>(r) * stride;
            // The same sums one by one, for vertices on the grid's border.
            auto edgeNormal = [&](std::uint32_t c) {
                Vec3 sum{0};
                if (above) {
                    if (c > 0) sum += above->b(c - 1);
                    if (c < quadColumns) {
                        sum += above->a(c);
                        sum += above->b(c);
                    }
                }
                if (below) {
                    if (c > 0) {
                        sum += below->a(c - 1);
                        sum += below->b(c - 1);
                    }
                    if (c < quadColumns) sum += below->a(c);
                }
                n[c] = unitOrUp(sum.x, sum.y, sum.z);
            };
            if (above && below) {
                const std::uint32_t first = std::max(span.first, 1u);
                const std::uint32_t end = std::max(first, std::min(span.end, quadColumns));
                for (std::uint32_t c = span.first; c < first; ++c) edgeNormal(c);
                innerNormals(*above, *below, first, end, n);
                for (std::uint32_t c = end; c < span.end; ++c) edgeNormal(c);
            } else {
                for (std::uint32_t c = span.first; c < span.end; ++c) edgeNormal(c);
            }
        }
        std::swap(rows[0], rows[1]);
        haveAbove = r < quadRows && !rows[0].empty();
    }
    markVerticesDirty();
}

bool Mesh::valid() const {
    if (indices.size() % 3 != 0) return false;
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uvs.empty() && uvs.size() != vertices.size()) return false;
    return std::all_of(indices.begin(), indices.end(),
                       [&](std::uint32_t i) { return i < vertices.size(); });
}

Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return Vec3{0};
    Vec3 m = vertices.front();
    for (const Vec3& v : vertices) m = glm::min(m, v);
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return Vec3{0};
    Vec3 m = vertices.front();
    for (const Vec3& v : vertices) m = glm::max(m, v);
    return m;
}

MeshRef Mesh::box(Vec3 size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "box";
    const Vec3 h = size * 0.5f;
    // Each face: its normal and two axes spanning it.
    const struct {
        Vec3 normal, u, v;
    } faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces)
        addLattice(
            *mesh, 1, 1,
            [&](float u, float v) {
                return (f.normal + f.u * (u * 2 - 1) + f.v * (v * 2 - 1)) * h;
            },
            [&](float, float) { return f.normal; });
    orientTriangles(*mesh);
    return mesh;
}

MeshRef Mesh::sphere(float radius, int segments, int rings) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "sphere";
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto direction = [](float u, float v) {
        const float theta = u * 2 * kPi, phi = v * kPi;  // phi 0 at the bottom pole
        return Vec3{std::sin(phi) * std::sin(theta), -std::cos(phi),
                    std::sin(phi) * std::cos(theta)};
    };
    addLattice(
        *mesh, segments, rings, [&](float u, float v) { return direction(u, v) * radius; },
        direction);
    dropDegenerate(*mesh);
    orientTriangles(*mesh);
    return mesh;
}

MeshRef Mesh::capsule(float radius, float height, int direction, int segments, int capRings) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "capsule";
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    const float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
    // Rows from the bottom pole to the top pole: cap, straight part (one row of quads), cap.
    const int rows = capRings * 2 + 1;
    auto at = [&](float u, float v, bool wantNormal) {
        const int row = static_cast<int>(std::lround(v * rows));
        // Polar angle from the bottom; the straight part repeats the equator.
        float phi;
        float offset;
        if (row <= capRings) {
            phi = static_cast<float>(row) / capRings * kPi * 0.5f;
            offset = -half;
        } else {
            phi = kPi * 0.5f + static_cast<float>(row - capRings - 1) / capRings * kPi * 0.5f;
            offset = half;
        }
        const float theta = u * 2 * kPi;
        const Vec3 n{std::sin(phi) * std::sin(theta), -std::cos(phi),
                     std::sin(phi) * std::cos(theta)};
        if (wantNormal) return n;
        return n * radius + Vec3{0, offset, 0};
    };
    addLattice(
        *mesh, segments, rows, [&](float u, float v) { return at(u, v, false); },
        [&](float u, float v) { return at(u, v, true); });
    dropDegenerate(*mesh);
    orientTriangles(*mesh);
    if (direction == 0 || direction == 2) {
        // Lay the y axis along x or z (a rotation, so the winding stays outward).
        const Quat turn = direction == 0 ? glm::angleAxis(-kPi / 2, Vec3{0, 0, 1})
                                         : glm::angleAxis(kPi / 2, Vec3{1, 0, 0});
        for (Vec3& v : mesh->vertices) v = turn * v;
        for (Vec3& n : mesh->normals) n = turn * n;
    }
    return mesh;
}

MeshRef Mesh::grid(int columns, int rows, float width, float depth) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "grid";
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const std::size_t count =
        static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1);
    // Each column has one x and each row one z.
    std::vector<float> xs(static_cast<std::size_t>(columns) + 1);
    for (int c = 0; c <= columns; ++c) xs[c] = (static_cast<float>(c) / columns - 0.5f) * width;
    mesh->vertices.reserve(count);
    for (int r = 0; r <= rows; ++r) {
        const float z = (static_cast<float>(r) / rows - 0.5f) * depth;
        for (const float x : xs) mesh->vertices.push_back({x, 0, z});
    }
    mesh->normals.assign(count, Vec3{0, 1, 0});
    static LatticeCache lattices;
    LatticeArrays shared = lattices.arraysFor(*mesh, columns, rows, width, depth);
    mesh->uvs = std::move(shared.uvs);
    mesh->indices = shared.indices;
    // A negative width or depth turns them over (into triangles of its own).
    if (!shared.windsWith) orientTriangles(*mesh);
    mesh->latticeColumns_ = static_cast<std::uint32_t>(columns);
    mesh->latticeRows_ = static_cast<std::uint32_t>(rows);
    mesh->latticeIndices_ = std::move(shared.indices);
    return mesh;
}

MeshRef Mesh::quad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    addLattice(
        *mesh, 1, 1,
        [&](float u, float v) {
            return Vec3{(u - 0.5f) * width, (v - 0.5f) * height, 0};
        },
        [](float, float) {
            return Vec3{0, 0, -1};
        });
    orientTriangles(*mesh);
    return mesh;
}

}  // namespace engine::render
