#pragma once
// Stands in for the player in front of the game during autoplay: a second of real time after a
// front-end screen settles it presses what a player would, through the buttons' own click: the
// daily reward's claim when the panel is up, the first mode, then the start button. The splash
// needs nobody.
#include "engine/core/world.h"

namespace app {

class FrontEndPresser : public engine::System {
public:
    static constexpr float kReadSeconds = 1.0f;  // real time

    void platformEvents(engine::World& world) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kDrivers};
    }

private:
    float waitedFor_ = 0;
};

}  // namespace app
