#pragma once
// What the game may ask about the machine it runs on: the device and whether the internet
// looks reachable. Nothing here opens a network connection.
#include <optional>
#include <string>

namespace engine {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
const char* DeviceTypeName(DeviceType type);  // "Handheld", "Desktop", ...

struct DeviceInfo {
    DeviceType type = DeviceType::Desktop;
    std::string model;  // the hardware's product name, e.g. "ThinkPad X1 Carbon"
    std::string name;   // the machine's host name
    std::string os;     // e.g. "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12 (bookworm))"
    int memoryMB = 0;   // installed memory; 0 when unknown

    // Read once from /sys, /proc, /etc/os-release and uname, then kept.
    static const DeviceInfo& Current();
    // The same reading from another root directory ("" is the real one): tests give a fake tree.
    static DeviceInfo Read(const std::string& root);
};

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalArea };
const char* NetworkReachabilityName(NetworkReachability status);

namespace Reachability {
// The fixed answer if the host set one (headless runs set one so they never depend on the
// machine); otherwise what the network interfaces say.
NetworkReachability Status();
void SetFixed(NetworkReachability status);
void UseSystem();
std::optional<NetworkReachability> Fixed();

// ViaLocalArea when an interface other than loopback is up in `netDir` (normally
// /sys/class/net), else NotReachable.
NetworkReachability Probe(const std::string& netDir = "/sys/class/net");
// True when the routing tables (the kernel's /proc/net/route and /proc/net/ipv6_route) hold a
// route that is up through an interface other than loopback.
bool HasRouteBeyondLoopback(const std::string& ipv4Routes = "/proc/net/route",
                            const std::string& ipv6Routes = "/proc/net/ipv6_route");
// What Status asks when nothing is fixed: an interface is up and a route leaves the machine.
NetworkReachability ProbeSystem();
}  // namespace Reachability

}  // namespace engine
