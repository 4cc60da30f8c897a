/*
 * Opens an SDL window with an OpenGL ES 3.0 context, on a display or on SDL's offscreen driver,
 * and ties their lifetime to one object. The mode decides which attempts are made, and each
 * attempt runs the same sequence: driver hint, video start, GL attributes, window, context, swap
 * interval. A failed attempt logs its reason and returns null, and what it had set up is released
 * on the way out.
 */
#include "engine/platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_library.h"

namespace engine::platform {
namespace {

// A variable that is set but empty counts as unset.
bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void requestGles3(const SdlLibrary& sdl) {
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl.GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl.GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    sdl.GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl.GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

bool displayAvailable() {
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

// Only Auto tries twice; an explicit Windowed or Offscreen request returns null when its single
// attempt fails.
std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options) {
    if (options.mode == WindowMode::Offscreen) return openOn(options, true);
    if (options.mode == WindowMode::Windowed) return openOn(options, false);
    if (displayAvailable()) {
        if (auto window = openOn(options, false)) return window;
        log::warning("Window: the display cannot be used; rendering offscreen instead");
    }
    // The failed attempt has already been destroyed here and its hold on the video subsystem
    // released, so the next start can pick a driver afresh.
    return openOn(options, true);
}

// The order matters: SDL reads the driver hint when video starts and the GL attributes when the
// window and context are created, so setting either later would have no effect on this window.
std::unique_ptr<SdlWindow> SdlWindow::openOn(const WindowOptions& options, bool offscreen) {
    const SdlLibrary* library = sdlLibrary();
    if (!library) {
        log::error("Window: SDL is not available: " + sdlLoadError());
        return nullptr;
    }
    const SdlLibrary& sdl = *library;
    // The offscreen driver renders through Mesa's EGL without any display server; otherwise SDL
    // picks the driver (or takes SDL_VIDEODRIVER from the environment).
    if (offscreen)
        sdl.SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        sdl.ResetHint(SDL_HINT_VIDEODRIVER);
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::error(std::string("Window: SDL video could not start: ") + sdl.GetError());
        // No SdlWindow exists yet, so its destructor does not run and the failed start is not
        // matched by a quit.
        return nullptr;
    }
    // From here on the window's destructor undoes whatever was set up.
    std::unique_ptr<SdlWindow> window(new SdlWindow(sdl));
    // A null driver name becomes an empty string, because assigning a null pointer to std::string
    // is undefined.
    window->driver_ = sdl.GetCurrentVideoDriver() ? sdl.GetCurrentVideoDriver() : "";
    // SDL itself falls back to the offscreen driver when no display answers.
    window->offscreen_ = window->driver_ == "offscreen";
    if (!offscreen && window->offscreen_)
        log::warning("Window: the display cannot be used; rendering offscreen instead");

    requestGles3(sdl);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!window->offscreen_ && options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (window->offscreen_) flags |= SDL_WINDOW_HIDDEN;
    // SDL gets at least 1x1: a width of 0 or -5 is passed as 1.
    window->window_ =
        sdl.CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window->window_) {
        log::error(std::string("Window: cannot be created: ") + sdl.GetError());
        return nullptr;
    }
    window->context_ = sdl.GL_CreateContext(window->window_);
    if (!window->context_) {
        log::error(std::string("Window: no OpenGL ES 3.0 context: ") + sdl.GetError());
        return nullptr;
    }
    sdl.GL_MakeCurrent(window->window_, static_cast<SDL_GLContext>(window->context_));
    // Vsync where the driver offers it: adaptive first, then plain.
    if (!options.vsync)
        sdl.GL_SetSwapInterval(0);
    else if (sdl.GL_SetSwapInterval(-1) != 0)
        sdl.GL_SetSwapInterval(1);
    // Asks for the drawable size because it can differ from the requested one: 1280x720 on a
    // display with two pixels per coordinate can give 2560x1440.
    const Vec2 pixels = window->size();
    log::info("Window: " + std::to_string(static_cast<int>(pixels.x)) + "x" +
              std::to_string(static_cast<int>(pixels.y)) + " on the '" + window->driver_ +
              "' video driver");
    return window;
}

// Releases in reverse order of creation: the context, its window, then the subsystem. The null
// checks serve an open that stopped halfway; the quit needs none, since an instance is built only
// after video has started.
SdlWindow::~SdlWindow() {
    if (context_) sdl_.GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) sdl_.DestroyWindow(window_);
    sdl_.QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::swap() {
    sdl_.GL_SwapWindow(window_);
}

Vec2 SdlWindow::size() const {
    int w = 0, h = 0;
    sdl_.GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Both callbacks capture this object's address, so the surface must not be used after the window
// is destroyed.
render::RenderSurface SdlWindow::surface() {
    return {[this] { return size(); }, [this] { swap(); }};
}

}  // namespace engine::platform
