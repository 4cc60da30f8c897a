#pragma once
// Plain value types shared by the physics components and queries.
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
}

namespace engine::physics {

class Collider;
class Rigidbody;
class CharacterController;

// Whether a query sees trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// How a moving body meets what it could pass through within one step.
enum class CollisionDetectionMode {
    Discrete,    // contacts at each step's end pose: cheap, a fast thin body may sink in or through
    Continuous,  // the body's motion is swept when it moves further in a step than its own size
};

enum class ForceMode {
    Force,           // continuous, mass-dependent (N), applied over the next step
    Acceleration,    // continuous, ignores mass (m/s^2)
    Impulse,         // instant change of momentum (N s): heavier bodies move less
    VelocityChange,  // instant change of velocity (m/s), ignores mass
};

// Axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec3 p) const {
        const Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y &&
               p.z <= hi.z;
    }
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};        // points from the other collider towards the receiving one
    float separation = 0;  // negative while penetrating
};

// What a ContactReceiver is told about a collision, seen from its side.
struct Collision {
    Ref<Collider> collider;      // the other collider
    Ref<Rigidbody> rigidbody;    // the other collider's body, if any
    Ref<GameObject> gameObject;  // the other collider's object
    Vec3 relativeVelocity{0};    // velocity of the other side relative to this one, before the step
    std::vector<ContactPoint> contacts;
};

// One collider touched by CharacterController::move.
struct ControllerColliderHit {
    Ref<CharacterController> controller;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the touched collider's body, if any
    Vec3 point{0};
    Vec3 normal{0};         // surface normal at the point, towards the controller
    Vec3 moveDirection{0};  // unit direction the controller was moving in when it met the
                            // collider (the horizontal part of a move for a collider met
                            // sideways, downwards for the ground it lands on)
    float moveLength = 0;   // distance travelled in this move before this touch
};

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

enum CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

}  // namespace engine::physics
