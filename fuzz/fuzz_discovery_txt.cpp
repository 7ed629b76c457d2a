// A device as the discovery service hands it out: its instance name, then a
// NUL, then its TXT text. Reading it never fails or raises, and every getter
// answers within its contract.
#include "comms/ip_discovery.h"
#include "fuzz/fuzz_support.h"
#include "tests/discovery/fake_device.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = kvrfuzz::Text(data, size);
    const std::size_t split = input.find('\0');
    discoverytest::FakeDeviceData fake;
    fake.type = "_quarn-0E._udp";
    fake.name = input.substr(0, split);
    fake.properties = split == std::string::npos ? std::string() : input.substr(split + 1);
    auto* device = new discoverytest::FakeDevice(fake);
    CEthernetDevice record;
    const bool whole = record.ReadFromServiceDevice(device);
    device->Release();

    for (const auto& [key, value] : record.properties) {
        KVR_FUZZ_REQUIRE(!key.empty() && !value.empty());
        KVR_FUZZ_REQUIRE(key.find(' ') == std::string::npos && key.find('"') == std::string::npos);
    }
    if (whole && fake.properties.find('=') == std::string::npos)
        KVR_FUZZ_REQUIRE(fake.properties.find_first_not_of(' ') == std::string::npos);
    std::string text;
    record.GetProperty("ser", text);
    KVR_FUZZ_REQUIRE(text == record.GetSerialNumberText());
    record.GetHardwareText(text);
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
