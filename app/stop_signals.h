#pragma once
// SIGTERM and SIGINT (a service manager, Ctrl+C) end a run the way closing the window does: the
// frame in progress finishes, the store flushes, the summary prints and the exit status is the
// run's own. A second signal while that happens ends the process at once, as without the handler.
namespace app {

// Installs the handlers for this process (once; later calls do nothing).
void installStopSignals();
// The signal that asked the run to stop, 0 while none did.
int stopSignal();

}  // namespace app
