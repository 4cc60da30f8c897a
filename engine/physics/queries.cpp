// Scene queries: sphere overlaps, rays and sphere sweeps, filtered by layer mask and triggers.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/shape_overlap.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics::detail {

namespace {

// Caps the ray's end point: with an infinite maxDistance, origin + dir * reach would not be
// finite. Hits farther away than this are not found.
constexpr float kMaxQueryDistance = 1e5f;

// Whether a query with this mask and trigger switch may see the collider.
bool visible(const Collider* c, LayerMask mask, bool hitTriggers) {
    // Null is allowed, so callers can pass the result of colliderOf without testing it first.
    if (!c || !Simulation::takesPart(c)) return false;
    if (c->isTrigger && !hitTriggers) return false;
    return (mask & layerBit(c->gameObject().layer())) != 0;
}

// Broadphase test: a standalone collider is checked here, a body by whether any of its parts may
// be seen (each part the narrow phase meets is checked again), so a crowd of bodies on layers a
// query does not see (a camera's sweep past wanderers) costs it no narrow phase.
bool mayBeVisible(const btCollisionObject* o, LayerMask mask, bool hitTriggers) {
    if (!o->getUserPointer()) return false;
    if (o->getUserIndex() == kBodyCompound) {
        const auto* body =
            static_cast<const Rigidbody*>(static_cast<Component*>(o->getUserPointer()));
        if (!Simulation::takesPart(body)) return false;
        const std::vector<Collider*>& parts = body->backend().children;
        return std::any_of(parts.begin(), parts.end(),
                           [&](const Collider* c) { return visible(c, mask, hitTriggers); });
    }
    return visible(Simulation::colliderOf(o, -1), mask, hitTriggers);
}

// For a hit inside a compound, Bullet puts the child index in m_triangleIndex and sets m_shapePart
// to -1. A real mesh or terrain triangle has a part number of 0 or more, and a plain convex shape
// may come with no info at all; both give -1, meaning no child.
int childOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Whether the sphere surely overlaps the object's box shape: its centre lies nearer to the box
// (Bullet's: the inner box grown by the margin, corners rounded) than its radius by far more than
// the narrow phase's error.
bool sphereSurelyInBox(const btVector3& center, float radius, const btCollisionObject& o) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const auto* box = static_cast<const btBoxShape*>(shape);
    const btVector3 half = box->getHalfExtentsWithoutMargin();
    const btVector3 local = o.getWorldTransform().invXform(center);
    btVector3 nearest = local;
    nearest.setMax(-half);
    nearest.setMin(half);
    const float reach = radius + box->getMargin() - 1e-3f;
    return reach > 0 && (local - nearest).length2() < reach * reach;
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    btVector3 center{0, 0, 0};
    float radius = 0;
    LayerMask mask = 0;
    bool hitTriggers = true;
    bool firstOnly = false;
    bool anyWillDo = false;  // only whether something overlaps counts, not which
    std::vector<Collider*>& found;

    explicit OverlapCallback(std::vector<Collider*>& out) : found(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (firstOnly && !found.empty()) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == probe || !mayBeVisible(o, mask, hitTriggers)) return false;
        if (o->getUserIndex() != kStandaloneCollider) return true;
        // Deep in a standalone box (standing on the ground): the narrow phase could only agree.
        if (anyWillDo && sphereSurelyInBox(center, radius, *o)) {
            found.push_back(Simulation::colliderOf(o, -1));
            return false;
        }
        // Surely apart or surely overlapping (a camera's sphere above the ground): the same.
        thread_local std::vector<int> overlapping;
        overlapping.clear();
        if (!quickOverlaps(*probe, *o, overlapping)) return true;
        if (!overlapping.empty()) add(Simulation::colliderOf(o, -1));
        return false;
    }
    void add(Collider* c) const {
        if (visible(c, mask, hitTriggers) &&
            std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;  // the shapes' boxes meet, the shapes do not
        if (firstOnly && !found.empty()) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        const btCollisionObjectWrapper* w = other;
        while (w->m_parent && w->m_parent->m_parent) w = w->m_parent;
        add(Simulation::colliderOf(other->getCollisionObject(), w->m_parent ? w->m_index : -1));
        return 0;
    }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    LayerMask mask = 0;
    bool hitTriggers = true;
    Collider* collider = nullptr;
    btVector3 normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mayBeVisible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                            hitTriggers);
    }
    // The returned fraction tells Bullet how far the ray still reaches. For a collider the query
    // may not see, the old value goes back unchanged, so that collider does not hide what lies
    // behind it. An accepted hit shortens the ray, so only nearer hits can follow and the last one
    // stored is the nearest.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = Simulation::colliderOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!visible(c, mask, hitTriggers)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    LayerMask mask = 0;
    bool hitTriggers = true;
    const std::vector<Collider*>* excluded = nullptr;
    Collider* collider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return mayBeVisible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                            hitTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        Collider* c = Simulation::colliderOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (!visible(c, mask, hitTriggers)) return m_closestHitFraction;
        // A collider overlapping at the start would be hit at or near fraction 0 and cut the sweep
        // short. Returning the old fraction lets the sweep pass through it to the next one.
        if (excluded && std::find(excluded->begin(), excluded->end(), c) != excluded->end())
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Bullet gives this point in world space despite its name, so unlike the normal it needs
        // no conversion.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

std::vector<Collider*> Simulation::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                 bool hitTriggers, bool firstOnly) const {
    std::vector<Collider*> found;
    overlapSphereInto(center, radius, mask, hitTriggers, firstOnly, found);
    return found;
}

bool Simulation::anyOverlapSphere(Vec3 center, float radius, LayerMask mask,
                                  bool hitTriggers) const {
    overlapScratch_.clear();  // its storage stays: a per-frame ground check allocates nothing
    overlapSphere(center, radius, mask, hitTriggers, true, true, overlapScratch_);
    return !overlapScratch_.empty();
}

void Simulation::overlapSphereInto(Vec3 center, float radius, LayerMask mask, bool hitTriggers,
                                   bool firstOnly, std::vector<Collider*>& found) const {
    overlapSphere(center, radius, mask, hitTriggers, firstOnly, false, found);
}

void Simulation::overlapSphere(Vec3 center, float radius, LayerMask mask, bool hitTriggers,
                               bool firstOnly, bool anyWillDo,
                               std::vector<Collider*>& found) const {
    const float r = std::max(radius, 1e-4f);
    btSphereShape sphere(r);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(found);
    cb.probe = &probe;
    cb.center = toBt(center);
    cb.radius = r;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.firstOnly = firstOnly;
    cb.anyWillDo = anyWillDo;
    world_->contactTest(&probe, cb);
}

bool Simulation::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                         bool hitTriggers, RaycastHit* hit) const {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too, along with a zero direction and a
    // distance of 0 or less.
    if (!(length > 1e-8f) || !(maxDistance > 0)) return false;
    const Vec3 dir = direction / length;
    const float reach = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
    RayCallback cb;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    world_->rayTest(from, to, cb);
    if (!cb.collider) return false;
    if (hit) {
        hit->collider = cb.collider;
        // The fraction is relative to the capped ray, not to maxDistance or the given direction.
        // With direction (0, 0, 2) and maxDistance 10, reach is 10, and a fraction of 0.25 means a
        // distance of 2.5.
        hit->distance = cb.m_closestHitFraction * reach;
        hit->point = origin + dir * hit->distance;
        hit->normal = math::normalizedOrZero(toVec3(cb.normal));
    }
    return true;
}

bool Simulation::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                            LayerMask mask, bool hitTriggers, RaycastHit* hit) const {
    const float length = glm::length(direction);
    if (!(length > 1e-8f) || !(maxDistance > 0)) return false;
    const Vec3 dir = direction / length;
    const float reach = std::min(maxDistance, kMaxQueryDistance);
    const float r = std::max(radius, 1e-4f);
    // What already overlaps the sphere where it starts is not a hit along the way (the list's
    // storage stays: a camera held against a wall allocates nothing).
    std::vector<Collider*>& atStart = castScratch_;
    atStart.clear();
    overlapSphereInto(origin, r, mask, hitTriggers, false, atStart);
    btSphereShape sphere(r);
    SweepCallback cb;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.excluded = &atStart;
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), toBt(origin)),
                            btTransform(btQuaternion::getIdentity(), toBt(origin + dir * reach)),
                            cb, 0);
    if (!cb.collider) return false;
    if (hit) {
        hit->collider = cb.collider;
        hit->distance = cb.m_closestHitFraction * reach;
        hit->point = toVec3(cb.point);
        hit->normal = math::normalizedOrZero(toVec3(cb.normal));
    }
    return true;
}

}  // namespace engine::physics::detail
