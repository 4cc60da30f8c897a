#pragma once
// Whether this machine has Mesa, the GL ES 3 driver the picture tests render with (offscreen
// through its EGL, in a window under Xvfb through its GLX or EGL). With Mesa installed, a
// surface that fails to open is a fault to report, not a reason to skip.
#include <dlfcn.h>

#include <initializer_list>

namespace pacerun_test {

inline bool mesaInstalled() {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        if (void* handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL)) {
            ::dlclose(handle);
            return true;
        }
    }
    return false;
}

}  // namespace pacerun_test
