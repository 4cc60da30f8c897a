#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace {

using engine::Vec3;
using engine::render::Mesh;
using engine::render::MeshRef;

void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(Mesh, FactoryTrianglesWindOutwardWithMatchingNormals) {
    // Outward means away from the shape's core: its centre, or its axis for a capsule.
    auto awayFromCentre = [](Vec3 p) { return p; };
    auto awayFromAxis = [](int axis, float half) {
        return [=](Vec3 p) {
            Vec3 core{0};
            core[axis] = glm::clamp(p[axis], -half, half);
            return p - core;
        };
    };
    const struct {
        std::string name;
        MeshRef mesh;
        std::function<Vec3(Vec3)> outward;
    } cases[] = {
        {"box", Mesh::box({1, 2, 3}), awayFromCentre},
        {"sphere", Mesh::sphere(0.5f, 12, 8), awayFromCentre},
        {"capsule y", Mesh::capsule(0.5f, 2, 1), awayFromAxis(1, 0.5f)},
        {"capsule x", Mesh::capsule(0.5f, 2, 0), awayFromAxis(0, 0.5f)},
        {"capsule z", Mesh::capsule(0.5f, 2, 2), awayFromAxis(2, 0.5f)},
        {"grid", Mesh::grid(3, 2, 4, 4),
         [](Vec3) {
             return Vec3{0, 1, 0};
         }},
        {"quad", Mesh::quad(),
         [](Vec3) {
             return Vec3{0, 0, -1};
         }},
    };
    for (const auto& c : cases) {
        const Mesh& m = *c.mesh;
        ASSERT_TRUE(m.valid()) << c.name;
        ASSERT_GT(m.triangleCount(), 0u) << c.name;
        ASSERT_EQ(m.normals.size(), m.vertices.size()) << c.name;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
                       d = m.vertices[m.indices[t + 2]];
            const Vec3 face = glm::cross(b - a, d - a);
            ASSERT_GT(glm::dot(face, c.outward((a + b + d) / 3.0f)), 0)
                << c.name << " triangle " << t / 3;
        }
        for (std::size_t i = 0; i < m.vertices.size(); ++i)
            ASSERT_GE(glm::dot(m.normals[i], c.outward(m.vertices[i])), -1e-4f) << c.name;
    }
}

TEST(Mesh, RecalculatedNormalsMatchTheFactoryNormals) {
    for (MeshRef mesh : {Mesh::box(), Mesh::grid(4, 4, 2, 2), Mesh::sphere(1, 16, 12)}) {
        const auto expected = mesh->normals;
        mesh->normals.clear();
        mesh->recalculateNormals();
        ASSERT_EQ(mesh->normals.size(), expected.size());
        for (std::uint32_t i : mesh->indices)
            // Sphere seams and poles are split vertices, so their face averages differ slightly.
            ASSERT_GT(glm::dot(mesh->normals[i], expected[i]),
                      mesh->name == "sphere" ? 0.9f : 0.9999f)
                << mesh->name << " vertex " << i;
    }
}

TEST(Mesh, RecalculateNormalsWeighsFacesByAreaAndSurvivesBadInput) {
    // Two faces share the edge v0-v1: a large flat one facing +y and a small upright one facing +z.
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 3}, {0, 1, 0}, {5, 5, 5}};
    mesh.indices = {0, 2, 1,   // area 1.5, faces +y
                    0, 1, 3,   // area 0.5, faces +z
                    0, 1, 9};  // out of range: skipped
    const auto before = mesh.version();
    mesh.recalculateNormals();
    EXPECT_GT(mesh.version(), before);
    ASSERT_EQ(mesh.normals.size(), 5u);
    expectNear(mesh.normals[2], {0, 1, 0}, "only on the flat face");
    expectNear(mesh.normals[3], {0, 0, 1}, "only on the upright face");
    expectNear(mesh.normals[0], glm::normalize(Vec3{0, 3, 1}), "shared, area-weighted");
    expectNear(mesh.normals[4], {0, 1, 0}, "used by no face");
    EXPECT_FALSE(mesh.valid());
}

TEST(Mesh, RecalculatingOverOldNormalsKeepsTheTrianglesVersion) {
    // A deforming patch recomputes into the normals it already has: stale values must not leak
    // into the sums, and only the vertex data counts as changed.
    MeshRef mesh = Mesh::grid(4, 4, 2, 2);
    mesh->vertices[12].y = -0.5f;
    MeshRef fresh = mesh->clone();
    fresh->normals.clear();
    fresh->recalculateNormals();
    for (Vec3& n : mesh->normals) n = {3, -7, 2};
    const auto version = mesh->version(), triangles = mesh->indexVersion();
    mesh->recalculateNormals();
    EXPECT_EQ(mesh->normals, fresh->normals);
    EXPECT_GT(mesh->version(), version);
    EXPECT_EQ(mesh->indexVersion(), triangles);
    mesh->markDirty();
    EXPECT_GT(mesh->indexVersion(), triangles);
}

// Copies and grids of one size share their uvs and triangles; writing through edit() gives the
// writer its own copy and leaves the others as they were.
TEST(Mesh, SharedArraysAreCopiedOnlyWhenWritten) {
    MeshRef a = Mesh::grid(5, 3, 2, 2), b = Mesh::grid(5, 3, 7, 1), other = Mesh::grid(3, 5, 2, 2);
    EXPECT_TRUE(a->indices.sharesStorageWith(b->indices));
    EXPECT_TRUE(a->uvs.sharesStorageWith(b->uvs));
    EXPECT_FALSE(a->indices.sharesStorageWith(other->indices));
    MeshRef copy = a->clone();
    EXPECT_TRUE(copy->indices.sharesStorageWith(a->indices));

    const std::vector<std::uint32_t> original = a->indices.values();
    std::vector<std::uint32_t>& written = copy->indices.edit();
    std::swap(written[0], written[1]);
    EXPECT_FALSE(copy->indices.sharesStorageWith(a->indices));
    EXPECT_EQ(a->indices.values(), original);
    EXPECT_EQ(b->indices.values(), original);
    EXPECT_NE(copy->indices.values(), original);
    // A grid made after the others were freed still gets the same triangles.
    a.reset();
    b.reset();
    EXPECT_EQ(Mesh::grid(5, 3, 2, 2)->indices.values(), original);

    // An array made here and held alone is written in place.
    engine::render::SharedArray<int> own{1, 2, 3};
    const int* storage = own.data();
    own.edit()[0] = 9;
    EXPECT_EQ(own.data(), storage);
    EXPECT_EQ(own, (engine::render::SharedArray<int>{9, 2, 3}));
}

TEST(Mesh, OnlyAnIntactGridKnowsItsLattice) {
    MeshRef grid = Mesh::grid(4, 2, 2, 2);
    EXPECT_EQ(grid->latticeColumns(), 5u);
    EXPECT_EQ(grid->latticeRows(), 3u);
    MeshRef edited = grid->clone();
    edited->indices.edit();
    MeshRef grown = grid->clone();
    grown->vertices.push_back({0, 0, 0});
    MeshRef turned = Mesh::grid(4, 2, -2, 2);  // its triangles are turned over, so its own
    for (const MeshRef& m : {edited, grown, turned, Mesh::box()}) {
        EXPECT_EQ(m->latticeColumns(), 0u);
        EXPECT_EQ(m->latticeRows(), 0u);
    }
}

bool sameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::bit_cast<std::uint32_t>(a[i][k]) != std::bit_cast<std::uint32_t>(b[i][k]))
                return false;
    return true;
}

// Area-weighted vertex normals as glm spells them, summed triangle by triangle.
std::vector<Vec3> referenceNormals(const Mesh& m) {
    std::vector<Vec3> sums(m.vertices.size(), Vec3{0});
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const Vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (Vec3& n : sums) {
        const float length = glm::length(n);
        n = length > 1e-12f ? n / length : Vec3{0, 1, 0};
    }
    return sums;
}

// A grid whose vertices move in bands (edges and corners included) over several rounds: the
// partial pass gives the full pass's normals to the bit after every round, and both are glm's.
TEST(Mesh, NormalsOfMovedRowsMatchTheFullPassBitForBit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> height(-0.4f, 0.4f);
    const struct {
        std::string name;
        int columns, rows;
    } shapes[] = {{"wide", 9, 6}, {"tall", 4, 11}, {"one quad", 1, 1}, {"one column", 1, 5}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        MeshRef partial = Mesh::grid(shape.columns, shape.rows, 3, 2);
        partial->recalculateNormals();
        MeshRef full = partial->clone();
        const std::uint32_t stride = partial->latticeColumns(), rows = partial->latticeRows();
        for (int round = 0; round < 12; ++round) {
            std::vector<Mesh::RowSpan> moved(rows);
            for (std::uint32_t r = 0; r < rows; ++r) {
                if (rng() % 3 == 0) continue;  // rows that stay
                std::uint32_t first = static_cast<std::uint32_t>(rng() % stride);
                std::uint32_t end =
                    first + 1 + static_cast<std::uint32_t>(rng() % (stride - first));
                if (round == 0) first = 0, end = stride;  // whole rows, edges included
                moved[r] = {first, end};
                for (std::uint32_t c = first; c < end; ++c) {
                    const float y = height(rng);
                    partial->vertices[r * stride + c].y = y;
                    full->vertices[r * stride + c].y = y;
                }
            }
            const auto version = partial->version();
            partial->recalculateNormals(moved);
            full->recalculateNormals();
            ASSERT_TRUE(sameBits(partial->normals, full->normals)) << "round " << round;
            ASSERT_TRUE(sameBits(full->normals, referenceNormals(*full))) << "round " << round;
            EXPECT_GT(partial->version(), version);
        }
    }
}

// Without an intact lattice, or with spans that do not fit it, the whole pass runs.
TEST(Mesh, NormalsOfMovedRowsFallBackToTheFullPass) {
    for (int broken = 0; broken < 2; ++broken) {
        MeshRef mesh = Mesh::grid(3, 3, 2, 2);
        std::vector<Mesh::RowSpan> moved(mesh->latticeRows());  // nothing said to have moved
        if (broken == 0)
            mesh->indices.edit();
        else
            moved.pop_back();
        mesh->vertices[5].y = 1;
        MeshRef full = mesh->clone();
        full->recalculateNormals();
        mesh->recalculateNormals(moved);
        EXPECT_TRUE(sameBits(mesh->normals, full->normals)) << broken;
    }
}

TEST(Mesh, ValidityAndBounds) {
    Mesh mesh = *Mesh::box({2, 4, 6});
    EXPECT_TRUE(mesh.valid());
    expectNear(mesh.boundsMin(), {-1, -2, -3}, "min");
    expectNear(mesh.boundsMax(), {1, 2, 3}, "max");
    mesh.uvs.edit().pop_back();
    EXPECT_FALSE(mesh.valid());
    Mesh empty;
    EXPECT_TRUE(empty.valid());
    expectNear(empty.boundsMax(), {0, 0, 0}, "empty");
}

}  // namespace
