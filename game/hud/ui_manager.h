#pragma once
// The level HUD: shows the current level, the points towards the next one and a progress bar that
// glides towards the earned fraction, all rebuilt from the GameManager every frame; and spawns the
// floating "+N" texts above the character from the MovementTextPool.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/single_instance.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/font.h"
#include "engine/ui/graphic.h"

namespace game {

class UIManager : public engine::Component, public engine::SingleInstance<UIManager> {
public:
    // Settings.
    // Without a font no text is ever spawned and the pool stays empty.
    engine::render::FontRef movementTextFont;
    std::string movementText = "MOVE";          // shown when a spawn request brings no text
    engine::Vec3 localSpawnOffset{0, 1.8f, 0};  // start point, in the target's local space
    float floatDuration = 0.8f;
    float floatHeight = 1.1f;
    // Half-widths of the random variations; every draw is uniform over the closed range.
    float randomHorizontalDrift = 0.35f;  // end point, local X
    float randomDepthDrift = 0.25f;       // end point, local Z
    float randomHeightVariance = 0.35f;   // rise height
    float randomSpawnJitter = 0.12f;      // start point, local X and Z
    float randomDurationVariance = 0.2f;  // rise duration
    float textSize = 2.5f;
    engine::Color textColor{1, 1, 1, 1};
    int movementTextPoolSize = 6;  // texts created in advance
    engine::Ref<engine::ui::Text> levelNumber;
    engine::Ref<engine::ui::Image> fillArea;  // filled image; its fill amount is animated
    engine::Ref<engine::ui::Text> levelProgress;
    float fillSmoothTime = 0.25f;  // values below 0.01 act as 0.01

    // Floats `text` (movementText when empty) up above `target`; false, with nothing changed and
    // no random number drawn, without a live target, a font or a pool. A pooled text that other
    // code stripped of its TextMesh or FloatingBillboardText is destroyed and refused the same way.
    bool SpawnMovementText(engine::Transform* target, std::string_view text);
    bool SpawnMovementText(engine::Transform* target);

    void RefreshLevelProgressUI();
    void AnimateProgressFill();

    float TargetFillAmount() const { return _targetFillAmount; }
    float FillVelocity() const { return _fillVelocity; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float _targetFillAmount = 0;  // in [0, 1]
    float _fillVelocity = 0;      // smoothing state carried between frames
    // What the panel's texts were last written from: they are formatted again only when it
    // changes, so a frame without an award formats nothing.
    struct ShownProgress {
        std::int32_t level = 0, points = 0, required = 0;
        const void* levelText = nullptr;
        const void* progressText = nullptr;
        bool operator==(const ShownProgress&) const = default;
    };
    std::optional<ShownProgress> _shown;
};

}  // namespace game
