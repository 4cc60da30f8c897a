#pragma once
// What a run draws on, chosen from the command line and the machine:
//   Window     pacerun without --headless where a display exists: an SDL window with a GL ES 3
//              context, real-time frames, SDL events and audio; runs until it is closed
//   Offscreen  headless runs that want a screenshot: SDL's "offscreen" driver on Mesa EGL
//   Headless   everything else: the null renderer, no SDL at all
// A window that cannot be opened (no display, no GL ES 3) falls back to the headless path with a
// log line; a screenshot that cannot be rendered anywhere is an error.
#include <memory>
#include <string>

#include "app/run_options.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/render_system.h"

namespace app {

enum class DisplayKind { Headless, Offscreen, Window };

struct Display {
    DisplayKind kind = DisplayKind::Headless;
    std::unique_ptr<engine::platform::SdlWindow> window;  // Window and Offscreen
    // The GL backend made in the window's context; the render system takes it over.
    std::unique_ptr<engine::render::RenderBackend> backend;

    bool draws() const { return kind != DisplayKind::Headless; }
};

// Opens what `options` ask for. `error` is set (and kind is Headless) only when a screenshot was
// asked for and no GL ES 3 surface could be opened.
Display openDisplay(const RunOptions& options, std::string& error);

// An offscreen GL ES 3 surface of this size for drawing pictures outside a run (the balance
// plot); Headless when none can be opened.
Display openOffscreenDisplay(int width, int height);

// Opens a real window with a GL ES 3 context and closes it again; 0 when that works, 1 when it
// does not, with one line saying which.
int probeWindow(const RunOptions& options);

}  // namespace app
