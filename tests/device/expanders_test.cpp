/*
 * Checks how CExpanderCollection picks its expanders and writes their CAN message templates into a
 * block of a device image. Devices are added first, and the order gives them their roles;
 * StoreInImage then updates the templates it recognizes, creates others in the highest free slots
 * and clears an output template no longer needed. CCanMessages holds such a block, so tests can
 * fill slots beforehand and read words and names back.
 */
#include "kvr_device_test_support.h"

#include "device/concrete_devices.h"
#include "device/expanders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace kvrdevtest;

namespace {

using J444 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
using J412 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
// An expander kind without outputs, as a pins manager may report.
using J444InputsOnly = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 0>, qrn::CNullTypeChild2, 4>;
using Rqv3 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>;

// The collection is given only the raw pointer and hands it out again through GetDevice, so the
// DevicePtr returned here must live as long as the collection is used.
template <class Device>
DevicePtr Expander(std::uint32_t base, std::uint16_t bus = 0)
{
    DevicePtr device(new Device());
    device->SetBaseAddress(base);
    device->SetCanBus(bus);
    return device;
}

// The CAN messages block of an image with its 64 templates.
class CCanMessages {
public:
    // Ends exactly where the template table ends, the smallest size StoreInImage accepts besides
    // an empty block. All zero means that every slot is free.
    CCanMessages() : m_bytes(kCanMessageTemplatesEnd, 0) {}

    // A view of m_bytes, not a copy, so what StoreInImage writes is visible to the readers below.
    std::span<std::uint8_t> Block() { return m_bytes; }

    std::uint16_t Word(int slot, std::size_t offset) const
    {
        const std::size_t at = Offset(slot) + offset;
        // The low byte comes first: 0xF4 followed by 0x00 reads as 244.
        return static_cast<std::uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8));
    }
    void SetWord(int slot, std::size_t offset, std::uint16_t value)
    {
        const std::size_t at = Offset(slot) + offset;
        m_bytes[at] = static_cast<std::uint8_t>(value);
        m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    // Reads up to the first zero byte, so the name must be terminated within the block.
    std::string Name(int slot) const { return reinterpret_cast<const char*>(&m_bytes[Offset(slot) + 7894]); }
    void SetName(int slot, const std::string& name)
    {
        // The extra byte copies the terminating zero, without which the end of a longer earlier
        // name would still be read.
        std::memcpy(&m_bytes[Offset(slot) + 7894], name.c_str(), name.size() + 1);
    }
    // A template of the CAN message setup, not an expander's.
    void Occupy(int slot) { SetWord(slot, 0, 3); }
    // Stricter than Used, which looks only at the first word: a slot can count as free there and
    // still hold old bytes.
    bool IsZero(int slot) const
    {
        for (std::size_t i = 0; i < kCanMessageTemplateSize; ++i) {
            if (m_bytes[Offset(slot) + i] != 0)
                return false;
        }
        return true;
    }
    // Slots whose device-type word is set.
    std::vector<int> Used() const
    {
        std::vector<int> used;
        for (int slot = 0; slot < kCanMessageTemplateCount; ++slot) {
            if (Word(slot, 0) != 0)
                used.push_back(slot);
        }
        return used;
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    // Slots lie one after another from the table's start; valid numbers are 0 to
    // kCanMessageTemplateCount - 1, and nothing here checks them.
    static std::size_t Offset(int slot) { return kCanMessageTemplatesOffset + kCanMessageTemplateSize * slot; }
    std::vector<std::uint8_t> m_bytes;
};

TEST(Expanders, CanAddresses)
{
    for (int address = 230; address < 262; ++address) {
        const bool base = address == 240 || address == 244 || address == 248 || address == 252;
        EXPECT_EQ(IsExpanderCanAddress(address), base) << address;
        // An end address is its base plus 3, so 240 ends at 243 and 252 at 255.
        EXPECT_EQ(IsExpanderCanAddressEnd(address), IsExpanderCanAddress(address - 3)) << address;
    }
    EXPECT_TRUE(IsExpanderCanAddressEnd(255));
}

// The null pointer, the device of another type and the address 246 are passed over without an
// error, and do not use up a role. The first device accepted is the primary even though a later
// one has a lower address; all others are secondary.
TEST(Expanders, RolesFollowTheOrderOfAddition)
{
    DevicePtr first = Expander<J444>(248);
    DevicePtr second = Expander<J412>(240);
    DevicePtr third = Expander<J444>(252);
    DevicePtr display = Expander<Rqv3>(244);
    DevicePtr badAddress = Expander<J444>(246);
    CExpanderCollection collection;
    collection.AddExpander(nullptr);
    collection.AddExpander(display.get());
    collection.AddExpander(badAddress.get());
    collection.AddExpander(first.get());
    collection.AddExpander(second.get());
    collection.AddExpander(third.get());
    ASSERT_EQ(collection.GetCount(), 3);
    std::vector<std::string> roles;
    for (const auto& expander : collection.GetExpanders())
        roles.push_back(expander->GetRoleName());
    EXPECT_EQ(roles, (std::vector<std::string> {"Primary", "Secondary", "Secondary"}));
    const CExpander& primary = *collection.GetExpanders().front();
    EXPECT_EQ(primary.GetDevice(), first.get());
    EXPECT_EQ(primary.GetDefaultBaseAddress(), 240);
    // The text shows the role's default address, not the device's own. The primary sits at 248 but
    // shows 0x0F0, which is 240, and the last secondary sits at 252 but shows 0x0F8, which is 248.
    EXPECT_EQ(primary.GetBaseAddressText(), "0x0F0");
    EXPECT_EQ(collection.GetExpanders().back()->GetBaseAddressText(), "0x0F8");
}

TEST(Expanders, CreatesTemplatesInTheHighestFreeSlots)
{
    DevicePtr primary = Expander<J444>(244, 2);
    DevicePtr secondary = Expander<J412>(248, 1);
    CExpanderCollection collection;
    collection.AddExpander(primary.get());
    collection.AddExpander(secondary.get());
    CCanMessages messages;
    // Takes the top four slots, so the search from 63 downwards first finds room at 59.
    for (int slot = 60; slot < 64; ++slot)
        messages.Occupy(slot);
    ASSERT_TRUE(collection.StoreInImage(messages.Block()));

    // Primary inputs, primary outputs, then the secondary's, downwards from 59.
    struct Expected {
        int slot;
        std::uint16_t type;
        std::uint16_t identifier;
        std::uint16_t bus;
        std::uint16_t templateId;
        std::string name;
    };
    // The input template uses the base address and the output template the base plus 3: 244 and
    // 247, then 248 and 251. Types 12 and 13 belong to the primary, 14 and 15 to the secondary.
    const std::vector<Expected> expected {
        {59, 12, 244, 2, 8069, "Expander Inputs"},
        {58, 13, 247, 2, 9051, "Expander Outputs"},
        {57, 14, 248, 1, 2096, "Expander Inputs (2nd Expander)"},
        {56, 15, 251, 1, 9052, "Expander Outputs (2nd Expander)"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(messages.Word(e.slot, 0), e.type) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 7888), e.identifier) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 7886), 0) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 7880), e.bus) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 7890), e.templateId) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 8030), 2200) << e.slot;
        EXPECT_EQ(messages.Word(e.slot, 8032), 5) << e.slot;
        EXPECT_EQ(messages.Name(e.slot), e.name) << e.slot;
    }
    EXPECT_EQ(messages.Used(), (std::vector<int> {56, 57, 58, 59, 60, 61, 62, 63}));

    // Stored again, the templates are found and nothing changes.
    const std::vector<std::uint8_t> once = messages.Bytes();
    ASSERT_TRUE(collection.StoreInImage(messages.Block()));
    EXPECT_EQ(messages.Bytes(), once);
}

// Slot 5 has the primary's type word and is reused despite its older name and address. Slot 6 has
// the exact name but type 14, so it must be left alone: the name is not enough for a match.
TEST(Expanders, FoundTemplatesAreUpdatedNotDuplicated)
{
    CCanMessages messages;
    // An earlier primary input template at slot 5, moved since to 252 on bus 3.
    messages.SetWord(5, 0, 12);
    messages.SetWord(5, 7888, 240);
    messages.SetWord(5, 7890, 1111);
    messages.SetName(5, "Old Expander Inputs");
    // Right name, but the secondary's type word: not the primary's.
    messages.SetWord(6, 0, 14);
    messages.SetWord(6, 7888, 244);
    messages.SetName(6, "Expander Inputs");

    DevicePtr device = Expander<J444>(252, 3);
    CExpanderCollection collection;
    collection.AddExpander(device.get());
    ASSERT_TRUE(collection.StoreInImage(messages.Block()));
    EXPECT_EQ(messages.Word(5, 7888), 252);
    EXPECT_EQ(messages.Word(5, 7880), 3);
    EXPECT_EQ(messages.Word(5, 7890), 1111) << "the template id is written only on creation";
    EXPECT_EQ(messages.Name(5), "Expander Inputs");
    EXPECT_EQ(messages.Word(6, 0), 14);
    // No output template was there to reuse, so one is created in the highest free slot, with 252
    // + 3 = 255 as its identifier.
    EXPECT_EQ(messages.Word(63, 0), 13);
    EXPECT_EQ(messages.Word(63, 7888), 255);
    EXPECT_EQ(messages.Used(), (std::vector<int> {5, 6, 63}));
}

TEST(Expanders, NoOutputsClearsTheOutputTemplate)
{
    CCanMessages messages;
    DevicePtr full = Expander<J444>(240);
    {
        // The first collection stores both templates, inputs in 63 and outputs in 62. A second
        // collection then meets them in the image, so the match depends on the block's content and
        // not on anything the first one remembered.
        CExpanderCollection collection;
        collection.AddExpander(full.get());
        ASSERT_TRUE(collection.StoreInImage(messages.Block()));
    }
    ASSERT_EQ(messages.Used(), (std::vector<int> {62, 63}));
    DevicePtr inputsOnly = Expander<J444InputsOnly>(240);
    CExpanderCollection collection;
    collection.AddExpander(inputsOnly.get());
    ASSERT_TRUE(collection.StoreInImage(messages.Block()));
    EXPECT_EQ(messages.Used(), (std::vector<int> {63}));
    // The whole template is zeroed, not just its type word, and the slot becomes free again.
    EXPECT_TRUE(messages.IsZero(62));
    EXPECT_EQ(messages.Name(63), "Expander Inputs");
}

// A full table makes StoreInImage return false with every byte unchanged. An empty block counts as
// nothing to do and returns true, while a block even one byte short throws, so callers have to
// handle both a false result and an exception.
TEST(Expanders, FullTableAndShortBlocks)
{
    CCanMessages messages;
    for (int slot = 0; slot < 64; ++slot)
        messages.Occupy(slot);
    const std::vector<std::uint8_t> before = messages.Bytes();
    DevicePtr device = Expander<J444>(240);
    CExpanderCollection collection;
    collection.AddExpander(device.get());
    EXPECT_FALSE(collection.StoreInImage(messages.Block()));
    EXPECT_EQ(messages.Bytes(), before);

    EXPECT_TRUE(collection.StoreInImage({}));
    std::vector<std::uint8_t> tooShort(kCanMessageTemplatesEnd - 1, 0);
    EXPECT_THROW(collection.StoreInImage(tooShort), std::invalid_argument);
}

} // namespace
