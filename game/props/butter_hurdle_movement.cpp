/*
 * Runs one endless routine per hurdle that slides it to the target, hides it, waits, and puts it
 * back at the position Start recorded.
 */
#include "game/props/butter_hurdle_movement.h"

#include "engine/core/world.h"

namespace game {

void ButterHurdleMovement::Start() {
    startPosition = transform().position();
    startRoutine(Move());
}

engine::Routine ButterHurdleMovement::Move() {
    while (true) {
        // Slide; the first test of every cycle happens at once.
        while (!target ||
               glm::distance(transform().position(), target->position()) > ArrivalDistance) {
            if (target)
                transform().setPosition(engine::math::moveTowards(
                    transform().position(), target->position(), speed * world().time().deltaTime));
            co_await engine::NextFrame{};
        }
        SetShown(false);
        co_await engine::WaitSeconds{delay};
        // Moved while still hidden, so the jump back is not seen.
        transform().setPosition(startPosition);
        SetShown(true);
        // Guarantees a visible frame even when the start lies within ArrivalDistance and the slide
        // loop ends at once.
        co_await engine::NextFrame{};
    }
}

void ButterHurdleMovement::SetShown(bool shown) {
    if (_boxCollider) _boxCollider->setEnabled(shown);
    if (_meshRenderer) _meshRenderer->setEnabled(shown);
}

}  // namespace game
