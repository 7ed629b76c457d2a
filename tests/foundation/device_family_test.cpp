/*
 * Pins the constant table of device families, so that an accidental change to a number or text in
 * it fails a test. One family, index 2, is the program's own and is checked field by field,
 * including its serial ports. The other tests walk the whole table by index and check the values
 * that differ per row, those shared by all rows, and the rule linking the two spellings of the
 * version prefix. Lookups hand out pointers to the table's own records, so identity is checked by
 * address.
 */
#include "foundation/device_family.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(DeviceFamily, TheProgramsOwnFamilyIsTheKvrLogger)
{
    const DeviceFamilyInfo& kvr = GetDeviceDefinition();
    // Addresses are compared, so an equal copy of the row would not do.
    EXPECT_EQ(&kvr, GetDeviceFamilyInfo(2));
    EXPECT_EQ(kvr.FamilyIndex, 2);
    EXPECT_EQ(kvr.ConfigVersion, 17);
    EXPECT_EQ(kvr.TimingBase, 1000);
    EXPECT_EQ(kvr.DeviceTypeCode, 0x0E000000u);
    // The code sits in the top byte: 0x0E000000 >> 24 is 14.
    EXPECT_EQ(kvr.DeviceTypeCode >> 24, 14u);
    EXPECT_EQ(kvr.SerialNumberBase, 1362u);
    EXPECT_STREQ(kvr.FirmwareFile, "kvr.hex");
    EXPECT_STREQ(kvr.VersionPrefix, "kvr v");
    EXPECT_STREQ(kvr.VersionPrefixHex, "4B56522056");
    EXPECT_EQ(kvr.FirmwareRegionStart, 0x20000u);
    EXPECT_EQ(kvr.FirmwareRegionSize, 0x80000u);
    EXPECT_EQ(kvr.ConfigAreaSize, 524288u);
    EXPECT_EQ(kvr.EraseBlock, 0x10000u);
    EXPECT_EQ(kvr.ChannelCount, 1000u);
    EXPECT_EQ(kvr.MemorySize5, 30112u);
    EXPECT_EQ(kvr.MemorySize6, 0x8000u);
    EXPECT_EQ(std::string(kvr.StayToken), "WFTSTAY ");
    EXPECT_EQ(kvr.Word64, 6);
    EXPECT_EQ(kvr.PortCount, 4);
    EXPECT_EQ(kvr.Supports32BitChannels, 1u);
    EXPECT_EQ(kvr.LoggingBlockSize, 524288u);
    EXPECT_EQ(kvr.BurstLogCount, 2);
    EXPECT_EQ(kvr.RecommendedMaxWordsPerFrame, 60000);
    EXPECT_EQ(kvr.DiagnosticTimeBase, 250);
    EXPECT_EQ(kvr.Word190, 0);
    EXPECT_EQ(kvr.Word192, 8u);
}

TEST(DeviceFamily, KvrSerialPorts)
{
    struct Port {
        const char* name;
        std::uint16_t settings; // low half of the mask
        std::uint16_t second;   // high half
    };
    // Both halves together make the mask: for LIN, 3 above 0x0FEF is 0x00030FEF.
    const Port expected[] = {{nullptr, 0x1FEF, 0}, {"RS232 1", 0x0FEF, 0},
                             {"RS422/485", 0x0FEF, 3}, {"LIN", 0x0FEF, 3}};
    const DeviceFamilyInfo& kvr = GetDeviceDefinition();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DeviceSerialPort& port = kvr.Ports[i];
        if (expected[i].name)
            EXPECT_STREQ(port.Name, expected[i].name);
        else
            EXPECT_EQ(port.Name, nullptr);
        EXPECT_EQ(port.Clock, 8250000u);
        EXPECT_EQ(port.SettingsMask & 0xFFFF, expected[i].settings);
        EXPECT_EQ(port.SettingsMask >> 16, expected[i].second);
    }
}

TEST(DeviceFamily, TableHasSevenRowsByIndex)
{
    // The valid indexes are 0 to 6; one step outside on either side gives null.
    EXPECT_EQ(GetDeviceFamilyInfo(-1), nullptr);
    EXPECT_EQ(GetDeviceFamilyInfo(7), nullptr);
    // The three arrays run in index order. Row 2 repeats the values of the program's own family:
    // 17, 0x0E000000 and 524288.
    const int versions[] = {45, 16, 17, 56, 26, 56, 16};
    const std::uint32_t codes[] = {0x09000000, 0x0A000000, 0x0E000000, 0x12000000,
                                   0x17000000, 0x19000000, 0x1C000000};
    const std::uint32_t areas[] = {524288, 524288, 524288, 1048576, 1048576, 1048576, 1048576};
    for (int i = 0; i < kDeviceFamilyCount; ++i) {
        SCOPED_TRACE(i);
        const DeviceFamilyInfo* family = GetDeviceFamilyInfo(i);
        ASSERT_NE(family, nullptr);
        // A row must stand at the position it names, or a lookup by index returns another family's
        // data.
        EXPECT_EQ(family->FamilyIndex, i);
        EXPECT_EQ(family->ConfigVersion, versions[i]);
        EXPECT_EQ(family->DeviceTypeCode, codes[i]);
        EXPECT_EQ(family->ConfigAreaSize, areas[i]);
        EXPECT_EQ(family->TimingBase, 1000);
        EXPECT_EQ(family->DiagnosticTimeBase, 250);
        EXPECT_EQ(family->BurstLogCount, 2);
        // The length includes padding, as in "WFTSTAY " with its trailing space.
        EXPECT_EQ(std::strlen(family->StayToken), 8u);
        EXPECT_LE(family->PortCount, 4);
    }
}

TEST(DeviceFamily, HexPrefixSpellsThePrefixInCapitals)
{
    for (int i = 0; i < kDeviceFamilyCount; ++i) {
        const DeviceFamilyInfo* family = GetDeviceFamilyInfo(i);
        std::string hex;
        for (const char* p = family->VersionPrefix; *p; ++p) {
            char pair[3];
            // Capitals come first, then two hex digits: "kvr v" gives 4B 56 52 20 56. The cast
            // keeps toupper defined for characters above 127, which may be negative as char.
            std::snprintf(pair, sizeof pair, "%02X", std::toupper(static_cast<unsigned char>(*p)));
            hex += pair;
        }
        EXPECT_EQ(hex, family->VersionPrefixHex) << "family " << i;
    }
}

TEST(DeviceFamily, TheOtherNameIsTheSameRecord)
{
    // This compiles only while both type names fit the same pointer.
    const DEVICE_FAMILY_INFO* row = GetDeviceFamilyInfo(kKvrFamilyIndex);
    EXPECT_EQ(row, &GetDeviceDefinition());
}

} // namespace
