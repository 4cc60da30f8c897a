#include "engine/platform/sdl/alsa_messages.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>

namespace engine::platform {
namespace {

// ALSA's documented handler types (snd_lib_error_handler_t, snd_local_error_handler_t) and
// their setters.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, va_list args);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);
using SetAlsaLocalHandler = AlsaLocalHandler (*)(AlsaLocalHandler handler);

// ALSA silences its own probing (device name hints) with a per-thread local handler, which
// only its default handler consults; this one honours it the same way.
std::atomic<SetAlsaLocalHandler> setLocalHandler{nullptr};

struct Captured {
    std::mutex mutex;
    std::optional<std::string> first;
};

Captured& captured() {
    static Captured c;
    return c;
}

// Runs on whichever thread ALSA reports from (SDL's audio thread too).
__attribute__((format(printf, 5, 6))) void keepMessage(const char* file, int line,
                                                       const char* function, int err,
                                                       const char* format, ...) {
    va_list args;
    va_start(args, format);
    const SetAlsaLocalHandler setLocal = setLocalHandler.load();
    const AlsaLocalHandler local = setLocal ? setLocal(nullptr) : nullptr;
    if (local) {
        setLocal(local);
        local(file, line, function, err, format, args);
        va_end(args);
        return;
    }
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Captured& c = captured();
    std::lock_guard lock(c.mutex);
    if (!c.first) c.first = text;
}

}  // namespace

void captureAlsaMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The library stays loaded for the process: SDL may load and unload it again, and the
        // handler must outlive every use.
        void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return;
        auto set =
            reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (!set) return;
        setLocalHandler.store(
            reinterpret_cast<SetAlsaLocalHandler>(::dlsym(alsa, "snd_lib_error_set_local")));
        set(&keepMessage);
    });
}

std::string takeFirstAlsaMessage() {
    Captured& c = captured();
    std::lock_guard lock(c.mutex);
    std::string first = c.first.value_or("");
    c.first.reset();
    return first;
}

}  // namespace engine::platform
