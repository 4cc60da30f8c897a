#pragma once
// The rest positions of a soft ground patch's vertices, one array per coordinate (the per-vertex
// loops stream plain floats), and the rows they lie in. Never changed once made: patches whose
// meshes rest on the same positions share one (a course's patches of one size).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace game {

struct GroundRestShape {
    std::vector<float> x, y, z;
    // The vertices as `rows` rows of `columns`, one row after another. In a lattice every row
    // has a single z and every column a single x, so a dent reaches a band of rows and columns
    // only; otherwise they are one row of all the vertices.
    std::uint32_t columns = 0, rows = 0;
    bool lattice = false;

    std::size_t size() const { return x.size(); }
    engine::Vec3 vertex(std::size_t i) const { return {x[i], y[i], z[i]}; }

    // The shape of `vertices`, taken as rows of `latticeColumns` when that many divide them (0:
    // one row); one already made for the same positions when a patch still holds it.
    static std::shared_ptr<const GroundRestShape> Share(const std::vector<engine::Vec3>& vertices,
                                                        std::uint32_t latticeColumns);
};

}  // namespace game
