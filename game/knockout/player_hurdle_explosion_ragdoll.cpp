/*
 * Moves the player between animated control and a physics ragdoll. The contact callbacks and
 * outside callers all end in TriggerExplosionAt, where _exploded admits one knock-out until
 * ResetAfterRespawn clears it. ResetAfterRespawn stills the bones, moves the root and starts a
 * coroutine that brings the camera target home and then gives control back. The saved parent, its
 * local offset and the routine handle link the two halves, so a new hit can cut a glide short
 * without losing where the target belongs.
 */
#include "game/knockout/player_hurdle_explosion_ragdoll.h"

#include <algorithm>
#include <unordered_set>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/player_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"

namespace game {

namespace physics = engine::physics;

namespace {

// Type name of the camera system's brain on the main camera.
constexpr std::string_view kCameraBrainTypeName = "CameraBrain";

// Skips a reference that is unset or whose component is gone, so a character without one of the
// optional parts still gets through each mode switch.
template <class T>
void setEnabledIfSet(const engine::Ref<T>& component, bool enabled) {
    if (component) component->setEnabled(enabled);
}

void clearInputs(Pacekit::PacekitInputs& inputs) {
    inputs.move = engine::Vec2{0};
    inputs.look = engine::Vec2{0};
    inputs.jump = false;
    inputs.sprint = false;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void PlayerHurdleExplosionRagdoll::Awake() {
    CacheCharacterReferences();
    // One empty list is enough to rebuild both, so a list filled by hand is kept only if the other
    // is filled too.
    if (ragdollRigidbodies.empty() || ragdollColliders.empty()) AutoCacheRagdollParts();
    if (disableRagdollCollidersUntilExplode) SetRagdollCollidersEnabled(false);
}

// Fills only what the settings left unset. The motor has to be found before the camera target,
// which is read from it.
void PlayerHurdleExplosionRagdoll::CacheCharacterReferences() {
    engine::GameObject& root = gameObject();
    if (!characterController)
        characterController = root.getComponent<physics::CharacterController>();
    if (!thirdPersonController)
        thirdPersonController = root.getComponent<Pacekit::ThirdPersonController>();
    if (!cameraTarget && thirdPersonController && thirdPersonController->CameraTarget)
        cameraTarget = &thirdPersonController->CameraTarget->transform();
    if (!pacekitInputs) pacekitInputs = root.getComponent<Pacekit::PacekitInputs>();
    if (!animator) animator = root.getComponent<engine::anim::Animator>();
    if (!playerInput) playerInput = root.getComponent<engine::input::PlayerInput>();
}

// Gathers the bodies below the root and the colliders that move with them. The root's own body is
// left out, because it carries the character and is not a limb.
void PlayerHurdleExplosionRagdoll::AutoCacheRagdollParts() {
    const engine::GameObject& root = gameObject();
    const auto bodies = root.getComponentsInChildren<physics::Rigidbody>(true);
    const auto colliders = root.getComponentsInChildren<physics::Collider>(true);

    std::unordered_set<const physics::Rigidbody*> ragdollBodies;
    const auto isBone = [&](const engine::Component* c) { return &c->gameObject() != &root; };
    // A collider is judged by the body it is attached to, not by its own object: one on a child
    // without a body still belongs to the bone above it, while one attached to the root's body is
    // rejected.
    const auto isRagdollCollider = [&](const physics::Collider* c) {
        const physics::Rigidbody* body = c->attachedRigidbody();
        return isBone(c) && body && ragdollBodies.count(body) != 0;
    };
    // The set must be complete before the colliders are filtered, since isRagdollCollider looks
    // bodies up in it.
    for (const physics::Rigidbody* body : bodies)
        if (body && isBone(body)) ragdollBodies.insert(body);

    ragdollRigidbodies.clear();
    ragdollColliders.clear();
    ragdollRigidbodies.reserve(ragdollBodies.size());
    for (physics::Rigidbody* body : bodies)
        if (body && isBone(body)) ragdollRigidbodies.emplace_back(body);
    for (physics::Collider* collider : colliders)
        if (collider && isRagdollCollider(collider)) ragdollColliders.emplace_back(collider);
}

// ---------------------------------------------------------------- hurdle detection

void PlayerHurdleExplosionRagdoll::OnTriggerEnter(physics::Collider& other) {
    if (!_exploded && other.gameObject().compareTag(hurdleTag))
        TriggerExplosionFromCollider(&other);
}

void PlayerHurdleExplosionRagdoll::OnCollisionEnter(const physics::Collision& collision) {
    if (!_exploded && collision.collider && collision.collider->gameObject().compareTag(hurdleTag))
        TriggerExplosionFromCollider(collision.collider.get());
}

bool PlayerHurdleExplosionRagdoll::TriggerExplosionFromCollider(physics::Collider* sourceCollider) {
    if (_exploded || !sourceCollider) return false;
    // The centre of the bounds can differ from the object's position, for example when a hurdle's
    // pivot lies at its foot.
    TriggerExplosionAt(sourceCollider->bounds().center);
    return true;
}

// ---------------------------------------------------------------- the knock-out

bool PlayerHurdleExplosionRagdoll::TriggerExplosionAt(engine::Vec3 explosionOrigin) {
    // One hit can arrive by several routes, such as a tagged hurdle that also carries a
    // HurdleExplosionTrigger. The first call wins; later ones are not counted.
    if (_exploded) return false;
    _exploded = true;
    ++_knockoutCount;
    // Hit while the camera glides back: the glide ends here, and the target, still detached from
    // the last knock-out, keeps the parent it had before that one.
    const bool glideInterrupted = static_cast<bool>(_cameraRespawnRoutine);
    if (glideInterrupted) stopRoutine(_cameraRespawnRoutine);

    LockCurrentMainCameraPose();
    // Freezing again would record the detached target's null parent as the original, and the next
    // respawn would have nothing to attach it to.
    if (!glideInterrupted) FreezeCameraTarget();
    DisableCharacterControllerMode();
    ApplyExplosion(explosionOrigin);
    // Told last, so the manager finds the character already in its ragdoll state.
    if (GameManager* manager = GameManager::Instance(world())) manager->OnPlayerExploded(this);
    return true;
}

void PlayerHurdleExplosionRagdoll::LockCurrentMainCameraPose() {
    if (!lockMainCameraOnExplode) return;
    engine::render::Camera* camera = engine::render::Camera::main(world());
    if (!camera) return;
    _mainCameraTransform = &camera->transform();
    _lockedCameraPosition = camera->transform().position();
    _lockedCameraRotation = camera->transform().rotation();
    if (!_cameraBrainBehaviour)
        _cameraBrainBehaviour = camera->gameObject().getComponentByTypeName(kCameraBrainTypeName);
    setEnabledIfSet(_cameraBrainBehaviour, false);
}

void PlayerHurdleExplosionRagdoll::FreezeCameraTarget() {
    if (!freezeCameraTargetOnExplode || !cameraTarget) return;
    engine::Transform* parent = cameraTarget->parent();
    _cameraTargetOriginalParent = parent;
    // A target without a parent is remembered as such, and the respawn then gives control back
    // without a glide.
    _hadCameraTargetParent = parent != nullptr;
    // The offset is saved in the parent's space because the parent may stand somewhere else by the
    // time of the respawn.
    _cameraTargetOriginalLocalPosition = cameraTarget->localPosition();
    cameraTarget->setParent(nullptr, true);
}

void PlayerHurdleExplosionRagdoll::DisableCharacterControllerMode() {
    if (pacekitInputs) {
        // Disabling a component leaves its fields as they are, so a direction held at the moment
        // of the hit has to be wiped separately.
        clearInputs(*pacekitInputs);
        pacekitInputs->setEnabled(false);
    }
    setEnabledIfSet(thirdPersonController, false);
    // The colliders come on before the animator lets go, so the bones fall as solid limbs.
    if (disableRagdollCollidersUntilExplode) SetRagdollCollidersEnabled(true);
    setEnabledIfSet(animator, false);
    setEnabledIfSet(characterController, false);
    setEnabledIfSet(playerInput, false);
}

// Runs after DisableCharacterControllerMode, when the animator no longer poses the bones. Push and
// spin are independent: a zero explosionForce still leaves the random torque.
void PlayerHurdleExplosionRagdoll::ApplyExplosion(engine::Vec3 origin) {
    engine::Random& random = world().random();
    for (const auto& body : ragdollRigidbodies) {
        // Forces do not move a kinematic body, so it is passed over and uses up no random numbers.
        if (!body || body->isKinematic()) continue;
        if (explosionForce != 0)
            body->addExplosionForce(explosionForce, origin, explosionRadius, upwardsModifier,
                                    forceMode);
        if (randomTorque > 0) {
            // With randomTorque at 1.5 each axis gets its own value between -1.5 and 1.5. The
            // braces fix the order of the draws as x, y, z.
            const engine::Vec3 torque{random.range(-randomTorque, randomTorque),
                                      random.range(-randomTorque, randomTorque),
                                      random.range(-randomTorque, randomTorque)};
            body->addTorque(torque, forceMode);
        }
    }
}

void PlayerHurdleExplosionRagdoll::SetRagdollCollidersEnabled(bool enabled) {
    for (const auto& collider : ragdollColliders) setEnabledIfSet(collider, enabled);
}

// The hold lasts only while _exploded is set, so it ends with ResetAfterRespawn and does not fight
// the glide.
void PlayerHurdleExplosionRagdoll::LateUpdate() {
    if (_exploded && lockMainCameraOnExplode && _mainCameraTransform)
        _mainCameraTransform->setPositionAndRotation(_lockedCameraPosition, _lockedCameraRotation);
}

// ---------------------------------------------------------------- the respawn

void PlayerHurdleExplosionRagdoll::ResetAfterRespawn(engine::Transform* spawnPoint) {
    if (!spawnPoint) return;
    // A second respawn replaces a glide in progress, so two routines never move the camera target
    // at once.
    if (_cameraRespawnRoutine) stopRoutine(_cameraRespawnRoutine);
    ResetRagdollPhysics();
    // Already off after a knock-out; this covers a reset without one, so the root is not moved
    // under a live controller.
    setEnabledIfSet(characterController, false);
    transform().setPositionAndRotation(spawnPoint->position(), spawnPoint->rotation());
    // Cleared before the glide starts, which is why a hit during the glide counts as a new
    // knock-out.
    _exploded = false;
    ++_respawnCount;
    // The first step runs inside startRoutine, before the handle is stored, so a routine that ends
    // there cannot clear the field itself.
    _cameraRespawnRoutine = startRoutine(SmoothRestoreAfterRespawn(spawnPoint));
    // Without a glide the routine ended inside its first step.
    if (!world().scheduler().isRunning(_cameraRespawnRoutine)) _cameraRespawnRoutine = {};
}

// Without this the bones would carry the speed and spin of the fall over to the spawn point.
void PlayerHurdleExplosionRagdoll::ResetRagdollPhysics() {
    for (const auto& body : ragdollRigidbodies) {
        if (!body) continue;
        body->setVelocity(engine::Vec3{0});
        body->setAngularVelocity(engine::Vec3{0});
    }
}

void PlayerHurdleExplosionRagdoll::EnableCharacterControllerMode() {
    setEnabledIfSet(playerInput, true);
    setEnabledIfSet(animator, true);
    // The animator holds the bones again; their colliders rest until the next knock-out.
    if (disableRagdollCollidersUntilExplode) SetRagdollCollidersEnabled(false);
    setEnabledIfSet(thirdPersonController, true);
    setEnabledIfSet(characterController, true);
    if (pacekitInputs) {
        pacekitInputs->setEnabled(true);
        // Cleared last, so input written while the components were coming back does not drive the
        // first move.
        clearInputs(*pacekitInputs);
    }
}

engine::Routine PlayerHurdleExplosionRagdoll::SmoothRestoreAfterRespawn(
    engine::Ref<engine::Transform> spawnPoint) {
    // Normally still detached from the knock-out. A reset with no knock-out since the last glide
    // finds the target back on its parent and detaches it here.
    if (freezeCameraTargetOnExplode && cameraTarget && _hadCameraTargetParent)
        cameraTarget->setParent(nullptr, true);
    setEnabledIfSet(_cameraBrainBehaviour, true);
    _mainCameraTransform.reset();

    engine::Transform* parent = _cameraTargetOriginalParent.get();
    if (!cameraTarget || !_hadCameraTargetParent || !parent) {
        EnableCharacterControllerMode();
        _cameraRespawnRoutine = {};
        co_return;
    }

    const engine::Vec3 startPosition = cameraTarget->position();
    const engine::Quat startRotation = cameraTarget->rotation();
    // ResetAfterRespawn has already moved the root, so a parent below it yields the offset at the
    // spawn point.
    const engine::Vec3 targetPosition = parent->transformPoint(_cameraTargetOriginalLocalPosition);
    const float targetYaw = spawnPoint ? spawnPoint->eulerAngles().y : 0.0f;
    // An upward look may be read as 350 degrees; folded it becomes -10, the short way from level.
    const float targetPitch =
        forceForwardPitchOnRespawn ? 0.0f : NormalizeAngle(engine::math::toEuler(startRotation).x);
    const engine::Quat targetRotation = engine::math::fromEuler(targetPitch, targetYaw, 0);
    // The floor prevents a division by zero and makes the loop run at least once.
    const float duration = std::max(respawnCameraBlendDuration, 0.01f);

    float elapsed = 0;
    while (elapsed < duration) {
        const float t = elapsed / duration;
        // Smoothstep, slow at both ends: at 0.09 of 0.45 seconds t is 0.2 and s is 0.04 * 2.6 =
        // 0.104; at half time s is 0.5.
        const float s = std::clamp(t * t * (3 - 2 * t), 0.0f, 1.0f);
        cameraTarget->setPosition(startPosition + (targetPosition - startPosition) * s);
        cameraTarget->setRotation(engine::math::slerp(startRotation, targetRotation, s));
        elapsed += world().time().deltaTime;
        co_await engine::NextFrame{};
        // Target or parent destroyed meanwhile: hand control back without finishing the glide.
        if (!cameraTarget || !_cameraTargetOriginalParent) break;
    }

    if (cameraTarget && _cameraTargetOriginalParent) {
        // The last step in the loop still had t below 1, so the exact end pose is set here before
        // the target is attached again.
        cameraTarget->setPositionAndRotation(targetPosition, targetRotation);
        cameraTarget->setParent(_cameraTargetOriginalParent.get(), true);
    }
    // Gives the motor the angles the glide ended on, so that it carries on from there.
    if (thirdPersonController)
        thirdPersonController->SetCameraYawPitch(targetYaw, targetPitch, true);
    EnableCharacterControllerMode();
    _cameraRespawnRoutine = {};
}

// Steps by whole turns: 540 becomes 180 and -190 becomes 170.
float PlayerHurdleExplosionRagdoll::NormalizeAngle(float angle) {
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

}  // namespace game
