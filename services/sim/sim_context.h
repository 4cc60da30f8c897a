#pragma once
// What every simulator shares: when and where its callbacks go, the traffic record, and the
// device it pretends to run on (for reachability).
#include "engine/platform/device.h"
#include "services/sim/delivery.h"
#include "services/sim/records.h"

namespace services::sim {

struct SimContext {
    Delivery& delivery;
    Records& records;
    const engine::Device& device;
};

}  // namespace services::sim
