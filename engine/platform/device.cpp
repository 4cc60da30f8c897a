/*
 * Probes the machine once, when a Device is constructed, for its memory size and network state,
 * and hands out the instance that a World keeps among its state.
 */
#include "engine/platform/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include "engine/core/world.h"

namespace engine {

std::string_view toString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "none";
        case NetworkReachability::ViaCarrierDataNetwork:
            return "carrier";
        case NetworkReachability::ViaLocalAreaNetwork:
            return "lan";
    }
    return "none";
}

Device::Device() : memoryMB_(readSystemMemoryMB()), reachability_(readReachability()) {}

int Device::readSystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened to 64 bits before multiplying, since long may be 32 bits: 4194304 pages of 4096
    // bytes give 16384 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

NetworkReachability Device::readReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // Stops at the first interface that qualifies; ifa_addr can be null for an interface without
    // an address.
    for (const ifaddrs* entry = list; entry && !up; entry = entry->ifa_next)
        up = entry->ifa_addr && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
             !(entry->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

Device& device(World& world) {
    return world.state<Device>();
}

}  // namespace engine
