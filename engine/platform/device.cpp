#include "engine/platform/device.h"

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The first line of a small text file, without trailing white space or NULs (device-tree
// strings end in one); empty if it can't be read.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\0' || line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" → Debian GNU/Linux 12 (bookworm)
std::string OsReleaseName(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string v = line.substr(12);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

int MemTotalMB(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        std::istringstream fields(line.substr(9));
        long long kb = 0;
        if (fields >> kb && kb > 0) return static_cast<int>(kb / 1024);
        return 0;
    }
    return 0;
}

struct ReachabilityState {
    std::optional<NetworkReachability> fixed;
    // Interfaces change rarely and the loading screen asks every frame: look once a second.
    std::optional<NetworkReachability> probed;
    std::chrono::steady_clock::time_point probedAt;
};
ReachabilityState& State() {
    static ReachabilityState s;
    return s;
}

}  // namespace

const char* DeviceTypeName(DeviceType type) {
    switch (type) {
        case DeviceType::Handheld: return "Handheld";
        case DeviceType::Console: return "Console";
        case DeviceType::Desktop: return "Desktop";
        case DeviceType::Unknown: break;
    }
    return "Unknown";
}

DeviceInfo DeviceInfo::Read(const std::string& root) {
    DeviceInfo info;
    utsname u{};
    const bool haveUname = uname(&u) == 0;

    info.model = FirstLine(root + "/sys/devices/virtual/dmi/id/product_name");
    if (info.model.empty()) info.model = FirstLine(root + "/proc/device-tree/model");  // boards without DMI
    if (info.model.empty() && haveUname) info.model = u.machine;
    if (info.model.empty()) info.model = "unknown";

    if (haveUname) {
        info.name = u.nodename;
        info.os = std::string(u.sysname) + " " + u.release;
    }
    const std::string distro = OsReleaseName(root + "/etc/os-release");
    if (!distro.empty()) info.os = info.os.empty() ? distro : info.os + " (" + distro + ")";

    info.memoryMB = MemTotalMB(root + "/proc/meminfo");
    return info;
}

const DeviceInfo& DeviceInfo::Current() {
    static const DeviceInfo info = Read("");
    return info;
}

const char* NetworkReachabilityName(NetworkReachability status) {
    switch (status) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ViaCarrierData: return "ViaCarrierData";
        case NetworkReachability::ViaLocalArea: return "ViaLocalArea";
    }
    return "NotReachable";
}

NetworkReachability Reachability::Probe(const std::string& netDir) {
    std::error_code ec;
    for (fs::directory_iterator it(netDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string dir = it->path().string();
        if (it->path().filename() == "lo") continue;
        // ARPHRD_LOOPBACK: a loopback interface under another name.
        if (FirstLine(dir + "/type") == "772") continue;
        if (FirstLine(dir + "/operstate") == "up") return NetworkReachability::ViaLocalArea;
    }
    return NetworkReachability::NotReachable;
}

bool Reachability::HasRouteBeyondLoopback(const std::string& ipv4Routes, const std::string& ipv6Routes) {
    constexpr unsigned kRouteUp = 0x1;  // RTF_UP
    {
        std::ifstream in(ipv4Routes);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string iface, dest, gateway, flags;
            if (!(ls >> iface >> dest >> gateway >> flags)) continue;
            if (iface == "lo") continue;
            if (std::strtoul(flags.c_str(), nullptr, 16) & kRouteUp) return true;
        }
    }
    std::ifstream in6(ipv6Routes);
    std::string line;
    while (std::getline(in6, line)) {
        // dest plen src plen nexthop metric refcnt use flags iface
        std::istringstream ls(line);
        std::vector<std::string> f;
        for (std::string t; ls >> t;) f.push_back(t);
        if (f.size() < 10 || f[9] == "lo") continue;
        if (std::strtoul(f[8].c_str(), nullptr, 16) & kRouteUp) return true;
    }
    return false;
}

NetworkReachability Reachability::ProbeSystem() {
    if (Probe() == NetworkReachability::NotReachable) return NetworkReachability::NotReachable;
    return HasRouteBeyondLoopback() ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}

NetworkReachability Reachability::Status() {
    ReachabilityState& s = State();
    if (s.fixed) return *s.fixed;
    const auto now = std::chrono::steady_clock::now();
    if (!s.probed || now - s.probedAt >= std::chrono::seconds(1)) {
        s.probed = ProbeSystem();
        s.probedAt = now;
    }
    return *s.probed;
}

void Reachability::SetFixed(NetworkReachability status) { State().fixed = status; }

void Reachability::UseSystem() {
    State().fixed.reset();
    State().probed.reset();  // look again rather than trust an old reading
}

std::optional<NetworkReachability> Reachability::Fixed() { return State().fixed; }

}  // namespace engine
