// The course reader (blocks, props, the autoplay route) on any text: it never crashes, and a
// layout it accepts holds finite numbers and jump points on its route.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/course.h"

namespace {

void requireFinite(float value) {
    if (!std::isfinite(value)) std::abort();
}
template <class V>
void requireFiniteVector(const V& v) {
    for (int i = 0; i < V::length(); ++i) requireFinite(v[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto layout = content::parseCourse(text, "fuzz/course.json");
    if (!layout) return 0;
    requireFiniteVector(layout->startPosition);
    requireFinite(layout->startYaw);
    for (const content::CourseBlock& block : layout->blocks) {
        requireFiniteVector(block.position);
        requireFiniteVector(block.rotation);
        requireFiniteVector(block.size);
        for (float channel : {block.color.r, block.color.g, block.color.b, block.color.a})
            requireFinite(channel);
        requireFinite(block.mass);
    }
    for (const engine::Vec2& point : layout->autoplayRoute) requireFiniteVector(point);
    for (int index : layout->autoplayJumpAt)
        if (index < 0 || static_cast<std::size_t>(index) >= layout->autoplayRoute.size())
            std::abort();
    return 0;
}
