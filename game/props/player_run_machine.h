#pragma once
// A treadmill-like prop on its trigger volume: while the player character is inside, its animator
// runs in place ("FakeRun") and the machine pays the current level's score into the progress
// manager every MoveTextSpawnInterval, each payment floating up as "+N" above the character. The
// motor stays in charge of the character; stepping out ends the run.
//
// Payment happens in the routine started by an entry: a fresh machine pays at once (its timer
// starts at 0), then once the timer has run down again, counted in whole frames. The timer is not
// reset on leaving, so a quick return resumes the old countdown. Any exit stops the routine and
// clears its handle; a routine that ended by itself (the flag was off, the character gone) keeps
// its handle, and the machine pays nothing more until some collider leaves the volume.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_receiver.h"

namespace game {

class PlayerRunMachine : public engine::Component, public engine::physics::ContactReceiver {
public:
    // The animator's bool that plays the in-place run.
    static constexpr int SpeedHash = engine::anim::Animator::stringToHash("FakeRun");

    // The character's animator: found on first use, then kept.
    engine::Ref<engine::anim::Animator> animator;
    float MoveTextSpawnInterval = 0.2f;  // seconds between payments; below 0.01 counts as 0.01

    // Sets the run flag of a "Player" collider's animator; anything else is ignored.
    void Run(bool status, engine::physics::Collider& other);

    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

    // Payments made so far (the run's summary counts them).
    int PaymentCount() const { return _paymentCount; }

private:
    engine::Routine FakeRunCoroutine(engine::Ref<engine::physics::Collider> other);
    void Pay(engine::Transform& spawnTarget);

    float _moveTextSpawnTimer = 0;
    engine::RoutineHandle _fakeRunCoroutine;
    int _paymentCount = 0;
};

}  // namespace game
