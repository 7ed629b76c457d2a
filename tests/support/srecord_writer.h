#pragma once

// Motorola S-record texts for the tests and the fuzz seeds, written without
// the program's reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kvrtest {

// One record line: type (0 to 9), address, data; the byte count and checksum
// are worked out unless given. lineEnd is "\n" or "\r\n".
inline std::string SRecord(int type, std::uint32_t address, const std::vector<std::uint8_t>& data,
                           const char* lineEnd = "\n", int byteCountOverride = -1, int checksumDelta = 0)
{
    int addressBytes = 2;
    if (type == 2 || type == 8)
        addressBytes = 3;
    else if (type == 3 || type == 7)
        addressBytes = 4;
    const int count = byteCountOverride >= 0 ? byteCountOverride
                                             : addressBytes + static_cast<int>(data.size()) + 1;
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(count));
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<std::uint8_t>(~sum + checksumDelta));
    std::string line = "S" + std::to_string(type);
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line + lineEnd;
}

// The bytes of a text.
inline std::vector<std::uint8_t> TextBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A whole file: a header, data records of at most 32 bytes from the address
// on (type 1, 2 or 3 by the address's size unless given), and an end record.
inline std::string SRecordImage(std::uint32_t address, const std::vector<std::uint8_t>& data, int type = 0,
                                const char* lineEnd = "\n")
{
    if (type == 0)
        type = address + data.size() > 0x1000000u ? 3 : (address + data.size() > 0x10000u ? 2 : 1);
    std::string text = SRecord(0, 0, TextBytes("kvrtest"), lineEnd);
    for (std::size_t at = 0; at < data.size(); at += 32) {
        const std::size_t n = std::min<std::size_t>(32, data.size() - at);
        text += SRecord(type, address + static_cast<std::uint32_t>(at),
                        std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                                  data.begin() + static_cast<std::ptrdiff_t>(at + n)),
                        lineEnd);
    }
    text += SRecord(10 - type, 0, {}, lineEnd);
    return text;
}

// Firmware data holding prefix + version + " " and enough bytes behind it
// for the version to be found.
inline std::vector<std::uint8_t> VersionedFirmware(const std::string& prefix, const std::string& version,
                                                   std::size_t before = 16)
{
    std::vector<std::uint8_t> data(before, 0x11);
    const std::string text = prefix + version + " build 1";
    data.insert(data.end(), text.begin(), text.end());
    data.resize(data.size() + 128, 0x22);
    return data;
}

} // namespace kvrtest
