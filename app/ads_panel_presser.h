#pragma once
// Stands in for the player at the interstitial countdown's ads panel when nobody is at the screen
// (autoplay and headless runs): a second of real time after the panel came up it presses a
// button on it, so the frozen game goes on. With `takeRewardedOnce` it presses "BONUS AD" (a
// rewarded ad) the first time one is ready, otherwise "WATCH AD". While a simulated full-screen
// ad covers the screen it waits for it to close.
#include "engine/core/world.h"

namespace app {

class AdsPanelPresser : public engine::System {
public:
    explicit AdsPanelPresser(bool takeRewardedOnce) : takeRewardedOnce_(takeRewardedOnce) {}

    static constexpr float kReadSeconds = 1.0f;  // real time

    void platformEvents(engine::World& world) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kDrivers};
    }

private:
    bool takeRewardedOnce_;
    bool rewardedTaken_ = false;
    float upFor_ = 0;  // real seconds the panel has been waiting
};

}  // namespace app
