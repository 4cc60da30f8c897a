#pragma once
// An engine service with hooks into the frame. Each system declares the phases it takes part in
// and its place within them; the world runs the systems of a phase sorted by that place, so the
// order of addSystem calls never matters.
#include <cstdint>

namespace engine {

class World;

enum class SystemPhase : std::uint8_t {
    PlatformEvents = 1 << 0,  // frame phase 1: window and device events
    FixedStep = 1 << 1,       // phase 3: every 0.02 s physics step
    Input = 1 << 2,           // phase 5: UI pointer events and input actions
    Render = 1 << 3,          // phase 9
    EndFrame = 1 << 4,        // after phase 10
};
constexpr std::uint8_t operator|(SystemPhase a, SystemPhase b) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr std::uint8_t operator|(std::uint8_t a, SystemPhase b) {
    return static_cast<std::uint8_t>(a | static_cast<std::uint8_t>(b));
}

// Places of the engine's systems, lower first within every phase. Why this order:
//   platform  the window's events reach the devices first;
//   drivers   scripted drivers (autoplay) feed the devices after the window, before they are read;
//   ui        pointer events reach the UI before the input actions are delivered;
//   ui navigation  after the pointer events of the frame (a press ends the focus), before the
//             actions, so a key the focused UI used is claimed before the player hears it;
//   input     device state, input scripts, actions (in platform events after the feeds above);
//   physics, audio (listener after the camera moved), render.
namespace systemOrder {
inline constexpr int kPlatform = 100;
inline constexpr int kDrivers = 200;
inline constexpr int kUi = 300;
inline constexpr int kUiNavigation = 310;
inline constexpr int kInput = 400;
inline constexpr int kPhysics = 500;
inline constexpr int kAudio = 600;
inline constexpr int kRender = 700;
}  // namespace systemOrder

struct SystemSchedule {
    std::uint8_t phases = 0;  // SystemPhase bits
    int order = 0;            // place within each of them; ties run by type name
    bool runsIn(SystemPhase phase) const { return (phases & static_cast<std::uint8_t>(phase)) != 0; }
};

class System {
public:
    virtual ~System() = default;
    virtual SystemSchedule schedule() const = 0;
    virtual void platformEvents(World&) {}
    virtual void fixedStep(World&, float /*stepSeconds*/) {}
    virtual void inputPhase(World&) {}
    virtual void render(World&) {}
    virtual void endFrame(World&) {}
};

}  // namespace engine
