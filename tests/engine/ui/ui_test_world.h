#pragma once
// A headless world with the UI event system and the input system in their real order, one
// screen-space canvas, and helpers to build elements and to feed pointers frame by frame.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace uitest {

using engine::GameObject;
using engine::Vec2;

class UiTestWorld {
public:
    explicit UiTestWorld(Vec2 screen = {1920, 1080})
        : events(world.addSystem<engine::ui::EventSystem>()),
          input(world.addSystem<engine::input::InputSystem>()) {
        input.setScreenSize(screen);
        world.loadSceneNow({"ui", [](engine::World&) {}});
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<engine::ui::Canvas>();
    }

    // An element with a RectTransform (and an Image unless told otherwise) under `parent`.
    GameObject& element(GameObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                        Vec2 pivot, Vec2 position, Vec2 size, bool withImage = true) {
        GameObject& o = world.createObject(name);
        o.transform().setParent(&parent.transform(), false);
        o.addComponent<engine::ui::RectTransform>().set(anchorMin, anchorMax, pivot, position,
                                                        size);
        if (withImage) o.addComponent<engine::ui::Image>();
        return o;
    }
    // A centred-pivot box anchored at the canvas's lower-left corner, its pivot at `center`.
    GameObject& box(GameObject& parent, const std::string& name, Vec2 center, Vec2 size,
                    bool withImage = true) {
        return element(parent, name, Vec2{0}, Vec2{0}, Vec2{0.5f}, center, size, withImage);
    }
    GameObject& box(const std::string& name, Vec2 center, Vec2 size) {
        return box(*canvasObject, name, center, size);
    }

    void frame() { world.step(1.0f / 60.0f); }
    void down(int finger, Vec2 p) { input.touchDown(finger, p); }
    void move(int finger, Vec2 p) { input.touchMove(finger, p); }
    void up(int finger, Vec2 p) { input.touchUp(finger, p); }

    engine::World world;
    engine::ui::EventSystem& events;
    engine::input::InputSystem& input;
    GameObject* canvasObject = nullptr;
    engine::ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
