#pragma once
// Puts the low-end mode of the comfort settings into effect when its scene starts: the 3D scene
// at half resolution, no blob shadows and a 30 frames a second cap; without it, full resolution,
// shadows and the frame rate the ad hub asked for. It starts after the scene's other components,
// so the hub's 60 frames a second does not override the cap.
#include "engine/core/component.h"

namespace game {

class QualitySettings : public engine::Component {
public:
    static constexpr float LowEndSceneResolution = 0.5f;

    bool lowEndMode = false;

    int executionOrder() const override { return 1000; }
    void Start() override;
};

}  // namespace game
