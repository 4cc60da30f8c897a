// CharacterController::move: collide-and-slide of an upright capsule with convex sweeps.
//
// A move runs in three passes: up (the upward part of the motion, plus the step offset when the
// controller stands on ground and moves sideways), sideways (sliding along walls; walkable
// slopes met near the feet are climbed), and down (back down by the step raise plus the downward
// part of the motion, stopping on walkable ground or a step edge, sliding down steeper slopes).
// If the raised attempt ends higher than a plain one could without finding support (a steep
// slope), the move is redone without the step. Sweeps use the capsule grown by the skin width and
// stop a hair short of contact, so the real capsule keeps skinWidth of clearance.
//
// A hit report's move direction is the direction of the sweep that met the collider: walking into
// a box reports the horizontal walking direction, landing on it a downward one, whatever vertical
// speed the whole motion had.
//
// A move asks the broadphase once: what blocks the controller within the box the whole move can
// reach (`Mover::gatherNear`), in the tree's order. The probes and sweeps then test only those of
// them whose broadphase box meets their own, in that order, with Bullet's own pair tests, so they
// meet exactly what Bullet's world queries would. Two tests are skipped where their answer is
// known: the push-out probe against a shape whose box does not meet the probe's (it cannot
// overlap), and a sweep straight up against a convex shape wholly below the capsule's lower
// sphere centre (Bullet's time of impact refuses every motion away from the contact normal).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/simulation.h"

namespace engine::physics::detail {

namespace {

constexpr float kContactOffset = 0.001f;  // gap left in front of a sweep's hit
constexpr int kMaxSlides = 5;
constexpr float kEdgeProbeInset = 0.02f;  // how far past a contact the edge probe looks
constexpr float kEdgeProbeRise = 0.3f;
constexpr float kEdgeProbeDrop = 0.05f;

enum class Pass { Up, Side, Down };

struct Touch {
    const btCollisionObject* object = nullptr;
    int child = -1;
    Vec3 point{0}, normal{0};
    Vec3 direction{0};  // of the sweep that met it
    float travelled = 0;
};

// A blocker near the move: its object, the box the broadphase tree keeps for it and its shape's own
// box.
struct Near {
    btCollisionObject* object = nullptr;
    btVector3 treeMin, treeMax;
    btVector3 shapeMin, shapeMax;
};

bool boxesMeet(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin,
               const btVector3& bMax) {
    // Inclusive, as the broadphase tree tests its boxes.
    return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() &&
           aMax.y() >= bMin.y() && aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

// The lists of one move, kept per thread and per nesting depth (a hit report may move another
// controller), so a move allocates nothing once they have grown.
struct MoveScratch {
    std::vector<Near> near;
    std::vector<Touch> touches;
    std::vector<ControllerColliderHit> hits;
    std::vector<const Collider*> seen;
    std::vector<ContactReceivers::Found> receivers;
};

class ScratchLease {
public:
    ScratchLease() {
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<MoveScratch>());
        scratch_ = pool_[depth_++].get();
        scratch_->near.clear();
        scratch_->touches.clear();
        scratch_->hits.clear();
        scratch_->seen.clear();
        scratch_->receivers.clear();
    }
    ~ScratchLease() {
        scratch_->near.clear();
        scratch_->hits.clear();  // no handles outlive the move
        scratch_->receivers.clear();
        --depth_;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    MoveScratch& operator*() const { return *scratch_; }

private:
    static thread_local std::vector<std::unique_ptr<MoveScratch>> pool_;
    static thread_local std::size_t depth_;
    MoveScratch* scratch_;
};
thread_local std::vector<std::unique_ptr<MoveScratch>> ScratchLease::pool_;
thread_local std::size_t ScratchLease::depth_ = 0;

struct Sweep {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0}, point{0};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

int childOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// What a controller collides with: solid, active colliders on layers that meet its own, outside
// its own hierarchy.
bool blocks(const CharacterController& cc, const Simulation& sim, const btCollisionObject* o) {
    if (!o->getUserPointer() || Simulation::controllerIgnores(cc, o)) return false;
    if (Simulation::isTriggerObject(o)) return false;
    if (!Simulation::takesPart(static_cast<Component*>(o->getUserPointer()))) return false;
    return sim.layersCollide(cc.gameObject().layer(), Simulation::layerOf(o));
}

bool blocksPart(const CharacterController& cc, const Simulation& sim, const Collider* part) {
    return part && Simulation::takesPart(part) && !part->isTrigger &&
           sim.layersCollide(cc.gameObject().layer(), part->gameObject().layer());
}

struct ControllerSweepCallback : btCollisionWorld::ConvexResultCallback {
    const CharacterController* cc = nullptr;
    const Simulation* sim = nullptr;
    Vec3 direction{0};
    Sweep result;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(*cc, *sim, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 nb =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vec3 n = math::normalizedOrZero(toVec3(nb));
        const float along = glm::dot(n, direction);
        if (along > -1e-4f) {
            // Triangles (grids) block from either side; a convex shape we move away from or
            // along does not block at all.
            const bool concave = r.m_hitCollisionObject->getCollisionShape()->isConcave() ||
                                 (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart >= 0);
            if (!concave || along < 1e-4f) return m_closestHitFraction;
            n = -n;
        }
        const int child = childOf(r.m_localShapeInfo);
        if (r.m_hitCollisionObject->getUserIndex() == kBodyCompound &&
            !blocksPart(*cc, *sim, Simulation::colliderOf(r.m_hitCollisionObject, child)))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        result = Sweep{true, r.m_hitFraction, n, toVec3(r.m_hitPointLocal), r.m_hitCollisionObject,
                       child};
        return r.m_hitFraction;
    }
};

struct RayDownCallback : btCollisionWorld::ClosestRayResultCallback {
    RayDownCallback(const CharacterController& c, const Simulation& s, const btVector3& from,
                    const btVector3& to)
        : ClosestRayResultCallback(from, to), cc(c), sim(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(cc, sim, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    const CharacterController& cc;
    const Simulation& sim;
};

// Collects the blockers whose broadphase boxes meet a box, in the tree's order.
struct GatherNear : btBroadphaseAabbCallback {
    const CharacterController* cc = nullptr;
    const Simulation* sim = nullptr;
    std::vector<Near>* out = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!blocks(*cc, *sim, o)) return true;
        const btDbvtVolume& volume = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
        Near n{o, volume.Mins(), volume.Maxs(), {}, {}};
        o->getCollisionShape()->getAabb(o->getWorldTransform(), n.shapeMin, n.shapeMax);
        out->push_back(n);
        return true;
    }
};

class Mover {
public:
    Mover(Simulation& sim, CharacterController& cc, float radius, float halfHeight,
          std::vector<Near>& near, std::vector<Touch>& touches)
        : sim_(sim),
          cc_(cc),
          radius_(radius),
          halfHeight_(halfHeight),
          skin_(std::max(cc.skinWidth, 0.0f)),
          walkableCos_(std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)))),
          sweepShape_(radius + skin_, 2 * (halfHeight - radius)),
          extent_(sweepShape_.getRadius(), sweepShape_.getRadius() + sweepShape_.getHalfHeight(),
                  sweepShape_.getRadius()),
          near_(near),
          touches_(touches) {}

    // Gathers what blocks the controller within `reach` of the capsule centred at `center`.
    void gatherNear(Vec3 center, float reach) {
        near_.clear();
        const btVector3 c = toBt(center);
        const btVector3 margin = extent_ + btVector3(reach, reach, reach);
        GatherNear cb;
        cb.cc = &cc_;
        cb.sim = &sim_;
        cb.out = &near_;
        sim_.world().getBroadphase()->aabbTest(c - margin, c + margin, cb);
    }

    struct Result {
        Vec3 center{0};
        unsigned flags = None;
        bool supported = false;  // the down pass ended on walkable ground or a step edge
    };

    Result run(Vec3 start, Vec3 motion, bool withStep) {
        Result r;
        touches_.clear();  // what the last run met is what the move reports
        r.center = start;
        base_ = start.y - halfHeight_ - skin_;
        travelled_ = 0;
        const Vec3 horizontal{motion.x, 0, motion.z};
        const float rise = std::max(motion.y, 0.0f);
        const float fall = std::max(-motion.y, 0.0f);
        const float step = withStep ? std::max(cc_.stepOffset, 0.0f) : 0.0f;
        if (rise + step > 0) slide(r, Vec3{0, rise + step, 0}, Pass::Up);
        const float raisedBy = std::max(0.0f, r.center.y - start.y - rise);
        if (glm::dot(horizontal, horizontal) > 0) slide(r, horizontal, Pass::Side);
        const float down = std::min(raisedBy, step) + fall;
        if (down > 0) slide(r, Vec3{0, -down, 0}, Pass::Down);
        return r;
    }

    // Pushes the capsule out of anything that has come within its skin (a spawn point on the
    // ground, an obstacle that moved into it), so every move starts clear.
    // The near blockers must have been gathered around `center`; a push gathers them again
    // around where it ends (`reach` as for gatherNear).
    Vec3 recover(Vec3 center, float reach) {
        for (int iteration = 0; iteration < 4; ++iteration) {
            btCollisionObject probe;
            probe.setCollisionShape(&sweepShape_);
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
            btVector3 probeMin, probeMax;
            sweepShape_.getAabb(probe.getWorldTransform(), probeMin, probeMax);
            struct Deepest : btCollisionWorld::ContactResultCallback {
                const btCollisionObject* probe = nullptr;
                float depth = 0;
                Vec3 normal{0};
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                         int, int, const btCollisionObjectWrapper*, int,
                                         int) override {
                    if (cp.getDistance() < -depth) {
                        depth = -cp.getDistance();
                        const float sign = w0->getCollisionObject() == probe ? 1.0f : -1.0f;
                        normal = toVec3(cp.m_normalWorldOnB) * sign;
                    }
                    return 0;
                }
            } cb;
            cb.probe = &probe;
            for (const Near& n : near_) {
                if (!boxesMeet(probeMin, probeMax, n.treeMin, n.treeMax)) continue;
                // Shapes whose boxes are apart are apart: nothing to push out of.
                if (!boxesMeet(probeMin, probeMax, n.shapeMin, n.shapeMax)) continue;
                sim_.world().contactPairTest(&probe, n.object, cb);
            }
            if (cb.depth < 1e-4f || cb.normal == Vec3{0}) break;
            center += cb.normal * (cb.depth + kContactOffset);
            gatherNear(center, reach);
        }
        return center;
    }

private:
    // Bullet's convex sweep, over the near blockers: each whose tree box meets the box the sweep
    // passes through, in the tree's order, until a hit at the very start.
    Sweep sweep(Vec3 from, Vec3 to) const {
        ControllerSweepCallback cb;
        cb.cc = &cc_;
        cb.sim = &sim_;
        cb.direction = math::normalizedOrZero(to - from);
        const btTransform a(btQuaternion::getIdentity(), toBt(from));
        const btTransform b(btQuaternion::getIdentity(), toBt(to));
        btVector3 lo = a.getOrigin(), hi = a.getOrigin();
        lo.setMin(b.getOrigin());
        hi.setMax(b.getOrigin());
        lo -= extent_;
        hi += extent_;
        // Straight up, away from everything wholly below the lower sphere's centre (with room to
        // spare, so the contact normal Bullet finds there surely points up).
        const bool up = from.x == to.x && from.z == to.z && to.y > from.y;
        const float below = from.y - sweepShape_.getHalfHeight() - 0.5f * sweepShape_.getRadius();
        for (const Near& n : near_) {
            if (cb.m_closestHitFraction == 0) break;
            if (!boxesMeet(lo, hi, n.treeMin, n.treeMax)) continue;
            if (up && n.shapeMax.y() <= below && n.object->getCollisionShape()->isConvex())
                continue;
            btCollisionWorld::objectQuerySingle(&sweepShape_, a, b, n.object,
                                                n.object->getCollisionShape(),
                                                n.object->getWorldTransform(), cb, 0);
        }
        return cb.result;
    }

    // A steep contact under the capsule is an edge to stand on if just past it, inwards, there is
    // walkable ground at about the contact's height (a step's top), not more of a steep slope.
    bool isEdge(const Sweep& hit) const {
        Vec3 inward{-hit.normal.x, 0, -hit.normal.z};
        inward = math::normalizedOrZero(inward);
        if (inward == Vec3{0}) return false;
        const Vec3 at = hit.point + inward * kEdgeProbeInset;
        const btVector3 from = toBt(at + Vec3{0, kEdgeProbeRise, 0});
        const btVector3 to = toBt(at - Vec3{0, kEdgeProbeDrop, 0});
        RayDownCallback cb(cc_, sim_, from, to);
        sim_.world().rayTest(from, to, cb);
        return cb.hasHit() && cb.m_hitNormalWorld.normalized().y() >= walkableCos_;
    }

    void note(Result& r, const Sweep& hit, Vec3 direction) {
        const float bottom = r.center.y - (halfHeight_ - radius_);
        const float top = r.center.y + (halfHeight_ - radius_);
        if (hit.point.y < bottom - 1e-4f)
            r.flags |= Below;
        else if (hit.point.y > top + 1e-4f)
            r.flags |= Above;
        else
            r.flags |= Sides;
        touches_.push_back(
            Touch{hit.object, hit.child, hit.point, hit.normal, direction, travelled_});
    }

    void slide(Result& r, Vec3 motion, Pass pass) {
        const Vec3 requested = math::normalizedOrZero(motion);
        Vec3 remaining = motion;
        if (pass == Pass::Down) r.supported = false;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float length = glm::length(remaining);
            if (length < 1e-6f) return;
            const Vec3 dir = remaining / length;
            const Sweep hit = sweep(r.center, r.center + remaining);
            if (!hit.hit) {
                r.center += remaining;
                travelled_ += length;
                return;
            }
            // Stop short so that the gap along the normal is about kContactOffset.
            const float facing = std::max(-glm::dot(dir, hit.normal), 0.1f);
            const float advance =
                std::clamp(hit.fraction * length - kContactOffset / facing, 0.0f, length);
            r.center += dir * advance;
            travelled_ += advance;
            note(r, hit, dir);
            Vec3 rest = dir * (length - advance);
            const Vec3 n = hit.normal;
            switch (pass) {
                case Pass::Up:
                    return;
                case Pass::Side: {
                    const bool nearFeet = hit.point.y - base_ <= cc_.stepOffset + 1e-4f;
                    if (n.y >= walkableCos_ && nearFeet) {
                        rest -= n * glm::dot(rest, n);  // walk up the slope
                    } else {
                        // A wall, or a slope too steep to climb: slide along it horizontally.
                        const Vec3 wall = math::normalizedOrZero(Vec3{n.x, 0, n.z});
                        const Vec3 plane = wall == Vec3{0} ? n : wall;
                        rest -= plane * glm::dot(rest, plane);
                    }
                    break;
                }
                case Pass::Down:
                    // Support is what lies within the step offset of where the move started:
                    // a raised attempt must not settle on the edge of a step too high to climb.
                    if (hit.point.y - base_ <= std::max(cc_.stepOffset, 0.0f) + 1e-4f &&
                        (n.y >= walkableCos_ || isEdge(hit))) {
                        r.supported = true;
                        return;
                    }
                    if (n.y <= 0) return;
                    rest -= n * glm::dot(rest, n);  // slide down the steep slope
                    break;
            }
            if (glm::dot(rest, requested) <= 1e-6f) return;  // never back against the motion
            remaining = rest;
        }
    }

    Simulation& sim_;
    CharacterController& cc_;
    float radius_, halfHeight_, skin_, walkableCos_;
    btCapsuleShape sweepShape_;
    btVector3 extent_;             // half size of the sweep capsule's box
    std::vector<Near>& near_;      // what blocks the controller within the move's reach
    float base_ = 0;               // ground level under the capsule at the start of the move
    float travelled_ = 0;          // distance moved so far in this move
    std::vector<Touch>& touches_;  // met by the latest run, in order
};

}  // namespace

unsigned Simulation::moveController(CharacterController& cc, Vec3 motion) {
    ColliderBackend& be = cc.backend();
    Transform& t = cc.transform();
    const Vec3 feetBefore = t.position();
    const float frame = cc.world().time().deltaTime;

    const float radius = std::max(cc.radius, 0.001f);
    const float halfHeight = std::max(cc.height * 0.5f, radius);
    const Vec3 centerOffset = t.rotation() * cc.center;
    const ScratchLease lease;
    MoveScratch& scratch = *lease;
    Mover mover(*this, cc, radius, halfHeight, scratch.near, scratch.touches);

    const bool wasGrounded = (cc.flags_ & Below) != 0;
    const bool canStep = wasGrounded && cc.stepOffset > 0 && (motion.x != 0 || motion.z != 0);
    // Every pass's path is no longer than its motion, so no capsule centre of the move lies
    // further from the start than all of them together (the step up and back down included).
    const float step = canStep ? cc.stepOffset : 0.0f;
    const float reach = glm::length(Vec3{motion.x, 0, motion.z}) + std::abs(motion.y) + 2 * step +
                        2 * kContactOffset;
    mover.gatherNear(feetBefore + centerOffset, reach);
    const Vec3 start = mover.recover(feetBefore + centerOffset, reach);
    Mover::Result result = mover.run(start, motion, canStep);
    if (canStep && !result.supported && result.center.y > start.y + motion.y + 1e-4f)
        result = mover.run(start, motion, false);  // the step only lifted us up a steep slope

    t.setPosition(result.center - centerOffset);
    if (be.object) {
        placeStandalone(cc);
        world_->updateSingleAabb(be.object.get());
    }
    cc.flags_ = result.flags;
    cc.velocity_ = frame > 0 ? (t.position() - feetBefore) / frame : Vec3{0};

    // Hit reports: one per touched collider, in the order they were met.
    std::vector<ControllerColliderHit>& hits = scratch.hits;
    std::vector<const Collider*>& seen = scratch.seen;
    for (const Touch& touch : scratch.touches) {
        Collider* c = colliderOf(touch.object, touch.child);
        if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = c;
        hit.rigidbody = c->backend().body;
        hit.point = touch.point;
        hit.normal = touch.normal;
        hit.moveDirection = touch.direction;
        hit.moveLength = touch.travelled;
        hits.push_back(hit);
    }
    if (!hits.empty()) {
        std::vector<ContactReceivers::Found>& receivers = scratch.receivers;
        be.receivers.appendTo(cc.gameObject(), receivers);
        cc.moving_ = true;
        for (const ControllerColliderHit& hit : hits) {
            if (!hit.collider || !cc.alive()) continue;
            for (const auto& found : receivers) {
                Component* receiver = found.component.get();
                if (!receiver || !receiver->gameObject().activeInHierarchy() || !hit.collider)
                    continue;
                cc.world().safeCall(*receiver, "OnControllerColliderHit",
                                    [&] { found.kind->OnControllerColliderHit(hit); });
            }
        }
        cc.moving_ = false;
    }
    return cc.flags_;
}

}  // namespace engine::physics::detail
