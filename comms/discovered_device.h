#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One device of the discovery service as its client (discovery/) hands it
// out: a plain value, texts in UTF-8. Here because the device records of the
// communications code are read from it.

using TxtItems = std::vector<std::pair<std::string, std::string>>; // key, bytes; in key order

// One location of a device: the interface it was seen on and, once
// resolved, its address text and port.
struct DiscoveredAddress {
    std::string location; // "<interface index>:<protocol>"
    std::int32_t interfaceIndex = 0;
    std::string interfaceName;
    bool resolved = false;
    std::string address; // numeric text, no scope
    std::uint16_t port = 0;
};

struct DiscoveredDevice {
    std::string type;
    std::string name;
    std::string domain;
    TxtItems txt;
    std::vector<DiscoveredAddress> addresses;
};
