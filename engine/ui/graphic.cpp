/*
 * Answers what drawing and hit testing ask of a graphic: its rectangle, its canvas, its final
 * alpha and the filled part of an image.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const {
    return getComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject().getComponentInParent<Canvas>(true);
}

float Graphic::effectiveAlpha() const {
    // A colour alpha of 0.8 under two groups of 0.5 gives 0.2.
    return color.a * groupStateOf(gameObject()).alpha;
}

float Image::clampedFillAmount() const {
    return math::clamp01(fillAmount);
}

void Image::filledFraction(Vec2& minFraction, Vec2& maxFraction) const {
    minFraction = Vec2{0};
    maxFraction = Vec2{1};
    if (type != ImageType::Filled) return;
    const float f = clampedFillAmount();
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // Filling 0.25 from the right gives x from 0.75 to 1.
            if (fillOrigin == FillOrigin::Right)
                minFraction.x = 1 - f;
            else
                maxFraction.x = f;
            break;
        case FillMethod::Vertical:
            // Any origin but Top fills from the bottom, including the default Left.
            if (fillOrigin == FillOrigin::Top)
                minFraction.y = 1 - f;
            else
                maxFraction.y = f;
            break;
        default:  // radial fills cut an angle, not a box
            break;
    }
}

}  // namespace engine::ui
