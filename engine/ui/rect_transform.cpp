/*
 * Works out where a UI element lies by walking up the object hierarchy on every query, storing no
 * result, so a changed anchor or parent shows in the next call. canvasRect does the layout in
 * canvas units; the local and pixel rectangles derive from it, the latter through the root
 * canvas's scale factor. The free functions at the end test and convert pointer positions against
 * those pixel results.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

// The whole screen in the root canvas's units.
Rect canvasArea(const Canvas& canvas) {
    const Canvas& root = canvas.rootCanvas();
    const float scale = root.scaleFactor();
    // The scale is a divisor below; without a positive one the area is empty.
    if (scale <= 0) return {};
    const Vec2 size = root.screenSize() / scale;
    return {0, 0, size.x, size.y};
}

bool isRootCanvas(const Canvas* canvas) {
    return canvas && &canvas->rootCanvas() == canvas;
}

// Screen pixels per canvas unit for an element; 1 outside any canvas.
float scaleOf(const RectTransform& rect) {
    const Canvas* canvas = rect.canvas();
    return canvas ? canvas->rootCanvas().scaleFactor() : 1.0f;
}

}  // namespace

Canvas* RectTransform::canvas() const {
    return gameObject().getComponentInParent<Canvas>(true);
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::canvasRect() const {
    // A root canvas ignores its own anchors and sizeDelta; a nested canvas is laid out like any
    // other element.
    if (const Canvas* own = getComponent<Canvas>(); isRootCanvas(own)) return canvasArea(*own);

    // The parent rectangle: the nearest ancestor that is a root canvas or has a RectTransform.
    Rect parent{};
    // Ancestors with neither are skipped, whereas parentRect looks at the immediate parent alone.
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (const Canvas* c = o.getComponent<Canvas>(); isRootCanvas(c)) {
            parent = canvasArea(*c);
            break;
        }
        if (const RectTransform* r = o.getComponent<RectTransform>()) {
            parent = r->canvasRect();
            break;
        }
    }

    // On one axis, parent 0 to 1000, anchors 0.25 and 0.75, sizeDelta -100, pivot 0.5,
    // anchoredPosition 20: corners 250 and 750, size 400, pivot at 520, lower edge at 320.
    const Vec2 cornerMin = parent.min() + parent.size() * anchorMin;
    const Vec2 cornerMax = parent.min() + parent.size() * anchorMax;
    const Vec2 size = (cornerMax - cornerMin) + sizeDelta;
    const Vec2 pivotPosition = cornerMin + (cornerMax - cornerMin) * pivot + anchoredPosition;
    const Vec2 min = pivotPosition - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    const Vec2 size = canvasRect().size();
    const Vec2 min = -size * pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    const Rect r = canvasRect();
    const float scale = scaleOf(*this);
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Vec2 RectTransform::pivotScreenPosition() const {
    const Rect r = screenRect();
    return r.min() + r.size() * pivot;
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const render::Camera* /*camera*/, Vec2& localPoint) {
    // Canvases are screen-space, so the press camera maps screen pixels 1:1 onto the canvas
    // plane and needs no projection of its own.
    localPoint = Vec2{0};
    const Canvas* canvas = rect.canvas();
    if (!canvas) return false;
    const float scale = canvas->rootCanvas().scaleFactor();
    if (scale <= 0) return false;
    // At scale 2, a point 40 pixels right of the pivot gives x = 20; points outside the rectangle
    // convert too.
    localPoint = (screenPoint - rect.pivotScreenPosition()) / scale;
    return true;
}

bool rectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
    // Outside any canvas scaleOf falls back to 1, so the canvas check keeps such an element from
    // being hit.
    return rect.canvas() && rect.screenRect().contains(screenPoint);
}

}  // namespace engine::ui
