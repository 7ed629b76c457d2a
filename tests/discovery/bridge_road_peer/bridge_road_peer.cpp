// kvrmanager's side of the USB-CAN bridge's end-to-end test, run in the
// namespace of its own discovery service: the program's discovery client
// finds the logger behind the bridge, the gateway-to-CAN protocol over the
// network driver reads and verifies its area 16, and once told that the
// bridge was disabled, the client sees every record go. Reports each step
// as one line on standard output.
#include "comms/commsexception.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/winsock_gateway_driver.h"
#include "discovery/library_discovery_manager.h"
#include "tests/service/qcb/support/bridge_road.h"
#include "tests/support/test_support.h"
#include "tests/discovery/no_qcb_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace road = qrntest::qcb::road;
using kvrtest::WaitFor;
using namespace std::chrono_literals;

const std::string kDeviceType = "_quarn-0E._udp";
const std::string kGatewayType = "_quarn-gw-can._udp";
const std::string kDeviceName = "0E:1234";

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Describe(const CEthernetDevice& device)
{
    std::string text = device.name + " " + device.serviceType + (device.IsIPv6() ? " ipv6" : " ipv4") +
                       " port=" + std::to_string(device.GetPort());
    for (const auto& [key, value] : device.properties)
        text += " " + key + "=" + value;
    return text;
}

// True, with the record, once one of the type whose name passes is resolved.
bool Find(CLibraryDiscoveryManager& manager, const std::string& type,
          const std::function<bool(const std::string&)>& named, CEthernetDevice& found)
{
    std::vector<CEthernetDevice> records;
    manager.GetServiceDevices(type, records);
    for (const CEthernetDevice& record : records)
        if (named(record.name) && record.IsIPv6() && record.GetPort() != 0 && record.HasProperties()) {
            found = record;
            return true;
        }
    return false;
}

std::vector<std::string> Left(CLibraryDiscoveryManager& manager)
{
    std::vector<std::string> names;
    for (const std::string& type : {kDeviceType, kGatewayType}) {
        std::vector<CEthernetDevice> records;
        manager.GetServiceDevices(type, records);
        for (const CEthernetDevice& record : records)
            names.push_back(record.name);
    }
    return names;
}

// Reads the area through the bridge and verifies it, against the pattern
// the interface's logger holds.
std::string ReadThroughTheBridge(const CEthernetDevice& device)
{
    std::uint32_t canInterface = 0, commsVersion = 0;
    std::uint16_t requestBase = 0, responseBase = 0;
    if (!device.GetCanInterface(canInterface) || !device.GetCommsVersion(commsVersion) ||
        !device.GetRequestBase(requestBase) || !device.GetResponseBase(responseBase))
        return "failed: the record has no bridge properties";
    CIPDiscoverySettings settings;
    settings.ServiceTypes = {kDeviceType};
    settings.Key = std::to_string(road::kSerial);
    settings.DirectOnly = false;
    auto* driver = new CGatewayDriver_WinSock(settings);
    CGatewayToCANCommsProtocol protocol(
        driver, {{std::int16_t(requestBase), std::int16_t(responseBase), road::kSerial}},
        std::uint8_t(canInterface), std::uint8_t(commsVersion), 0);
    std::vector<std::uint8_t> expected(road::kAreaBytes);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = road::AreaByte(i);
    std::vector<std::uint8_t> read(road::kAreaBytes);
    const int length = int(road::kAreaBytes);
    try {
        const int got = protocol.Read(read.data(), length, road::kArea, 0);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < read.size(); ++i)
            mismatches += read[i] != expected[i];
        const int verified = protocol.Verify(expected.data(), length, road::kArea, 0);
        return "read " + std::to_string(got) + " mismatches " + std::to_string(mismatches) + " verified " +
               std::to_string(verified) + " via " + protocol.GetDescription();
    } catch (const CCommsException& e) {
        return "failed: " + e.Text() + " (" + std::to_string(e.Kind()) + "/" + std::to_string(e.Code()) + ")";
    } catch (const std::exception& e) {
        return std::string("failed: ") + e.what();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The test's own client alone starts and stops the bridge.
    CLibraryDiscoveryManager manager(&CNoQcbClient::Make, {}, QStringLiteral("bridge road"));
    if (!manager.HasClient()) {
        Say("failed: no discovery service");
        return 1;
    }
    manager.AddServiceType(kGatewayType);
    SetIpDeviceDiscoveryManager(&manager);

    CEthernetDevice device;
    if (!WaitFor([&] { return Find(manager, kDeviceType, [](const std::string& n) { return n == kDeviceName; },
                                   device); },
                 20s)) {
        Say("failed: no " + kDeviceName);
        return 1;
    }
    Say("device " + Describe(device));
    CEthernetDevice gateway;
    if (WaitFor([&] { return Find(manager, kGatewayType, [](const std::string& n) { return n.rfind("0B::", 0) == 0; },
                                  gateway); },
                5s))
        Say("gateway " + Describe(gateway));
    else
        Say("gateway none");
    Say(ReadThroughTheBridge(device));

    // Told once the bridge was disabled; every record must go within 3 s.
    Say("listening");
    std::string line;
    if (!std::getline(std::cin, line))
        return 0;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> left;
    if (WaitFor([&] { return (left = Left(manager)).empty(); }, 3s)) {
        Say("withdrawn after " + std::to_string(clock.elapsed()) + " ms");
    } else {
        std::string names;
        for (const std::string& name : left)
            names += " " + name;
        Say("left" + names);
    }
    SetIpDeviceDiscoveryManager(nullptr);
    return 0;
}
