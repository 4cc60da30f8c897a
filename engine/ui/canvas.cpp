#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine::ui {

namespace {
const Vec2 kDefaultScreen{1920, 1080};
}

float Canvas::scaleFactorFor(Vec2 screenPixels) const {
    if (screenPixels.x <= 0 || screenPixels.y <= 0) return 0;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 0;
    // Blending the two fits in log space keeps the scale symmetric: a screen twice as wide and
    // half as high as the reference gives 1 at a match of 0.5.
    const float logWidth = std::log2(screenPixels.x / referenceResolution.x);
    const float logHeight = std::log2(screenPixels.y / referenceResolution.y);
    const float match = math::clamp01(matchWidthOrHeight);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::screenSize() const {
    if (const auto* input = world().system<input::InputSystem>()) return input->screenSize();
    return kDefaultScreen;
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(screenSize());
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
    return *root;
}

}  // namespace engine::ui
