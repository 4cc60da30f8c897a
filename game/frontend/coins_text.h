#pragma once
// Shows the stored coin total (0 before the first claim) each time it is enabled, so the menu
// shows the total before any claim; the daily reward writes the new total after one.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

namespace game {

class CoinsText : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;

    void OnEnable() override;
};

}  // namespace game
