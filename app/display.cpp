/*
 * Opens the surface a run draws on and falls back step by step: a window first, then an offscreen
 * surface if a screenshot is wanted, otherwise a headless display. The attempts go through
 * openSurface, which reports failure by returning a Display whose kind is still Headless, so
 * callers test draws() and need no separate error value. The offscreen opener for pictures and the
 * window probe use the same helper.
 */
#include "app/display.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/gl/gl_backend.h"

namespace app {
namespace {

namespace platform = engine::platform;

platform::WindowOptions windowOptions(const RunOptions& options, platform::WindowMode mode) {
    platform::WindowOptions window;
    window.width = options.width;
    window.height = options.height;
    window.title = "pacerun";
    window.mode = mode;
    // Offscreen frames are never shown: nothing to wait for.
    window.vsync = mode != platform::WindowMode::Offscreen;
    window.resizable = mode != platform::WindowMode::Offscreen;
    return window;
}

// A surface of the wanted kind with a working GL backend, or a headless display.
Display openSurface(const RunOptions& options, DisplayKind kind) {
    Display display;
    const auto mode = kind == DisplayKind::Window ? platform::WindowMode::Windowed
                                                  : platform::WindowMode::Offscreen;
    auto window = platform::SdlWindow::open(windowOptions(options, mode));
    if (!window) return display;
    // SDL falls back to its offscreen driver when the display does not answer; that is no window.
    if (kind == DisplayKind::Window && window->offscreen()) return display;
    // The backend is made in the window's context, so the window has to be open first.
    auto backend = engine::render::gl::GlBackend::create();
    if (!backend) return display;
    // The kind changes only once window and backend both exist, so draws() being true means both
    // pointers are set.
    display.kind = kind;
    display.backend = std::move(backend);
    display.window = std::move(window);
    return display;
}

}  // namespace

Display openDisplay(const RunOptions& options, std::string& error) {
    if (!options.headless) {
        if (!platform::displayAvailable()) {
            engine::log::info("No display found; running headless.");
        } else {
            Display display = openSurface(options, DisplayKind::Window);
            if (display.draws()) return display;
            engine::log::warning("Cannot open a window with OpenGL ES 3; running headless.");
        }
    }
    // A failed window attempt also arrives here, so a windowed run with a screenshot still tries
    // offscreen. Without one, headless is a normal result and `error` stays untouched.
    if (!options.screenshot) return {};
    Display display = openSurface(options, DisplayKind::Offscreen);
    if (!display.draws())
        error = "cannot render the screenshot: no offscreen OpenGL ES 3 surface could be opened";
    return display;
}

Display openOffscreenDisplay(int width, int height) {
    RunOptions sized;
    sized.width = width;
    sized.height = height;
    return openSurface(sized, DisplayKind::Offscreen);
}

int probeWindow(const RunOptions& options) {
    if (!platform::displayAvailable()) {
        std::fprintf(stderr, "pacerun: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    // The window lives only as long as this local and closes on return.
    Display display = openSurface(options, DisplayKind::Window);
    if (!display.draws()) {
        std::fprintf(stderr, "pacerun: no window with an OpenGL ES 3 context could be opened\n");
        return 1;
    }
    std::printf("pacerun: a window with an OpenGL ES 3 context opens on the '%s' video driver\n",
                display.window->driver().c_str());
    return 0;
}

}  // namespace app
