// The Bullet world: set-up, registration of components, and the fixed step.
#include "engine/physics/detail/simulation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/dynamics_world.h"
#include "engine/physics/detail/shapes.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::detail {

std::uint64_t keyOf(const Object& object) {
    return object.serial();
}

PairKey pairKey(const Collider& a, const Collider& b) {
    const std::uint64_t ka = keyOf(a), kb = keyOf(b);
    return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

// Skips the narrow phase of pairs that should not touch right now (layers, triggers, parts that
// are switched off). Their old manifolds are emptied so the solver never acts on stale points.
class Simulation::Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* configuration, Simulation& sim)
        : btCollisionDispatcher(configuration), sim_(sim) {
        setNearCallback(&Dispatcher::nearCallback);
    }

private:
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(dispatcher);
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!self.sim_.wantsNarrowphase(a, b)) {
            if (pair.m_algorithm) {
                btManifoldArray manifolds;
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }

    Simulation& sim_;
};

// Decides which broadphase pairs exist at all. Only lasting facts count here (what kind of
// object each side is); layers and activity can change at any time and are checked later.
class Simulation::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const Simulation& sim) : sim_(sim) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a->getUserPointer() || !b->getUserPointer()) return false;
        // Only a dynamic body (contacts) or a trigger beside something that moves by itself
        // (overlaps) makes anything of a pair; two kinematic or fixed objects would be refused at
        // every step (a crowd's capsules on the ground). A body that turns dynamic re-enters the
        // world and finds its pairs again. Asked first: it refuses most pairs a crowd meets.
        if (!sim_.isDynamicBody(a) && !sim_.isDynamicBody(b) &&
            !((isTriggerObject(a) || isTriggerObject(b)) &&
              (sim_.movesByItself(a) || sim_.movesByItself(b))))
            return false;
        const Rigidbody* ba = attachedBody(a);
        if (ba && ba == attachedBody(b)) return false;  // parts of one body
        if (isControllerObject(a) &&
            controllerIgnores(*static_cast<const CharacterController*>(colliderOf(a, -1)), b))
            return false;
        if (isControllerObject(b) &&
            controllerIgnores(*static_cast<const CharacterController*>(colliderOf(b, -1)), a))
            return false;
        return true;
    }

private:
    static const Rigidbody* attachedBody(const btCollisionObject* o) {
        if (o->getUserIndex() == kBodyCompound) return bodyOf(o);
        const Collider* c = colliderOf(o, -1);
        return c ? c->backend().body : nullptr;
    }
    const Simulation& sim_;
};

Simulation::Simulation(PhysicsWorld& owner) : owner_(owner) {
    // Bullet's pools of contact manifolds and pair algorithms are built whole up front (4096 of
    // each by default, 4 MB touched); a busy game scene uses some 30 manifolds and 80 algorithms
    // (ragdolls), and any beyond the pools come from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 128;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<Dispatcher>(configuration_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    // A box that moved is refitted reaching one half size further the way it went, so an object
    // walking on re-enters the tree every few steps rather than every other one (a crowd of
    // kinematic capsules spent most of its physics time there).
    broadphase_->m_prediction = 1;
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             configuration_.get());
    ghostPairs_ = std::make_unique<btGhostPairCallback>();
    pairFilter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairs_.get());
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
    world_->setGravity(toBt(owner.gravity));
    // Bounding boxes of resting objects are refreshed when they move, not every step.
    world_->setForceUpdateAllAabbs(false);
    layerMatrix_.fill(kAllLayers);
}

Simulation::~Simulation() {
    // Components normally leave before the world goes; let any that did not keep working alone.
    for (CharacterJoint* j : std::vector<CharacterJoint*>(joints_)) removeJoint(*j);
    for (Collider* c : std::vector<Collider*>(colliders_)) removeCollider(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) removeBody(*b);
}

// ---------------------------------------------------------------- classification

bool Simulation::takesPart(const Component* c) {
    return c && c->alive() && c->isActiveAndEnabled();
}

Collider* Simulation::colliderOf(const btCollisionObject* object, int childIndex) {
    if (!object || !object->getUserPointer()) return nullptr;
    auto* owner = static_cast<Component*>(object->getUserPointer());
    if (object->getUserIndex() == kStandaloneCollider) return static_cast<Collider*>(owner);
    if (object->getUserIndex() != kBodyCompound) return nullptr;
    const auto& children = static_cast<Rigidbody*>(owner)->backend().children;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
        return children[static_cast<std::size_t>(childIndex)];
    return children.size() == 1 ? children.front() : nullptr;
}

Rigidbody* Simulation::bodyOf(const btCollisionObject* object) {
    if (!object || object->getUserIndex() != kBodyCompound || !object->getUserPointer())
        return nullptr;
    return static_cast<Rigidbody*>(static_cast<Component*>(object->getUserPointer()));
}

int Simulation::layerOf(const btCollisionObject* object) {
    if (!object || !object->getUserPointer()) return 0;
    return static_cast<Component*>(object->getUserPointer())->gameObject().layer();
}

bool Simulation::isTriggerObject(const btCollisionObject* object) {
    if (object->getUserIndex() != kStandaloneCollider) return false;
    const Collider* c = colliderOf(object, -1);
    return c && c->backend().trigger;
}

bool Simulation::isControllerObject(const btCollisionObject* object) {
    if (object->getUserIndex() != kStandaloneCollider) return false;
    const Collider* c = colliderOf(object, -1);
    return c && c->isCharacterController();
}

bool Simulation::isDynamicBody(const btCollisionObject* object) const {
    const Rigidbody* b = bodyOf(object);
    return b && !b->isKinematic();
}

bool Simulation::movesByItself(const btCollisionObject* object) const {
    if (object->getUserIndex() == kBodyCompound) return true;
    const Collider* c = colliderOf(object, -1);
    return c && (c->backend().body || c->isCharacterController());
}

bool Simulation::wantsNarrowphase(const btCollisionObject* a, const btCollisionObject* b) const {
    if (!a->getUserPointer() || !b->getUserPointer()) return false;
    if (isTriggerObject(a) || isTriggerObject(b)) return false;  // overlaps are tested apart
    if (!isDynamicBody(a) && !isDynamicBody(b)) return false;
    if (!takesPart(static_cast<Component*>(a->getUserPointer())) ||
        !takesPart(static_cast<Component*>(b->getUserPointer())))
        return false;
    return layersCollide(layerOf(a), layerOf(b));
}

bool Simulation::controllerIgnores(const CharacterController& controller,
                                   const btCollisionObject* object) {
    if (!object->getUserPointer()) return true;
    if (object == controller.backend().object.get()) return true;
    const auto* owner = static_cast<const Component*>(object->getUserPointer());
    return owner->transform().isChildOf(controller.transform());
}

// ---------------------------------------------------------------- layers

void Simulation::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::error("ignoreLayerCollision: layer out of range (" + std::to_string(a) + ", " +
                   std::to_string(b) + "); layers are 0..31");
        return;
    }
    auto& ma = layerMatrix_[static_cast<std::size_t>(a)];
    auto& mb = layerMatrix_[static_cast<std::size_t>(b)];
    if (collide) {
        ma |= layerBit(b);
        mb |= layerBit(a);
    } else {
        ma &= ~layerBit(b);
        mb &= ~layerBit(a);
    }
}

bool Simulation::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return true;
    return (layerMatrix_[static_cast<std::size_t>(a)] & layerBit(b)) != 0;
}

// ---------------------------------------------------------------- colliders

// Bullet never wakes bodies resting on something that moves or goes without being simulated
// itself; bodies around such an object are woken by hand.
void Simulation::wakeBodiesAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
                rb->activate(true);
            return true;
        }
    } waker;
    broadphase_->aabbTest(aabbMin, aabbMax, waker);
}

void Simulation::wakeBodiesAround(const btCollisionObject& object) {
    if (const btBroadphaseProxy* proxy = object.getBroadphaseHandle())
        wakeBodiesAround(proxy->m_aabbMin, proxy->m_aabbMax);
}

static float massOf(const Rigidbody& body) {
    return body.mass > 0.0001f && std::isfinite(body.mass) ? body.mass : 0.0001f;
}

static bool finitePose(Vec3 p, Quat q) {
    // x - x is 0 for every finite x and NaN for infinities and NaNs: one test for all seven.
    const float zero = (p.x - p.x) + (p.y - p.y) + (p.z - p.z) + (q.w - q.w) + (q.x - q.x) +
                       (q.y - q.y) + (q.z - q.z);
    return zero == 0;
}

static void warnNonFinite(const Component& c) {
    log::error("'" + c.gameObject().name() + "' has a non-finite position or rotation; its " +
               c.typeName() + " keeps its last pose");
}

Rigidbody* Simulation::registeredBodyFor(const Collider& collider) const {
    if (collider.isCharacterController()) return nullptr;
    Rigidbody* body = collider.gameObject().getComponentInParent<Rigidbody>(true);
    return body && body->backend().sim == this ? body : nullptr;
}

void Simulation::addCollider(Collider& collider) {
    ColliderBackend& be = collider.backend();
    if (be.sim) return;
    be.sim = this;
    colliders_.push_back(&collider);
    if (!buildShape(collider)) return;  // registered, but with nothing to collide with
    Rigidbody* body = registeredBodyFor(collider);
    if (body && !collider.isTrigger) {
        attachToBody(collider, *body);
        rebuildBody(*body);
    } else {
        be.body = body;  // a trigger on a body follows it as its own object
        makeStandalone(collider);
    }
}

void Simulation::removeCollider(Collider& collider) {
    ColliderBackend& be = collider.backend();
    if (be.sim != this) return;
    detachCollider(collider);
    std::erase(colliders_, &collider);
    be.sim = nullptr;
    be.shape.reset();
}

void Simulation::attachToBody(Collider& collider, Rigidbody& body) {
    collider.backend().body = &body;
    body.backend().children.push_back(&collider);
}

void Simulation::makeStandalone(Collider& collider) {
    ColliderBackend& be = collider.backend();
    const bool controller = collider.isCharacterController();
    if (collider.isTrigger && !controller) {
        be.object = std::make_unique<btGhostObject>();
        be.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     (be.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                              : btCollisionObject::CF_STATIC_OBJECT));
    } else {
        be.object = std::make_unique<btCollisionObject>();
        // A controller is an immovable obstacle for dynamic bodies, like a kinematic body.
        be.object->setCollisionFlags(controller ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                : btCollisionObject::CF_STATIC_OBJECT);
    }
    // Resting objects keep their bounding box until they are moved; moving ones update it.
    be.object->setActivationState(controller || be.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    be.object->setCollisionShape(be.shape.get());
    be.object->setUserPointer(static_cast<Component*>(&collider));
    be.object->setUserIndex(kStandaloneCollider);
    placeStandalone(collider);
    world_->addCollisionObject(be.object.get(), btBroadphaseProxy::AllFilter,
                               btBroadphaseProxy::AllFilter);
    // Bullet's first box is the bare shape; the refreshed one is padded by the contact margin,
    // which near-contact tests (a controller's skin) rely on.
    world_->updateSingleAabb(be.object.get());
}

void Simulation::placeStandalone(Collider& collider) {
    ColliderBackend& be = collider.backend();
    be.position = shapePosition(collider, be.gridMid);
    be.rotation = shapeRotation(collider);
    if (!finitePose(be.position, be.rotation)) {
        if (!be.warnedNonFinite) warnNonFinite(collider);
        be.warnedNonFinite = true;
        be.position = Vec3{0};
        be.rotation = Quat{1, 0, 0, 0};
    }
    be.center = collider.center;
    be.seenStamp = collider.transform().worldChangeStamp();
    const btTransform pose = toBt(be.position, be.rotation);
    be.object->setWorldTransform(pose);
    be.object->setInterpolationWorldTransform(pose);
}

void Simulation::detachCollider(Collider& collider) {
    ColliderBackend& be = collider.backend();
    if (be.object) {
        if (!be.trigger) wakeBodiesAround(*be.object);
        world_->removeCollisionObject(be.object.get());
        be.object.reset();
    } else if (be.body) {
        Rigidbody& body = *be.body;
        std::erase(body.backend().children, &collider);
        be.body = nullptr;
        if (body.backend().body) rebuildBody(body);
    }
    be.body = nullptr;
}

void Simulation::syncStandalone(Collider& collider) {
    const std::uint64_t stamp = collider.transform().worldChangeStamp();
    const ColliderBackend& be = collider.backend();
    if (stamp > be.seenStamp || collider.center != be.center) syncStandalone(collider, stamp);
}

void Simulation::syncStandalone(Collider& collider, std::uint64_t stamp) {
    ColliderBackend& be = collider.backend();
    be.seenStamp = stamp;
    be.center = collider.center;
    if (!be.object) return;
    const Vec3 p = shapePosition(collider, be.gridMid);
    const Quat q = shapeRotation(collider);
    if (p == be.position && q == be.rotation) return;
    if (!finitePose(p, q)) {
        if (!be.warnedNonFinite) warnNonFinite(collider);
        be.warnedNonFinite = true;
        return;
    }
    const btBroadphaseProxy* proxy = be.object->getBroadphaseHandle();
    const btVector3 oldMin = proxy->m_aabbMin, oldMax = proxy->m_aabbMax;
    placeStandalone(collider);
    world_->updateSingleAabb(be.object.get());
    if (!be.trigger && !collider.isCharacterController()) {
        btVector3 lo = oldMin, hi = oldMax;
        lo.setMin(proxy->m_aabbMin);
        hi.setMax(proxy->m_aabbMax);
        wakeBodiesAround(lo, hi);
    }
}

// ---------------------------------------------------------------- bodies

// Where a part's shape sits in its own object's frame, before that object's scale.
static Vec3 shapeOrigin(const Collider& part) {
    return part.center + Vec3{0, part.backend().gridMid, 0};
}

// A part's shape pose in its body's frame (the body object's position and rotation), from the
// local transforms between them: cheaper than two world poses, and exact for rigid parts.
static btTransform poseInBody(const Collider& part, const Transform& bodyTransform) {
    Vec3 position = shapeOrigin(part);
    Quat rotation{1, 0, 0, 0};
    for (const Transform* t = &part.transform(); t && t != &bodyTransform; t = t->parent()) {
        position = t->localPosition() + t->localRotation() * (t->localScale() * position);
        rotation = t->localRotation() * rotation;
    }
    position *= bodyTransform.localScale();  // the body frame itself is unscaled
    return toBt(position, glm::normalize(rotation));
}

// toBt(position, rotation) * principal to the bit: its basis and the turned principal origin
// depend on the rotation alone and are kept for the last one; only the position is added anew.
btTransform Simulation::objectPoseToBody(const Rigidbody& body, Vec3 position,
                                         Quat rotation) const {
    BodyBackend& be = body.backend();
    if (!be.poseKnown || !math::sameBits(rotation, be.poseRotation)) {
        const btMatrix3x3 turn(toBt(rotation));
        be.poseBasis = turn * be.principal.getBasis();
        be.poseOffset = be.principal.getOrigin().dot3(turn[0], turn[1], turn[2]);
        be.poseRotation = rotation;
        be.poseKnown = true;
    }
    return btTransform(be.poseBasis, be.poseOffset + toBt(position));
}

void Simulation::addBody(Rigidbody& body) {
    BodyBackend& be = body.backend();
    if (be.sim) return;
    be.sim = this;
    bodies_.push_back(&body);
    be.compound = std::make_unique<BodyCompound>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, be.compound.get());
    be.body = std::make_unique<btRigidBody>(info);
    be.body->setUserPointer(static_cast<Component*>(&body));
    be.body->setUserIndex(kBodyCompound);
    be.body->setFlags(be.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    be.body->setSleepingThresholds(0.1f, 0.1f);
    // Colliders that woke before their body (or under it) become its parts now.
    // Only colliders at or below the body's object can be its parts: the cheap ancestry test first
    // (scene loading adds many bodies among many colliders).
    for (Collider* c : std::vector<Collider*>(colliders_)) {
        if (c->backend().body == &body || !c->transform().isChildOf(body.transform()) ||
            registeredBodyFor(*c) != &body)
            continue;
        if (!c->backend().shape) continue;
        detachCollider(*c);
        if (c->isTrigger) {
            c->backend().body = &body;
            makeStandalone(*c);
        } else {
            attachToBody(*c, body);
        }
    }
    rebuildBody(body);
}

void Simulation::removeBody(Rigidbody& body) {
    BodyBackend& be = body.backend();
    if (be.sim != this) return;
    breakJointsOf(body);
    if (be.body && be.body->isInWorld()) {
        wakeBodiesAround(*be.body);
        world_->removeRigidBody(be.body.get());
    }
    std::vector<Collider*> orphans = be.children;
    for (Collider* c : colliders_)
        if (c->backend().body == &body && c->backend().object) orphans.push_back(c);
    be.children.clear();
    for (Collider* c : orphans) c->backend().body = nullptr;
    be.body.reset();
    be.compound.reset();
    be.turnPending = false;  // a body that comes back starts at rest
    be.sim = nullptr;
    std::erase(bodies_, &body);
    // Its colliders stay: they join the next body up the hierarchy or become static.
    for (Collider* c : orphans) {
        removeCollider(*c);
        addCollider(*c);
    }
}

void Simulation::kinematicChanged(Rigidbody& body) {
    if (body.backend().sim == this) rebuildBody(body);
}

void Simulation::rebuildBody(Rigidbody& body) {
    settleAngularVelocity(body);  // a body turning dynamic keeps its velocities
    BodyBackend& be = body.backend();
    btRigidBody& rb = *be.body;
    if (rb.isInWorld()) world_->removeRigidBody(&rb);
    be.needsRebuild = false;
    be.appliedSweepRadius = -1;  // the parts may have changed
    be.poseKnown = false;        // and with them the principal frame

    // Children relative to the body's object (position and rotation only; scale is in shapes).
    const Transform& t = body.transform();
    std::vector<btScalar> masses;
    float totalVolume = 0;
    for (Collider* c : be.children) {
        ColliderBackend& cb = c->backend();
        cb.localInBody = poseInBody(*c, t);
        const float v = shapeVolume(cb.desc, cb.scale);
        masses.push_back(v);
        totalVolume += v;
        if (cb.desc.kind == ShapeKind::Grid && !body.isKinematic() && !cb.warnedUnsupported) {
            cb.warnedUnsupported = true;
            log::warning("GridCollider on '" + c->gameObject().name() +
                         "' belongs to a dynamic body; grids only collide well when static or "
                         "kinematic");
        }
    }
    for (auto& m : masses)
        m = totalVolume > 0 ? m / totalVolume : 1.0f / static_cast<float>(masses.size());

    auto compound = std::make_unique<BodyCompound>(true, static_cast<int>(be.children.size()));
    for (std::size_t i = 0; i < be.children.size(); ++i)
        compound->addChildShape(be.children[i]->backend().localInBody,
                                be.children[i]->backend().shape.get());
    be.principal.setIdentity();
    be.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
    if (!be.children.empty()) {
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        if (std::isfinite(principal.getOrigin().x()) && inertia.fuzzyZero() == false) {
            be.principal = principal;
            be.unitInertia = inertia;
        }
        const btTransform shift = be.principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, shift * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
    }
    rb.setCollisionShape(compound.get());
    be.compound = std::move(compound);

    const float mass = massOf(body);
    if (body.isKinematic()) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
        rb.setMassProps(mass, be.unitInertia * mass);
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    be.appliedMass = mass;
    rb.updateInertiaTensor();
    be.writtenPosition = t.position();
    be.writtenRotation = t.rotation();
    be.seenStamp = t.worldChangeStamp();
    if (!finitePose(be.writtenPosition, be.writtenRotation)) {
        if (!be.warnedNonFinite) warnNonFinite(body);
        be.warnedNonFinite = true;
        be.writtenPosition = Vec3{0};
        be.writtenRotation = Quat{1, 0, 0, 0};
    }
    const btTransform pose = objectPoseToBody(body, be.writtenPosition, be.writtenRotation);
    rb.setCenterOfMassTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    world_->addRigidBody(&rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    world_->updateSingleAabb(&rb);
    be.appliedGravity = !body.useGravity;  // force the settings to be applied again
    applyBodySettings(body, lastStepSeconds_);
}

// Bullet damps by (1 - d)^dt per step; the engine's drag slows by 1 / (1 + drag * dt) per step.
static float dampingFor(float drag, float step) {
    if (!(drag > 0) || !(step > 0)) return 0;
    const float keep = 1.0f / (1.0f + drag * step);
    return std::clamp(1.0f - std::pow(keep, 1.0f / step), 0.0f, 1.0f);
}

// Radius of the largest sphere that fits inside each of the body's parts, the smallest of them:
// the body may move that far in a step before a sweep is needed.
static float innerRadius(const BodyBackend& be) {
    float radius = math::kInfinity;
    for (const Collider* c : be.children) {
        const ShapeDesc& d = c->backend().desc;
        const Vec3 scale = glm::abs(c->backend().scale);
        const float smallestScale = std::min({scale.x, scale.y, scale.z});
        switch (d.kind) {
            case ShapeKind::Box: {
                const Vec3 half = glm::abs(d.size) * scale * 0.5f;
                radius = std::min(radius, std::min({half.x, half.y, half.z}));
                break;
            }
            case ShapeKind::Sphere:
            case ShapeKind::Capsule:
                radius = std::min(radius, std::abs(d.radius) * smallestScale);
                break;
            default:
                break;
        }
    }
    return std::isfinite(radius) ? radius : 0.0f;
}

void Simulation::applyBodySettings(Rigidbody& body, float stepSeconds) {
    BodyBackend& be = body.backend();
    btRigidBody& rb = *be.body;
    if (!body.isKinematic()) {
        const float mass = massOf(body);
        if (mass != be.appliedMass) {
            rb.setMassProps(mass, be.unitInertia * mass);
            rb.updateInertiaTensor();
            be.appliedMass = mass;
        }
    }
    if (body.drag != be.appliedDrag || body.angularDrag != be.appliedAngularDrag) {
        rb.setDamping(dampingFor(body.drag, stepSeconds),
                      dampingFor(body.angularDrag, stepSeconds));
        be.appliedDrag = body.drag;
        be.appliedAngularDrag = body.angularDrag;
    }
    const float sweepRadius =
        body.collisionDetectionMode == CollisionDetectionMode::Continuous ? innerRadius(be) : 0.0f;
    if (sweepRadius != be.appliedSweepRadius) {
        rb.setCcdMotionThreshold(sweepRadius);
        rb.setCcdSweptSphereRadius(sweepRadius * 0.9f);
        be.appliedSweepRadius = sweepRadius;
    }
    const Vec3 g = body.useGravity ? owner_.gravity : Vec3{0};
    if (body.useGravity != be.appliedGravity || g != be.appliedGravityVector) {
        rb.setGravity(toBt(g));
        be.appliedGravity = body.useGravity;
        be.appliedGravityVector = g;
    }
}

bool Simulation::bodyChildrenChanged(Rigidbody& body) {
    // Moving the body's object moves its parts with it; only a part moved relative to the body
    // needs a new compound.
    const Transform& t = body.transform();
    for (Collider* c : body.backend().children) {
        const btTransform& old = c->backend().localInBody;
        if (&c->transform() == &t) {
            // A part on the body's own object never turns in it: only its centre can move
            // (poseInBody's origin, without its rotation).
            const Vec3 at = shapeOrigin(*c) * t.localScale();
            if ((toBt(at) - old.getOrigin()).length2() > 1e-10f) return true;
            continue;
        }
        const btTransform local = poseInBody(*c, t);
        if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f) return true;
        if (std::abs(std::abs(local.getRotation().dot(old.getRotation())) - 1.0f) > 1e-6f)
            return true;
    }
    return false;
}

void Simulation::syncBodyFromTransform(Rigidbody& body) {
    BodyBackend& be = body.backend();
    btRigidBody& rb = *be.body;
    const Transform& t = body.transform();
    be.velocityBeforeStep = toVec3(rb.getLinearVelocity());
    const std::uint64_t stamp = t.worldChangeStamp();
    if (stamp <= be.seenStamp) return;  // nothing moved it since its pose was last taken
    be.seenStamp = stamp;
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    if (!finitePose(position, rotation)) {
        if (!be.warnedNonFinite) warnNonFinite(body);
        be.warnedNonFinite = true;
        return;
    }
    if (body.isKinematic()) {
        // Bullet derives the kinematic velocity from the previous and this pose.
        rb.setWorldTransform(objectPoseToBody(body, position, rotation));
        be.writtenPosition = position;
        be.writtenRotation = rotation;
    } else if (position != be.writtenPosition || rotation != be.writtenRotation) {
        const btTransform pose = objectPoseToBody(body, position, rotation);
        rb.setCenterOfMassTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        rb.activate(true);
        be.writtenPosition = position;
        be.writtenRotation = rotation;
    }
}

void Simulation::writeBodiesToTransforms() {
    // Parents first: a child's world pose is only right once its ancestors have been placed.
    std::vector<std::pair<int, Rigidbody*>> order;
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic() || !b->backend().body) continue;
        int depth = 0;
        for (const Transform* t = b->transform().parent(); t; t = t->parent()) ++depth;
        order.emplace_back(depth, b);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, b] : order) {
        BodyBackend& be = b->backend();
        const btTransform pose = be.body->getWorldTransform() * be.principal.inverse();
        Transform& t = b->transform();
        t.setPosition(toVec3(pose.getOrigin()));
        t.setRotation(toQuat(pose.getRotation()));
        be.writtenPosition = t.position();
        be.writtenRotation = t.rotation();
        be.seenStamp = t.worldChangeStamp();
    }
}

// ---------------------------------------------------------------- joints

void Simulation::addJoint(CharacterJoint& joint) {
    JointBackend& be = joint.backend();
    if (be.sim) return;
    be.sim = this;
    joints_.push_back(&joint);
    formJoints();
}

void Simulation::removeJoint(CharacterJoint& joint) {
    JointBackend& be = joint.backend();
    if (be.sim != this) return;
    breakJoint(joint);
    std::erase(joints_, &joint);
    be.sim = nullptr;
}

void Simulation::breakJoint(CharacterJoint& joint) {
    JointBackend& be = joint.backend();
    if (be.constraint) {
        world_->removeConstraint(be.constraint.get());
        be.constraint.reset();
    }
    be.own = be.connected = nullptr;
}

void Simulation::breakJointsOf(const Rigidbody& body) {
    for (CharacterJoint* j : joints_)
        if (j->backend().own == &body || j->backend().connected == &body) breakJoint(*j);
}

std::size_t Simulation::jointCount() const {
    return static_cast<std::size_t>(
        std::count_if(joints_.begin(), joints_.end(),
                      [](CharacterJoint* j) { return j->backend().constraint != nullptr; }));
}

void Simulation::formJoints() {
    for (CharacterJoint* j : joints_) {
        JointBackend& be = j->backend();
        Rigidbody* own = j->getComponent<Rigidbody>();
        Rigidbody* connected = j->connectedBody.get();
        if (be.constraint && (be.own != own || be.connected != connected)) breakJoint(*j);
        if (be.constraint) continue;
        if (!own || own->backend().sim != this || !own->backend().body) continue;
        if (connected && (connected->backend().sim != this || !connected->backend().body)) continue;
        if (connected == own) continue;

        // The joint frame: x along the twist axis, y along the swing axis, at the anchor.
        const Transform& t = j->transform();
        Vec3 twist = math::normalizedOrZero(t.rotation() * j->axis);
        if (twist == Vec3{0}) twist = t.right();
        Vec3 swing = t.rotation() * j->swingAxis;
        swing -= twist * glm::dot(swing, twist);
        swing = math::normalizedOrZero(swing);
        if (swing == Vec3{0}) {
            swing = std::abs(twist.y) < 0.9f ? glm::normalize(glm::cross(twist, Vec3{0, 1, 0}))
                                             : glm::normalize(glm::cross(twist, Vec3{1, 0, 0}));
        }
        const Vec3 third = glm::cross(twist, swing);
        const btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z,
                                swing.z, third.z);
        const btTransform frame(basis, toBt(t.transformPoint(j->anchor)));
        btRigidBody& a = *own->backend().body;
        const btTransform frameA = a.getCenterOfMassTransform().inverse() * frame;
        std::unique_ptr<btConeTwistConstraint> c;
        if (connected) {
            btRigidBody& b = *connected->backend().body;
            c = std::make_unique<btConeTwistConstraint>(
                a, b, frameA, b.getCenterOfMassTransform().inverse() * frame);
        } else {
            c = std::make_unique<btConeTwistConstraint>(a, frameA);
        }
        const float swingRad = glm::radians(std::clamp(j->swingLimit, 0.0f, 180.0f));
        const float twistRad = glm::radians(std::clamp(j->twistLimit, 0.0f, 180.0f));
        c->setLimit(swingRad, swingRad, twistRad);
        world_->addConstraint(c.get(), !j->enableCollision);
        be.constraint = std::move(c);
        be.own = own;
        be.connected = connected;
    }
}

// ---------------------------------------------------------------- the step

void Simulation::syncTransforms() {
    // Shape changes re-register the collider; that may reshape bodies, so work on a copy (in
    // storage kept from step to step).
    std::vector<Collider*> colliders = std::move(syncScratch_);
    colliders.assign(colliders_.begin(), colliders_.end());
    for (Collider* c : colliders) {
        ColliderBackend& be = c->backend();
        if (be.sim != this) continue;
        const std::uint64_t stamp = c->transform().worldChangeStamp();
        const bool moved = stamp > be.seenStamp || c->center != be.center;
        if (colliderShapeChanged(*c, moved)) {
            removeCollider(*c);
            addCollider(*c);
            continue;
        }
        if (!moved) continue;
        if (be.object) {
            syncStandalone(*c, stamp);
        } else {  // a body part: its body takes the pose
            be.seenStamp = stamp;
            be.center = c->center;
        }
    }
    syncScratch_ = std::move(colliders);
    for (Rigidbody* b : bodies_) {
        if (b->backend().needsRebuild || bodyChildrenChanged(*b)) rebuildBody(*b);
        applyBodySettings(*b, lastStepSeconds_);
        syncBodyFromTransform(*b);
    }
    formJoints();
}

void Simulation::step(World& world, float seconds) {
    lastStepSeconds_ = seconds;
    // Bodies take gravity from their own settings (applyBodySettings); the world's is only kept
    // in step with it. Setting it visits every body, so only a change is passed on.
    if (!math::sameBits(owner_.gravity, toVec3(world_->getGravity())))
        world_->setGravity(toBt(owner_.gravity));
    syncTransforms();
    world_->stepSimulation(seconds, 0);
    writeBodiesToTransforms();
    // Triggers riding on dynamic bodies follow them before their overlaps are tested.
    for (Collider* c : colliders_)
        if (c->backend().object && c->backend().body) syncStandalone(*c);
    gatherContacts(nextCollisions_, nextTriggers_);
    dispatchContacts(world, nextCollisions_, nextTriggers_);
}

}  // namespace engine::physics::detail
