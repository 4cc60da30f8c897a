#include "engine/platform/sdl/sdl_url_opener.h"

#include <SDL.h>

#include "engine/platform/url_opener.h"

namespace engine::sdl {

void useDesktopUrlOpener(UrlOpener& opener) {
    opener.setBackend([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
}

}  // namespace engine::sdl
