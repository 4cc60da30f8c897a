#pragma once
// A world with the input system and a player object whose receiver records every action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"

namespace engine::input::testing {

struct Delivered {
    std::string action;
    InputValue value;
    bool operator==(const Delivered&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Delivered& d) {
    return out << d.action << "(" << d.value.vector.x << ", " << d.value.vector.y << ", "
               << (d.value.pressed ? "pressed" : "released") << ")";
}

class ActionRecorder : public Component, public ActionReceiver {
public:
    void onInputAction(std::string_view action, const InputValue& value) override {
        received.push_back({std::string(action), value});
    }
    std::vector<Delivered> received;
};

// Reads the pointer events in the input phase, where the UI event system reads them.
class PointerProbe : public System {
public:
    // Where the UI event system reads them: in the input phase, before the input system.
    SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(SystemPhase::Input), systemOrder::kUi};
    }
    void inputPhase(World&) override {
        for (const PointerEvent& e : input->pointerEvents()) seen.push_back(e);
    }
    InputSystem* input = nullptr;
    std::vector<PointerEvent> seen;
};

struct InputRig {
    InputRig()
        : probe(world.addSystem<PointerProbe>()),
          input(world.addSystem<InputSystem>()),
          player(world.createObject("Player")),
          playerInput(player.addComponent<PlayerInput>()),
          recorder(player.addComponent<ActionRecorder>()) {
        probe.input = &input;
    }
    void step() { world.step(1.0f / 60.0f); }
    // Actions delivered since the last call.
    std::vector<Delivered> take() {
        auto out = std::move(recorder.received);
        recorder.received.clear();
        return out;
    }

    World world;
    PointerProbe& probe;
    InputSystem& input;
    GameObject& player;
    PlayerInput& playerInput;
    ActionRecorder& recorder;
};

class InputWorld : public ::testing::Test, public InputRig {};

inline Delivered move(float x, float y) {
    return {"Move", {{x, y}, false}};
}
inline Delivered look(float x, float y) {
    return {"Look", {{x, y}, false}};
}
inline Delivered jump(bool pressed) {
    return {"Jump", {{0, 0}, pressed}};
}
inline Delivered sprint(bool pressed) {
    return {"Sprint", {{0, 0}, pressed}};
}

}  // namespace engine::input::testing
