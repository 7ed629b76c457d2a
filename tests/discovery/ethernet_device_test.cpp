#include "comms/ip_discovery.h"
#include "tests/discovery/fake_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>

using namespace discoverytest;

namespace {

using Properties = std::map<std::string, std::string>;

struct Read {
    bool whole;
    CEthernetDevice record;
};

Read ReadDevice(const std::string& name, const TxtItems& txt)
{
    const DiscoveredDevice device{"_quarn-0E._udp", name, "local", txt, {Ipv6Address(1)}};
    Read read{false, {}};
    read.whole = read.record.ReadFromServiceDevice(device);
    return read;
}

TEST(EthernetDeviceRead, TxtItemsAndInstanceName)
{
    struct Case {
        const char* what;
        std::string name;
        TxtItems txt;
        bool whole;
        Properties properties;
    };
    const Case cases[] = {
        {"a flag among values", "", {{"ser", "12345"}, {"gw_set", "1024"}, {"bad", ""}}, false,
         {{"ser", "12345"}, {"gw_set", "1024"}}},
        {"a value with equals signs", "", {{"a", "b=c"}}, true, {{"a", "b=c"}}},
        {"a value with a blank", "", {{"k", "two words"}}, true, {{"k", "two words"}}},
        {"a key given twice", "", {{"k", "1"}, {"k", "2"}}, true, {{"k", "1"}}},
        {"an empty key", "", {{"", "v"}, {"k", "v"}}, false, {{"k", "v"}}},
        {"a key alone", "", {{"flag", ""}}, false, {}},
        {"no items", "", {}, true, {}},
        {"hw and ser from the name", "0E:12345", {{"k", "v"}}, true, {{"k", "v"}, {"hw", "0E"}, {"ser", "12345"}}},
        {"a ser in the TXT kept", "0E:12345", {{"ser", "777"}}, true, {{"ser", "777"}, {"hw", "0E"}}},
        {"a hw in the TXT wins", "0E:12345", {{"hw", "0x0E000102"}}, true, {{"hw", "0x0E000102"}, {"ser", "12345"}}},
        {"a repeated name", "0E:12345 #2", {}, true, {{"hw", "0E"}, {"ser", "12345"}}},
        {"two colons and one part", "::x", {}, true, {}},
        {"type and serial", "KVR-4321", {}, true, {{"device_type", "KVR"}, {"ser", "4321"}}},
        {"a repeated type and serial", "KVR-4321 #3", {}, true, {{"device_type", "KVR"}, {"ser", "4321"}}},
        {"a ser in the TXT before the hyphen rule", "KVR-4321", {{"ser", "9"}}, true, {{"ser", "9"}}},
        {"three hyphen parts", "a-b-c", {}, true, {}},
        {"the colon rule first", "a:b-c", {}, true, {}},
        // Names of other kinds give no serial number.
        {"a word serial", "a-b", {}, true, {}},
        {"a name with blanks", "Office Printer-2", {}, true, {}},
        {"a quoted type", "\"KVR\"-12", {}, true, {}},
        {"a long hardware code", "0E0:12345", {}, true, {}},
        {"a hardware code not in hex", "ZZ:12345", {}, true, {}},
        {"a serial not in decimal", "0E:12a45", {}, true, {}},
    };
    for (const Case& c : cases) {
        const Read read = ReadDevice(c.name, c.txt);
        EXPECT_EQ(read.whole, c.whole) << c.what;
        EXPECT_EQ(read.record.properties, c.properties) << c.what;
    }
}

TEST(EthernetDeviceRead, FieldsComeFromTheDeviceAndItsFirstLocation)
{
    const Read read = ReadDevice("0E:4321", {{"ser", "4321"}});
    EXPECT_EQ(read.record.GetName(), "0E:4321");
    EXPECT_EQ(read.record.GetServiceType(), "_quarn-0E._udp");
    EXPECT_EQ(read.record.domain, "local");
    EXPECT_TRUE(read.record.IsIPv6());
    EXPECT_EQ(read.record.GetInterfaceIndex(), 3u);
    EXPECT_EQ(read.record.GetPort(), 5000);
    EXPECT_EQ(read.record.GetAddressText(true), "[fe80::1%3]:5000");

    // A device with no location left: the address stays, the properties
    // are made anew from the name alone.
    CEthernetDevice record = read.record;
    EXPECT_TRUE(record.ReadFromServiceDevice(DiscoveredDevice{"_quarn-0E._udp", "0E:99", "local", {}, {}}));
    EXPECT_TRUE(record.IsIPv6());
    EXPECT_EQ(record.properties, (Properties{{"hw", "0E"}, {"ser", "99"}}));

    // A location not resolved yet, or with no address text the program
    // reads, gives no address; only the first location counts.
    for (const bool resolved : {false, true}) {
        DiscoveredAddress first = Ipv4Address(7);
        first.resolved = resolved;
        if (resolved)
            first.address = "not an address";
        CEthernetDevice unresolved = read.record;
        unresolved.ReadFromServiceDevice(DiscoveredDevice{"_quarn-0E._udp", "0E:99", "local", {}, {first, Ipv6Address(2)}});
        EXPECT_EQ(unresolved.GetAddressFamily(), 0) << resolved;
        EXPECT_EQ(unresolved.GetPort(), 0) << resolved;
        EXPECT_EQ(unresolved.GetInterfaceIndex(), 0u) << resolved;
        EXPECT_EQ(unresolved.GetAddressText(false), "") << resolved;
    }
    CEthernetDevice v4;
    v4.ReadFromServiceDevice(DiscoveredDevice{"_quarn-0E._udp", "0E:99", "local", {}, {Ipv4Address(7, 80)}});
    EXPECT_EQ(v4.GetAddressText(true), "192.168.1.7:80");
}

TEST(EthernetDeviceRead, AnAbsentPropertyEmptiesTheOutput)
{
    CEthernetDevice record;
    record.properties["ser"] = "1";
    std::string value = "left over";
    EXPECT_FALSE(record.GetProperty("hw", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(record.LookupSerialNumber(value));
    EXPECT_EQ(value, "1");
}

TEST(EthernetDeviceAddress, TextAsTheSocketLibraryWritesIt)
{
    CEthernetDevice v4;
    v4.family = kFamilyIpV4;
    inet_pton(AF_INET, "192.168.1.20", v4.address);
    v4.port = 5000;
    EXPECT_EQ(v4.GetAddressText(true), "192.168.1.20:5000");
    EXPECT_EQ(v4.GetAddressText(false), "192.168.1.20");
    v4.port = 0;
    EXPECT_EQ(v4.GetAddressText(true), "192.168.1.20");

    CEthernetDevice v6;
    v6.family = kFamilyIpV6;
    inet_pton(AF_INET6, "fe80::1", v6.address);
    v6.interfaceIndex = 3;
    v6.port = 5000;
    EXPECT_EQ(v6.GetAddressText(true), "[fe80::1%3]:5000");
    EXPECT_EQ(v6.GetAddressText(false), "fe80::1%3");
    v6.port = 0;
    EXPECT_EQ(v6.GetAddressText(true), "fe80::1%3");
    v6.interfaceIndex = 0;
    EXPECT_EQ(v6.GetAddressText(false), "fe80::1");

    const CEthernetDevice none;
    EXPECT_EQ(none.GetAddressText(true), "");
    EXPECT_FALSE(none.IsIPv6());
}

TEST(EthernetDeviceGetters, DecimalPropertiesAreWholeUnsignedNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    constexpr std::uint32_t kPreset = 77;
    for (const Case c : {Case{"1024", true, 1024}, Case{" 1024", false, kPreset}, Case{"1024 ", false, kPreset},
                         Case{"10a", false, kPreset}, Case{"0x400", false, kPreset}, Case{"-1", false, kPreset},
                         Case{"+1", false, kPreset}, Case{"4294967296", false, kPreset},
                         Case{"4294967295", true, 4294967295u}, Case{"0", true, 0}}) {
        CEthernetDevice record;
        record.properties["gw_set"] = c.text;
        std::uint32_t value = kPreset;
        EXPECT_EQ(record.GetGatewaySetSize(value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    const CEthernetDevice empty;
    std::uint32_t value = 0;
    EXPECT_FALSE(empty.GetGatewayOverlap(value));
    EXPECT_EQ(value, 0u);
}

TEST(EthernetDeviceGetters, CanBasesAreHexadecimal)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint16_t value;
    };
    constexpr std::uint16_t kPreset = 0x123;
    for (const Case c : {Case{"0x7E0", true, 0x7E0}, Case{"0X7e0", true, 0x7E0}, Case{"7E0", true, 0x7E0},
                         Case{"0x7E8 word", true, 0x7E8}, Case{" 0x7E8", true, 0x7E8}, Case{"0xFFFF", true, 0xFFFF},
                         Case{"0x10000", false, kPreset}, Case{"zz", false, kPreset}, Case{"0x", false, kPreset}}) {
        CEthernetDevice record;
        record.properties["resbase"] = c.text;
        std::uint16_t value = kPreset;
        EXPECT_EQ(record.GetResponseBase(value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(EthernetDeviceGetters, BridgedOnlyWithAllFourWellFormed)
{
    const Properties bridged = {{"canif", "0"}, {"comver", "3"}, {"reqbase", "0x7E0"}, {"resbase", "0x7E8"}};
    CEthernetDevice record;
    record.properties = bridged;
    EXPECT_TRUE(IsCanBridgedDevice(record));
    record.properties.erase("resbase");
    EXPECT_FALSE(IsCanBridgedDevice(record));
    record.properties = bridged;
    record.properties["reqbase"] = "zz";
    EXPECT_FALSE(IsCanBridgedDevice(record));
    record.properties = bridged;
    record.properties["comver"] = "3 ";
    EXPECT_FALSE(IsCanBridgedDevice(record));
    // Without "canif" a malformed "comver" is never read, and nothing is raised.
    record.properties.erase("canif");
    EXPECT_NO_THROW(EXPECT_FALSE(IsCanBridgedDevice(record)));
}

} // namespace
