// Writes the pin list help pages from the hardware-type table, so that the
// pages list exactly the pins the program knows:
//   kvr_write_pin_lists <folder>
#include "device/hardware_types.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Pin {
    std::string connector;
    std::string name;
    std::string group;
    int rate = 0;
    int index = 0;
};

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The device's named pins, in the table's order.
std::vector<Pin> PinsOf(const HardwareTypeInfo& info)
{
    std::vector<Pin> pins;
    for (int i = 0; i < info.PinCount && i < kMaxHardwarePins; ++i) {
        const HardwarePinInfo& pin = info.Pins[static_cast<std::size_t>(i)];
        if (pin.Name == nullptr || pin.Hidden != 0)
            continue;
        Pin row;
        row.connector = pin.Connector != nullptr ? pin.Connector : "";
        row.name = pin.Name;
        if (pin.Source >= 0 && pin.Source < info.SourceCount)
            row.group = info.Sources[static_cast<std::size_t>(pin.Source)].Name;
        row.rate = GetPinSampleRate(info, i);
        row.index = i;
        pins.push_back(row);
    }
    return pins;
}

// Connector pins by their first number; internal sensors after them.
long ConnectorKey(const std::string& connector)
{
    if (connector.empty() || !std::isdigit(static_cast<unsigned char>(connector[0])))
        return 1000000;
    return std::stol(connector);
}

std::string Table(std::vector<Pin> pins, bool byNumber)
{
    if (byNumber)
        std::stable_sort(pins.begin(), pins.end(),
                         [](const Pin& a, const Pin& b) { return ConnectorKey(a.connector) < ConnectorKey(b.connector); });
    std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    html += byNumber ? "<tr><th>Pin</th><th>Name</th><th>Input group</th><th>Samples per second</th></tr>\n"
                     : "<tr><th>Input group</th><th>Name</th><th>Pin</th><th>Samples per second</th></tr>\n";
    for (const Pin& pin : pins) {
        const std::string rate = pin.rate > 0 ? std::to_string(pin.rate) : "";
        if (byNumber)
            html += "<tr><td>" + Escaped(pin.connector) + "</td><td>" + Escaped(pin.name) + "</td><td>" +
                Escaped(pin.group) + "</td><td>" + rate + "</td></tr>\n";
        else
            html += "<tr><td>" + Escaped(pin.group) + "</td><td>" + Escaped(pin.name) + "</td><td>" +
                Escaped(pin.connector) + "</td><td>" + rate + "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escaped(title) +
        "</title>\n<style>body{font-family:sans-serif;margin:1.2em} h1{font-size:140%} h2{font-size:115%} "
        "td,th{text-align:left} .nav{margin-top:2em;font-size:90%}</style>\n</head>\n<body>\n<h1>" +
        Escaped(title) + "</h1>\n" + body + "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n</body>\n</html>\n";
}

std::string Explanation(bool byNumber)
{
    return byNumber ? "<p>Each named input pin in the order of its connector pin number; pins inside the device "
                      "(its own supply and temperature sensors) come last, as \"Internal\". A differential input "
                      "names its positive and negative pins. The input group is the group the Connections window "
                      "shows the pin under, and the samples per second are the rate at which the device reads it.</p>\n"
                    : "<p>Each named input pin by its input group (the group the Connections window shows it "
                      "under), with its connector pin and the rate at which the device reads it. Pins inside the "
                      "device are listed with the pin \"Internal\".</p>\n";
}

bool Write(const std::string& folder, int topic, const std::string& html)
{
    std::ofstream file(folder + "/" + std::to_string(topic) + ".html", std::ios::binary);
    file << html;
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <help folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool written = true;
    for (const bool byNumber : {true, false}) {
        std::string body = "<p>The KVR logger takes its inputs from the devices on its CAN buses: the list gives "
                           "the input pins of each kind of device it accepts.</p>\n" +
            Explanation(byNumber);
        for (const std::int16_t type : GetAcceptedPeripheralTypes()) {
            const HardwareTypeInfo* info = GetHardwareInfo(type);
            if (info == nullptr || PinsOf(*info).empty())
                continue;
            body += "<h2>" + Escaped(GetHardwareTypeName(type)) + "</h2>\n" + Table(PinsOf(*info), byNumber);
        }
        written = Write(folder, byNumber ? 1120 : 1156,
                        Page(byNumber ? "KVR Pin List by Pin Number" : "KVR Pin List by Function", body)) && written;
    }
    const struct {
        std::int16_t type;
        int topic;
        bool byNumber;
        const char* title;
    } devices[] = {{1, 1151, true, "GEX Pin List by Number"},
                   {1, 1152, false, "GEX Pin List by Pin Function"},
                   {7, 1153, true, "ZGEX Pin List by Pin Number"},
                   {7, 1154, false, "ZGEX Pin List by Function"}};
    for (const auto& d : devices) {
        const HardwareTypeInfo* info = GetHardwareInfo(d.type);
        const std::string body = "<p>The input pins of the " + std::string(GetHardwareTypeName(d.type)) +
            " vehicle interface module.</p>\n" + Explanation(d.byNumber) + Table(PinsOf(*info), d.byNumber);
        written = Write(folder, d.topic, Page(d.title, body)) && written;
    }
    if (!written) {
        std::fprintf(stderr, "cannot write the pin lists into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
