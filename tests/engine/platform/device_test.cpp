/*
 * Checks device and network probing against small file trees built in temporary directories, so
 * the expected answers come from known text. DeviceInfo::Read takes a root and looks for its sys,
 * proc and etc files below it, while the Reachability calls take an interface directory or a pair
 * of route tables. Current() and the Status() call after UseSystem() ask the real machine instead,
 * so those checks stay loose or compare two live answers.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using engine::DeviceInfo;
using engine::NetworkReachability;
namespace Reachability = engine::Reachability;

TEST(DeviceInfo, ReadsModelSystemAndMemory) {
    TempDir root;
    root.Write("sys/devices/virtual/dmi/id/product_name", "Test Board 3000  \n");
    // The explicit length of 13 keeps the trailing NUL, which a plain literal would lose. Both
    // model sources exist here, so the expected model shows that the product_name file wins over
    // the device tree.
    root.Write("proc/device-tree/model", std::string("Not This One\0", 13));
    root.Write("etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    root.Write("proc/meminfo", "MemTotal:        8046548 kB\nMemFree:         1000000 kB\n");

    const DeviceInfo info = DeviceInfo::Read(root.path());
    EXPECT_EQ(info.type, engine::DeviceType::Desktop);
    EXPECT_EQ(info.model, "Test Board 3000");
    // 8046548 kB / 1024 is about 7857.96, so the expected 7857 fixes truncation; rounding to
    // nearest would give 7858.
    EXPECT_EQ(info.memoryMB, 7857);
    EXPECT_NE(info.os.find("(Debian GNU/Linux 12 (bookworm))"), std::string::npos) << info.os;
    EXPECT_FALSE(info.name.empty());
}

TEST(DeviceInfo, FallsBackWhereFilesAreMissing) {
    TempDir root;
    // The text is 18 characters plus a NUL. Read has to drop that NUL, since a std::string of 19
    // characters would not equal the expected one.
    root.Write("proc/device-tree/model", std::string("Some Board Rev 1.2\0", 19));
    const DeviceInfo board = DeviceInfo::Read(root.path());
    EXPECT_EQ(board.model, "Some Board Rev 1.2");
    EXPECT_EQ(board.memoryMB, 0);

    TempDir empty;
    const DeviceInfo bare = DeviceInfo::Read(empty.path());
    EXPECT_FALSE(bare.model.empty());  // the machine type from uname
    EXPECT_EQ(bare.os.find('('), std::string::npos) << bare.os;
}

TEST(DeviceInfo, CurrentDescribesThisMachine) {
    const DeviceInfo& info = DeviceInfo::Current();
    EXPECT_FALSE(info.model.empty());
    EXPECT_FALSE(info.os.empty());
    // Needs a host that reports its memory, because a missing meminfo file reads as 0.
    EXPECT_GT(info.memoryMB, 0);
    EXPECT_STREQ(engine::DeviceTypeName(info.type), "Desktop");
}

struct NetCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path below the net dir, contents
    NetworkReachability expected;
};
// Cases print as their names, so test names stay the same from run to run.
void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class ReachabilityProbe : public ::testing::TestWithParam<NetCase> {};

// Each case gets its own directory laid out as one subdirectory per interface. An empty file list
// leaves the directory bare, which must also read as not reachable.
TEST_P(ReachabilityProbe, LooksOnlyAtInterfacesOtherThanLoopback) {
    TempDir net;
    for (const auto& [path, text] : GetParam().files) net.Write(path, text);
    EXPECT_EQ(Reachability::Probe(net.path()), GetParam().expected);
}

// The lo case without a type file is rejected by name, and lo2 is rejected although it is up, so
// its type of 772 has to count as well. An interface with no operstate file does not count as up.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, ReachabilityProbe,
    ::testing::Values(
        NetCase{"NoInterfaces", {}, NetworkReachability::NotReachable},
        NetCase{"OnlyLoopback", {{"lo/operstate", "unknown\n"}, {"lo/type", "772\n"}}, NetworkReachability::NotReachable},
        NetCase{"LoopbackMarkedUp", {{"lo/operstate", "up\n"}}, NetworkReachability::NotReachable},
        NetCase{"RenamedLoopback", {{"lo2/operstate", "up\n"}, {"lo2/type", "772\n"}}, NetworkReachability::NotReachable},
        NetCase{"EthernetDown",
                {{"lo/operstate", "up\n"}, {"eth0/operstate", "down\n"}, {"eth0/type", "1\n"}},
                NetworkReachability::NotReachable},
        NetCase{"WirelessUp",
                {{"eth0/operstate", "down\n"}, {"wlan0/operstate", "up\n"}, {"wlan0/type", "1\n"}},
                NetworkReachability::ViaLocalArea},
        NetCase{"NoOperstateFile", {{"eth0/type", "1\n"}}, NetworkReachability::NotReachable}),
    [](const ::testing::TestParamInfo<NetCase>& info) { return std::string(info.param.name); });

TEST(Reachability, MissingDirectoryIsNotReachable) {
    TempDir dir;
    EXPECT_EQ(Reachability::Probe(dir / "absent"), NetworkReachability::NotReachable);
}

// The fixed answer outlives a single call, so UseSystem() at the end also keeps it from leaking
// into later tests in this process.
TEST(Reachability, AFixedAnswerWinsUntilTheSystemIsAskedAgain) {
    Reachability::SetFixed(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Status(), NetworkReachability::NotReachable);
    Reachability::SetFixed(NetworkReachability::ViaCarrierData);
    EXPECT_EQ(Reachability::Status(), NetworkReachability::ViaCarrierData);
    ASSERT_TRUE(Reachability::Fixed());

    Reachability::UseSystem();
    EXPECT_FALSE(Reachability::Fixed());
    // The real answer depends on the host, so it is compared with a fresh probe and not with a
    // constant.
    EXPECT_EQ(Reachability::Status(), Reachability::ProbeSystem());
}

}  // namespace

TEST(Reachability, ARouteMustLeaveThroughAnInterfaceOtherThanLoopback) {
    TempDir dir;
    // Every IPv4 table below starts with this heading line, and the first case holds nothing else,
    // so the heading must not be taken for a route.
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        std::string v4;
        std::string v6;
        bool expected;
    };
    // Flags 0003 and 0002 differ just in the lowest bit, which marks a route as up. The lo row has
    // that bit set and still fails because of its interface name. In the IPv6 rows the interface
    // name is the last column, and one such route is enough when the IPv4 table has none.
    const Case cases[] = {
        {"no routes", header, "", false},
        {"loopback only", header + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", "", false},
        {"default route on eth0", header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", true},
        {"a route that is down", header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
        {"ipv6 only", header,
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n",
         true},
        {"ipv6 loopback", header,
         "00000000000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 00000000 00000001 00000000 00000001 lo\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten for each case, even with empty text, so that no route from the
        // case before is left to be found.
        dir.Write("route", c.v4);
        dir.Write("ipv6_route", c.v6);
        EXPECT_EQ(Reachability::HasRouteBeyondLoopback(dir / "route", dir / "ipv6_route"), c.expected);
    }
    EXPECT_FALSE(Reachability::HasRouteBeyondLoopback(dir / "absent", dir / "absent6"));
}
