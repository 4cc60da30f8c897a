#pragma once
// Course prop "wanderers": a group of people who walk between their own waypoints (a
// WaypointManager with the waypoints as its children, and a WaypointFollower on each person):
//
//   {"type": "wanderers", "name": "Plaza",
//    "waypoints": [[x, y, z], ...],   // at least one
//    "characters": 3,                 // how many walk there (0 or more)
//    "startAt": [0, 2, 1],            // optional: each character's first waypoint (an index)
//    "moveSpeed": 0,                  // 0: the group's speed, varied per character
//    "defaultMoveSpeed": 2, "speedVariance": 0.5,
//    "color": [r, g, b]}
//
// Without "startAt" the characters start at the waypoints in turn.
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class World;
namespace data {
class JsonObject;
}
}  // namespace engine

namespace content {

struct WanderersProp {
    std::string name = "Wanderers";
    std::vector<engine::Vec3> waypoints;
    int characters = 1;
    std::vector<int> startAt;  // empty, or one waypoint index per character
    float moveSpeed = 0;       // 0: defaultMoveSpeed +- speedVariance, drawn per character
    float defaultMoveSpeed = 2;
    float speedVariance = 0.5f;
    engine::Color color{0.3f, 0.55f, 0.9f, 1};
};

// Reads one "wanderers" entry; every problem is reported on the entry (its field named).
WanderersProp readWanderers(const engine::data::JsonObject& entry);

// The group's manager with its waypoints as children, and its characters: each a capsule-rig body
// in the group's colour, walked by a WaypointFollower and animated while it walks.
engine::GameObject& buildWanderers(engine::World& world, engine::GameObject& parent,
                                   const WanderersProp& group);

}  // namespace content
