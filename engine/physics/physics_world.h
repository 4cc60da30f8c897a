#pragma once
// The physics system: world.addSystem<PhysicsWorld>(), then world.system<PhysicsWorld>().
//
// Each fixed step (0.02 s of scaled time) it picks up moved static colliders, kinematic bodies
// and teleported dynamic bodies from their transforms, simulates, writes dynamic bodies' poses to
// their transforms, and then dispatches the step's trigger and collision enter/stay/exit
// callbacks to ContactReceivers (never from inside the physics engine).
//
// Components that woke before the system was added join it at its first step.
//
// Layers: two layers collide unless ignoreLayerCollision(a, b) was called; queries filter by a
// mask of the colliders' object layers. Queries see only colliders that take part (active and
// enabled) and report only real overlaps (touching or penetrating).
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/physics/types.h"

namespace engine::physics {

namespace detail {
class Simulation;
}

class PhysicsWorld : public engine::System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;  // what QueryTriggerInteraction::UseGlobal means

    // Whether any collider on a layer in `mask` overlaps the sphere.
    bool checkSphere(Vec3 center, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Every such collider, each once, in no particular order.
    std::vector<Collider*> overlapSphere(
        Vec3 center, float radius, LayerMask mask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // The same into `out` (cleared first), for a caller that keeps the list between searches.
    void overlapSphere(std::vector<Collider*>& out, Vec3 center, float radius,
                       LayerMask mask = kAllLayers,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // The nearest hit along the ray within maxDistance (direction need not be normalised).
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                 RaycastHit* hit = nullptr,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // The nearest hit of a sphere swept along the ray; colliders that already overlap the sphere
    // at the origin are not reported.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                    RaycastHit* hit = nullptr,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    bool layersCollide(int a, int b) const { return !getIgnoreLayerCollision(a, b); }

    // Picks up transform changes of static colliders and kinematic bodies now instead of at the
    // next step (queries between steps otherwise see the poses of the last step).
    void syncTransforms();

    // Counts of what is in the simulation (tests, diagnostics).
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    std::size_t jointCount() const;

    void fixedStep(World& world, float stepSeconds) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::FixedStep),
                engine::systemOrder::kPhysics};
    }

    detail::Simulation& simulation() const { return *simulation_; }

private:
    std::unique_ptr<detail::Simulation> simulation_;
    bool adopted_ = false;
};

}  // namespace engine::physics
