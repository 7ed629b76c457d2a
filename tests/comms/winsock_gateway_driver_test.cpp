/*
 * Checks how the network driver turns a serial number into a connection: first which discovered
 * records it picks and in what order, then whether it reaches a simulated logger over the link
 * that follows. The records come from a fake discovery that a test fills before it searches or
 * opens the driver. An IPv6 record leads to UDP and an IPv4 one alone to TCP, which the simulated
 * server's counts of datagrams and accepted connections prove. Identification drives the whole
 * chain, from the protocol through the driver to the socket.
 */
#include "comms/commsexception.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/ip_base_driver.h"
#include "comms/memory_areas.h"
#include "comms/winsock_gateway_driver.h"

#include "tests/discovery/static_device_records.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_net_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using kvrtest::Ipv4Device;
using kvrtest::Ipv6Device;

// Looks for one serial number under one service type; the search mode stays at its default, and
// the test of other modes fills its settings by hand.
CIPDiscoverySettings BySerial(const std::string& serial, bool directOnly = true)
{
    CIPDiscoverySettings settings;
    settings.ServiceTypes = {"_quarn-0E._udp"};
    settings.Key = serial;
    settings.DirectOnly = directOnly;
    return settings;
}

// Adds the properties of a device behind a CAN bridge, which a search with DirectOnly set leaves
// out.
CEthernetDevice Bridged(CEthernetDevice device)
{
    device.properties["canif"] = "0";
    device.properties["comver"] = "3";
    device.properties["reqbase"] = "0x700";
    device.properties["resbase"] = "0x710";
    return device;
}

TEST(NetworkDriverChoice, PrefersIpv6AndHonoursDirectOnly)
{
    kvrtest::FakeDiscovery discovery;
    discovery.devices = {Ipv4Device("10.1.2.3", 7), Ipv6Device("fe80::1", 8, 2), Bridged(Ipv6Device("fe80::2", 9, 2)),
                         Ipv4Device("10.1.2.4", 7, "1111")};
    discovery.devices[1].serviceType = "_quarn-0E._udp";

    CGatewayDriver_WinSock direct(BySerial("4321"));
    std::vector<CEthernetDevice> found;
    ASSERT_TRUE(direct.FindDevices(found));
    ASSERT_EQ(found.size(), 2u);
    // The IPv6 record comes first though it was listed second; the bridged record and the one with
    // serial 1111 are gone.
    EXPECT_EQ(found[0].GetAddressText(false), "fe80::1%2");
    EXPECT_EQ(found[1].GetAddressText(true), "10.1.2.3:7");

    CGatewayDriver_WinSock bridged(BySerial("4321", false));
    ASSERT_TRUE(bridged.FindDevices(found));
    // The vector held two records before this search, so a size of one also shows that the old
    // results are dropped.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].GetAddressText(false), "fe80::2%2");

    CIPDiscoverySettings byType;
    byType.SearchMode = 0;
    byType.Key = "_quarn-gw-can._udp";
    CGatewayDriver_WinSock none(byType);
    EXPECT_FALSE(none.FindDevices(found));
    byType.SearchMode = 2;
    EXPECT_FALSE(CGatewayDriver_WinSock(byType).FindDevices(found));
}

TEST(NetworkDriverChoice, NoMatchCannotDiscover)
{
    kvrtest::FakeDiscovery discovery;
    discovery.devices = {Ipv4Device("127.0.0.1", 7, "1")};
    CGatewayDriver_WinSock driver(BySerial("4321"));
    try {
        driver.Open();
        FAIL() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 7);
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Unable to discover device.");
    }
    EXPECT_EQ(driver.GetDescription(), "Ip Connection");
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.GetCapabilities(), 4);
    EXPECT_EQ(driver.GetOverlapLimit(), 20);
}

// The program's protocol reading the logger's identification through the
// network driver.
std::string Identification(IGatewayDriver* driver)
{
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    char text[kIdentificationSize] = {};
    protocol.Read(reinterpret_cast<std::uint8_t*>(text), kIdentificationSize, MemoryArea::Identification, 0);
    // Ends the text in the last byte, so a reply that fills the buffer is still a valid string.
    text[kIdentificationSize - 1] = 0;
    return text;
}

TEST(NetworkDriverLink, ReachesTheLoggerOverUdpWhenItHasAnIpv6Record)
{
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    discovery.devices = {Ipv4Device("127.0.0.1", server.TcpPort()),
                         Ipv6Device("::1", server.UdpPort(), server.LoopbackIndex())};
    auto* driver = new CGatewayDriver_WinSock(BySerial("4321"));
    driver->PushTimeout(2000); // reaches the socket driver built later
    EXPECT_EQ(Identification(driver), "KVR V1.23 build 4");
    EXPECT_GT(server.UdpDatagramsReceived(), 0);
    EXPECT_EQ(server.TcpAccepts(), 0);
}

TEST(NetworkDriverLink, ReachesTheLoggerOverTcpWithOnlyAnIpv4Record)
{
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    discovery.devices = {Ipv4Device("127.0.0.1", server.TcpPort())};
    CGatewayDriver_WinSock driver(BySerial("4321"));
    driver.PushTimeout(2000);
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.GetDescription(), "TCP/IP v4 127.0.0.1:" + std::to_string(server.TcpPort()));
    auto* inner = dynamic_cast<CIpBaseDriver*>(driver.InnerDriver());
    ASSERT_NE(inner, nullptr);
    // The pushed 2000 adds to a base of 5000, although it was pushed before the socket driver
    // existed; the pop brings back the 5000.
    EXPECT_EQ(inner->ReadTimeLimit(), 7000u);
    driver.PopTimeout();
    EXPECT_EQ(inner->ReadTimeLimit(), 5000u);
    driver.Close();

    // A second connection after the first is closed; the datagram count below covers both.
    EXPECT_EQ(Identification(new CGatewayDriver_WinSock(BySerial("4321"))), "KVR V1.23 build 4");
    EXPECT_EQ(server.UdpDatagramsReceived(), 0);
}

TEST(NetworkDriverLink, TheSimulatedLoggersRecordsFindItBySerialNumber)
{
    simlogger::SimNetServer server(simlogger::SimLoggerOptions{2718});
    kvrtest::FakeDiscovery discovery;
    discovery.devices = kvrtest::StaticDevices("# the simulated logger\n" + server.StaticDeviceRecords());
    ASSERT_EQ(discovery.devices.size(), 4u);
    // The bridged peripheral in the service's own form.
    EXPECT_TRUE(IsCanBridgedDevice(discovery.devices[2]));
    // The peripheral's serial number is the logger's 2718 plus one, so a search for 2718 does not
    // match it.
    EXPECT_EQ(discovery.devices[2].GetSerialNumberText(), "2719");
    std::uint32_t overlap = 0;
    EXPECT_TRUE(discovery.devices[0].GetGatewayOverlap(overlap));
    EXPECT_EQ(overlap, 20u);

    auto* driver = new CGatewayDriver_WinSock(BySerial("2718"));
    EXPECT_EQ(Identification(driver), "KVR V1.23 build 4");
    EXPECT_GT(server.UdpDatagramsReceived(), 0);
}

} // namespace
