#pragma once
// Watches the progress hub from outside the game, once per frame, and keeps the balance report's
// rows: the level the game starts in, then every level it reaches, with the game time since the
// start, the run's points total, the walking speed and the knock-outs while the level was current.
#include <cstdint>
#include <vector>

#include "app/balance_csv.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace game {
class PlayerHurdleExplosionRagdoll;
}

namespace app {

class BalanceRecorder {
public:
    // Call after every frame (and once before the first, for a start at time 0). Before the game
    // scene has a progress hub it does nothing.
    void observe(engine::World& world);

    const std::vector<LevelReached>& levels() const { return levels_; }

private:
    void reach(int level, double time, std::optional<double> walkingSpeed);
    void countKnockouts(engine::World& world);

    std::vector<LevelReached> levels_;
    double startTime_ = 0;  // game time when the hub was first seen
    int lastLevel_ = 0;
    std::int32_t lastPoints_ = 0;
    std::int64_t pointsEarned_ = 0;
    engine::Ref<game::PlayerHurdleExplosionRagdoll> player_;
    int lastKnockoutCount_ = 0;
};

}  // namespace app
