// Contacts of a step: gathered once Bullet is done, compared with the previous step's, and handed
// to the ContactReceivers as enter/stay/exit.
#include <algorithm>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/shape_overlap.h"
#include "engine/physics/detail/simulation.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::detail {

namespace {

// Resting bodies hover around zero distance; a little slack keeps a resting contact from
// flickering between enter and exit.
constexpr float kCollisionSlop = 0.01f;
// The controller keeps a tiny gap beyond its skin; anything this close to the skin touches it.
constexpr float kControllerSlop = 0.01f;

// The compound child a wrapper belongs to (its index under the top-level object), or -1.
int childIndexOf(const btCollisionObjectWrapper* w) {
    while (w->m_parent && w->m_parent->m_parent) w = w->m_parent;
    // The loop above stops one level below the top wrapper, so nested shapes report the top-level
    // compound's child. With a chain of top, child 2 and nested part 5, it climbs from 5 to 2 and
    // returns 2. A wrapper without a parent is the whole object and gives -1.
    return w->m_parent ? w->m_index : -1;
}

// Files one touch under the pair's key, so several points between the same two colliders gather in
// one record. The caller passes the normal pointing towards `self`; which collider becomes `a`
// depends on the key alone, so calling with the two swapped fills the same record consistently.
void addPoint(ContactBook& book, Collider& self, Collider& other, const ContactPoint& towardsSelf) {
    const PairKey key = pairKey(self, other);
    ContactRecord& rec = book.at(key);
    // A null `a` marks a record that `at` has just handed out; later points of the pair leave the
    // sides as they are.
    if (!rec.a) {
        const bool selfFirst = keyOf(self) == key.first;
        rec.a = selfFirst ? &self : &other;
        rec.b = selfFirst ? &other : &self;
    }
    ContactPoint p = towardsSelf;
    if (rec.a.get() != &self) p.normal = -p.normal;  // record normals point from b towards a
    rec.points.push_back(p);
}

// Collects the touching parts of other objects around a probe object. `accept(object)` filters
// the candidates; `found(collider, point)` gets each touch, its normal towards the probe.
template <class Accept, class Found>
struct ProbeContacts : btCollisionWorld::ContactResultCallback {
    ProbeContacts(const btCollisionObject* p, float slop, Accept a, Found f)
        : probe(p), maxDistance(slop), accept(std::move(a)), found(std::move(f)) {}
    const btCollisionObject* probe;
    float maxDistance;
    Accept accept;
    Found found;

    // Replaces Bullet's group and mask filter. The user pointer is tested before `accept` runs,
    // because the filter of gatherControllerContacts casts it to a Component and uses it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe && o->getUserPointer() && accept(o);
    }
    // Runs once per contact point, so `found` can get the same collider several times and has to
    // cope with repeats: addPoint appends each point, while the trigger pass notes the pair just
    // once.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > maxDistance) return 0;
        // The probe can arrive as either object, so it is recognised by address. If it is the
        // second one, a normal of (0, 1, 0) is turned to (0, -1, 0) to point towards it.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        // Bullet's normal points from the second object towards the first.
        const Vec3 n = toVec3(cp.m_normalWorldOnB) * (probeFirst ? 1.0f : -1.0f);
        // The object passed the filter as a whole, but the part that was touched may map to no
        // collider or to one that takes no part, so it is checked again here.
        Collider* c = Simulation::colliderOf(other->getCollisionObject(), childIndexOf(other));
        if (!c || !Simulation::takesPart(c)) return 0;
        found(*c, ContactPoint{toVec3((cp.m_positionWorldOnA + cp.m_positionWorldOnB) * 0.5f), n,
                               cp.getDistance()});
        return 0;
    }
};

// Lists the receivers on the collider's object, then those on its body's object. When both are the
// same object the second step is skipped, or each receiver would be called twice.
void receiversOf(const Collider& collider, std::vector<ContactReceivers::Found>& out) {
    out.clear();
    const ColliderBackend& be = collider.backend();
    be.receivers.appendTo(collider.gameObject(), out);
    if (const Rigidbody* body = be.body; body && &body->gameObject() != &collider.gameObject())
        be.bodyReceivers.appendTo(body->gameObject(), out);
}

// Calls every receiver of `self` that is still there. The list is complete before the first call,
// and its handles are looked up again before each one, because an earlier receiver may have
// destroyed or deactivated a later one.
template <class Call>
void deliver(World& world, const Collider& self, std::vector<ContactReceivers::Found>& receivers,
             const char* what, Call&& call) {
    receiversOf(self, receivers);
    for (const auto& found : receivers) {
        Component* c = found.component.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        world.safeCall(*c, what, [&] { call(*found.kind); });
    }
}

}  // namespace

// Returns the pair's record, making it if needed. An existing one keeps its points; a new one,
// whether freshly built or taken from `spare`, has null sides and no points, which is what
// addPoint and the trigger pass rely on to detect it. Reused nodes save allocating the node and
// usually the point list too.
ContactRecord& ContactBook::at(const PairKey& key) {
    if (const auto found = records.find(key); found != records.end()) return found->second;
    if (!spare || spare->empty()) return records[key];
    Records::node_type node = std::move(spare->back());
    spare->pop_back();
    // A map key can be changed only while its node is outside the map. The insert below cannot
    // meet a duplicate, since the lookup at the top found none.
    node.key() = key;
    ContactRecord& rec = node.mapped();
    rec.a = nullptr;
    rec.b = nullptr;
    rec.points.clear();
    return records.insert(std::move(node)).position->second;
}

// Empties the book, moving its nodes to `spare` when there is one. Old points stay in the idle
// nodes until `at` clears them, so their storage is kept.
void ContactBook::recycle() {
    if (!spare) {
        records.clear();
        return;
    }
    while (!records.empty()) {
        Records::node_type node = records.extract(records.begin());
        node.mapped().a = nullptr;  // no handles kept while idle
        node.mapped().b = nullptr;
        spare->push_back(std::move(node));
    }
}

// For a body this reads the velocity stored before the step, as the current one may already be
// changed by the collision being reported. Null and colliders without a body count as standing
// still.
Vec3 Simulation::velocityOf(const Collider* collider) const {
    if (!collider) return Vec3{0};
    if (collider->isCharacterController())
        return static_cast<const CharacterController*>(collider)->velocity();
    if (const Rigidbody* b = collider->backend().body) return b->backend().velocityBeforeStep;
    return Vec3{0};
}

void Simulation::gatherControllerContacts(CharacterController& controller,
                                          ContactBook& collisions) const {
    const ColliderBackend& be = controller.backend();
    // The controller's shape must be a capsule, as the cast is unchecked. getHalfHeight is half of
    // the cylindrical part while the constructor wants its full length, hence the doubling: radius
    // 0.5, half height 0.5 and skin 0.08 give a capsule of radius 0.58 and length 1. A negative
    // skin counts as 0.
    const auto* capsule = static_cast<const btCapsuleShape*>(be.shape.get());
    // The capsule grown by the skin: what the controller keeps its distance from.
    btCapsuleShape skin(capsule->getRadius() + std::max(controller.skinWidth, 0.0f),
                        2 * capsule->getHalfHeight());
    // A temporary object that is never added to the world. The controller's own object is still in
    // there at the same place, so the filter has to leave it out explicitly.
    btCollisionObject probe;
    probe.setCollisionShape(&skin);
    probe.setWorldTransform(be.object->getWorldTransform());
    const int layer = controller.gameObject().layer();
    ProbeContacts cb(
        &probe, kControllerSlop,
        [&](const btCollisionObject* o) {
            return o != be.object.get() && !controllerIgnores(controller, o) &&
                   !isTriggerObject(o) && takesPart(static_cast<Component*>(o->getUserPointer())) &&
                   layersCollide(layer, layerOf(o));
        },
        [&](Collider& other, const ContactPoint& p) {
            if (&other == &controller) return;
            addPoint(collisions, controller, other, p);
        });
    world_->contactTest(&probe, cb);
}

// Fills both books with the pairs touching now, without calling any receiver. Collision records
// carry points; trigger records hold just the two sides.
void Simulation::gatherContacts(ContactBook& collisions, ContactBook& triggers) const {
    // Bodies: the manifolds Bullet kept during the step.
    btDispatcher& dispatcher = *world_->getDispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!a->getUserPointer() || !b->getUserPointer()) continue;
        if (isControllerObject(a) || isControllerObject(b)) continue;  // gathered below
        if (!wantsNarrowphase(a, b)) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Manifolds also keep points that are slightly apart. A gap of 0.004 still counts as
            // touching, 0.02 does not, and penetration is negative and so passes.
            if (p.getDistance() > kCollisionSlop) continue;
            // Colliders are looked up for each point, not for each manifold: the points of one
            // compound body can belong to different parts, each forming its own pair with its own
            // layer.
            Collider* ca = colliderOf(a, p.m_index0);
            Collider* cb = colliderOf(b, p.m_index1);
            if (!ca || !cb || !takesPart(ca) || !takesPart(cb)) continue;
            if (!layersCollide(ca->gameObject().layer(), cb->gameObject().layer())) continue;
            addPoint(collisions, *ca, *cb,
                     ContactPoint{toVec3((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f),
                                  toVec3(p.m_normalWorldOnB), p.getDistance()});
        }
    }

    // Controllers: whatever lies within their skin.
    for (Collider* c : colliders_) {
        if (!c->isCharacterController()) continue;
        auto* cc = static_cast<CharacterController*>(c);
        // When two controllers touch, both probes may add points to the same record; addPoint
        // turns the normals to one direction.
        if (cc->backend().object && takesPart(cc)) gatherControllerContacts(*cc, collisions);
    }

    // Triggers: the pairs their ghost objects keep, confirmed by a real overlap test.
    for (Collider* t : colliders_) {
        const ColliderBackend& tb = t->backend();
        if (!tb.trigger || !tb.object || !takesPart(t)) continue;
        btGhostObject* ghost = btGhostObject::upcast(tb.object.get());
        if (!ghost) continue;
        for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
            const btCollisionObject* o = ghost->getOverlappingObject(i);
            if (!o->getUserPointer()) continue;
            const auto* owner = static_cast<Component*>(o->getUserPointer());
            if (!takesPart(owner)) continue;
            // Two triggers can see each other from both ghosts, and the one with the smaller key
            // handles the pair. With keys 3 and 8, the turn of 8 skips it because 3 < 8, and the
            // turn of 3 goes on.
            if (isTriggerObject(o) && keyOf(*colliderOf(o, -1)) < keyOf(*t)) continue;  // once
            if (!movesByItself(ghost) && !movesByItself(o)) continue;
            if (isControllerObject(o) &&
                controllerIgnores(*static_cast<const CharacterController*>(colliderOf(o, -1)),
                                  ghost))
                continue;
            // A first check on the object's owner; `note` repeats it for the part actually
            // overlapped, which may be on another layer.
            if (!layersCollide(t->gameObject().layer(), owner->gameObject().layer())) continue;
            auto note = [&](Collider& other) {
                if (!takesPart(&other) ||
                    !layersCollide(t->gameObject().layer(), other.gameObject().layer()))
                    return;
                const PairKey key = pairKey(*t, other);
                ContactRecord& rec = triggers.at(key);
                if (!rec.a) {
                    const bool tFirst = keyOf(*t) == key.first;
                    rec.a = tFirst ? t : &other;
                    rec.b = tFirst ? &other : t;
                }
            };
            // A pair only means the boxes meet: count real overlaps (no slop). Most pairs are
            // told apart without Bullet's pair test (shape_overlap.h).
            overlapping_.clear();
            // True means the question is settled, even with an empty list, which notes nothing.
            // False falls through to Bullet's pair test.
            if (quickOverlaps(*ghost, *o, overlapping_)) {
                for (int part : overlapping_)
                    if (Collider* other = colliderOf(o, part)) note(*other);
                continue;
            }
            ProbeContacts cb(
                ghost, 0, [](const btCollisionObject*) { return true; },
                [&](Collider& other, const ContactPoint&) { note(other); });
            world_->contactPairTest(ghost, const_cast<btCollisionObject*>(o), cb);
        }
    }
}

// Compares the new books with the kept ones by key, then reports all collisions before any
// trigger. If the last step had pairs A and B and this one has B and C, B stays, C enters and A
// exits, with exits queued last.
void Simulation::dispatchContacts(World& world, ContactBook& collisions, ContactBook& triggers) {
    using Phase = ContactEvent::Phase;
    collisionEvents_.clear();
    triggerEvents_.clear();
    for (const auto& [key, rec] : collisions.records)
        collisionEvents_.push_back(
            {collisions_.records.contains(key) ? Phase::Stay : Phase::Enter, &rec});
    for (const auto& [key, rec] : collisions_.records)
        if (!collisions.records.contains(key)) collisionEvents_.push_back({Phase::Exit, &rec});
    // Triggers have no stay callback, so a pair present in both books queues nothing.
    for (const auto& [key, rec] : triggers.records)
        if (!triggers_.records.contains(key)) triggerEvents_.push_back({Phase::Enter, &rec});
    for (const auto& [key, rec] : triggers_.records)
        if (!triggers.records.contains(key)) triggerEvents_.push_back({Phase::Exit, &rec});
    // The books are up to date before any callback runs, so callbacks may change anything. The
    // ended pairs stay readable in the swapped-out books until every callback ran.
    std::swap(collisions_.records, collisions.records);
    // Swapping the maps leaves their elements at the same addresses, so the record pointers held
    // by the queued events remain valid.
    std::swap(triggers_.records, triggers.records);

    // Every call refills the one shared `collision_`, so a receiver that needs the data after its
    // callback must copy it. Points are copied from the record each time, so flipping normals for
    // one side never affects the other.
    auto fillCollision = [&](const Collider& self, const Collider& other,
                             const std::vector<ContactPoint>& points, float sign) {
        Collision& c = collision_;
        c.collider = const_cast<Collider*>(&other);
        c.rigidbody = other.backend().body;
        c.gameObject = &other.gameObject();
        // Velocity of the other side as seen from `self`: a box falling at (0, -5, 0) onto a still
        // floor gets (0, 5, 0), and the floor gets (0, -5, 0).
        c.relativeVelocity = velocityOf(&other) - velocityOf(&self);
        c.contacts.assign(points.begin(), points.end());
        for (ContactPoint& p : c.contacts) p.normal *= sign;
        return std::cref(c);
    };
    for (const ContactEvent& e : collisionEvents_) {
        for (int side = 0; side < 2; ++side) {
            // The handles are read again for each side, since callbacks on the first side may have
            // destroyed either collider.
            Collider* self = side == 0 ? e.record->a.get() : e.record->b.get();
            Collider* other = side == 0 ? e.record->b.get() : e.record->a.get();
            if (!self || !other) break;  // one side is gone: nothing to tell about it
            const Collision& c =
                fillCollision(*self, *other, e.record->points, side == 0 ? 1.0f : -1.0f);
            switch (e.phase) {
                case Phase::Enter:
                    deliver(world, *self, receivers_, "OnCollisionEnter",
                            [&](ContactReceiver& r) { r.OnCollisionEnter(c); });
                    break;
                case Phase::Stay:
                    deliver(world, *self, receivers_, "OnCollisionStay",
                            [&](ContactReceiver& r) { r.OnCollisionStay(c); });
                    break;
                case Phase::Exit:
                    deliver(world, *self, receivers_, "OnCollisionExit",
                            [&](ContactReceiver& r) { r.OnCollisionExit(c); });
                    break;
            }
        }
    }
    for (const ContactEvent& e : triggerEvents_) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.record->a.get() : e.record->b.get();
            Collider* other = side == 0 ? e.record->b.get() : e.record->a.get();
            if (!self || !other) break;
            if (e.phase == Phase::Enter)
                deliver(world, *self, receivers_, "OnTriggerEnter", [&](ContactReceiver& r) {
                    // Checked for each receiver, because an earlier one in the same delivery may
                    // have destroyed the other collider.
                    if (other->alive()) r.OnTriggerEnter(*other);
                });
            else
                deliver(world, *self, receivers_, "OnTriggerExit", [&](ContactReceiver& r) {
                    if (other->alive()) r.OnTriggerExit(*other);
                });
        }
    }
    // The events point into the books, so they are dropped before the books are recycled.
    collisionEvents_.clear();
    triggerEvents_.clear();
    receivers_.clear();
    // Moving the contact list through the fresh value keeps its storage for the next step while
    // the other fields are reset.
    collision_ = Collision{.contacts = std::move(collision_.contacts)};  // keeps no handles
    collision_.contacts.clear();
    // After the swap these hold the previous step's records, which exit events read, so they can
    // be recycled only once all callbacks are done.
    collisions.recycle();
    triggers.recycle();
}

}  // namespace engine::physics::detail
