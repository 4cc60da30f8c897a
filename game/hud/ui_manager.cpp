/*
 * The level label, points label and progress bar follow the GameManager, and floating texts are
 * spawned from the shared pool. Each frame the refresh sets the labels and the target fill, then
 * the bar eases towards that target. A spawn borrows a text, hangs it under its target, dresses it
 * and starts its animation, which hands it back to the pool at the end.
 */
#include "game/hud/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/text_mesh.h"
#include "game/hud/floating_billboard_text.h"
#include "game/hud/movement_text_pool.h"
#include "game/progression/game_manager.h"
#include "game/progression/number_format_utility.h"

namespace game {
namespace {
constexpr float kMinimumFillSmoothTime = 0.01f;
constexpr float kFillSnapDistance = 0.0005f;
}  // namespace

void UIManager::Awake() {
    if (!claimInstance()) world().destroy(gameObject());
}

void UIManager::Start() {
    // This must come first: it works out the target fill that the bar is set to next.
    RefreshLevelProgressUI();
    // The bar starts at the right fraction instead of gliding up from wherever it was authored.
    if (fillArea) fillArea->fillAmount = _targetFillAmount;
    if (!MovementTextPool::Instance(world())) {
        engine::GameObject& poolObject = world().createObject("MovementTextPool");
        poolObject.transform().setParent(&transform(), false);
        poolObject.addComponent<MovementTextPool>();
    }
    // Looked up again because the pool may just have been added. Without a font no idle texts are
    // made, and SpawnMovementText refuses as well.
    MovementTextPool* pool = MovementTextPool::Instance(world());
    if (movementTextFont && pool)
        pool->Initialize(movementTextFont, movementTextPoolSize, textSize, textColor);
}

void UIManager::Update() {
    RefreshLevelProgressUI();
    AnimateProgressFill();
}

void UIManager::RefreshLevelProgressUI() {
    GameManager* manager = GameManager::Instance(world());
    if (!manager) return;
    const std::int32_t level = manager->CurrentLevelNumber();
    std::int32_t required = 0;
    // Missing level data or a negative requirement counts as 0, which leaves the bar empty and
    // avoids a division by zero.
    if (const LevelData* data = manager->GetLevelData(level))
        required = std::max<std::int32_t>(data->requiredPoints, 0);
    // The label pointers are part of the comparison, so a newly assigned label gets its text even
    // when the numbers have not changed.
    const ShownProgress now{level, manager->CurrentPoints(), required, levelNumber.get(),
                            levelProgress.get()};
    if (_shown != now) {
        if (levelNumber) levelNumber->text = "Level " + std::to_string(level);
        if (levelProgress)
            levelProgress->text = manager->CurrentPointsFormatted() + "/" +
                                  NumberFormatUtility::ToCompactString(required);
        _shown = now;
    }
    if (fillArea) {
        // 30 of 120 points gives 0.25; 150 of 120 is held at 1.
        _targetFillAmount =
            required == 0 ? 0.0f
                          : engine::math::clamp01(static_cast<float>(manager->CurrentPoints()) /
                                                  static_cast<float>(required));
    }
}

void UIManager::AnimateProgressFill() {
    if (!fillArea) return;
    // Read back every frame so another writer of the fill amount is followed from where it left it.
    const float present = fillArea->fillAmount;
    // The speed carries over between frames in _fillVelocity. A smoothing time of 0 or less is
    // raised to 0.01 seconds.
    float next = engine::math::smoothDamp(present, _targetFillAmount, _fillVelocity,
                                          std::max(fillSmoothTime, kMinimumFillSmoothTime),
                                          world().time().deltaTime);
    // Easing closes in ever more slowly, so the last step is a jump: 0.4996 becomes 0.5 when the
    // target is 0.5.
    if (std::abs(next - _targetFillAmount) <= kFillSnapDistance) next = _targetFillAmount;
    fillArea->fillAmount = next;
}

bool UIManager::SpawnMovementText(engine::Transform* target) {
    return SpawnMovementText(target, movementText);
}

bool UIManager::SpawnMovementText(engine::Transform* target, std::string_view text) {
    MovementTextPool* pool = MovementTextPool::Instance(world());
    // Checked before Get, so a refused spawn takes no text out of the pool.
    if (!target || !target->alive() || !movementTextFont || !pool) return false;
    engine::GameObject& go = pool->Get();
    auto* mesh = go.getComponent<engine::render::TextMesh>();
    auto* floating = go.getComponent<FloatingBillboardText>();
    // The pool makes every text with both; one stripped of either by other code is no text.
    if (!mesh || !floating) {
        // Destroyed rather than released, so the pool cannot hand it out again.
        world().destroy(go);
        return false;
    }
    // Local values are kept, so the positions below are relative to the target and the text moves
    // with it.
    go.transform().setParent(target, false);

    engine::Random& random = world().random();
    const float jitterX = random.range(-randomSpawnJitter, randomSpawnJitter);
    const float jitterZ = random.range(-randomSpawnJitter, randomSpawnJitter);
    const engine::Vec3 start = localSpawnOffset + engine::Vec3{jitterX, 0, jitterZ};
    // Initialize takes the current local position as the start of the rise, so this has to be set
    // before it is called.
    go.transform().setLocalPosition(start);

    mesh->font = movementTextFont;
    mesh->text = text.empty() ? movementText : std::string(text);
    mesh->fontSize = textSize;
    mesh->alignment = engine::render::TextAlignment::MiddleCenter;
    // Set before the animation starts: it fades from this colour, and a recycled text ended its
    // previous run transparent.
    mesh->color = textColor;
    mesh->raycastTarget = false;

    const float driftX = random.range(-randomHorizontalDrift, randomHorizontalDrift);
    const float driftZ = random.range(-randomDepthDrift, randomDepthDrift);
    const float heightVariance = random.range(-randomHeightVariance, randomHeightVariance);
    const float durationVariance = random.range(-randomDurationVariance, randomDurationVariance);
    // Measured from the jittered start: a floatHeight of 2 with a variance of 0.3 ends 2.3 above
    // it.
    const engine::Vec3 end = start + engine::Vec3{driftX, floatHeight + heightVariance, driftZ};

    // A large negative variance can bring the sum to 0 or below; Initialize raises it to its
    // minimum duration.
    floating->Initialize(mesh, end, floatDuration + durationVariance);
    return true;
}

}  // namespace game
