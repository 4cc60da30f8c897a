#include "app/stop_signals.h"

#include <atomic>
#include <csignal>

namespace app {

namespace {

std::atomic<int> received{0};

extern "C" void onStopSignal(int signal) {
    if (received.exchange(signal) != 0) {
        // Asked twice: stop now, as the default action would.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void installStopSignals() {
    static const bool installed = [] {
        std::signal(SIGTERM, onStopSignal);
        std::signal(SIGINT, onStopSignal);
        return true;
    }();
    (void)installed;
}

int stopSignal() {
    return received.load();
}

}  // namespace app
