#pragma once
// Course prop "slidingHurdle": a hurdle bar that slides from its position to a target, vanishes
// there for `delay` seconds and starts again (ButterHurdleMovement); it knocks out a character
// it touches (a HurdleExplosionTrigger on its trigger volume, on the Hurdle layer).
//
//   {"type": "slidingHurdle", "name": "Slider1", "position": [-6, 0.5, 4], "size": [0.3, 1, 3],
//    "target": [6, 0.5, 4], "speed": 5, "delay": 0.5}
//
// "target" is a point [x, y, z] in the course, or the name of another block or prop entry whose
// object the hurdle slides to (followed every frame, so it may move).
#include <optional>
#include <string>
#include <vector>

#include "content/props/prop_fields.h"

namespace content {

struct SlidingHurdleProp {
    std::string name = "SlidingHurdle";
    PropPlacement placement{.size = {3, 1, 0.3f}, .color = {0.9f, 0.2f, 0.2f, 1}};
    std::optional<engine::Vec3> targetPoint;  // one of the two is set
    std::string targetEntry;
    float delay = 0;  // seconds away after arriving
    float speed = 5;  // metres per second
};

SlidingHurdleProp readSlidingHurdle(const engine::data::JsonObject& entry);
// Checks a named target against the names of the course's entries (blocks and props): it must
// name exactly one entry, and not the hurdle itself.
void checkSlidingHurdleTarget(const engine::data::JsonObject& entry, const SlidingHurdleProp& prop,
                              const std::vector<std::string>& entryNames);

// The hurdle; a target point becomes an empty object "<name>Target" under the course root. A
// named target is set afterwards, once every entry is built (setSlidingHurdleTarget).
engine::GameObject& buildSlidingHurdle(engine::World& world, engine::GameObject& courseRoot,
                                       const SlidingHurdleProp& prop);
void setSlidingHurdleTarget(engine::GameObject& hurdle, engine::Transform& target);

}  // namespace content
