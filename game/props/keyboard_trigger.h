#pragma once
// A keyboard key's trigger volume: while player colliders are inside, the key (keyboardTransform)
// eases down to the world height targetY; when the last one leaves it eases back up to where it
// was when the trigger woke. Each move covers lerpSpeed x frame time of the remaining way per frame
// and snaps the last millimetre. A press or release in mid-move starts the other move from where
// the key is.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/contact_receiver.h"

namespace game {

class KeyboardTrigger : public engine::Component, public engine::physics::ContactReceiver {
public:
    // Within this distance of its destination the key is placed on it and stops.
    static constexpr float SnapDistance = 0.001f;

    engine::Ref<engine::Transform> keyboardTransform;  // unset: the trigger does nothing
    float targetY = -1;   // world height of the pressed key (not an offset)
    float lerpSpeed = 5;  // fraction of the remaining way per second

    int playerContactCount = 0;           // player colliders inside the volume
    engine::Vec3 targetPosition{0};       // the key's current destination, world space
    engine::Vec3 originalPosition{0};     // the key's position when the trigger woke
    engine::RoutineHandle moveCoroutine;  // the move under way; clear when the key is at rest

    void StartMoveCoroutine(engine::Vec3 destination);

    void Awake() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

    // Times the key went down (the run's summary counts them).
    int PressCount() const { return _pressCount; }

private:
    engine::Routine SmoothMove(engine::Vec3 destination);

    int _pressCount = 0;
};

}  // namespace game
