#pragma once
// The autoplay driver: steers the character around the course's route with the gamepad stick,
// through the same input path a player's device takes, jumping where the route asks for it and
// turning the camera to look where it goes. While the character is knocked out it lets go of the
// stick, and after the respawn it walks on to the route point it was heading for.
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"

namespace app {

class AutoplayDriver : public engine::System {
public:
    AutoplayDriver(std::vector<engine::Vec2> route, std::vector<int> jumpAt);

    // Runs before the input system reads the devices, so what it feeds counts for the same frame.
    void platformEvents(engine::World& world) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kDrivers};
    }

    int waypointsReached() const { return reached_; }

private:
    void advance();

    std::vector<engine::Vec2> route_;
    std::vector<int> jumpAt_;
    std::size_t next_ = 0;
    int reached_ = 0;
    float jumpHeldFor_ = 0;
    bool jumpDown_ = false;  // South as this driver last set it
    float sinceProgress_ = 0;
    float bestDistance_ = 1e9f;
};

}  // namespace app
