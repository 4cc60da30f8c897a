#include "game/props/ground_rest_shape.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <unordered_map>

namespace game {
namespace {

// Of the count and some 64 vertices spread over them: a bucket only, the comparison decides.
std::uint64_t hashOf(const std::vector<engine::Vec3>& vertices, std::uint32_t columns) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ vertices.size() ^ (std::uint64_t{columns} << 32);
    const std::size_t step = std::max<std::size_t>(vertices.size() / 64, 1);
    for (std::size_t i = 0; i < vertices.size(); i += step)
        for (float f : {vertices[i].x, vertices[i].y, vertices[i].z})
            h = (h ^ std::bit_cast<std::uint32_t>(f)) * 0x100000001b3ull;
    return h;
}

// 1 where the bits differ: a shared shape must give every patch exactly its own results. An int,
// so a block's comparisons combine without branches.
int bitsDiffer(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b);
}

// Row by row of 256 without an early way out, so the comparison runs as vector code.
bool holds(const GroundRestShape& shape, const std::vector<engine::Vec3>& vertices) {
    if (shape.size() != vertices.size()) return false;
    constexpr std::size_t kBlock = 256;
    for (std::size_t begin = 0; begin < vertices.size(); begin += kBlock) {
        const std::size_t end = std::min(begin + kBlock, vertices.size());
        int differs = 0;
        for (std::size_t i = begin; i < end; ++i)
            differs |= bitsDiffer(shape.x[i], vertices[i].x) | bitsDiffer(shape.y[i], vertices[i].y) |
                       bitsDiffer(shape.z[i], vertices[i].z);
        if (differs) return false;
    }
    return true;
}

// Every row of one z, every column of one x.
bool isLattice(const GroundRestShape& s) {
    for (std::uint32_t r = 0; r < s.rows; ++r)
        for (std::uint32_t c = 0; c < s.columns; ++c) {
            const std::size_t i = std::size_t{r} * s.columns + c;
            if (!(s.z[i] == s.z[std::size_t{r} * s.columns]) || !(s.x[i] == s.x[c])) return false;
        }
    return true;
}

}  // namespace

std::shared_ptr<const GroundRestShape> GroundRestShape::Share(
    const std::vector<engine::Vec3>& vertices, std::uint32_t latticeColumns) {
    struct Made {
        std::uint32_t latticeColumns;
        std::weak_ptr<const GroundRestShape> shape;
    };
    static std::mutex mutex;
    static std::unordered_multimap<std::uint64_t, Made> made;
    const std::uint64_t key = hashOf(vertices, latticeColumns);
    const std::lock_guard lock(mutex);
    std::erase_if(made, [](const auto& entry) { return entry.second.shape.expired(); });
    for (auto [at, end] = made.equal_range(key); at != end; ++at)
        if (auto shape = at->second.shape.lock();
            shape && at->second.latticeColumns == latticeColumns && holds(*shape, vertices))
            return shape;

    auto shape = std::make_shared<GroundRestShape>();
    shape->x.reserve(vertices.size());
    shape->y.reserve(vertices.size());
    shape->z.reserve(vertices.size());
    for (const engine::Vec3& v : vertices) {
        shape->x.push_back(v.x);
        shape->y.push_back(v.y);
        shape->z.push_back(v.z);
    }
    const auto count = static_cast<std::uint32_t>(vertices.size());
    const bool rows = latticeColumns > 0 && count % latticeColumns == 0;
    shape->columns = rows ? latticeColumns : count;
    shape->rows = rows ? count / latticeColumns : (count > 0 ? 1 : 0);
    shape->lattice = rows && isLattice(*shape);
    if (!shape->lattice) {
        shape->columns = count;
        shape->rows = count > 0 ? 1 : 0;
    }
    made.emplace(key, Made{latticeColumns, shape});
    return shape;
}

}  // namespace game
