#pragma once
// The desktop's URL opener (SDL_OpenURL: the default browser through the desktop's handler).
namespace engine {
class UrlOpener;
}

namespace engine::sdl {

// Makes `opener` hand web addresses to the desktop.
void useDesktopUrlOpener(UrlOpener& opener);

}  // namespace engine::sdl
