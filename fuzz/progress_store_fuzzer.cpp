// The stored values the progress manager reads when it wakes: each of its three keys absent or
// holding any integer, float or text (a wrong type included), over the shipped level catalogue.
// Nothing crashes, the level is at least 1, the points at least 0 and the speed finite and at
// least 0, before and after the first frame and an award.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/core/world.h"
#include "game/progression/game_manager.h"
#include "game/progression/level_database.h"

namespace {

using game::GameManager;

std::shared_ptr<const game::LevelDatabase> catalogue() {
    static const auto database = [] {
        auto loaded = game::LevelDatabase::LoadFromFile(PACERUN_CONTENT_DIR "/levels.json");
        if (!loaded) std::abort();
        return std::make_shared<const game::LevelDatabase>(std::move(*loaded));
    }();
    return database;
}

// Any bit pattern, the edge values more often than chance would give them: the store reads NaN
// for a null and infinity for a double beyond the float range.
float anyFloat(FuzzedDataProvider& in) {
    constexpr float kEdges[] = {std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest(),
                                std::numeric_limits<float>::denorm_min(),
                                -0.0f};
    if (in.ConsumeBool()) return in.PickValueInArray(kEdges);
    return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
}

void storeAnything(FuzzedDataProvider& in, engine::KeyValueStore& store, const char* key) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            break;
        case 1:
            store.setInt(key, in.ConsumeIntegral<std::int32_t>());
            break;
        case 2:
            store.setFloat(key, anyFloat(in));
            break;
        default:
            store.setString(key, in.ConsumeRandomLengthString(16));
            break;
    }
}

void checkProgress(const GameManager& manager) {
    if (manager.CurrentLevelNumber() < 1 || manager.CurrentPoints() < 0) std::abort();
    if (!std::isfinite(manager.CurrentMoveSpeed()) || manager.CurrentMoveSpeed() < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    engine::World world;
    storeAnything(in, world.store(), GameManager::CurrentLevelPrefKey);
    storeAnything(in, world.store(), GameManager::CurrentPointsPrefKey);
    storeAnything(in, world.store(), GameManager::CurrentSpeedPrefKey);
    world.store().flush();

    GameManager* manager = nullptr;
    world.loadSceneNow({"progress", [&](engine::World& w) {
                            manager = &w.createObject("GameManager").addComponent<GameManager>();
                            manager->levelDatabase = catalogue();
                        }});
    checkProgress(*manager);
    world.step(1.0f / 60.0f);
    checkProgress(*manager);
    manager->AddPoints(in.ConsumeIntegral<std::int32_t>());
    checkProgress(*manager);
    return 0;
}
