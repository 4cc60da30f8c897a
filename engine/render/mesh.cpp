#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Swaps the last two corners of every triangle that winds against the normals given for its
// corners, so the factories only have to get positions and normals right.
void orientTriangles(Mesh& mesh) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const Vec3 face =
            glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        if (glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) < 0)
            std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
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
            mesh.uvs.push_back({u, v});
        }
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::uint32_t i =
                base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            mesh.indices.insert(mesh.indices.end(),
                                {i, i + stride, i + 1, i + 1, i + stride, i + stride + 1});
        }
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
        const Vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& n : normals) {
        const float length = glm::length(n);
        n = length > 1e-12f ? n / length : Vec3{0, 1, 0};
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
    addLattice(
        *mesh, columns, rows,
        [&](float u, float v) {
            return Vec3{(u - 0.5f) * width, 0, (v - 0.5f) * depth};
        },
        [](float, float) {
            return Vec3{0, 1, 0};
        });
    orientTriangles(*mesh);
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
