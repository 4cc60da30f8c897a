/*
 * Counts the player colliders inside the volume and moves the key only when that count leaves or
 * returns to zero. Both handlers set targetPosition and pass it to StartMoveCoroutine, which
 * replaces the move under way with a new SmoothMove. Awake must have stored originalPosition
 * first, since both destinations are built from it.
 */
#include "game/props/keyboard_trigger.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace game {

namespace {
bool isPlayer(const engine::physics::Collider& collider) {
    return collider.gameObject().compareTag("Player");
}
}  // namespace

void KeyboardTrigger::Awake() {
    if (!keyboardTransform) return;
    originalPosition = keyboardTransform->position();
    targetPosition = originalPosition;
}

void KeyboardTrigger::OnTriggerEnter(engine::physics::Collider& other) {
    if (!keyboardTransform || !isPlayer(other)) return;
    // A character with several colliders presses the key once: the second entry makes the count 2
    // and stops here.
    if (++playerContactCount != 1) return;
    ++_pressCount;
    targetPosition = {originalPosition.x, targetY, originalPosition.z};
    StartMoveCoroutine(targetPosition);
}

void KeyboardTrigger::OnTriggerExit(engine::physics::Collider& other) {
    if (!keyboardTransform || !isPlayer(other)) return;
    // The floor at 0 keeps an exit without a counted entry from making the count negative, which
    // would make the next entry miss 1.
    playerContactCount = std::max(playerContactCount - 1, 0);
    if (playerContactCount != 0) return;
    targetPosition = originalPosition;
    StartMoveCoroutine(targetPosition);
}

void KeyboardTrigger::StartMoveCoroutine(engine::Vec3 destination) {
    // Two routines would otherwise pull the key towards different destinations.
    stopRoutine(moveCoroutine);
    moveCoroutine = startRoutine(SmoothMove(destination));
    // A move that arrived in its first step is over already.
    if (!world().scheduler().isRunning(moveCoroutine)) moveCoroutine = {};
}

engine::Routine KeyboardTrigger::SmoothMove(engine::Vec3 destination) {
    while (keyboardTransform) {
        engine::Transform& key = *keyboardTransform;
        if (glm::distance(key.position(), destination) <= SnapDistance) {
            key.setPosition(destination);
            moveCoroutine = {};
            co_return;
        }
        // At lerpSpeed 5 and a 0.02 s frame t is 0.1, so a key 1 unit away has 0.9 left, then
        // 0.81. The clamp stops a frame longer than 0.2 s from overshooting.
        const float t = std::clamp(lerpSpeed * world().time().deltaTime, 0.0f, 1.0f);
        key.setPosition(key.position() + (destination - key.position()) * t);
        co_await engine::NextFrame{};
    }
}

}  // namespace game
