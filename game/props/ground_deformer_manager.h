#pragma once
// The scene's one ground-patch manager: every searchInterval it looks for soft patches around
// the player with one sphere query and hands each found patch the player's nearest point on it;
// every frame it ticks the patches that are in contact or still springing back (settled patches
// cost nothing). The first patch to wake creates it when the scene has none.
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/single_instance.h"
#include "engine/core/transform.h"

namespace engine::physics {
class Collider;
}

namespace game {

class GroundDeformer;

class GroundDeformerManager : public engine::Component,
                              public engine::SingleInstance<GroundDeformerManager> {
public:
    static constexpr const char* ObjectName = "GroundDeformerManager";

    // Player Proximity Search
    float playerSearchRadius = 3;  // values below 0.01 count as 0.01
    float searchInterval = 0.1f;   // seconds; values below 0.01 count as 0.01

    // The world's manager, made on a new object named ObjectName when there is none.
    static GroundDeformerManager& CreateIfMissing(engine::World& world);

    // Adds the patch to the ticked list unless it is absent or already there.
    void Register(GroundDeformer* d);
    void Unregister(GroundDeformer* d);
    // Finds the player's root (the knock-out component's object, else the object tagged
    // "Player") when none is kept or the kept one was destroyed.
    void EnsurePlayerTransform();

    void Awake() override;
    void Update() override;

    std::size_t ActiveCount() const { return _active.size(); }
    bool IsActive(const GroundDeformer* d) const;
    engine::Transform* PlayerTransform() const { return _playerTransform.get(); }

private:
    void SearchAroundPlayer();

    std::vector<engine::Ref<GroundDeformer>> _active;  // ticked last to first
    float _searchTimer = 0;
    engine::Ref<engine::Transform> _playerTransform;
    std::vector<engine::Ref<GroundDeformer>> _proximitySet;
    std::vector<engine::Ref<GroundDeformer>> _found;  // the search's new set, storage reused
    std::vector<engine::physics::Collider*> _overlaps;  // the search's hits, storage reused
};

}  // namespace game
