#pragma once
// The operating system's URL opener, as the game sees it: an address handed over is opened by the
// browser or the store application and the game neither waits for nor observes the result.
//
// Only web addresses are handed on. An address comes from a setting that can hold anything, and a
// "file:", "javascript:" or custom-scheme address would make the system open a local file or
// start a program; those are refused with a warning.
//
// Each world has one opener (urlOpener(world)). It starts as the logging opener, which opens
// nothing and writes one information line per address (headless runs, tests); a windowed run
// installs the platform's (engine/platform/sdl/sdl_url_opener.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// "http://" or "https://" (either case) followed by a host; no spaces or control characters.
bool isWebAddress(std::string_view url);

class UrlOpener {
public:
    // What actually opens an address; it is only ever given web addresses.
    using Backend = std::function<bool(const std::string& url)>;

    // Opens `url` when it is a web address: true when it was handed on. Anything else is refused
    // with a warning that names why (the address is shown, it is not a secret).
    bool open(const std::string& url);

    void setBackend(Backend backend) { backend_ = std::move(backend); }
    // The addresses handed on, oldest first (tests, the developer overlay).
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Backend backend_;
    std::vector<std::string> opened_;
};

UrlOpener& urlOpener(World& world);

}  // namespace engine
