#pragma once
// A hurdle that slides from where it starts to `target`, vanishes there (collider and renderer
// off) for `delay` seconds, shows again at its start for one frame and slides again, forever.
// The target is read every frame, so it may move. Knocking the character out is the business of
// what else the hurdle carries (a HurdleExplosionTrigger, or the "Hurdle" tag on its collider).
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace game {

class ButterHurdleMovement : public engine::Component {
public:
    // Within this distance of the target the hurdle counts as arrived.
    static constexpr float ArrivalDistance = 0.1f;

    engine::Ref<engine::Transform> target;  // unset: the hurdle stays where it is
    engine::Ref<engine::physics::BoxCollider> _boxCollider;
    engine::Ref<engine::render::MeshRenderer> _meshRenderer;
    float delay = 0;  // seconds away after arriving
    float speed = 5;  // metres per second

    engine::Vec3 startPosition{0};  // world position on its first frame

    void Start() override;

private:
    engine::Routine Move();
    void SetShown(bool shown);
};

}  // namespace game
