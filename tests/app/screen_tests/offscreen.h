#pragma once
// The screen tests' offscreen pictures: the run options of a headless 1280x720 picture of the
// shipped content, where the pictures go, and opening the offscreen GL ES 3 surface (a skip only
// where Mesa is missing; a failure where it is installed and the surface still does not open).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/display.h"
#include "app/run_options.h"
#include "tests/support/gl_presence.h"

namespace screen_test {

inline constexpr int kWidth = 1280, kHeight = 720;

inline std::filesystem::path outputDir() {
    return std::filesystem::path(PACERUN_BINARY_DIR) / "test-output" / "screen";
}

// Asking for a screenshot is what makes the display offscreen.
inline app::RunOptions offscreenOptions(const std::string& screenshotName, bool autoplay) {
    app::RunOptions options;
    options.headless = true;
    options.autoplay = autoplay;
    options.width = kWidth;
    options.height = kHeight;
    options.contentDir = PACERUN_CONTENT_DIR;
    options.screenshot = outputDir() / screenshotName;
    return options;
}

}  // namespace screen_test

// In a fixture's SetUp: opens `display` for `options`, or skips or fails the test.
#define SCREEN_TEST_OPEN_OFFSCREEN(display, options)                                               \
    do {                                                                                           \
        std::string openError;                                                                     \
        (display) = app::openDisplay((options), openError);                                        \
        if (!(display).draws()) {                                                                  \
            if (!pacerun_test::mesaInstalled())                                                    \
                GTEST_SKIP() << "Mesa is not installed: no offscreen OpenGL ES 3 context";         \
            FAIL() << "no offscreen OpenGL ES 3 context, though Mesa is installed: " << openError; \
        }                                                                                          \
    } while (false)
