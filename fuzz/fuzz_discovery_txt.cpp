// A device as the discovery client hands it out: its instance name, then
// NUL-separated TXT items, each a key, "=" and its bytes. Reading it never
// fails or raises, and every getter answers within its contract.
#include "comms/ip_discovery.h"
#include "fuzz/fuzz_support.h"
#include "comms/discovered_device.h"

#include <cstdint>
#include <string>

// Builds a device from the input while noting in flagged whether an item lacks a key or value,
// then holds the record read from it to that note and calls its getters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = kvrfuzz::Text(data, size);
    const std::size_t split = input.find('\0');
    DiscoveredDevice device{"_quarn-0E._udp", input.substr(0, split), "local", {}, {}};
    bool flagged = false;
    // Here at sits on the NUL before an item, so at + 1 is at most the input's size and substr
    // cannot throw. A trailing NUL gives one empty item, which sets flagged.
    for (std::size_t at = split; at != std::string::npos && at < input.size();) {
        const std::size_t end = input.find('\0', at + 1);
        const std::string item = input.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const std::size_t equals = item.find('=');
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c", while "a" alone gives an empty
        // value.
        device.txt.emplace_back(item.substr(0, equals), equals == std::string::npos ? "" : item.substr(equals + 1));
        flagged = flagged || device.txt.back().first.empty() || device.txt.back().second.empty();
        at = end;
    }
    CEthernetDevice record;
    const bool whole = record.ReadFromServiceDevice(device);

    for (const auto& [key, value] : record.properties)
        KVR_FUZZ_REQUIRE(!key.empty() && !value.empty());
    // One empty key or value makes the read report false, though the other items may still be
    // kept.
    KVR_FUZZ_REQUIRE(whole == !flagged);
    std::string text;
    record.GetProperty("ser", text);
    KVR_FUZZ_REQUIRE(text == record.GetSerialNumberText());
    record.GetHardwareText(text);
    // The 7 is a marker: a getter that returns false must leave its output untouched.
    std::uint32_t number = 7;
    if (!record.GetCanInterface(number))
        KVR_FUZZ_REQUIRE(number == 7);
    record.GetCommsVersion(number);
    record.GetGatewayOverlap(number);
    record.GetGatewaySetSize(number);
    record.GetGatewayExamineSize(number);
    std::uint16_t base = 7;
    if (!record.GetRequestBase(base))
        KVR_FUZZ_REQUIRE(base == 7);
    record.GetResponseBase(base);
    IsCanBridgedDevice(record);
    KVR_FUZZ_REQUIRE(record.GetAddressText(true).empty());
    return 0;
}
