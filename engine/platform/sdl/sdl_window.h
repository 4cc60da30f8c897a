#pragma once
// An SDL2 window with an OpenGL ES 3.0 context, or an offscreen surface (SDL's "offscreen" video
// driver on Mesa EGL) where there is no display. The context is current on the opening thread.
#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/render/render_system.h"

struct SDL_Window;

namespace engine::platform {

struct SdlLibrary;

enum class WindowMode {
    Auto,  // a window when a display exists, offscreen otherwise
    Windowed,
    Offscreen,
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "pacerun";
    WindowMode mode = WindowMode::Auto;
    bool vsync = true;
    bool resizable = true;
};

class SdlWindow {
public:
    // Opens the window and makes its context current; null (with an error logged) on failure.
    // In Auto mode a display that cannot be used falls back to offscreen, with a warning.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void swap();
    // Drawable size in pixels; follows resizes.
    Vec2 size() const;
    bool offscreen() const { return offscreen_; }
    // The video driver SDL chose ("x11", "wayland", "offscreen", ...).
    const std::string& driver() const { return driver_; }
    // What a RenderSystem needs to draw here: the size and the buffer swap.
    render::RenderSurface surface();
    SDL_Window* handle() const { return window_; }

private:
    explicit SdlWindow(const SdlLibrary& sdl) : sdl_(sdl) {}
    static std::unique_ptr<SdlWindow> openOn(const WindowOptions& options, bool offscreen);
    const SdlLibrary& sdl_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
    std::string driver_;
};

// True when SDL can reach a display (an X or Wayland server), checked from the environment.
bool displayAvailable();

}  // namespace engine::platform
