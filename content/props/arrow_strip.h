#pragma once
// Course prop "arrowStrip": a thin strip on the ground whose arrows scroll the way they point
// (along the strip's local +x), `speed` texture repeats a second (ArrowScroller).
//
//   {"type": "arrowStrip", "name": "Arrows1", "position": [6, 0.01, 14], "size": [2, 0.02, 10],
//    "speed": 1}
#include <string>

#include "content/props/prop_fields.h"

namespace content {

struct ArrowStripProp {
    std::string name = "ArrowStrip";
    PropPlacement placement{.size = {2, 0.02f, 10}, .color = {1, 1, 1, 1}};
    float speed = 1;  // texture units per second; negative scrolls the other way
};

ArrowStripProp readArrowStrip(const engine::data::JsonObject& entry);
engine::GameObject& buildArrowStrip(engine::World& world, engine::GameObject& courseRoot,
                                    const ArrowStripProp& prop);

}  // namespace content
