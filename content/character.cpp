/*
 * Assembles the player as one root object with a camera target child, then adds the components to
 * the root in a single pass and returns it. The capsule, motor and push helper share that root,
 * and two layer masks set here decide which layers the motor takes as ground and which ones the
 * push helper acts on.
 */
#include "content/character.h"

#include "content/layers.h"

#include "engine/anim/animator.h"
#include "engine/anim/capsule_rig.h"
#include "engine/audio/clips.h"
#include "engine/input/player_input.h"
#include "engine/physics/character_controller.h"
#include "engine/render/blob_shadow.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/basic_rigid_body_push.h"
#include "game/player/pacekit_inputs.h"
#include "game/player/third_person_controller.h"

namespace content {

namespace physics = engine::physics;

engine::GameObject& buildCharacter(engine::World& world, const CharacterSettings& settings) {
    auto& root = world.createObject("Player");
    root.setTag("Player");
    root.setLayer(GameLayers::Player);
    root.transform().setPosition(settings.position);
    root.transform().setRotation(engine::math::fromEuler(0, settings.yaw, 0));

    auto& cameraTarget = world.createObject("PlayerCameraRoot");
    cameraTarget.transform().setParent(&root.transform(), false);
    cameraTarget.transform().setLocalPosition({0, 1.375f, 0});

    auto& controller = root.addComponent<physics::CharacterController>();
    // With this centre the capsule spans 0.93 - 0.9 = 0.03 to 0.93 + 0.9 = 1.83 above the root's
    // origin, so a new height needs a new centre to keep the feet at the same level.
    controller.height = 1.8f;
    controller.radius = 0.28f;
    controller.center = {0, 0.93f, 0};
    controller.stepOffset = 0.25f;
    controller.slopeLimit = 45;
    controller.skinWidth = 0.02f;

    root.addComponent<engine::input::PlayerInput>();
    // A free cursor: on a desktop the mouse also works the on-screen controls (the right button
    // drags the camera round).
    root.addComponent<Pacekit::PacekitInputs>().cursorLocked = false;

    auto& motor = root.addComponent<Pacekit::ThirdPersonController>();
    motor.CameraTarget = &cameraTarget;
    // The player's own layer is not in this mask. A new kind of walkable surface on another layer
    // has to be added here.
    motor.GroundLayers = physics::layerBit(physics::Layers::Default) |
                         physics::layerBit(GameLayers::Ground) |
                         physics::layerBit(GameLayers::Props);
    motor.LandingAudioClip = engine::audio::clips::landing();
    for (int variant = 0; variant < 4; ++variant)
        motor.FootstepAudioClips.push_back(engine::audio::clips::footstep(variant));

    auto& push = root.addComponent<Pacekit::BasicRigidBodyPush>();
    push.canPush = true;
    push.pushLayers = physics::layerBit(GameLayers::Props);

    // With the skeleton off the root has no Animator, so code that looks for one on the player
    // must allow for none.
    if (settings.skeleton) {
        auto& animator = root.addComponent<engine::anim::Animator>();
        animator.rig = engine::anim::buildCapsuleRig(root, {.layer = GameLayers::Ragdoll});
    }
    root.addComponent<game::PlayerHurdleExplosionRagdoll>();
    // One round shadow for the whole body, so a jump reads in depth on a small screen.
    root.addComponent<engine::render::BlobShadow>();
    return root;
}

}  // namespace content
