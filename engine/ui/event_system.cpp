/*
 * Turns the frame's pointer events into handler calls on UI components. Hit testing gathers the
 * visible graphics in draw order and searches them backwards; the press made at Down is kept in
 * pressed_ under its pointer id, where Move and Up pick it up. Handlers are held by Ref and
 * checked again before a call, since an earlier handler may have destroyed or disabled them. Press
 * data is likewise copied out of the map before a handler runs, as that handler may change the
 * map.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

bool receives(const Component& c) {
    return c.alive() && c.isActiveAndEnabled();
}

// The first receiving component implementing H, from `start` up through its ancestors.
template <class H>
Component* findHandler(const GameObject* start) {
    if (!start) return nullptr;
    // A disabled handler does not end the search: it is passed over, and the next component or an
    // ancestor may take its place.
    for (const Transform* t = &start->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (dynamic_cast<H*>(c.get()) && receives(*c)) return c.get();
    return nullptr;
}

// The first receiving component implementing H on exactly this object.
template <class H>
Component* handlerOn(const GameObject* object) {
    if (!object || !object->alive()) return nullptr;
    for (const auto& c : object->components())
        if (dynamic_cast<H*>(c.get()) && receives(*c)) return c.get();
    return nullptr;
}

template <class H>
H* usable(const Ref<Component>& ref) {
    // The handler was remembered at the press, maybe many frames ago; if it has since been
    // destroyed or disabled, the result is null and the event is dropped.
    Component* c = ref.get();
    return c && receives(*c) ? dynamic_cast<H*>(c) : nullptr;
}

void collect(const GameObject& object, std::vector<Graphic*>& out) {
    // Returning here cuts off the whole subtree, not just this object.
    if (!object.alive() || !object.activeInHierarchy()) return;
    if (const Canvas* canvas = object.getComponent<Canvas>(); canvas && !canvas->enabled()) return;
    // An object's own graphics go in before its children's, so a label lies over its button's
    // background and is hit first.
    for (Graphic* g : object.getComponents<Graphic>())
        if (g->enabled()) out.push_back(g);
    for (const Transform* child : object.transform().children()) collect(child->gameObject(), out);
}

}  // namespace

std::vector<Canvas*> rootCanvasesInDrawOrder(World& world) {
    std::vector<Canvas*> roots;
    // A nested canvas is left out because the walk from its root collects its graphics; listing it
    // too would add them twice.
    for (Canvas* c : world.enabledComponents<Canvas>())
        if (&c->rootCanvas() == c) roots.push_back(c);
    // Stable: canvases of equal order keep creation order, so the later one is drawn on top.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        // Canvases created as A with order 5, B with 0 and C with 5 come out as B, A, C.
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

std::vector<Graphic*> graphicsInDrawOrder(World& world) {
    std::vector<Graphic*> out;
    for (const Canvas* c : rootCanvasesInDrawOrder(world)) collect(c->gameObject(), out);
    return out;
}

Component* clickHandlerAt(World& world, Vec2 screenPoint) {
    const Graphic* hit = EventSystem::raycast(world, screenPoint);
    return hit ? findHandler<PointerClickHandler>(&hit->gameObject()) : nullptr;
}

std::vector<Graphic*> EventSystem::raycastAll(World& world, Vec2 screenPoint) {
    std::vector<Graphic*> hits;
    const std::vector<Graphic*> drawn = graphicsInDrawOrder(world);
    // A graphic that fails one of these tests is skipped, and the point falls through to what lies
    // beneath it.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        const RectTransform* rect = g->rectTransform();
        if (!rect || !rectangleContainsScreenPoint(*rect, screenPoint)) continue;
        if (!groupStateOf(g->gameObject()).blocksRaycasts) continue;
        hits.push_back(g);
    }
    return hits;
}

Graphic* EventSystem::raycast(World& world, Vec2 screenPoint) {
    const auto hits = raycastAll(world, screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    // Null covers three cases: the pointer is not down, its press found no down or click handler,
    // or the object that took it was destroyed.
    auto it = pressed_.find(pointerId);
    return it == pressed_.end() ? nullptr : it->second.pressObject.get();
}

void EventSystem::inputPhase(World& world) {
    const auto* input = world.system<input::InputSystem>();
    if (!input) return;
    // Copy: a handler may feed the input system (scripted UI) while we iterate.
    const std::vector<input::PointerEvent> events = input->pointerEvents();
    for (const auto& e : events) {
        switch (e.phase) {
            case input::PointerPhase::Down:
                pointerDown(world, e.pointerId, e.position);
                break;
            case input::PointerPhase::Move:
                pointerMove(world, e.pointerId, e.position);
                break;
            case input::PointerPhase::Up:
                pointerUp(world, e.pointerId, e.position, true);
                break;
        }
    }
}

void EventSystem::pointerDown(World& world, int pointerId, Vec2 position) {
    // A press of a pointer we still hold means its lift was lost: end the old press first, without
    // a click, so the element that had it is not left pressed forever.
    if (auto it = pressed_.find(pointerId); it != pressed_.end())
        pointerUp(world, pointerId, it->second.lastPosition, false);

    Press press;
    press.pressPosition = position;
    press.lastPosition = position;
    Graphic* hit = raycast(world, position);
    if (hit) {
        // The root's camera is used even when the graphic sits in a nested canvas with a camera of
        // its own.
        if (const Canvas* canvas = hit->canvas()) press.camera = canvas->rootCanvas().worldCamera;
        const GameObject* hitObject = &hit->gameObject();
        Component* down = findHandler<PointerDownHandler>(hitObject);
        Component* click = findHandler<PointerClickHandler>(hitObject);
        press.downHandler = down;
        press.clickHandler = click;
        press.dragHandler = findHandler<DragHandler>(hitObject);
        // The handlers may sit on different objects. With a click handler on a button and a down
        // handler on the panel around it, the panel becomes pressObject and gets the lift, while
        // the click still goes to the button.
        if (Component* taker = down ? down : click) press.pressObject = &taker->gameObject();
    }
    const Press stored = press;
    // Stored even when nothing was hit, so the pointer counts as pressed until its lift, and
    // stored before OnPointerDown, which can then see the press.
    pressed_[pointerId] = press;

    if (auto* handler = usable<PointerDownHandler>(stored.downHandler)) {
        PointerEventData data{pointerId, position, Vec2{0}, position, stored.camera.get()};
        world.safeCall(*stored.downHandler.get(), "OnPointerDown",
                       [&] { handler->OnPointerDown(data); });
    }
}

void EventSystem::pointerMove(World& world, int pointerId, Vec2 position) {
    auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;  // hovering is not reported
    Press& press = it->second;
    const Vec2 delta = position - press.lastPosition;
    if (delta == Vec2{0}) return;
    // Updated even without a drag handler, so the next delta counts from here: x positions 10, 14
    // and 20 give deltas 4 and 6.
    press.lastPosition = position;
    const Press current = press;  // the handler may end presses
    if (auto* handler = usable<DragHandler>(current.dragHandler)) {
        PointerEventData data{pointerId, position, delta, current.pressPosition,
                              current.camera.get()};
        world.safeCall(*current.dragHandler.get(), "OnDrag", [&] { handler->OnDrag(data); });
    }
}

void EventSystem::pointerUp(World& world, int pointerId, Vec2 position, bool allowClick) {
    auto it = pressed_.find(pointerId);
    if (it == pressed_.end()) return;
    const Press press = it->second;
    // Erased before the handlers run, so they find the pointer released, and a press begun from
    // within one is not erased here.
    pressed_.erase(it);

    PointerEventData data{pointerId, position, position - press.lastPosition, press.pressPosition,
                          press.camera.get()};
    // The lift goes to pressObject itself, wherever the pointer is now; its ancestors are not
    // searched.
    if (Component* up = handlerOn<PointerUpHandler>(press.pressObject.get())) {
        auto* handler = dynamic_cast<PointerUpHandler*>(up);
        world.safeCall(*up, "OnPointerUp", [&] { handler->OnPointerUp(data); });
    }
    if (!allowClick) return;
    // Looked up after OnPointerUp, which may have disabled or destroyed the click handler.
    auto* clickHandler = usable<PointerClickHandler>(press.clickHandler);
    if (!clickHandler) return;
    Graphic* hit = raycast(world, position);
    // Comparing handlers, not graphics, lets a press on a button's icon and a lift on its label
    // still click. A drag in between does not prevent it.
    if (!hit || findHandler<PointerClickHandler>(&hit->gameObject()) != press.clickHandler.get())
        return;
    world.safeCall(*press.clickHandler.get(), "OnPointerClick",
                   [&] { clickHandler->OnPointerClick(data); });
}

}  // namespace engine::ui
