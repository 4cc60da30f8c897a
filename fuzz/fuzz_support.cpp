// Shared by every fuzz target: the readers log each problem they find, which would bury
// libFuzzer's own report, so the log's standard-error sink is off.
#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    engine::log::setStderrEnabled(false);
    return 0;
}
