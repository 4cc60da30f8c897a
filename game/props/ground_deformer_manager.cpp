/*
 * Two lists drive the work: _active, which Register and Unregister edit and Update ticks, and
 * _proximitySet, the result of the latest completed search. A search gathers its hits in _found,
 * compares them with _proximitySet to tell which patches the player has left, then swaps the two.
 * Update searches before it ticks, so a patch found in a frame can be ticked in that same frame.
 */
#include "game/props/ground_deformer_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/props/ground_deformer.h"

namespace game {
namespace {

constexpr float kMinimum = 0.01f;

bool holds(const std::vector<engine::Ref<GroundDeformer>>& list, const GroundDeformer* d) {
    const engine::ObjectId id = d->id();
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.id() == id; });
}

}  // namespace

GroundDeformerManager& GroundDeformerManager::CreateIfMissing(engine::World& world) {
    if (GroundDeformerManager* existing = Instance(world)) return *existing;
    return world.createObject(ObjectName).addComponent<GroundDeformerManager>();
}

// A manager that cannot claim the single instance takes its whole object with it, not just this
// component.
void GroundDeformerManager::Awake() {
    if (!claimInstance()) world().destroy(gameObject());
}

void GroundDeformerManager::Register(GroundDeformer* d) {
    if (!d || !d->alive() || holds(_active, d)) return;
    _active.emplace_back(d);
}

void GroundDeformerManager::Unregister(GroundDeformer* d) {
    if (!d) return;
    const engine::ObjectId id = d->id();
    const auto at =
        std::find_if(_active.begin(), _active.end(), [&](const auto& r) { return r.id() == id; });
    if (at != _active.end()) _active.erase(at);
}

bool GroundDeformerManager::IsActive(const GroundDeformer* d) const {
    return d && holds(_active, d);
}

void GroundDeformerManager::EnsurePlayerTransform() {
    if (_playerTransform) return;
    if (auto* ragdoll = world().findObjectOfType<PlayerHurdleExplosionRagdoll>())
        _playerTransform = &ragdoll->transform();
    else if (engine::GameObject* tagged = world().findWithTag("Player"))
        _playerTransform = &tagged->transform();
}

void GroundDeformerManager::Update() {
    const float deltaTime = world().time().deltaTime;
    _searchTimer -= deltaTime;
    if (_searchTimer <= 0) {
        // The timer restarts from the full interval and drops the overshoot, so a long frame
        // causes one search, not several. At 0.1 s and 0.03 s frames, the next search comes on the
        // fourth frame, after 0.12 s.
        _searchTimer = std::max(searchInterval, kMinimum);
        SearchAroundPlayer();
    }
    // Last to first, because erasing index i shifts only entries that were already visited.
    for (std::size_t i = _active.size(); i-- > 0;) {
        // A tick that removes more than one entry can leave i past the end.
        if (i >= _active.size()) continue;
        GroundDeformer* d = _active[i].get();
        if (!d) {
            _active.erase(_active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        d->Tick(deltaTime);  // may unregister itself, which removes it at index i
    }
}

void GroundDeformerManager::SearchAroundPlayer() {
    EnsurePlayerTransform();
    if (!_playerTransform) return;  // the patches keep their proximity flags
    const auto* physics = world().system<engine::physics::PhysicsWorld>();
    if (!physics) return;
    const engine::Vec3 player = _playerTransform->position();
    _found.clear();
    physics->overlapSphere(_overlaps, player, std::max(playerSearchRadius, kMinimum));
    for (engine::physics::Collider* collider : _overlaps) {
        auto* patch = collider->gameObject().getComponentInParent<GroundDeformer>();
        if (!patch) continue;
        // A patch with several colliders in the sphere gets one call per collider, and the last
        // one's point is handed over last.
        patch->SetPlayerProximityContact(collider->closestPoint(player));
        Register(patch);
        if (!holds(_found, patch)) _found.emplace_back(patch);
    }
    // A patch destroyed since the last search resolves to null and is skipped.
    for (const engine::Ref<GroundDeformer>& previous : _proximitySet)
        if (GroundDeformer* patch = previous.get(); patch && !holds(_found, patch))
            patch->ClearPlayerProximityContact();
    std::swap(_proximitySet, _found);
}

}  // namespace game
