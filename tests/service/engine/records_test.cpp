// Location texts, address records, adapter properties and TXT texts.
#include "service/engine/adapter_info.h"
#include "service/engine/device_address.h"
#include "service/engine/location_key.h"
#include "service/engine/txt_record.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

using namespace qrn;

namespace {

TEST(LocationTextTest, TwoNumbersDecimalOrElseHexadecimal)
{
    struct Case {
        const char* text;
        bool accepted;
        LocationKey key;
    };
    for (const Case& c : {Case{"12:1", true, {12, 1}}, Case{"c:1", true, {12, 1}}, Case{"0x1F:0", true, {31, 0}},
                          Case{"12", false, {}}, Case{"12:", false, {}}, Case{"12:1:0", false, {}},
                          Case{"12:x", false, {}}, Case{":1", false, {}}, Case{"", false, {}},
                          Case{"1 2:0", false, {}}}) {
        const auto key = ParseLocationText(c.text);
        ASSERT_EQ(key.has_value(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(*key, c.key) << c.text;
        }
    }
    EXPECT_EQ(FormatLocationText({12, 1}), "12:1");
    EXPECT_LT((LocationKey{3, 1}), (LocationKey{4, 0}));
    EXPECT_LT((LocationKey{4, 0}), (LocationKey{4, 1}));
}

CQrnDiscoveryDeviceAddress Ipv6(const char* text, std::int32_t interface, std::uint16_t port = 0)
{
    CQrnDiscoveryDeviceAddress address;
    address.m_family = kFamilyIPv6;
    address.m_port = port;
    address.m_interface = interface;
    EXPECT_EQ(::inet_pton(AF_INET6, text, address.m_addr), 1) << text;
    return address;
}

TEST(DeviceAddressTest, TheScopeOnlyForLinkLocalAddresses)
{
    struct Case {
        const char* address;
        std::uint32_t scope;
    };
    for (const Case& c : {Case{"fe80::1", 7}, Case{"fe80:0:0:1::1", 0}, Case{"2001:db8::1", 0}}) {
        sockaddr_in6 socket{};
        ASSERT_TRUE(DeviceAddressToSockAddrIn6(Ipv6(c.address, 7, 5000), socket)) << c.address;
        EXPECT_EQ(socket.sin6_scope_id, c.scope) << c.address;
        EXPECT_EQ(socket.sin6_family, AF_INET6);
        EXPECT_EQ(ntohs(socket.sin6_port), 5000);
    }
}

TEST(DeviceAddressTest, EachFamilyConvertsOnlyToItsOwnSocketAddress)
{
    sockaddr_in untouched{};
    std::memset(&untouched, 0x5A, sizeof untouched);
    sockaddr_in v4 = untouched;
    EXPECT_FALSE(DeviceAddressToSockAddrIn(Ipv6("2001:db8::1", 0), v4));
    EXPECT_EQ(std::memcmp(&v4, &untouched, sizeof v4), 0);

    CQrnDiscoveryDeviceAddress ipv4;
    ipv4.m_family = kFamilyIPv4;
    ipv4.m_port = 80;
    const std::uint8_t bytes[] = {192, 0, 2, 10};
    std::memcpy(ipv4.m_addr, bytes, 4);
    ASSERT_TRUE(DeviceAddressToSockAddrIn(ipv4, v4));
    EXPECT_EQ(ntohs(v4.sin_port), 80);
    EXPECT_EQ(std::memcmp(&v4.sin_addr, bytes, 4), 0);
    sockaddr_in6 v6{};
    EXPECT_FALSE(DeviceAddressToSockAddrIn6(ipv4, v6));
    CQrnDiscoveryDeviceAddress other;
    other.m_family = 17;
    std::wstring text;
    EXPECT_FALSE(DeviceAddressToString(other, text));
}

TEST(DeviceAddressTest, Texts)
{
    CQrnDiscoveryDeviceAddress ipv4;
    ipv4.m_family = kFamilyIPv4;
    const std::uint8_t bytes[] = {192, 0, 2, 10};
    std::memcpy(ipv4.m_addr, bytes, 4);
    struct Case {
        CQrnDiscoveryDeviceAddress address;
        const wchar_t* text;
    };
    CQrnDiscoveryDeviceAddress ipv4Port = ipv4;
    ipv4Port.m_port = 5000;
    for (const Case& c : {Case{ipv4Port, L"192.0.2.10:5000"}, Case{ipv4, L"192.0.2.10"},
                          Case{Ipv6("fe80::1", 7, 5000), L"[fe80::1%7]:5000"}, Case{Ipv6("fe80::1", 7), L"fe80::1%7"},
                          Case{Ipv6("2001:db8::1", 7, 80), L"[2001:db8::1]:80"}}) {
        std::wstring text;
        ASSERT_TRUE(DeviceAddressToString(c.address, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(AdapterRecordsTest, TypesMetricsAndNames)
{
    struct Case {
        std::uint32_t hardwareType;
        bool wireless;
        std::uint32_t ifType;
        std::int32_t metric;
        const wchar_t* name;
    };
    // The system's hardware types: ether 1, loopback 772, PPP 512, IEEE 1394 24,
    // tunnel 768, sit 776, token ring 800, IEEE 802.15.4 804.
    for (const Case& c : {Case{1, false, 6, 750, L"ethernet"}, Case{1, true, 71, 500, L"wireless"},
                          Case{772, false, 24, 1000, L"loopback"}, Case{512, false, 23, 200, L"ppp"},
                          Case{24, false, 144, 100, L"1394"}, Case{768, false, 131, 250, L"tunnel"},
                          Case{776, false, 131, 250, L"tunnel"}, Case{800, false, 9, 50, L"tokenring"},
                          Case{804, false, 0, 0, L"other"}}) {
        const std::uint32_t ifType = InterfaceTypeOf(c.hardwareType, c.wireless);
        EXPECT_EQ(ifType, c.ifType) << c.hardwareType;
        EXPECT_EQ(MetricOf(ifType), c.metric) << c.hardwareType;
        EXPECT_STREQ(MetricTypeName(MetricOf(ifType)), c.name) << c.hardwareType;
    }
    EXPECT_EQ(FormatHardwareAddress({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(FormatHardwareAddress({}), L"");
}

TEST(AdapterRecordsTest, AGoneInterfaceGivesOnlyTheLocationAndFamily)
{
    AdapterRecord eth;
    eth.index = eth.ipv6Index = 4;
    eth.name = "vB";
    eth.friendlyName = eth.description = L"vB";
    eth.hardwareAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    eth.mtu = 1500;
    eth.ifType = 6;
    const CAdapterInfo info({eth});

    InterfaceProperties properties;
    std::int32_t metric = -1;
    std::wstring mac = L"x";
    BuildInterfaceProperties(info, 9, 1, properties, metric, mac);
    EXPECT_EQ(properties, (InterfaceProperties{{L"loc", L"9:1"}, {L"family", L"23"}}));
    EXPECT_EQ(metric, 0);
    EXPECT_EQ(mac, L"");

    BuildInterfaceProperties(info, 4, 0, properties, metric, mac);
    EXPECT_EQ(properties, (InterfaceProperties{{L"loc", L"4:0"},
                                               {L"family", L"2"},
                                               {L"index", L"4"},
                                               {L"GUID", L"vB"},
                                               {L"name", L"vB"},
                                               {L"desc", L"vB"},
                                               {L"MTU", L"1500"},
                                               {L"type", L"ethernet"},
                                               {L"metric", L"750"},
                                               {L"MAC", L"00-1A-2B-3C-4D-5E"}}));
    EXPECT_EQ(metric, 750);
    EXPECT_EQ(mac, L"00-1A-2B-3C-4D-5E");
    AdapterRecord found;
    EXPECT_FALSE(FindAdapter(info, 17, 4, found));
}

TEST(AdapterRecordsTest, TheLoopbackOfThisMachine)
{
    const auto info = ReadAdapterInfo();
    AdapterRecord lo;
    ASSERT_TRUE(FindAdapter(*info, kFamilyIPv4, 1, lo));
    EXPECT_EQ(lo.name, "lo");
    EXPECT_EQ(lo.ifType, 24u);
    EXPECT_GT(lo.mtu, 0u);
    // The cache holds one list until it is dropped.
    const auto cached = GetAdapterInfo();
    EXPECT_EQ(GetAdapterInfo(), cached);
    ResetAdapterInfo();
    EXPECT_NE(GetAdapterInfo(), cached);
}

TEST(TxtRecordTest, ItemsInQuotesCutAtZeroAndMadeValid)
{
    struct Case {
        std::vector<std::string> items;
        const char* text;
        bool repaired;
    };
    for (const Case& c : {Case{{"k=v", "a=b"}, "\"k=v\" \"a=b\"", false}, Case{{}, "", false},
                          Case{{"", "x"}, "\"\" \"x\"", false}, Case{{std::string("ab\0cd", 5)}, "\"ab\"", false},
                          Case{{"\xFF"}, "\"\xEF\xBF\xBD\"", true}, Case{{"\xC3\xA9"}, "\"\xC3\xA9\"", false},
                          Case{{"\xEF\xBF\xBD"}, "\"\xEF\xBF\xBD\"", false},
                          Case{{"\xE2\x82"}, "\"\xEF\xBF\xBD\"", true}}) {
        bool repaired = !c.repaired;
        EXPECT_EQ(FormatTxtRecord(c.items, &repaired), c.text);
        EXPECT_EQ(repaired, c.repaired) << c.text;
    }
}

} // namespace
