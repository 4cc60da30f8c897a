#pragma once
// Facts about the device the game runs on: its memory and whether the internet can be reached.
// One Device per world (world.state<Device>(), or device(world)); it starts with what this
// machine reports, and the command line (--device-memory, --offline, --network) or a test
// replaces either value, so every device condition can be tried on one machine.
//
// Reading and setting are safe from any thread (an SDK simulator's worker asks too).
#include <atomic>
#include <string_view>

namespace engine {

class World;

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
// "none", "carrier", "lan"
std::string_view toString(NetworkReachability reachability);

class Device {
public:
    Device();  // reads the machine

    int systemMemoryMB() const { return memoryMB_.load(); }
    void setSystemMemoryMB(int megabytes) { memoryMB_.store(megabytes); }

    NetworkReachability internetReachability() const { return reachability_.load(); }
    void setInternetReachability(NetworkReachability reachability) {
        reachability_.store(reachability);
    }
    bool internetReachable() const {
        return internetReachability() != NetworkReachability::NotReachable;
    }

    // The machine's physical memory in MB (0 when it cannot be told).
    static int readSystemMemoryMB();
    // A local network when an interface other than loopback is up with an address; otherwise
    // none. A desktop has no carrier network.
    static NetworkReachability readReachability();

private:
    std::atomic<int> memoryMB_;
    std::atomic<NetworkReachability> reachability_;
};

Device& device(World& world);

}  // namespace engine
