#pragma once
// The UI pointer event system. It runs in the input phase before the InputSystem delivers its
// actions, so pointer events reach the UI first.
//
// For every pointer event of the frame (InputSystem::pointerEvents(), in arrival order):
//   Down  the topmost raycast-target graphic under the point takes the press: the press goes to
//         the first handler found from it upwards (it blocks what lies below even without one);
//         the drag and click handlers of that same chain are remembered for this pointer
//   Move  OnDrag to the remembered drag handler, when the pointer actually moved
//   Up    OnPointerUp to the object that took the press; then OnPointerClick when the lift lands
//         on an element whose click handler is the one remembered at the press
// A press of a pointer that is still held (its lift was lost) first ends the old press without a
// click.
// Topmost means the highest canvas sortingOrder (ties: the canvas created later), then the later
// element in hierarchy order (depth first, later siblings on top). Graphics on inactive objects,
// disabled components, graphics with raycastTarget off and subtrees under a canvas group that
// does not block raycasts are never hit.
#include <map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_events.h"

namespace engine::ui {

class Canvas;
class Graphic;

class EventSystem : public System {
public:
    SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(SystemPhase::Input), systemOrder::kUi};
    }
    void inputPhase(World& world) override;

    // Hit-testable graphics under a screen point, topmost first.
    static std::vector<Graphic*> raycastAll(World& world, Vec2 screenPoint);
    static Graphic* raycast(World& world, Vec2 screenPoint);
    // Whether a press of this pointer is being tracked (it went down and has not lifted).
    bool isPointerPressed(int pointerId) const { return pressed_.count(pointerId) != 0; }
    // The object that took the current press of this pointer, if any.
    GameObject* pressedObject(int pointerId) const;

private:
    struct Press {
        Ref<Component> downHandler;
        Ref<Component> dragHandler;
        Ref<Component> clickHandler;
        Ref<GameObject> pressObject;  // takes the lift: the down handler's (else click's) object
        Vec2 pressPosition{0};
        Vec2 lastPosition{0};
        Ref<render::Camera> camera;  // of the canvas that took the press
    };
    void pointerDown(World& world, int pointerId, Vec2 position);
    void pointerMove(World& world, int pointerId, Vec2 position);
    void pointerUp(World& world, int pointerId, Vec2 position, bool allowClick);

    std::map<int, Press> pressed_;
};

// The enabled root canvases in draw order: by sortingOrder, ties in creation order.
std::vector<Canvas*> rootCanvasesInDrawOrder(World& world);
// All graphics in draw order (first drawn first): canvases by sortingOrder, then hierarchy order.
// Only graphics that are visible: active objects, enabled components and canvases.
std::vector<Graphic*> graphicsInDrawOrder(World& world);
// The click handler a press at this screen point would reach (as Down above), or null: what a
// finger could press there.
Component* clickHandlerAt(World& world, Vec2 screenPoint);

}  // namespace engine::ui
