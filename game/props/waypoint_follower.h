#pragma once
// Walks its character in straight horizontal lines between the waypoints of a WaypointManager,
// turning smoothly to face the way it walks; on arrival it picks another waypoint, avoiding the
// one just reached when it can.
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class WaypointManager;

class WaypointFollower : public engine::Component {
public:
    // Tooltip: "Optional reference to WaypointManager. If left empty the nearest manager will be
    // used."
    engine::Ref<WaypointManager> manager;
    // Tooltip: "Movement speed in units/sec. If 0 the manager's default will be applied when
    // registered."
    float moveSpeed = 2.0f;
    // Tooltip: "Distance to waypoint at which we consider it reached" (measured horizontally)
    float arriveDistance = 0.2f;
    // Tooltip: "Whether the character should rotate to face the target"
    bool lookAtTarget = true;
    // Tooltip: "If true, add a small random start delay to stagger characters"
    bool randomStartDelay = false;
    float startDelayMin = 0.0f;  // seconds
    float startDelayMax = 0.5f;

    void PickNextTarget();
    void EnsureManager();

    // The waypoint being walked to (none while choosing).
    engine::Transform* Target() const { return _target.get(); }
    // Waypoints reached after walking to them (standing on a waypoint counts once).
    int ArrivalCount() const { return _arrivals; }

    void Start() override;
    void Update() override;

private:
    // One frame's turn from `rotation` (the world rotation before the move) towards `direction`.
    void TurnTowards(engine::Transform& own, const engine::Quat& rotation,
                     const engine::Vec3& direction, float amount);

    engine::Ref<engine::Transform> _target;
    // The facing of the last direction turned towards; to begin with the zero direction's, which
    // lookRotation gives as the identity.
    engine::Vec3 _facedDirection{0};
    engine::Quat _facing{1, 0, 0, 0};
    // The last turn's inputs, the world rotation it came to and the local rotation that left,
    // under which parent at which stamp.
    struct Turn {
        engine::Quat from{1, 0, 0, 0};
        engine::Quat towards{1, 0, 0, 0};
        engine::Quat turned{1, 0, 0, 0};
        engine::Quat local{1, 0, 0, 0};
        float amount = 0;
        engine::ObjectId parent;
        std::uint64_t parentStamp = 0;
        bool known = false;
    };
    Turn _lastTurn;
    float _startDelay = 0;
    // Bookkeeping for ArrivalCount: the character has walked since it last arrived.
    bool _walkedSinceArrival = false;
    int _arrivals = 0;
};

}  // namespace game
