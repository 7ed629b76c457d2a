#include "config/comms_device_type_list.h"
#include "tests/config/tree/tree_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace treetest;

namespace {

constexpr std::int64_t kSerial = 20652;
constexpr std::int64_t kSerialBytes = 8052;
constexpr std::int64_t kCan = 52860;
constexpr std::int64_t kCanBytes = 8044;

std::int64_t SerialAt(int i) { return kSerial + kSerialBytes * i; }
std::int64_t CanAt(int i) { return kCan + kCanBytes * i; }

// Items area fields as block offsets of a template at block.
std::int64_t Item(std::int64_t block, int k) { return block + 2 + 30 * k; }
std::int64_t Count(std::int64_t block, int m) { return block + 7688 + 2 * m; }
std::int64_t Compound(std::int64_t block) { return block + 7686; }
std::int64_t Format(std::int64_t block) { return block + 7682; }

void SetText(TreeDocument& doc, std::int64_t offset, const std::string& text)
{
    doc.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::memcpy(image.data() + offset, text.c_str(), text.size() + 1);
    });
}

// Installs device type lists for one test and puts back the ones before.
class DeviceTypes {
public:
    DeviceTypes(std::vector<CommsDeviceTypeList::Entry> async, std::vector<CommsDeviceTypeList::Entry> can)
        : m_async(GetAsyncDeviceTypeList().GetEntries()), m_can(GetCanDeviceTypeList().GetEntries())
    {
        GetAsyncDeviceTypeList().SetEntries(std::move(async));
        GetCanDeviceTypeList().SetEntries(std::move(can));
    }
    ~DeviceTypes()
    {
        GetAsyncDeviceTypeList().SetEntries(m_async);
        GetCanDeviceTypeList().SetEntries(m_can);
    }

private:
    std::vector<CommsDeviceTypeList::Entry> m_async;
    std::vector<CommsDeviceTypeList::Entry> m_can;
};

// Enum values of the injected lists.
constexpr std::int16_t kTransmitter = 3;
constexpr std::int16_t kTelemetry = 4;
constexpr std::int16_t kExpander = 5;

DeviceTypes StandardTypes()
{
    return DeviceTypes({{.EnumValue = kTransmitter, .IsTransmitMessage = true, .Name = {}},
                        {.EnumValue = kTelemetry, .IsTelemetry = true, .Name = {}}},
                       {{.EnumValue = kTransmitter, .IsTransmitMessage = true, .Name = {}},
                        {.EnumValue = kTelemetry, .IsTelemetry = true, .Name = {}},
                        {.EnumValue = kExpander, .IsAsyncExpander = true, .Name = {}}});
}

std::vector<std::string> Names(Tree& tree, const std::string& path)
{
    const System* system = FindSystem(tree, path);
    return system != nullptr ? ChildNames(*system) : std::vector<std::string>{};
}

} // namespace

TEST(CommsSystems, TemplatesWithoutChannelsLeaveNoCommunicationsSystem)
{
    TreeDocument doc;
    SetText(doc, SerialAt(0) + 7908, "gps");
    SetText(doc, CanAt(0) + 7894, "ecu");
    doc.SetInt16(Count(CanAt(1), 0), 3); // items without channels
    Tree tree(doc, 0);
    EXPECT_TRUE(tree.GetRootSystems().empty());
    EXPECT_FALSE(tree.HasTelemetryLink());
}

TEST(CommsSystems, SerialPortsAreNamedByTheirPlace)
{
    TreeDocument doc;
    const char* names[] = {"gps", "dash box", "logger", "gps"};
    for (int i = 0; i < 4; ++i) {
        SetText(doc, SerialAt(i) + 7908, names[i]);
        doc.SetChanx(SerialAt(i) + 7904, static_cast<std::int16_t>(100 + i));
    }
    doc.SetChanx(SerialAt(3) + 7900, 200);
    Tree tree(doc, 0);
    EXPECT_EQ(Names(tree, "Connections|Communications|RS232"),
              (std::vector<std::string>{"TX/RX Gps", "RX 0 Dash Box", "RX 1 Logger", "TX/RX Gps"}));
    const System* port = FindSystem(tree, "Connections|Communications|RS232");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetFlags(), 256);
    const System& last = *port->GetChildren().back();
    EXPECT_EQ(DescribeChannels(last), (std::vector<std::string>{"out:Diagnostic=103", "in:Carrier detect=200"}));
    EXPECT_EQ(last.GetFlags(), 8 | 256);
    EXPECT_EQ(last.GetType(), 18);
}

TEST(CommsSystems, CanTemplatesCountTheTemplatesInUsePerBus)
{
    TreeDocument doc;
    struct Template {
        int Index;
        std::int16_t Bus;
        const char* Name;
        std::int16_t Items;
    };
    // Template 1 is not in use; it stays only for its diagnostic channel.
    const Template templates[] = {{0, 1, "a", 0},       {1, 0, "", 0},  {2, 0, "b", 0}, {3, 1, "my can box", 0},
                                  {4, 6, "off bus", 0}, {5, -1, "x", 0}, {6, 1, "", 2}};
    for (const Template& t : templates) {
        doc.SetInt16(CanAt(t.Index) + 7880, t.Bus);
        SetText(doc, CanAt(t.Index) + 7894, t.Name);
        doc.SetInt16(Count(CanAt(t.Index), 0), t.Items);
        doc.SetChanx(CanAt(t.Index) + 7890, static_cast<std::int16_t>(300 + t.Index));
    }
    Tree tree(doc, 0);
    EXPECT_EQ(Names(tree, "Connections|Communications|CAN"),
              (std::vector<std::string>{"Bus 1 (1) A", "Bus 0 (0) ", "Bus 0 (1) B", "Bus 1 (2) My Can Box",
                                        "Bus 6 (0) Off Bus", "Bus -1 (0) X", "Bus 1 (3) "}));
    const System* can = FindSystem(tree, "Connections|Communications|CAN|Bus 1 (1) A");
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->GetFlags(), 8 | 128);
    EXPECT_EQ(DescribeChannels(*can), std::vector<std::string>{"out:Diagnostic=300"});
    EXPECT_EQ(FindSystem(tree, "Connections|Communications|CAN")->GetFlags(), 128);
}

TEST(CommsSystems, ListsByDirectionAndTelemetryDevices)
{
    const DeviceTypes types = StandardTypes();
    TreeDocument doc;
    // Serial 0 transmits channel 10, CAN 0 receives channel 11.
    doc.SetInt16(SerialAt(0), kTransmitter);
    doc.SetInt16(Count(SerialAt(0), 0), 1);
    doc.SetChanx(Item(SerialAt(0), 0) + 22, 10);
    SetText(doc, CanAt(0) + 7894, "rx");
    doc.SetInt16(Count(CanAt(0), 0), 1);
    doc.SetChanx(Item(CanAt(0), 0), 11);
    {
        Tree tree(doc, 0);
        const System* sent = FindSystem(tree, "Connections|Communications|RS232|TX/RX |Transmitted Channels");
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->GetFlags(), 256);
        EXPECT_EQ(sent->GetType(), 19);
        EXPECT_EQ(DescribeChannels(*sent), std::vector<std::string>{"in:Item 1=10"});
        const System* received = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (1) Rx|Received Channels");
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(received->GetFlags(), 8 | 128);
        EXPECT_EQ(received->GetType(), 22);
        EXPECT_EQ(DescribeChannels(*received), std::vector<std::string>{"out:Item 1=11"});
        EXPECT_FALSE(tree.HasTelemetryLink());
    }
    struct Case {
        const char* What;
        std::int64_t TypeOffset;
        std::int16_t Type;
        std::int16_t ExpanderSerialType;
        bool Telemetry;
    };
    const Case cases[] = {
        {"serial telemetry device", SerialAt(2), kTelemetry, 0, true},
        {"CAN telemetry template not in use", CanAt(63), kTelemetry, 0, true},
        {"expander to a serial telemetry device", CanAt(5), kExpander, kTelemetry, true},
        {"expander to another serial device", CanAt(5), kExpander, kTransmitter, false},
        {"serial type of the expander on a plain template", CanAt(5), kTransmitter, kTelemetry, false},
        {"unknown device type", CanAt(5), 99, 0, false},
    };
    for (const Case& c : cases) {
        TreeDocument other;
        other.SetInt16(c.TypeOffset, c.Type);
        if (c.ExpanderSerialType != 0)
            other.SetInt16(c.TypeOffset + 8022, c.ExpanderSerialType);
        Tree tree(other, 0);
        tree.GetRootSystems();
        EXPECT_EQ(tree.HasTelemetryLink(), c.Telemetry) << c.What;
    }
}

TEST(CommsItems, DescriptionsOfOneItem)
{
    struct Case {
        std::int16_t Format;
        std::int16_t Offset, Length, Multiplier, Divisor, Adder;
        std::uint16_t Mask;
        const char* Text;
    };
    const Case cases[] = {
        {0, 2, 2, 1, 10, 0, 0xFFFF, "off:  2, len:  2, mul:  1, div: 10, add:  0, mask:0xFFFF"},
        {0, 2, 2, 1, 10, 0, 0x00FF, "off:  2, len:  2, mul:  1, div: 10, add:  0, mask:0x  FF"},
        {1, 12, 8, 3, 1, 5, 0xABC, "off: 12, len:  8, mul:  3, div:  1, add:  5, mask:0x ABC"},
        {2, 0, 4, 1, 1, 0, 1000, "off:  0, len:  4, mul:  1, div:  1, add:  0, mod:1000"},
        {3, 4, 9, 2, 3, 4, 0xF0, "var:  4, mul:  2, div:  3, add:  4, mask:0x  F0"},
        {4, 4, 9, 2, 3, 4, 40000, "var:  4, mul:  2, div:  3, add:  4, mod:40000"},
        {5, 1, 2, 1, 1, 0, 0xFF, "off:  1, len:  2, mul:  1, div:  1, add:  0, mask:0x  FF"},
        {9, 1, 2, 1, 1, 0, 0xFF, "off:  1, mul:  1, div:  1, add:  0, mask:0x  FF"},
        {0, -5, 1234, -1, -10, -300, 7, "off: -5, len:1234, mul: -1, div:-10, add:-300, mask:0x   7"},
    };
    TreeDocument doc;
    Tree detailed(doc, 1);
    Tree numbered(doc, 2);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> area(7718, 0);
        auto put = [&area](std::int64_t offset, std::int16_t value) {
            area[offset] = static_cast<std::uint8_t>(value & 0xFF);
            area[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        };
        put(7680, c.Format);
        const std::int64_t item = 30 * 7;
        put(item + 4, c.Offset);
        put(item + 6, c.Length);
        put(item + 8, static_cast<std::int16_t>(c.Mask));
        put(item + 10, c.Multiplier);
        put(item + 12, c.Divisor);
        put(item + 14, c.Adder);
        const CTreeImageView areaView(area.data(), 7718);
        const CTreeImageView itemView = areaView.Area(item, 30);
        EXPECT_EQ(detailed.GetCommsItemDescription(areaView, itemView, 8), c.Text);
        EXPECT_EQ(numbered.GetCommsItemDescription(areaView, itemView, 8), "Item 8");
    }
    EXPECT_EQ(std::string(cases[0].Text).size(), 56u);
}

TEST(CommsItems, CountsAreBoundedToTheirMessages)
{
    struct Case {
        const char* What;
        bool Compound;
        std::vector<std::int16_t> Counts;
        std::size_t Listed;
    };
    const Case cases[] = {
        {"single list", false, {3}, 3},
        {"single list of 300", false, {300}, 256},
        {"single list, negative count", false, {-1}, 256},
        {"single list at the largest count", false, {32767}, 256},
        {"no items", false, {0}, 0},
        {"compound, 20 in message 1", true, {20}, 16},
        {"compound, every message negative", true, std::vector<std::int16_t>(16, -1), 256},
        {"compound, 2 in messages 1 and 3", true, {2, 0, 2}, 4},
        {"compound, all 0", true, std::vector<std::int16_t>(16, 0), 0},
    };
    for (const Case& c : cases) {
        TreeDocument doc;
        const std::int64_t block = CanAt(0);
        doc.SetInt16(Compound(block), c.Compound ? 1 : 0);
        for (std::size_t m = 0; m < c.Counts.size(); ++m)
            doc.SetInt16(Count(block, static_cast<int>(m)), c.Counts[m]);
        // Every item receives its own channel, so each listed item is one output.
        for (int k = 0; k < 256; ++k)
            doc.SetChanx(Item(block, k), static_cast<std::int16_t>(1000 + k));
        Tree tree(doc, 0);
        tree.SetCollectConflicts(true);
        const System* list = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (" +
                                                  std::string(c.Listed > 0 ? "1" : "0") + ") |Received Channels");
        EXPECT_EQ(list != nullptr ? list->GetOutputs().size() : 0u, c.Listed) << c.What;
        EXPECT_FALSE(tree.HasMessages()) << c.What;
        if (list != nullptr) {
            EXPECT_EQ(list->GetFlags(), 8 | 128 | (c.Compound ? 1 : 0)) << c.What;
        }
    }
}

TEST(CommsItems, RoleTextsOfMessagesAndItems)
{
    TreeDocument doc;
    const std::int64_t block = CanAt(0);
    doc.SetInt16(Compound(block), 1);
    doc.SetInt16(Count(block, 1), 1);
    doc.SetInt16(Count(block, 2), 2);
    doc.SetChanx(Item(block, 16), 21);
    doc.SetChanx(Item(block, 32), 31);
    doc.SetChanx(Item(block, 33), 32);
    Tree tree(doc, 0);
    const System* list = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (1) |Received Channels");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DescribeChannels(*list),
              (std::vector<std::string>{"out:Id[2] Item 1=21", "out:Id[3] Item 1=31", "out:Id[3] Item 2=32"}));
}

TEST(CommsItems, DisabledItemsAndThirtyTwoBitChannels)
{
    const DeviceTypes types = StandardTypes();
    struct Case {
        std::int16_t Format;
        std::int16_t Length;
        bool Flag;
    };
    const Case cases[] = {{0, 4, true},  {1, 5, true},  {1, 8, true},  {4, 1, true},  {0, 2, false},
                          {1, 4, false}, {1, 9, false}, {2, 4, false}, {3, 4, false}, {5, 4, false}};
    for (const Case& c : cases) {
        TreeDocument doc;
        const std::int64_t block = CanAt(0);
        doc.SetInt16(Format(block), c.Format);
        doc.SetInt16(Count(block, 0), 2);
        doc.SetChanx(Item(block, 0), 40);
        doc.SetInt16(Item(block, 0) + 6, c.Length);
        doc.SetChanx(Item(block, 1), 41);
        doc.SetInt16(Item(block, 1) + 20, 1); // switched off
        // A transmitting template lists its items whatever the disabled word says.
        doc.SetInt16(SerialAt(0), kTransmitter);
        doc.SetInt16(Count(SerialAt(0), 0), 1);
        doc.SetChanx(Item(SerialAt(0), 0) + 22, 50);
        doc.SetInt16(Item(SerialAt(0), 0) + 20, 1);
        Tree tree(doc, 0);
        const System* list = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (1) |Received Channels");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(DescribeChannels(*list),
                  std::vector<std::string>{c.Flag ? "out:Item 1=40*2" : "out:Item 1=40"})
            << c.Format << "/" << c.Length;
        const System* sent = FindSystem(tree, "Connections|Communications|RS232|TX/RX |Transmitted Channels");
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(DescribeChannels(*sent), std::vector<std::string>{"in:Item 1=50"});
    }
}

TEST(CommsItems, OneChannelFromTwoItemsConflictsOnlyInASingleList)
{
    for (const bool compound : {false, true}) {
        TreeDocument doc;
        doc.AddDictionaryChannel(60, "Oil Temp");
        const std::int64_t block = CanAt(0);
        doc.SetInt16(Compound(block), compound ? 1 : 0);
        doc.SetInt16(Count(block, 0), 2);
        doc.SetChanx(Item(block, 0), 60);
        doc.SetChanx(Item(block, 1), 60);
        Tree tree(doc, 0);
        tree.SetCollectConflicts(true);
        const System* list = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (1) |Received Channels");
        ASSERT_NE(list, nullptr);
        if (compound) {
            EXPECT_FALSE(tree.HasMessages());
            EXPECT_EQ(list->GetOutputs().size(), 2u);
        } else {
            EXPECT_EQ(tree.GetMessages(),
                      (std::vector<std::string>{"Oil Temp",
                                                "\t- Communications CAN Bus 0 (1)  Received Channels:Item 1",
                                                "\t- Communications CAN Bus 0 (1)  Received Channels:Item 2", ""}));
        }
    }
    // Detailed descriptions that come out equal give one output.
    TreeDocument doc;
    const std::int64_t block = CanAt(0);
    doc.SetInt16(Count(block, 0), 2);
    doc.SetChanx(Item(block, 0), 61);
    doc.SetChanx(Item(block, 1), 62);
    Tree tree(doc, 1);
    const System* list = FindSystem(tree, "Connections|Communications|CAN|Bus 0 (1) |Received Channels");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DescribeChannels(*list),
              std::vector<std::string>{"out:off:  0, len:  0, mul:  0, div:  0, add:  0, mask:0x   0=61"});
}
