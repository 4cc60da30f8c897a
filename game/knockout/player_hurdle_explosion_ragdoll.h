#pragma once
// The knock-out and the respawn of the player character, on its root object.
//
// Touching a hurdle (a trigger or collider tagged hurdleTag, or a HurdleExplosionTrigger) knocks
// the character out: its input, motor, animator, character controller and player input switch off,
// the animator lets go of the bones so the rig falls as a jointed ragdoll (pushed away from the
// hit, optionally), the camera target stays where it was and the main camera holds its pose. The
// progress manager then waits its respawn delay and calls ResetAfterRespawn: the bones are
// stilled, the character stands at the spawn point, the camera target glides back behind it and
// only then does control come back.
//
// A knock-out during the glide stops the glide and keeps the camera target's parent from before
// the first knock-out, so the next respawn glides back and re-attaches it as usual.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/types.h"

namespace engine {
namespace anim {
class Animator;
}
namespace input {
class PlayerInput;
}
namespace physics {
class CharacterController;
class Collider;
class Rigidbody;
}  // namespace physics
}  // namespace engine

namespace Pacekit {
class PacekitInputs;
class ThirdPersonController;
}  // namespace Pacekit

namespace game {

class PlayerHurdleExplosionRagdoll : public engine::Component,
                                     public engine::physics::ContactReceiver {
public:
    // After the camera brain, so the held pose is what gets drawn.
    static constexpr int kExecutionOrder = 1'000'001;

    // Trigger
    std::string hurdleTag = "Hurdle";
    // Character Components
    engine::Ref<engine::physics::CharacterController> characterController;
    engine::Ref<Pacekit::ThirdPersonController> thirdPersonController;
    engine::Ref<Pacekit::PacekitInputs> pacekitInputs;
    engine::Ref<engine::anim::Animator> animator;
    engine::Ref<engine::Transform> cameraTarget;
    bool freezeCameraTargetOnExplode = true;
    bool lockMainCameraOnExplode = true;
    engine::Ref<engine::input::PlayerInput> playerInput;
    // Ragdoll Parts
    std::vector<engine::Ref<engine::physics::Rigidbody>> ragdollRigidbodies;
    std::vector<engine::Ref<engine::physics::Collider>> ragdollColliders;
    // Respawn Camera
    float respawnCameraBlendDuration = 0.45f;
    bool forceForwardPitchOnRespawn = true;
    // Explosion: a push on every bone away from the hit, so a knock-out reads as one.
    float explosionForce = 9;
    float explosionRadius = 3;
    float upwardsModifier = 0.5f;
    engine::physics::ForceMode forceMode = engine::physics::ForceMode::Impulse;
    float randomTorque = 1.5f;  // largest random spin per axis, same force mode
    bool disableRagdollCollidersUntilExplode = true;

    bool HasExploded() const { return _exploded; }
    // Knocks the character out; true if this call did, false if it already was.
    bool TriggerExplosionAt(engine::Vec3 explosionOrigin);
    // Knocks the character out because of a hurdle collider (from the centre of its bounds).
    bool TriggerExplosionFromCollider(engine::physics::Collider* sourceCollider);
    // Stills the ragdoll, puts the character at the spawn point and glides the camera back;
    // control returns when the glide ends. A missing spawn point changes nothing.
    void ResetAfterRespawn(engine::Transform* spawnPoint);

    // Folds an angle in degrees into -180..180 (both ends kept as they are).
    static float NormalizeAngle(float angle);

    // Read-outs for the run's summary and tests.
    int KnockoutCount() const { return _knockoutCount; }
    int RespawnCount() const { return _respawnCount; }
    bool IsRestoringCamera() const { return static_cast<bool>(_cameraRespawnRoutine); }

    int executionOrder() const override { return kExecutionOrder; }
    void Awake() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;

private:
    void CacheCharacterReferences();
    void AutoCacheRagdollParts();
    void LockCurrentMainCameraPose();
    void FreezeCameraTarget();
    void DisableCharacterControllerMode();
    void ApplyExplosion(engine::Vec3 origin);
    void SetRagdollCollidersEnabled(bool enabled);
    void ResetRagdollPhysics();
    void EnableCharacterControllerMode();
    engine::Routine SmoothRestoreAfterRespawn(engine::Ref<engine::Transform> spawnPoint);

    bool _exploded = false;
    engine::Ref<engine::Transform> _cameraTargetOriginalParent;
    engine::Vec3 _cameraTargetOriginalLocalPosition{0};
    bool _hadCameraTargetParent = false;
    engine::Ref<engine::Transform> _mainCameraTransform;
    engine::Vec3 _lockedCameraPosition{0};
    engine::Quat _lockedCameraRotation{0, 0, 0, 0};
    engine::Ref<engine::Component> _cameraBrainBehaviour;
    engine::RoutineHandle _cameraRespawnRoutine;
    int _knockoutCount = 0;
    int _respawnCount = 0;
};

}  // namespace game
