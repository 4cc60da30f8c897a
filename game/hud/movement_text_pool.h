#pragma once
// Owns every floating movement text: idle ones wait inactive under the child object
// "MovementTextPoolRoot" in a first-in first-out queue; Get hands one out (creating a new one when
// the queue is empty, so the pool only ever grows) and each text's animation gives it back.
#include <cstddef>
#include <deque>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/single_instance.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/font.h"

namespace game {

class MovementTextPool : public engine::Component, public engine::SingleInstance<MovementTextPool> {
public:
    static constexpr const char* RootName = "MovementTextPoolRoot";
    static constexpr const char* TextObjectName = "MovementFloatingText_Pooled";

    // Sets the look of texts created from now on (earlier ones keep theirs) and adds
    // `initialSize` idle texts; never removes any.
    void Initialize(engine::render::FontRef font, int initialSize, float textSize,
                    engine::Color textColor);
    // The oldest idle text, or a new one when none is idle; active and still under the root.
    engine::GameObject& Get();
    // Deactivates the text, puts it under the root keeping its local values and queues it.
    // Absent or destroyed objects are ignored, and a text already idle is not queued twice.
    void Release(engine::GameObject* go);
    // A new active text under the root, with a TextMesh in the pool's look and a
    // FloatingBillboardText.
    engine::GameObject& CreateNewInstance();

    std::size_t IdleCount() const { return _pool.size(); }
    engine::Transform* Root() const { return _root.get(); }

    void Awake() override;

private:
    std::deque<engine::Ref<engine::GameObject>> _pool;
    engine::render::FontRef _font;
    float _textSize = 2.5f;
    engine::Color _textColor{1, 1, 1, 1};
    engine::Ref<engine::Transform> _root;
};

}  // namespace game
