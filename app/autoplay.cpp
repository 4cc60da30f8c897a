#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "game/player/third_person_controller.h"

namespace app {

using engine::input::GamepadAxis;
using engine::input::GamepadButton;

namespace {
constexpr float kReachRadius = 1.2f;   // metres from a route point that count as there
constexpr float kStuckSeconds = 2.5f;  // without getting closer: hop and take the next point
constexpr float kJumpHoldSeconds = 0.1f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 1.0f / kRadToDeg;
}  // namespace

AutoplayDriver::AutoplayDriver(std::vector<engine::Vec2> route, std::vector<int> jumpAt)
    : route_(std::move(route)), jumpAt_(std::move(jumpAt)) {}

void AutoplayDriver::advance() {
    ++reached_;
    const int reachedIndex = static_cast<int>(next_);
    next_ = (next_ + 1) % route_.size();
    bestDistance_ = 1e9f;
    sinceProgress_ = 0;
    if (std::find(jumpAt_.begin(), jumpAt_.end(), reachedIndex) != jumpAt_.end())
        jumpHeldFor_ = kJumpHoldSeconds;
}

void AutoplayDriver::platformEvents(engine::World& world) {
    auto* input = world.system<engine::input::InputSystem>();
    engine::GameObject* player = world.findWithTag("Player");
    engine::GameObject* camera = world.findWithTag("MainCamera");
    if (!input || !player || route_.empty()) return;
    const float dt = world.time().unscaledDeltaTime;

    // Knocked out, or gliding back after a respawn: nobody steers, and the wait is not being
    // stuck. The route carries on from the point it was heading for, past the hurdle.
    const auto* motor = player->getComponent<Pacekit::ThirdPersonController>();
    if (motor && !motor->enabled()) {
        input->gamepadAxis(GamepadAxis::LeftX, 0);
        input->gamepadAxis(GamepadAxis::LeftY, 0);
        input->gamepadAxis(GamepadAxis::RightX, 0);
        bestDistance_ = 1e9f;
        sinceProgress_ = 0;
        return;
    }

    const engine::Vec3 p = player->transform().position();
    engine::Vec2 toTarget = route_[next_] - engine::Vec2{p.x, p.z};
    float distance = glm::length(toTarget);
    if (distance < kReachRadius) {
        advance();
        toTarget = route_[next_] - engine::Vec2{p.x, p.z};
        distance = glm::length(toTarget);
    }
    if (distance < bestDistance_ - 0.05f) {
        bestDistance_ = distance;
        sinceProgress_ = 0;
    } else if ((sinceProgress_ += dt) > kStuckSeconds) {
        jumpHeldFor_ = kJumpHoldSeconds;
        advance();
    }

    // The stick is camera-relative: turn the wanted world heading into the camera's frame.
    const float heading = std::atan2(toTarget.x, toTarget.y) * kRadToDeg;
    const float cameraYaw = camera ? engine::math::eulerYaw(camera->transform().rotation()) : 0.0f;
    const float relative = engine::math::deltaAngle(cameraYaw, heading) * kDegToRad;
    input->gamepadAxis(GamepadAxis::LeftX, std::sin(relative));
    input->gamepadAxis(GamepadAxis::LeftY, std::cos(relative));
    // Swing the camera round behind the character, gently.
    input->gamepadAxis(GamepadAxis::RightX, std::clamp(relative / 1.5f, -1.0f, 1.0f));

    const bool jump = jumpHeldFor_ > 0;
    jumpHeldFor_ -= dt;
    // Against what the driver itself holds, not isButtonDown: a focused UI control may claim the
    // button as its submit, and a claimed press reads as up, so the driver would never let go of
    // it and no later jump would be a new press.
    if (jump != jumpDown_) {
        input->gamepadButton(GamepadButton::South, jump);
        jumpDown_ = jump;
    }
}

}  // namespace app
