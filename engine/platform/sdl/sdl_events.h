#pragma once
// The SDL event pump: a system whose platform-events phase drains SDL's queue and feeds the input
// system (keys, mouse, fingers, game controllers with hot-plug) and the world (quit, focus,
// pause). The app counts as paused while its window is minimised, unfocused or in the
// background; components hear each change once (OnApplicationPause). It runs first among the
// platform-events systems.
//
// Screen positions are drawable pixels with the origin at the bottom-left, y up. Mouse events
// that SDL synthesises from touches are dropped (the finger already counts), as are touches
// synthesised from the mouse. Focus and pause changes are noted in the input system's record.
#include <cstdint>
#include <map>

#include "engine/core/world.h"

struct SDL_Window;
union SDL_Event;
struct _SDL_GameController;

namespace engine::input {
class InputSystem;
}

namespace engine::platform {

struct SdlLibrary;

class SdlEvents : public engine::System {
public:
    // `window` gives the pixel size for positions (SdlWindow::handle()); without one the input
    // system's screen size is used and window coordinates are taken as pixels.
    explicit SdlEvents(SDL_Window* window = nullptr);
    ~SdlEvents() override;
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    bool quitOnEscape = true;
    // A window that plays a recording back: only closing it counts; the devices, focus and size
    // come from the recording.
    bool playbackOnly = false;

    void platformEvents(World& world) override;
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kPlatform};
    }
    // Translates one event (the pump calls this; tests hand in made-up events).
    void handle(World& world, const SDL_Event& event);

private:
    // Drawable pixels per window coordinate (above 1 on high-density screens).
    Vec2 pixelScale(const input::InputSystem& input) const;
    int fingerIndex(std::int64_t sdlFinger, bool create);
    void setPaused(World& world, bool paused);
    void refreshScreenSize(input::InputSystem& input);
    void closeControllers();

    const SdlLibrary* sdl_;  // null when SDL cannot be opened: the pump then does nothing
    SDL_Window* window_;
    bool controllersReady_ = false;
    bool paused_ = false;
    bool cursorLockApplied_ = false;
    std::map<std::int64_t, int> fingers_;                // SDL finger id -> our finger id
    std::map<std::int32_t, _SDL_GameController*> pads_;  // joystick instance id -> controller
};

}  // namespace engine::platform
