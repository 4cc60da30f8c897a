// The input-script reader on any text: it never crashes; a script it accepts has finite times
// and frames at or after 0, fingers from 0 to 1000, axis values from -1 to 1 and finite
// positions, and plays through an input system for a few frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace {

using namespace engine::input;

void requireFinite(engine::Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) std::abort();
}

void checkAction(const ScriptedAction& action) {
    std::visit(
        [](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ScriptedAxis>) {
                if (!(a.value >= -1 && a.value <= 1)) std::abort();
            } else if constexpr (std::is_same_v<A, ScriptedTouch>) {
                if (a.fingerId < 0 || a.fingerId > 1000) std::abort();
                requireFinite(a.position);
            } else if constexpr (std::is_same_v<A, ScriptedMouseMove>) {
                requireFinite(a.position);
                if (a.delta) requireFinite(*a.delta);
            } else if constexpr (std::is_same_v<A, ScriptedMouseButton>) {
                if (!isMousePointer(a.pointerId)) std::abort();
                requireFinite(a.position);
            }
        },
        action);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = InputScript::fromJson(text, "fuzz/input.json");
    if (!script) return 0;
    for (const ScriptEntry& entry : script->entries()) {
        if (!std::isfinite(entry.at) || entry.at < 0) std::abort();
        checkAction(entry.action);
    }
    engine::World world;
    auto& input = world.addSystem<InputSystem>();
    input.setScreenSize({1920, 1080});
    input.setScript(std::move(*script));
    for (int frame = 0; frame < 4; ++frame) world.step(0.5f);
    return 0;
}
