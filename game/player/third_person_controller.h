#pragma once
// The character's motor: turns the input state into walking, sprinting, jumping and falling
// through the character controller, keeps the animator informed, turns the camera target from
// the look input after all per-frame updates, and pays the level's score into the progress
// manager at a fixed interval while the character moves.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/components_of_kind.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace engine::physics {
class CharacterController;
}
namespace engine::audio {
struct AudioClip;
}
namespace engine::input {
class PlayerInput;
}

namespace Pacekit {

class PacekitInputs;

class ThirdPersonController : public engine::Component,
                              public engine::anim::AnimationEventReceiver {
public:
    float MoveSpeed = 2.0f;
    float SprintSpeed = 5.335f;
    float RotationSmoothTime = 0.12f;
    float SpeedChangeRate = 10.0f;
    std::shared_ptr<const engine::audio::AudioClip> LandingAudioClip;
    std::vector<std::shared_ptr<const engine::audio::AudioClip>> FootstepAudioClips;
    float FootstepAudioVolume = 0.5f;
    float JumpHeight = 1.2f;
    float Gravity = -15.0f;
    float JumpTimeout = 0.5f;
    float FallTimeout = 0.15f;
    float MoveTextSpawnInterval = 0.2f;
    float MoveTextMinSpeed = 0.15f;
    bool Grounded = true;
    float GroundedOffset = -0.14f;
    float GroundedRadius = 0.28f;
    std::uint32_t GroundLayers = 0;  // layer mask; no layers means never grounded
    engine::Ref<engine::GameObject> CameraTarget;
    float TopClamp = 70.0f;
    float BottomClamp = -30.0f;
    float CameraAngleOverride = 0.0f;
    bool LockCameraPosition = false;

    // Sets the camera's yaw (stored unwrapped) and pitch (clamped); with applyImmediately the
    // camera target turns at once. Works while the motor is disabled.
    void SetCameraYawPitch(float yaw, float pitch, bool applyImmediately);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Angle wrap (one turn at most) and clamp, in degrees.
    static float ClampAngle(float lfAngle, float lfMin, float lfMax);

    // Read-outs for tests, the autoplay summary and tools.
    float CurrentSpeed() const { return _speed; }
    float VerticalVelocity() const { return _verticalVelocity; }
    float CameraTargetYaw() const { return _cameraTargetYaw; }
    float CameraTargetPitch() const { return _cameraTargetPitch; }
    int JumpCount() const { return _jumpCount; }

    float DistanceWalked() const { return _distanceWalked; }

    // Animation events from the character's clips ("OnFootstep", "OnLand").
    void onAnimationEvent(const engine::anim::AnimationEvent& animationEvent) override;
    void OnFootstep(const engine::anim::AnimationEvent& animationEvent);
    void OnLand(const engine::anim::AnimationEvent& animationEvent);

private:
    static constexpr float _threshold = 0.01f;

    void GroundedCheck();
    void JumpAndGravity();
    void Move();
    void EarnPoints();
    void CameraRotation();
    void ApplyCameraTargetRotation();
    bool IsCurrentDeviceMouse() const;
    void PlayAtController(const std::shared_ptr<const engine::audio::AudioClip>& clip);

    float _cameraTargetYaw = 0;
    float _cameraTargetPitch = 0;
    float _speed = 0;
    float _animationBlend = 0;
    float _targetRotation = 0;
    float _rotationVelocity = 0;
    float _verticalVelocity = 0;
    float _verticalVelocityBeforeGravity = 0;  // this frame's speed before gravity acted
    float _terminalVelocity = 53.0f;
    float _moveTextSpawnTimer = 0;
    float _jumpTimeoutDelta = 0;
    float _fallTimeoutDelta = 0;
    int _animIDSpeed = 0;
    int _animIDGrounded = 0;
    int _animIDJump = 0;
    int _animIDFreeFall = 0;
    int _animIDMotionSpeed = 0;
    engine::Ref<engine::input::PlayerInput> _playerInput;
    engine::Ref<engine::anim::Animator> _animator;
    engine::ComponentsOfKind<engine::anim::Animator> _animators;  // Update's lookup, kept
    engine::Ref<engine::physics::CharacterController> _controller;
    engine::Ref<PacekitInputs> _input;
    engine::Ref<engine::GameObject> _mainCamera;
    bool _hasAnimator = false;
    bool _jumpLockedUntilLanded = false;
    int _jumpCount = 0;
    float _distanceWalked = 0;
};

}  // namespace Pacekit
