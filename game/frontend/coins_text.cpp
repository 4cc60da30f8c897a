/*
 * Reads the store only on enable; a later change needs another enable or another writer.
 */
#include "game/frontend/coins_text.h"

#include <string>

#include "engine/core/world.h"
#include "game/frontend/daily_reward_system.h"

namespace game {

void CoinsText::OnEnable() {
    if (text) text->text = std::to_string(world().store().getInt(DailyRewardSystem::COINS_KEY, 0));
}

}  // namespace game
