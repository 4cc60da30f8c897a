/*
 * Installs a backend that fetches the SDL table at each call, not at installation, and reports
 * failure when SDL is absent or refuses the address.
 */
#include "engine/platform/sdl/sdl_url_opener.h"

#include "engine/platform/sdl/sdl_library.h"
#include "engine/platform/url_opener.h"

namespace engine::sdl {

void useDesktopUrlOpener(UrlOpener& opener) {
    opener.setBackend([](const std::string& url) {
        const platform::SdlLibrary* sdl = platform::sdlLibrary();
        return sdl && sdl->OpenURL(url.c_str()) == 0;
    });
}

}  // namespace engine::sdl
