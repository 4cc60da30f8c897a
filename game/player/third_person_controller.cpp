/*
 * Each Update turns the stored input into one character controller move, and each LateUpdate turns
 * the camera target. Update's order matters: the ground test sets Grounded, the jump and gravity
 * step reads it and sets the vertical speed, and Move combines that speed with the horizontal one.
 * Move ends by paying points, which depends on the _speed it has just computed. Camera yaw and
 * pitch are kept as plain angles and written to the target from there, so they are never read back
 * after Start. The animator, input, camera, HUD and progress manager are each optional.
 */
#include "game/player/third_person_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/player_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "game/hud/ui_manager.h"
#include "game/player/pacekit_inputs.h"
#include "game/progression/game_manager.h"
#include "game/progression/number_format_utility.h"

namespace Pacekit {

using engine::Vec3;
namespace math = engine::math;
namespace physics = engine::physics;

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 1.0f / kRadToDeg;
constexpr float kZeroMoveSqr = 1e-10f;  // squared length under which `move` counts as zero
constexpr float kTimerSlack = 1e-4f;
}  // namespace

void ThirdPersonController::Awake() {
    if (!_mainCamera) _mainCamera = world().findWithTag("MainCamera");
}

// Yaw is taken from the camera target so the first LateUpdate does not swing it round to zero.
void ThirdPersonController::Start() {
    if (CameraTarget) _cameraTargetYaw = math::eulerYaw(CameraTarget->transform().rotation());
    _animator = getComponent<engine::anim::Animator>();
    _hasAnimator = static_cast<bool>(_animator);
    _controller = getComponent<physics::CharacterController>();
    _input = getComponent<PacekitInputs>();
    _playerInput = getComponent<engine::input::PlayerInput>();

    // The ids derive from the names alone, so they stay usable when Update picks up another
    // animator.
    _animIDSpeed = engine::anim::Animator::stringToHash("Speed");
    _animIDGrounded = engine::anim::Animator::stringToHash("Grounded");
    _animIDJump = engine::anim::Animator::stringToHash("Jump");
    _animIDFreeFall = engine::anim::Animator::stringToHash("FreeFall");
    _animIDMotionSpeed = engine::anim::Animator::stringToHash("MotionSpeed");

    if (game::GameManager* manager = game::GameManager::Instance(world())) {
        // The ratio must be taken before MoveSpeed is overwritten. With the defaults it is 5.335 /
        // 2 = 2.6675, so a manager speed of 3 gives a sprint speed of about 8.
        float ratio = MoveSpeed > 0 ? std::max(1.0f, SprintSpeed / MoveSpeed) : 1.0f;
        MoveSpeed = std::max(0.1f, manager->CurrentMoveSpeed());
        SprintSpeed = std::max(MoveSpeed, MoveSpeed * ratio);
    }
    _jumpTimeoutDelta = JumpTimeout;
    _fallTimeoutDelta = FallTimeout;
    _moveTextSpawnTimer = 0;
}

void ThirdPersonController::Update() {
    // An animator added or removed at run time is followed.
    _animator = _animators.first(gameObject());
    _hasAnimator = static_cast<bool>(_animator);
    GroundedCheck();
    JumpAndGravity();
    Move();
}

void ThirdPersonController::LateUpdate() {
    CameraRotation();
}

void ThirdPersonController::GroundedCheck() {
    const Vec3 p = transform().position();
    // The default offset is negative and so raises the centre: 0.14 above the origin with radius
    // 0.28, reaching 0.14 below it.
    const Vec3 sphere{p.x, p.y - GroundedOffset, p.z};
    const auto* physicsWorld = world().system<physics::PhysicsWorld>();
    Grounded = physicsWorld && physicsWorld->checkSphere(sphere, GroundedRadius, GroundLayers,
                                                         physics::QueryTriggerInteraction::Ignore);
    if (_hasAnimator) _animator->setBool(_animIDGrounded, Grounded);
}

void ThirdPersonController::JumpAndGravity() {
    const float dt = world().time().deltaTime;
    const bool controllerGrounded = _controller && _controller->isGrounded();
    // Both tests must agree, because the sphere can still overlap the floor just after take-off.
    if (Grounded && controllerGrounded) {
        _fallTimeoutDelta = FallTimeout;
        if (_hasAnimator) {
            _animator->setBool(_animIDJump, false);
            _animator->setBool(_animIDFreeFall, false);
        }
        // Resets the fall speed that gravity would otherwise build up while standing, yet keeps a
        // slight downward push against the ground.
        if (_verticalVelocity < 0.0f) _verticalVelocity = -2.0f;
        if (_jumpLockedUntilLanded && _verticalVelocity <= 0.0f) _jumpLockedUntilLanded = false;
        // A press made on the ground while the timeout still runs stays set, and jumps once the
        // timeout ends unless the input is released first.
        if (_input && _input->jump && _jumpTimeoutDelta <= 0.0f && !_jumpLockedUntilLanded) {
            _jumpLockedUntilLanded = true;
            // Take-off speed that just reaches JumpHeight: sqrt(1.2 * -2 * -15) = 6. Gravity must
            // be negative, or the root is not a number.
            _verticalVelocity = std::sqrt(JumpHeight * -2.0f * Gravity);
            _input->jump = false;
            ++_jumpCount;
            if (_hasAnimator) _animator->setBool(_animIDJump, true);
        }
        if (_jumpTimeoutDelta >= 0.0f) _jumpTimeoutDelta -= dt;
    } else {
        _jumpTimeoutDelta = JumpTimeout;
        // Free fall shows only after FallTimeout in the air, so short drops such as steps do not
        // trigger it.
        if (_fallTimeoutDelta >= 0.0f) {
            _fallTimeoutDelta -= dt;
        } else if (_hasAnimator) {
            _animator->setBool(_animIDFreeFall, true);
        }
        // A press in the air is dropped, not kept for the landing.
        if (_input) _input->jump = false;
        // Walking off a ledge sets the lock too; the grounded branch releases it once the
        // character is no longer rising.
        _jumpLockedUntilLanded = true;
    }
    // Must follow the take-off above. In a 1/60 s jump frame this holds 6 and the line below gives
    // 5.75, so Move climbs at 5.875.
    _verticalVelocityBeforeGravity = _verticalVelocity;
    if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void ThirdPersonController::Move() {
    const float dt = world().time().deltaTime;
    const engine::Vec2 move = _input ? _input->move : engine::Vec2{0};
    const bool hasMove = math::sqrMagnitude(move) >= kZeroMoveSqr;
    // Without an input component `move` is zero, so hasMove is false and the null _input is not
    // dereferenced.
    const float targetSpeed = !hasMove ? 0.0f : (_input->sprint ? SprintSpeed : MoveSpeed);

    Vec3 velocity = _controller ? _controller->velocity() : Vec3{0};
    const float currentHorizontalSpeed = glm::length(Vec3{velocity.x, 0.0f, velocity.z});
    const float inputMagnitude = _input && _input->analogMovement ? glm::length(move) : 1.0f;
    // Capped at 1 so a long frame lands on the target speed instead of overshooting it. At 1/60 s
    // the share is about 0.167: from rest towards 2, the first step gives 0.333.
    const float t = std::clamp(dt * SpeedChangeRate, 0.0f, 1.0f);

    constexpr float speedOffset = 0.1f;
    if (currentHorizontalSpeed < targetSpeed - speedOffset ||
        currentHorizontalSpeed > targetSpeed + speedOffset) {
        _speed =
            currentHorizontalSpeed + (targetSpeed * inputMagnitude - currentHorizontalSpeed) * t;
        _speed =
            std::nearbyint(_speed * 1000.0f) / 1000.0f;  // ties to even under the default rounding
    } else {
        _speed = targetSpeed;
    }

    _animationBlend = _animationBlend + (targetSpeed - _animationBlend) * t;
    // The easing only approaches zero, so the tail is cut off here.
    if (_animationBlend < 0.01f) _animationBlend = 0.0f;

    const Vec3 inputDirection = math::normalizedOrZero(Vec3{move.x, 0.0f, move.y});
    // Without input _targetRotation keeps its last value, so the character slows down along its
    // last heading.
    if (hasMove) {
        const float cameraYaw =
            _mainCamera ? math::eulerYaw(_mainCamera->transform().rotation()) : 0.0f;
        // Yaw is measured from forward (z) towards right (x): pure right input is 90 degrees, and
        // with the camera at 30 the heading becomes 120.
        _targetRotation = std::atan2(inputDirection.x, inputDirection.z) * kRadToDeg + cameraYaw;
        const float rotation =
            math::smoothDampAngle(math::eulerYaw(transform().rotation()), _targetRotation,
                                  _rotationVelocity, RotationSmoothTime, math::kInfinity, dt);
        transform().setRotation(math::fromEuler(0.0f, rotation, 0.0f));
    }

    // Motion follows the target heading rather than the smoothed facing, so the path turns at once
    // while the body catches up.
    const Vec3 targetDirection{std::sin(_targetRotation * kDegToRad), 0.0f,
                               std::cos(_targetRotation * kDegToRad)};
    // The frame's mean vertical speed, so a jump peaks at JumpHeight at every frame rate (the
    // speed at the frame's end alone would fall short by half a frame of take-off speed).
    const float verticalStep = 0.5f * (_verticalVelocityBeforeGravity + _verticalVelocity) * dt;
    const Vec3 motion = targetDirection * (_speed * dt) + Vec3{0.0f, verticalStep, 0.0f};
    if (_controller) {
        // Distance comes from the actual change of position, so a blocked move adds only what was
        // really covered.
        const Vec3 before = transform().position();
        _controller->move(motion);
        const Vec3 after = transform().position();
        _distanceWalked += glm::length(Vec3{after.x - before.x, 0.0f, after.z - before.z});
    }

    if (_hasAnimator) {
        _animator->setFloat(_animIDSpeed, _animationBlend);
        _animator->setFloat(_animIDMotionSpeed, inputMagnitude);
    }
    EarnPoints();
}

void ThirdPersonController::EarnPoints() {
    game::GameManager* manager = game::GameManager::Instance(world());
    if (!manager) return;
    const engine::Vec2 move = _input ? _input->move : engine::Vec2{0};
    // The limit is on the squared length, so input up to 0.1 long earns nothing. Stopping zeroes
    // the timer, so the next qualifying frame pays at once.
    if (math::sqrMagnitude(move) <= 0.01f || !(_speed > MoveTextMinSpeed)) {
        _moveTextSpawnTimer = 0.0f;
        return;
    }
    _moveTextSpawnTimer -= world().time().deltaTime;
    // A tenth of a millisecond of slack: twelve 1/60 s frames must count as 0.2 s, whatever the
    // float rounding of the subtractions left over.
    if (_moveTextSpawnTimer > kTimerSlack) return;
    // Read once before paying, so the text shows the amount added even if the payment changes the
    // level.
    const std::int32_t amount = manager->CurrentLevelScore();
    manager->AddPoints(amount);
    if (game::UIManager* hud = game::UIManager::Instance(world()))
        hud->SpawnMovementText(&transform(),
                               "+" + game::NumberFormatUtility::ToCompactString(amount));
    // The timer restarts from the full interval, so there is at most one payment per frame and a
    // long frame is not made up for.
    _moveTextSpawnTimer = std::max(0.01f, MoveTextSpawnInterval);
}

bool ThirdPersonController::IsCurrentDeviceMouse() const {
    return LookIsPerFrame(_playerInput.get());
}

void ThirdPersonController::CameraRotation() {
    // _threshold is compared with a squared length, so look input shorter than 0.1 is ignored.
    // Locking blocks only new input; the stored angles are still applied below.
    if (_input && math::sqrMagnitude(_input->look) >= _threshold && !LockCameraPosition) {
        const float multiplier = IsCurrentDeviceMouse() ? 1.0f : world().time().deltaTime;
        _cameraTargetYaw += _input->look.x * multiplier;
        _cameraTargetPitch += _input->look.y * multiplier;
    }
    // These limits leave the yaw unbounded; the call is made only for the wrap.
    _cameraTargetYaw = ClampAngle(_cameraTargetYaw, std::numeric_limits<float>::lowest(),
                                  std::numeric_limits<float>::max());
    _cameraTargetPitch = ClampAngle(_cameraTargetPitch, BottomClamp, TopClamp);
    ApplyCameraTargetRotation();
}

void ThirdPersonController::ApplyCameraTargetRotation() {
    if (!CameraTarget) return;
    // The override is added after clamping, so the final pitch may lie outside BottomClamp and
    // TopClamp.
    CameraTarget->transform().setRotation(
        math::fromEuler(_cameraTargetPitch + CameraAngleOverride, _cameraTargetYaw, 0.0f));
}

// Without applyImmediately the target turns at the next LateUpdate, which needs the motor enabled.
void ThirdPersonController::SetCameraYawPitch(float yaw, float pitch, bool applyImmediately) {
    _cameraTargetYaw = yaw;
    _cameraTargetPitch = ClampAngle(pitch, BottomClamp, TopClamp);
    if (applyImmediately) ApplyCameraTargetRotation();
}

// Wraps before clamping: a pitch of 400 becomes 40 and passes, while 80 is cut to 70. A yaw of 725
// becomes 365 and needs a second call to reach 5. lfMin must not exceed lfMax.
float ThirdPersonController::ClampAngle(float lfAngle, float lfMin, float lfMax) {
    if (lfAngle < -360.0f) lfAngle += 360.0f;
    if (lfAngle > 360.0f) lfAngle -= 360.0f;
    return std::clamp(lfAngle, lfMin, lfMax);
}

void ThirdPersonController::onAnimationEvent(const engine::anim::AnimationEvent& animationEvent) {
    if (animationEvent.functionName == "OnFootstep")
        OnFootstep(animationEvent);
    else if (animationEvent.functionName == "OnLand")
        OnLand(animationEvent);
}

void ThirdPersonController::OnFootstep(const engine::anim::AnimationEvent& animationEvent) {
    // While clips are blended, only one with more than half the weight sounds, which avoids
    // doubled steps.
    if (animationEvent.clipWeight <= 0.5f || FootstepAudioClips.empty()) return;
    const int index = world().random().range(0, static_cast<int>(FootstepAudioClips.size()));
    PlayAtController(FootstepAudioClips[static_cast<std::size_t>(index)]);
}

void ThirdPersonController::OnLand(const engine::anim::AnimationEvent& animationEvent) {
    if (animationEvent.clipWeight > 0.5f) PlayAtController(LandingAudioClip);
}

void ThirdPersonController::PlayAtController(
    const std::shared_ptr<const engine::audio::AudioClip>& clip) {
    auto* audio = world().system<engine::audio::AudioSystem>();
    if (!audio || !clip) return;
    // The controller's centre is in local space and must be transformed to give a position in the
    // world.
    const Vec3 centre =
        _controller ? transform().transformPoint(_controller->center) : transform().position();
    audio->playClipAtPoint(clip, centre, FootstepAudioVolume);
}

}  // namespace Pacekit
