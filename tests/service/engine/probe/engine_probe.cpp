// qrn_engine_probe: a discovery engine driven over its standard input, for
// the tests that run it inside a network namespace. One command per line,
// fields separated by tabs; every answer, event and log line is one line.
//   add TYPE | remove TYPE | autoresolve TYPE 0|1 | resolve TYPE NAME [LOCATION]
//   ping TYPE NAME MS | devices TYPE | locations TYPE NAME | announce TYPE NAME PORT INTERFACE
//   revoke ID | route | quit
//   qcb-gateway BITRATE PORT NUMBER DESCRIPTION | qcb-device BITRATE PORT TYPE SERIAL VERSION REQ RES NUMBER
//   qcb-update ID VERSION REQ RES | qcb-remove ID   (the QCB records, as the interface manager reports them)
// Options: --allow-interfaces=a,b  --max-devices=N  --max-locations=N
#include "service/common/text_conversion.h"
#include "service/engine/device_address.h"
#include "service/engine/discovery_engine.h"
#include "service/engine/discovery_log.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qrn;

namespace {

std::mutex g_outputLock;

void Line(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    line += "\n";
    std::lock_guard guard(g_outputLock);
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
}

class CPrinter : public IDiscoveryEvents, public IDiscoveryLogEvent {
public:
    void OnDevicesChanged() override { Line({"event", "changed"}); }
    void OnDeviceAdded(const char* type, const char* name) override { Line({"event", "added", type, name}); }
    void OnDeviceRemoved(const char* type, const char* name) override { Line({"event", "removed", type, name}); }
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override
    {
        Line({"event", "location-added", type, name, location});
    }
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override
    {
        Line({"event", "location-resolved", type, name, location});
    }
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override
    {
        Line({"event", "location-removed", type, name, location});
    }
    void OnLog(std::int32_t level, const char* text) override { Line({"log", std::to_string(level), text}); }
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

std::string AddressText(const CQrnDiscoveryDevice::CLocation& location)
{
    CQrnDiscoveryDeviceAddress address;
    address.m_family = location.family;
    address.m_port = location.port;
    std::memcpy(address.m_addr, location.address, 16);
    address.m_interface = location.interface;
    std::wstring text;
    return DeviceAddressToString(address, text) ? ToUtf8(text) : "";
}

void Locations(CQrnDiscovery& engine, const std::string& type, const std::string& name)
{
    CQrnDiscoveryDevice* found = nullptr;
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    if (engine.FindDevice(type.c_str(), name.c_str(), &found)) {
        found->GetLocations(locations);
        found->Release();
    }
    for (const auto& location : locations) {
        std::string properties;
        for (const auto& [key, value] : location.properties)
            properties += (properties.empty() ? "" : "|") + ToUtf8(key) + "=" + ToUtf8(value);
        Line({"location", FormatLocationText(location.key), location.resolved ? "1" : "0",
              std::to_string(location.family), AddressText(location), std::to_string(location.port), location.txt,
              std::to_string(location.metric), ToUtf8(location.mac), properties});
    }
    Line({"ok", "locations", std::to_string(locations.size())});
}

void Devices(CQrnDiscovery& engine, const std::string& type)
{
    CQrnDiscoveryBrowser* found = nullptr;
    unsigned count = 0;
    if (engine.FindBrowser(type.c_str(), &found)) {
        std::vector<CQrnDiscoveryDevice*> devices(std::size_t(found->GetDeviceCount()) + 1);
        count = found->GetDevices(devices.data(), unsigned(devices.size()));
        for (unsigned i = 0; i < count; ++i) {
            Line({"device", devices[i]->GetName()});
            devices[i]->Release();
        }
        found->Release();
    }
    Line({"ok", "devices", std::to_string(count)});
}

} // namespace

int main(int argc, char** argv)
{
    EngineOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--allow-interfaces=", 0) == 0)
            options.routes.allowInterfaces = Split(argument.substr(19), ',');
        else if (argument.rfind("--max-devices=", 0) == 0)
            options.maxDevicesPerBrowser = std::stoul(argument.substr(14));
        else if (argument.rfind("--max-locations=", 0) == 0)
            options.maxLocationsPerDevice = std::stoul(argument.substr(16));
    }
    CPrinter printer;
    AddDiscoveryLogSink(&printer);
    auto* engine = new CQrnDiscovery(options);
    engine->AddRef();
    engine->AddSink(&printer);
    if (!engine->StartServer()) {
        Line({"failed", "start"});
        return 1;
    }
    CFunctionAction started([](CQrnDiscovery*) { return true; });
    engine->PostAction(started);
    Line({"ready", engine->RouteName()});

    std::map<unsigned, QCB::Manager::Record*> records;
    unsigned lastRecord = 0;
    const auto number = [](const std::string& text) { return unsigned(std::strtoul(text.c_str(), nullptr, 0)); };
    std::string input;
    while (std::getline(std::cin, input)) {
        const std::vector<std::string> f = Split(input, '\t');
        if (f.empty())
            continue;
        const std::string& command = f[0];
        const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
        if (command == "quit") {
            break;
        } else if (command == "add") {
            Line({"ok", "add", engine->AddServiceType(field(1).c_str()) ? "1" : "0"});
        } else if (command == "remove") {
            Line({"ok", "remove", engine->RemoveServiceType(field(1).c_str()) ? "1" : "0"});
        } else if (command == "autoresolve") {
            Line({"ok", "autoresolve", engine->SetAutoResolve(field(1).c_str(), field(2) == "1") ? "1" : "0"});
        } else if (command == "resolve") {
            const bool resolved =
                engine->Resolve(field(1).c_str(), field(2).c_str(), f.size() > 3 ? f[3].c_str() : nullptr);
            Line({"ok", "resolve", resolved ? "1" : "0"});
        } else if (command == "ping") {
            const auto start = std::chrono::steady_clock::now();
            const bool answered = engine->Ping(field(1).c_str(), field(2).c_str(), std::atoi(field(3).c_str()));
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            Line({"ok", "ping", answered ? "1" : "0", std::to_string(took.count())});
        } else if (command == "devices") {
            Devices(*engine, field(1));
        } else if (command == "locations") {
            Locations(*engine, field(1), field(2));
        } else if (command == "announce") {
            const std::uint32_t id = engine->Announce(field(1).c_str(), field(2).c_str(),
                                                      std::uint16_t(std::atoi(field(3).c_str())),
                                                      std::atoi(field(4).c_str()));
            Line({"ok", "announce", std::to_string(id)});
        } else if (command == "revoke") {
            engine->Revoke(std::uint32_t(std::strtoul(field(1).c_str(), nullptr, 10)));
            Line({"ok", "revoke"});
        } else if (command == "qcb-gateway") {
            records[++lastRecord] = engine->GetQCBDevices().AddGatewayRecord(
                std::uint8_t(number(field(1))), std::uint16_t(number(field(2))), int(number(field(3))), field(4));
            Line({"ok", command, std::to_string(lastRecord)});
        } else if (command == "qcb-device") {
            records[++lastRecord] = engine->GetQCBDevices().AddDeviceRecord(
                std::uint8_t(number(field(1))), std::uint16_t(number(field(2))), std::uint8_t(number(field(3))),
                std::uint16_t(number(field(4))), std::uint8_t(number(field(5))), std::uint16_t(number(field(6))),
                std::uint16_t(number(field(7))), int(number(field(8))));
            Line({"ok", command, std::to_string(lastRecord)});
        } else if (command == "qcb-update") {
            engine->GetQCBDevices().UpdateRecord(records[number(field(1))], std::uint8_t(number(field(2))),
                                                 std::uint16_t(number(field(3))), std::uint16_t(number(field(4))));
            Line({"ok", "qcb-update"});
        } else if (command == "qcb-remove") {
            engine->GetQCBDevices().RemoveRecord(records[number(field(1))]);
            records.erase(number(field(1)));
            Line({"ok", "qcb-remove"});
        } else if (command == "route") {
            Line({"ok", "route", engine->RouteName()});
        } else {
            Line({"unknown", command});
        }
    }
    // As the interface manager does when it ends.
    for (const auto& [id, record] : records)
        engine->GetQCBDevices().RemoveRecord(record);
    engine->RemoveSink(&printer);
    engine->Release();
    RemoveDiscoveryLogSink(&printer);
    return 0;
}
