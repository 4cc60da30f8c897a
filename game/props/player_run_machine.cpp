/*
 * The animator's run flag links the trigger handlers to the payment routine: Run sets it, and
 * FakeRunCoroutine checks it every frame and ends once it is off. While it stays on, the routine
 * counts down the timer and calls Pay, which adds the points and shows the text.
 */
#include "game/props/player_run_machine.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/hud/ui_manager.h"
#include "game/progression/game_manager.h"
#include "game/progression/number_format_utility.h"

namespace game {

namespace {
constexpr float kMinimumInterval = 0.01f;
}  // namespace

void PlayerRunMachine::Run(bool status, engine::physics::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (!animator) animator = other.gameObject().getComponentInParent<engine::anim::Animator>();
    if (!animator) return;
    animator->setBool(SpeedHash, status);
}

void PlayerRunMachine::OnTriggerEnter(engine::physics::Collider& other) {
    // The flag goes on before the routine starts, because the routine ends at its first check if
    // it is off.
    Run(true, other);
    // The handle test keeps a second collider of the same character from starting a second paying
    // routine.
    if (!_fakeRunCoroutine) _fakeRunCoroutine = startRoutine(FakeRunCoroutine(&other));
}

void PlayerRunMachine::OnTriggerExit(engine::physics::Collider& other) {
    Run(false, other);
    if (_fakeRunCoroutine) stopRoutine(_fakeRunCoroutine);
}

engine::Routine PlayerRunMachine::FakeRunCoroutine(engine::Ref<engine::physics::Collider> other) {
    // The character's top-level object: texts float above the whole character, not a limb.
    const engine::Ref<engine::Transform> spawnTarget = other ? other->transform().root() : nullptr;
    while (spawnTarget) {
        engine::anim::Animator* running = animator.get();
        if (!running) {
            // Run looks upwards from the collider; this looks downwards from the top-level object,
            // for when no animator is kept.
            running = spawnTarget->gameObject().getComponentInChildren<engine::anim::Animator>();
            if (running) animator = running;
        }
        if (!running || !running->getBool(SpeedHash)) co_return;

        _moveTextSpawnTimer -= world().time().deltaTime;
        if (_moveTextSpawnTimer <= 0) {
            Pay(*spawnTarget);
            // The overshoot is dropped: at 0.2 s and 0.03 s frames the next payment comes on the
            // seventh frame, after 0.21 s.
            _moveTextSpawnTimer = std::max(MoveTextSpawnInterval, kMinimumInterval);
        }
        co_await engine::NextFrame{};
    }
}

void PlayerRunMachine::Pay(engine::Transform& spawnTarget) {
    GameManager* manager = GameManager::Instance(world());
    if (!manager) return;
    const std::int32_t amount = manager->CurrentLevelScore();
    // The points count even without a HUD; only the text needs one.
    manager->AddPoints(amount);
    ++_paymentCount;
    if (UIManager* hud = UIManager::Instance(world()))
        hud->SpawnMovementText(&spawnTarget, "+" + NumberFormatUtility::ToCompactString(amount));
}

}  // namespace game
