/*
 * Turns text with one device per line, written as key=value fields, into the devices the program
 * works with. ParseStaticDeviceRecords reads each line into a record with a binary address;
 * StaticDevices builds on it, writes the address back as text and passes the record through
 * ReadFromServiceDevice, the same way in as for a device from the service. Keys without a field of
 * their own become TXT items in the order they appear.
 */
#pragma once

// Device records in the text form of STATIC_DEVICES.md, for fakes of the
// discovery and for the static discovery peer.

#include "comms/ip_discovery.h"
#include "platform/ip_address_text.h"
#include "comms/discovered_device.h"

#include <algorithm>
#include <cstring>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kvrtest {

struct StaticDeviceRecord {
    std::string service;
    std::string name;
    // Stays 0 until an address has been read, which is how a record without one is recognised and
    // dropped.
    std::int16_t family = 0;
    std::uint8_t address[16] = {};
    std::uint16_t port = 0;
    std::uint32_t ifindex = 0;
    TxtItems txt;
};

inline std::vector<StaticDeviceRecord> ParseStaticDeviceRecords(const std::string& text)
{
    std::vector<StaticDeviceRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        StaticDeviceRecord record;
        std::istringstream fields(line);
        std::string field;
        // Fields end at white space, so a value cannot hold a space: "name=A B" gives the name
        // "A", and "B" is skipped for want of '='.
        while (fields >> field) {
            // The first '=' divides, so "a=b=c" is key "a" with value "b=c".
            const auto equals = field.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = field.substr(0, equals);
            const std::string value = field.substr(equals + 1);
            if (key == "service") {
                record.service = value;
            } else if (key == "name") {
                record.name = value;
            } else if (key == "address") {
                if (ParseIpV4Address(value, record.address))
                    record.family = kFamilyIpV4;
                else if (ParseIpV6Address(value, record.address))
                    record.family = kFamilyIpV6;
            } else if (key == "port") {
                // Text that is no number reads as 0.
                record.port = static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
            } else if (key == "ifindex") {
                record.ifindex = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
            } else {
                record.txt.emplace_back(key, value);
            }
        }
        if (record.family != 0)
            records.push_back(record);
    }
    return records;
}

// The records as the program reads them from the service's devices.
inline std::vector<CEthernetDevice> StaticDevices(const std::string& text)
{
    std::vector<CEthernetDevice> devices;
    for (const StaticDeviceRecord& record : ParseStaticDeviceRecords(text)) {
        DiscoveredAddress address;
        // Marked resolved because the record already carries its address and port.
        address.resolved = true;
        address.address = record.family == kFamilyIpV4 ? IpV4AddressText(record.address) : IpV6AddressText(record.address);
        address.port = record.port;
        address.interfaceIndex = static_cast<std::int32_t>(record.ifindex);
        CEthernetDevice read;
        read.ReadFromServiceDevice(DiscoveredDevice{record.service, record.name, "local", record.txt, {address}});
        devices.push_back(read);
    }
    return devices;
}

} // namespace kvrtest
