#pragma once
// Reading the screen tests' pictures: screen regions (pixels, origin bottom-left, y up) of UI
// elements, pixels in screen orientation, counts and differences over a region.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/ui/rect_transform.h"

namespace screen_test {

struct Region {
    int x0, y0, x1, y1;  // inclusive min, exclusive max
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

// Image rows run top down.
inline engine::Color at(const engine::render::Image& image, int x, int y) {
    return image.pixel(x, image.height - 1 - y);
}

// The screen rectangle of a UI element, clipped to the picture; empty when it is not there.
inline Region regionOf(const engine::World& world, const std::string& name, int width,
                       int height) {
    const engine::GameObject* object = world.find(name);
    const auto* rectTransform =
        object ? object->getComponent<engine::ui::RectTransform>() : nullptr;
    if (!rectTransform) return {0, 0, 0, 0};
    const auto rect = rectTransform->screenRect();
    return {std::clamp(static_cast<int>(rect.min().x), 0, width),
            std::clamp(static_cast<int>(rect.min().y), 0, height),
            std::clamp(static_cast<int>(rect.max().x), 0, width),
            std::clamp(static_cast<int>(rect.max().y), 0, height)};
}

template <class Test>
int countPixels(const engine::render::Image& image, const Region& r, Test test) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) n += test(at(image, x, y));
    return n;
}

inline float meanDifference(const engine::render::Image& a, const engine::render::Image& b,
                            const Region& r) {
    double sum = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const engine::Color p = at(a, x, y), q = at(b, x, y);
            sum += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return r.area() ? static_cast<float>(sum / r.area()) : 0.0f;
}

}  // namespace screen_test
