#pragma once
// libSDL2, opened at run time the first time something needs it (a window, an audio device, the
// event pump, a URL). A headless run never maps it, nor the five dozen libraries it brings in
// (X11, Wayland, PulseAudio, ALSA, D-Bus, codecs): their loading and relocation were most of
// such a run's start-up. SDL's headers still give the types and the function signatures.
#include <SDL.h>

#include <string>

namespace engine::platform {

// The SDL functions the platform layer calls, each as a pointer of its declared type.
#define PACERUN_SDL_FUNCTIONS(X)                                                                  \
    X(CloseAudioDevice)                                                                           \
    X(CreateWindow)                                                                               \
    X(DestroyWindow)                                                                              \
    X(GameControllerClose)                                                                        \
    X(GameControllerGetJoystick)                                                                  \
    X(GameControllerName)                                                                         \
    X(GameControllerOpen)                                                                         \
    X(GetCurrentAudioDriver)                                                                      \
    X(GetCurrentVideoDriver)                                                                      \
    X(GetError)                                                                                   \
    X(GetWindowSize)                                                                              \
    X(GL_CreateContext)                                                                           \
    X(GL_DeleteContext)                                                                           \
    X(GL_GetDrawableSize)                                                                         \
    X(GL_MakeCurrent)                                                                             \
    X(GL_SetAttribute)                                                                            \
    X(GL_SetSwapInterval)                                                                         \
    X(GL_SwapWindow)                                                                              \
    X(InitSubSystem)                                                                              \
    X(JoystickInstanceID)                                                                         \
    X(OpenAudioDevice)                                                                            \
    X(OpenURL)                                                                                    \
    X(PauseAudioDevice)                                                                           \
    X(PollEvent)                                                                                  \
    X(QuitSubSystem)                                                                              \
    X(ResetHint)                                                                                  \
    X(SetHint)                                                                                    \
    X(SetRelativeMouseMode)                                                                       \
    X(setenv)

struct SdlLibrary {
#define PACERUN_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    PACERUN_SDL_FUNCTIONS(PACERUN_SDL_POINTER)
#undef PACERUN_SDL_POINTER
};

// The soname opened: the runtime library of Debian's libsdl2-2.0-0 (libsdl2-dev depends on it).
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Opens libSDL2 once (thread-safe) and returns its functions; null when it cannot be opened or
// lacks one of them, with the reason in sdlLoadError(). Never closed.
const SdlLibrary* sdlLibrary();
const std::string& sdlLoadError();

}  // namespace engine::platform
