#pragma once
// Holds a set of waypoints that wandering characters walk between, and hands a WaypointFollower
// bound to itself to each character it drives. Several managers may exist; a follower without one
// uses the nearest.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class WaypointManager : public engine::Component {
public:
    // Header "Waypoints"
    std::vector<engine::Ref<engine::Transform>> waypoints;
    engine::Ref<engine::Transform> waypointsRoot;
    // Tooltip: "If true and Waypoints is empty, populate from Waypoints Root (or this object's
    // children)"
    bool populateFromChildrenAtStart = true;

    // Header "Characters"
    std::vector<engine::Ref<engine::Transform>> characters;
    bool autoAssignFollowers = true;
    float defaultMoveSpeed = 2.0f;  // units per second
    float speedVariance = 0.5f;     // half-width of the spread around defaultMoveSpeed

    // A random waypoint other than `exclude` when it can help it (at most 8 draws); none when the
    // list is empty. A waypoint that no longer exists may be returned (it reads as none).
    engine::Transform* GetRandomWaypoint(const engine::Transform* exclude);
    // The existing waypoint nearest to worldPos (earlier entries win ties); none without one.
    engine::Transform* GetClosestWaypoint(engine::Vec3 worldPos) const;
    // Lists a character at run time (once) and, when asked, binds its follower to this manager.
    void RegisterCharacter(engine::Transform* ch, bool assignFollower);

    void Awake() override;

private:
    void BindFollower(engine::Transform& character);
};

}  // namespace game
