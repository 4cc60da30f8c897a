/*
 * Resolves the SDL functions the platform layer needs into one table of pointers, on first use,
 * and keeps the outcome for the rest of the process. Both public functions read the same
 * function-local static, so whichever is called first does the loading, and a failed load is
 * remembered, not retried.
 */
#include "engine/platform/sdl/sdl_library.h"

#include <dlfcn.h>

namespace engine::platform {
namespace {

struct Loaded {
    SdlLibrary functions;
    bool ok = false;
    std::string error;
};

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string(kSdlLibraryName) + " cannot be opened" +
                       (why ? std::string(": ") + why : std::string()) +
                       " (Debian package libsdl2-2.0-0)";
        return loaded;
    }
    std::string missing;
// A missing symbol does not stop the loop, so the error names them all, e.g. "SDL_OpenURL,
// SDL_setenv".
#define PACERUN_SDL_RESOLVE(name)                                                              \
    loaded.functions.name =                                                                    \
        reinterpret_cast<decltype(loaded.functions.name)>(dlsym(handle, "SDL_" #name));        \
    if (!loaded.functions.name) missing += (missing.empty() ? "SDL_" : ", SDL_") + std::string(#name);
    PACERUN_SDL_FUNCTIONS(PACERUN_SDL_RESOLVE)
#undef PACERUN_SDL_RESOLVE
    if (!missing.empty()) {
        loaded.error = std::string(kSdlLibraryName) + " lacks " + missing;
        return loaded;
    }
    // Both early returns leave this false, which keeps a partly filled table from being handed
    // out.
    loaded.ok = true;
    return loaded;
}

const Loaded& loaded() {
    static const Loaded library = load();
    return library;
}

}  // namespace

const SdlLibrary* sdlLibrary() {
    return loaded().ok ? &loaded().functions : nullptr;
}

const std::string& sdlLoadError() {
    return loaded().error;
}

}  // namespace engine::platform
