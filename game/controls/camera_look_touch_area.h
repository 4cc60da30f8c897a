#pragma once
// Turns a finger (or the mouse) dragged across free screen space into the camera's look input.
// Owns one pointer at a time through the pointer claims; a new unclaimed finger takes over. Once a
// frame, after the input phase, the pointer's movement of the frame is rescaled to a
// 1080-pixel-high screen, so a swipe turns the camera by the same amount everywhere, smoothed,
// and written straight into the input state's look as that many degrees this frame (per second
// under the schemes whose look the motor multiplies by the frame time); a frame in which the
// owned pointer did not move clears look, so the camera stops as soon as the finger stops.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"
#include "engine/ui/pointer_events.h"
#include "game/controls/ui_input_registry.h"
#include "game/player/pacekit_inputs.h"

namespace game {

class CameraLookTouchArea : public engine::Component,
                            public engine::ui::PointerDownHandler,
                            public engine::ui::DragHandler,
                            public engine::ui::PointerUpHandler {
public:
    engine::Ref<Pacekit::PacekitInputs> pacekitInputs;
    float sensitivity = 4;
    float smoothSpeed = 35;  // per second; 0 or less: no smoothing
    bool invertX = false;
    bool invertY = false;

    static constexpr float ReferenceScreenHeight = 1080.0f;
    static constexpr float InternalScale = 0.3f;

    // The frame's look is written before the default-order LateUpdates (the motor's camera
    // turn), so the turn uses this frame's movement and a frame without movement turns nothing.
    int executionOrder() const override { return -100; }

    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

    // Read by tests and debugging overlays.
    int pointerId() const { return _pointerId; }
    engine::Vec2 smoothedLook() const { return _smoothedLook; }

private:
    void Look(engine::Vec2 delta);
    void WriteLook(engine::Vec2 amount);
    void ReleasePointer();
    float ScreenHeight() const;

    int _pointerId = NO_POINTER;
    engine::Vec2 _lastPointerPosition{0};
    bool _draggedThisFrame = false;
    engine::Vec2 _dragThisFrame{0};  // pixels the owned pointer moved this frame
    engine::Vec2 _smoothedLook{0};   // degrees this frame
};

}  // namespace game
