#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle.
//
// Anchors are fractions of the parent rectangle; the pivot is a fraction of the element's own
// rectangle. With both anchors at one point the element has the size sizeDelta and its pivot sits
// anchoredPosition away from that point; with split anchors sizeDelta is added to the anchored
// span. The chain ends at the canvas, whose rectangle is the whole screen in canvas units. The
// Transform's position, rotation and scale do not take part in UI layout.
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100};

    // The rectangle in its own local plane (canvas units), relative to the pivot.
    Rect rect() const;
    // The rectangle in canvas units, origin at the canvas's lower-left corner.
    Rect canvasRect() const;
    // The rectangle in screen pixels, origin bottom-left, y up.
    Rect screenRect() const;
    // The pivot's position in screen pixels.
    Vec2 pivotScreenPosition() const;

    // The nearest canvas on this object or above it; null outside any canvas.
    Canvas* canvas() const;
    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;

    // Convenience for builders: anchors, pivot, position and size at once.
    void set(Vec2 anchorMinValue, Vec2 anchorMaxValue, Vec2 pivotValue, Vec2 position, Vec2 size) {
        anchorMin = anchorMinValue;
        anchorMax = anchorMaxValue;
        pivot = pivotValue;
        anchoredPosition = position;
        sizeDelta = size;
    }
};

// Converts a screen point (pixels, origin bottom-left, y up) into `rect`'s local plane, relative
// to its pivot, in canvas units. `camera` is the camera of the canvas that received the event
// (null for overlays). Returns false, with localPoint (0, 0), when the point cannot be projected:
// the element is outside any canvas or the screen has no area.
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const render::Camera* camera, Vec2& localPoint);

// Whether the screen point lies inside the element's rectangle.
bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint);

}  // namespace engine::ui
