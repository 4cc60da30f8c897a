#pragma once
// The Bullet side of the physics module: one Simulation per PhysicsWorld. It owns the Bullet world
// and keeps every registered collider, body and joint in step with its engine component.
//
// Every Bullet collision object's user pointer is the engine component it belongs to, and its
// user index says which kind: a standalone collider (static collider, trigger or character
// controller) or a body (whose compound children are its backend's `children`, in order).
// Nothing is acted on inside Bullet callbacks: contacts are gathered after each step and handed
// to the receivers only once Bullet is idle.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/components_of_kind.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/detail/body_compound.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/types.h"

namespace engine::physics {
class PhysicsWorld;
}

namespace engine::physics::detail {

class Simulation;
using ContactReceivers = ComponentsOfKind<ContactReceiver>;

enum ObjectKind : int { kStandaloneCollider = 1, kBodyCompound = 2 };

struct ColliderBackend {
    Simulation* sim = nullptr;                  // set while registered
    std::unique_ptr<btCollisionShape> shape;    // the collider's own, scaled shape
    std::unique_ptr<btCollisionObject> object;  // standalone: static collider, trigger, controller
    // The body it moves with: as a part of its compound (no object of its own) or, for a
    // trigger, as its own object following the body.
    Rigidbody* body = nullptr;
    // What the shape and pose were built from, to notice changes.
    ShapeDesc desc;
    Vec3 scale{1};
    std::uint64_t scaleStamp = 0;  // the transform's worldScaleChangeStamp() that scale is of
    int gridVersion = -1;
    bool trigger = false;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 center{0};
    std::uint64_t seenStamp = 0;                           // transform change stamp last picked up
    btTransform localInBody = btTransform::getIdentity();  // child pose relative to the body
    std::vector<float> gridSamples;  // heightfield data, kept alive for Bullet
    float gridMid = 0;               // heightfield origin sits mid-way up its range
    bool warnedUnsupported = false;
    bool warnedNonFinite = false;
    // The receivers of its callbacks: on its object and on its body's object.
    mutable ContactReceivers receivers, bodyReceivers;
};

struct BodyBackend {
    Simulation* sim = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<BodyCompound> compound;
    std::vector<Collider*> children;                     // compound child i is children[i]
    btTransform principal = btTransform::getIdentity();  // centre of mass frame in object space
    btVector3 unitInertia{0.1f, 0.1f, 0.1f};             // local inertia for a mass of 1
    Vec3 writtenPosition{0};           // the pose last written to (or read from) the
    Quat writtenRotation{1, 0, 0, 0};  // transform, to notice teleports
    std::uint64_t seenStamp = 0;       // transform change stamp of that pose
    // The Bullet pose's basis and centre-of-mass offset for the object rotation `poseRotation`
    // (to the bit), worked out with the principal frame: a body that moves on without turning
    // (a walker on a straight stretch) takes them as they are.
    bool poseKnown = false;
    Quat poseRotation{1, 0, 0, 0};
    btMatrix3x3 poseBasis;
    btVector3 poseOffset;
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1;
    bool appliedGravity = true;
    Vec3 appliedGravityVector{0};
    float appliedSweepRadius = -1;  // continuous collision sphere; 0: discrete; -1: not yet set
    bool needsRebuild = false;
    bool warnedNonFinite = false;
    Vec3 velocityBeforeStep{0};
    // A kinematic body's orientations before and after its last step, while its angular
    // velocity has not been worked out from them (dynamics_world.h).
    btMatrix3x3 turnFrom, turnTo;
    float turnSeconds = 0;
    bool turnPending = false;
};

struct JointBackend {
    Simulation* sim = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* own = nullptr;
    Rigidbody* connected = nullptr;
};

// A pair of component ids in a fixed order, the key of the contact books.
using PairKey = std::pair<std::uint64_t, std::uint64_t>;

struct ContactRecord {
    Ref<Collider> a, b;
    std::vector<ContactPoint> points;  // normals point from b towards a
};

// The contacts of one step by pair. Records leave a book into `spare` with their storage and new
// pairs take them from there, so a steady scene's steps allocate nothing for their contacts.
struct ContactBook {
    using Records = std::map<PairKey, ContactRecord>;
    Records records;
    std::vector<Records::node_type>* spare = nullptr;

    // The record of the pair, made (empty, sides unset) when it is new.
    ContactRecord& at(const PairKey& key);
    // Moves every record to `spare`.
    void recycle();
};

class Simulation {
public:
    explicit Simulation(PhysicsWorld& owner);
    ~Simulation();

    // --- registration (component lifecycle)
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void addJoint(CharacterJoint& joint);
    void removeJoint(CharacterJoint& joint);
    void kinematicChanged(Rigidbody& body);

    // --- the step
    void syncTransforms();
    void step(World& world, float seconds);

    // --- queries
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask,
                                         bool hitTriggers, bool firstOnly) const;
    // Adds what overlaps the sphere to `found` (each once).
    void overlapSphereInto(Vec3 center, float radius, LayerMask mask, bool hitTriggers,
                           bool firstOnly, std::vector<Collider*>& found) const;
    // The same; with `anyWillDo` (only whether `found` ends up empty counts) a sphere deep in a
    // box is found without the narrow phase.
    void overlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers, bool firstOnly,
                       bool anyWillDo, std::vector<Collider*>& found) const;
    // Whether anything visible overlaps the sphere (checkSphere), without allocating.
    bool anyOverlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers) const;
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, bool hitTriggers,
                 RaycastHit* hit) const;
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                    bool hitTriggers, RaycastHit* hit) const;

    // --- character controllers
    unsigned moveController(CharacterController& controller, Vec3 motion);

    // --- layers
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // --- helpers shared by the internals
    static bool takesPart(const Component* component);
    static Collider* colliderOf(const btCollisionObject* object, int childIndex);
    static Rigidbody* bodyOf(const btCollisionObject* object);
    static int layerOf(const btCollisionObject* object);
    static bool isTriggerObject(const btCollisionObject* object);
    static bool isControllerObject(const btCollisionObject* object);
    bool isDynamicBody(const btCollisionObject* object) const;
    bool movesByItself(const btCollisionObject* object) const;
    // Whether Bullet should run the narrow phase (and so the solver) for this pair now.
    bool wantsNarrowphase(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether a controller should ever see this object (not itself, not its own hierarchy).
    static bool controllerIgnores(const CharacterController& controller,
                                  const btCollisionObject* object);

    btDiscreteDynamicsWorld& world() const { return *world_; }
    PhysicsWorld& owner() const { return owner_; }
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t jointCount() const;

private:
    class Dispatcher;
    class PairFilter;

    void wakeBodiesAround(const btVector3& aabbMin, const btVector3& aabbMax);
    void wakeBodiesAround(const btCollisionObject& object);

    // shapes and poses
    bool buildShape(Collider& collider);
    void placeStandalone(Collider& collider);
    void syncStandalone(Collider& collider);
    // The same, once the caller found the collider moved since `stamp` was last seen.
    void syncStandalone(Collider& collider, std::uint64_t stamp);
    // With `moved`, its transform changed since it was last picked up; a scale found the same takes
    // the newer scale stamp, so it is not worked out again until the scale may have changed.
    bool colliderShapeChanged(const Collider& collider, bool moved) const;
    void attachToBody(Collider& collider, Rigidbody& body);
    void makeStandalone(Collider& collider);
    void detachCollider(Collider& collider);
    Rigidbody* registeredBodyFor(const Collider& collider) const;
    void rebuildBody(Rigidbody& body);
    bool bodyChildrenChanged(Rigidbody& body);
    void applyBodySettings(Rigidbody& body, float stepSeconds);
    void syncBodyFromTransform(Rigidbody& body);
    void writeBodiesToTransforms();
    btTransform objectPoseToBody(const Rigidbody& body, Vec3 position, Quat rotation) const;

    // joints
    void formJoints();
    void breakJointsOf(const Rigidbody& body);
    void breakJoint(CharacterJoint& joint);

    // contacts (contacts.cpp)
    void gatherContacts(ContactBook& collisions, ContactBook& triggers) const;
    void gatherControllerContacts(CharacterController& controller, ContactBook& collisions) const;
    // Tells the receivers what began, lasted and ended against the last step's books, which it
    // then replaces with these.
    void dispatchContacts(World& world, ContactBook& collisions, ContactBook& triggers);
    Vec3 velocityOf(const Collider* collider) const;

    PhysicsWorld& owner_;
    // Declared first so they are destroyed last: the broadphase's pair cache points at them.
    std::unique_ptr<btGhostPairCallback> ghostPairs_;
    std::unique_ptr<PairFilter> pairFilter_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;
    mutable std::vector<Collider*> overlapScratch_;  // anyOverlapSphere's, reused
    mutable std::vector<int> overlapping_;           // gatherContacts' overlapping parts, reused
    mutable std::vector<Collider*> castScratch_;     // sphereCast's, reused
    std::vector<Collider*> syncScratch_;             // syncTransforms' copy of colliders_
    std::vector<Rigidbody*> bodies_;
    std::vector<CharacterJoint*> joints_;
    std::array<LayerMask, kLayerCount> layerMatrix_;
    float lastStepSeconds_ = 0.02f;

    // contacts of the last step, by pair, and the books the next step fills (storage reused)
    std::vector<ContactBook::Records::node_type> spareRecords_;
    ContactBook collisions_{{}, &spareRecords_};
    ContactBook triggers_{{}, &spareRecords_};
    ContactBook nextCollisions_{{}, &spareRecords_};
    ContactBook nextTriggers_{{}, &spareRecords_};
    struct ContactEvent {
        enum class Phase { Enter, Stay, Exit } phase;
        const ContactRecord* record;
    };
    std::vector<ContactEvent> collisionEvents_, triggerEvents_;
    std::vector<ContactReceivers::Found> receivers_;  // of the collider being told
    Collision collision_;                             // what it is told
    bool dispatching_ = false;
};

// Orders contact pairs by creation within the world, so dispatch order depends on this world alone.
std::uint64_t keyOf(const Object& object);
PairKey pairKey(const Collider& a, const Collider& b);

}  // namespace engine::physics::detail
