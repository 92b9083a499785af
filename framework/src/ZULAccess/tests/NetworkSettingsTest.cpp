// Network settings and firmware upgrade through the plug-in against the
// simulated device.
#include "HostTestSupport.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace zul_test;
using zul_host::EventLog;

namespace {

// These codes pick requests out of the device's log and select the command that a fault applies
// to. The read code lies one below the write code for the network record but one above it for the
// agreement record, so neither can be derived from a common rule.
constexpr uint16_t kNetWrite = 0x1007;
constexpr uint16_t kAgreementWrite = 0x1036;
constexpr uint16_t kNetRead = 0x1006;
constexpr uint16_t kAgreementRead = 0x1037;

// Builds one set of values for all the tests. The five addresses differ from each other, so two
// swapped fields would show up in the comparisons.
__tagQdDeviceNetParam settings()
{
    __tagQdDeviceNetParam net;
    qd::zeroFill(net);
    net.netFlags = 3;
    qd::writeText(net.address, "192.168.1.20");
    qd::writeText(net.address2, "255.255.255.0");
    qd::writeText(net.address3, "192.168.1.1");
    qd::writeText(net.address4, "8.8.8.8");
    qd::writeText(net.address5, "8.8.4.4");
    qd::writeText(net.mac, "00:11:22:33:44:66");
    // Above 65535: only the low 16 bits travel.
    net.port = 70000;
    return net;
}

// A field that does not fit in the body gives an empty text, so a short request fails the
// comparison instead of being read past its end.
std::string textAt(const std::vector<char>& body, size_t offset, size_t width)
{
    return offset + width <= body.size() ? qd::readText(body.data() + offset, width) : std::string();
}

// The host is built from the port of the simulated device, so sim must stay declared before host;
// destruction then runs in the opposite order.
class NetworkSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.Open(), 0); }

    SimDevice sim;
    zul_host::HostDevice host{sim.Record("net-device")};
};

}  // namespace

TEST_F(NetworkSettings, WrittenAsTheDeviceRecordsAndTheProtocolPortReadBack)
{
    __tagQdDeviceNetParam net = settings();
    // One call produces two requests, the network record and then the agreement record with the
    // port; both are looked up below.
    ASSERT_EQ(plugin().QdSetNetParam(host.Context(), 0, &net, 1, nullptr, nullptr), 0);
    std::vector<devicesim::ReceivedPacket> writes = requests(sim.device, kNetWrite);
    ASSERT_EQ(writes.size(), 1u);
    const std::vector<char>& body = writes.front().body;
    // at() throws on a body that is too short, which fails the test instead of reading outside the
    // vector.
    EXPECT_EQ(body.at(1), 0);
    EXPECT_EQ(body.at(2), 3);
    // The address texts are 16 bytes wide from byte 4 on: the second is at 20, the fifth at 68,
    // and the MAC follows at 84. The third and fourth are covered by the read-back below.
    EXPECT_EQ(textAt(body, 4, 16), "192.168.1.20");
    EXPECT_EQ(textAt(body, 20, 16), "255.255.255.0");
    EXPECT_EQ(textAt(body, 68, 16), "8.8.4.4");
    EXPECT_EQ(textAt(body, 84, 18), "00:11:22:33:44:66");
    std::vector<devicesim::ReceivedPacket> ports = requests(sim.device, kAgreementWrite);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports.front().count, 1u);
    EXPECT_EQ(ports.front().body.at(1), 1);
    EXPECT_EQ(ports.front().body.at(2), 16);
    // 70000 - 65536 = 4464 is what travels, and the read-back below returns the same 4464, not
    // 70000.
    EXPECT_EQ(readAt<uint16_t>(ports.front().body, 4), 70000 & 0xFFFF);

    __tagQdDeviceNetParam read;
    qd::zeroFill(read);
    // The name and the channel count are set beforehand to show that a read fills in only the
    // network fields and leaves the rest of the caller's record alone.
    qd::writeText(read.name, "kept");
    read.channelCount = 4;
    ASSERT_EQ(plugin().QdGetNetParam(host.Context(), 0, &read, 1, nullptr, nullptr), 0);
    EXPECT_EQ(read.netFlags, 3);
    EXPECT_EQ(qd::readText(read.address), "192.168.1.20");
    EXPECT_EQ(qd::readText(read.address2), "255.255.255.0");
    EXPECT_EQ(qd::readText(read.address3), "192.168.1.1");
    EXPECT_EQ(qd::readText(read.address4), "8.8.8.8");
    EXPECT_EQ(qd::readText(read.address5), "8.8.4.4");
    EXPECT_EQ(qd::readText(read.mac), "00:11:22:33:44:66");
    EXPECT_EQ(read.port, 70000 & 0xFFFF);
    EXPECT_EQ(qd::readText(read.name), "kept");
    EXPECT_EQ(read.channelCount, 4);
}

// Refuses one command after another to show how far each call gets. A read or write consists of
// two requests, so -1 can also mean that the first half took effect.
TEST_F(NetworkSettings, RefusedReadsAndWrites)
{
    __tagQdDeviceNetParam net = settings();
    // Gives the device known values, so that the partial read below has an address to find.
    ASSERT_EQ(plugin().QdSetNetParam(host.Context(), 0, &net, 1, nullptr, nullptr), 0);

    // The protocol properties cannot be read: -1, the network texts are in.
    sim.device.SetCommandFault(kAgreementRead, {devicesim::CommandFault::Refuse, 1, 0});
    __tagQdDeviceNetParam read;
    qd::zeroFill(read);
    // A marker value: it must survive when the port cannot be read.
    read.port = 1234;
    EXPECT_EQ(plugin().QdGetNetParam(host.Context(), 0, &read, 1, nullptr, nullptr), -1);
    EXPECT_EQ(qd::readText(read.address), "192.168.1.20");
    EXPECT_EQ(read.port, 1234);

    // The network read itself refused: the record stays as it was.
    sim.device.SetCommandFault(kNetRead, {devicesim::CommandFault::Refuse, 1, 0});
    __tagQdDeviceNetParam untouched;
    // A pattern other than zero, so that a record that was cleared before the refusal would also
    // be noticed.
    std::memset(&untouched, 0x6B, sizeof(untouched));
    __tagQdDeviceNetParam before = untouched;
    EXPECT_EQ(plugin().QdGetNetParam(host.Context(), 0, &untouched, 1, nullptr, nullptr), -1);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof(before)), 0);

    // A refused network write sends no port.
    sim.device.SetCommandFault(kNetWrite, {devicesim::CommandFault::Refuse, 1, 0});
    // The successful write at the start already sent one port, so the test compares counts instead
    // of expecting an empty list.
    size_t portWrites = requests(sim.device, kAgreementWrite).size();
    EXPECT_EQ(plugin().QdSetNetParam(host.Context(), 0, &net, 1, nullptr, nullptr), -1);
    EXPECT_EQ(requests(sim.device, kAgreementWrite).size(), portWrites);
    // Lifts the refusal of the network write, so that the next -1 can come only from the port
    // write.
    sim.device.SetCommandFault(kNetWrite, {});
    sim.device.SetCommandFault(kAgreementWrite, {devicesim::CommandFault::Refuse, 1, 0});
    EXPECT_EQ(plugin().QdSetNetParam(host.Context(), 0, &net, 1, nullptr, nullptr), -1);
}

TEST_F(NetworkSettings, FirmwareUpgradeReportsItsProgressAndOutcome)
{
    // The process id keeps test runs that share the work directory from overwriting each other's
    // file.
    std::string path = testing_support::workDir() + "/zul_fw_" + std::to_string(getpid()) + ".bin";
    {
        // 3000 bytes: three chunks of the upload, 34, 68 and 100 percent.
        std::vector<char> firmware(3000);
        for (size_t i = 0; i < firmware.size(); ++i)
            firmware[i] = static_cast<char>(i * 7);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the upgrade opens it.
        std::ofstream(path, std::ios::binary).write(firmware.data(), static_cast<std::streamsize>(firmware.size()));
    }
    // Reduces the event log to pairs of code and percent. The percentage is kept only for progress
    // (282); for an outcome it is replaced by 0, so the comparisons do not depend on it.
    auto upgrades = [&] {
        std::vector<std::pair<int, int>> seen;
        for (const EventLog::Entry& entry : host.Events().Entries()) {
            if (entry.type == qd::plugin_event::Upgrade)
                seen.emplace_back(entry.upgrade.code, entry.upgrade.code == 282 ? entry.upgrade.percent : 0);
        }
        return seen;
    };
    host.Events().Clear();
    ASSERT_EQ(plugin().QdUpgrade(host.Context(), path.c_str()), 0);
    // QdUpgrade has already returned 0 by now; the outcome arrives later as an event. The first
    // code other than 282 ends the wait, and the check for an empty list protects back().
    ASSERT_TRUE(eventually([&] { return !upgrades().empty() && upgrades().back().first != 282; }, 10000));
    std::vector<std::pair<int, int>> accepted = {{282, 34}, {282, 68}, {282, 100}, {280, 0}};
    EXPECT_EQ(upgrades(), accepted);
    ASSERT_FALSE(sim.device.Upgrades().empty());
    EXPECT_TRUE(sim.device.Upgrades().back().complete);

    // Without this the 280 of the first upgrade would satisfy the wait below at once.
    host.Events().Clear();
    sim.device.SetUpgradeReply(devicesim::UpgradeReply::Refuse);
    ASSERT_EQ(plugin().QdUpgrade(host.Context(), path.c_str()), 0);
    ASSERT_TRUE(eventually([&] { return !upgrades().empty() && upgrades().back().first != 282; }, 10000));
    // Only the outcome is compared; how much progress is reported before a refusal is left open.
    EXPECT_EQ(upgrades().back(), std::make_pair(281, 0));
    // Both upgrades read the file, so it can go only after the second outcome has arrived.
    std::remove(path.c_str());
}

// Connects a bare device context without logging in, which leaves the plug-in no session to ask
// through. Each call must answer -1 by itself, and the device must not have received a single
// packet.
TEST(NetworkSettingsOffline, WithoutALoginNothingIsAsked)
{
    SimDevice sim;
    zul_host::DeviceContext device = zul_host::deviceContext(sim.Record());
    ASSERT_EQ(plugin().QdConnectDevice(device.get()), 0);
    __tagQdDeviceNetParam net = settings();
    EXPECT_EQ(plugin().QdSetNetParam(device.get(), 0, &net, 1, nullptr, nullptr), -1);
    EXPECT_EQ(plugin().QdGetNetParam(device.get(), 0, &net, 1, nullptr, nullptr), -1);
    // The path can be opened, so a missing file is not the reason for the refusal.
    EXPECT_EQ(plugin().QdUpgrade(device.get(), "/dev/null"), -1);
    EXPECT_EQ(plugin().QdUpgrade(device.get(), nullptr), -1);
    EXPECT_EQ(plugin().QdGetNetParam(device.get(), 0, nullptr, 1, nullptr, nullptr), -1);
    EXPECT_TRUE(sim.device.Received().empty());
    EXPECT_EQ(plugin().QdDisConnectDevice(device.get()), 0);
}
