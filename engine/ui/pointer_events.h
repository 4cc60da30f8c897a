#pragma once
// What the EventSystem tells UI components about a pointer, and the handler interfaces they
// implement to hear it. Add a handler as a second base class:
//   class Stick : public engine::Component, public engine::ui::PointerDownHandler { ... };
// An event goes to the first enabled component on an active object that implements its handler,
// searched from the element under the pointer up through its ancestors.
#include "engine/math/math.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

struct PointerEventData {
    int pointerId = 0;      // touches: finger id; mouse buttons: negative ids (left -1)
    Vec2 position{0};       // screen pixels, origin bottom-left, y up
    Vec2 delta{0};          // movement since this pointer's previous event
    Vec2 pressPosition{0};  // where the current press began
    // Camera of the canvas that received the press; null for screen overlays.
    render::Camera* pressEventCamera = nullptr;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

// Every movement of a pressed pointer, delivered to the element that took its press.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

// The lift of a pointer, delivered to the element that took its press.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

// A press and a lift that both land on the same element.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
