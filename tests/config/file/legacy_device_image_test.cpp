// Files of the older KVR device description: after a version-101 header the
// tree's input pins take what the image's device blocks hold for them.
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/file/config_block_io.h"
#include "config/file/device_config_filer.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "tests/config/config_test_files.h"
#include "tests/config/file/file_test_document.h"
#include "tests/device/legacy_device_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;
using kvrdevtest::CBytes;
using kvrdevtest::Chunk;

// Used twice: as the hardware type in the image's device block and as the type in the file's
// device description. The pins take the image's settings when the two agree; the last test makes
// them differ.
constexpr std::int16_t kJ444 = 4;
// This offset and the block count's are from the start of the image, while the pin and speed
// record offsets are from the start of a device block.
constexpr std::int32_t kBlocks = 704404;
constexpr std::int32_t kBlockCount = 806548;
constexpr std::int32_t kPinRecords = 16;
constexpr std::int32_t kPinRecordBytes = 220;
// Pin records of 220 bytes starting at 16 fill the space up to here exactly: 16 + 57 * 220 =
// 12556.
constexpr std::int32_t kSpeedRecords = 12556;

// A 32-bit value of a device block: the high word first.
void PutDevice32(std::uint8_t* at, std::int32_t value)
{
    // Going through unsigned keeps the bit pattern of negative values for the shift and the mask.
    // 300000 is 0x000493E0 and becomes the words 4 and 0x93E0; -200 becomes 0xFFFF and 0xFF38.
    const auto bits = static_cast<std::uint32_t>(value);
    WriteImageInt16(at, 0, static_cast<std::int16_t>(bits >> 16));
    WriteImageInt16(at, 2, static_cast<std::int16_t>(bits & 0xFFFF));
}

// The image of a configuration whose first device block holds a J444: AV 1
// with a three-point table, AV 2 switching at two levels, DIG1 counting 36
// pulses a revolution, DIG2 taking DIG3 as its phase reference.
std::string ImageWithAJ444Block()
{
    KvrDocument document;
    // Edit hands back what the lambda returns, so the finished bytes leave this function as a
    // string and the document itself is dropped.
    return document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        std::uint8_t* block = image + kBlocks;
        WriteImageInt16(block, 4, kJ444);
        WriteImageInt16(image, kBlockCount, 1);

        // A pin's record number is its input pin index: AV 1 is 0, AV 2 is 1, DIG1 is 16 and DIG2
        // is 17. DIG1's record therefore starts at 16 + 16 * 220 = 3536 in the block.
        std::uint8_t* av1 = block + kPinRecords;
        WriteImageInt16(av1, 4, 2);   // method
        WriteImageInt16(av1, 6, 1);   // filter
        WriteImageInt16(av1, 8, 3);   // range
        // 300000 and 70000 do not fit in 16 bits and -200 has a sign to keep, so a reader that
        // drops or swaps a word gives wrong rows.
        const std::int32_t inputs[] = {10, 20, 300000};
        const std::int32_t outputs[] = {100, -200, 70000};
        for (int i = 0; i < 3; ++i) {
            // Inputs and outputs are two separate columns, not pairs. They start 84 bytes apart,
            // and the row count at 180 follows 84 bytes after the start of the outputs.
            PutDevice32(av1 + 12 + 4 * i, inputs[i]);
            PutDevice32(av1 + 96 + 4 * i, outputs[i]);
        }
        WriteImageInt16(av1, 180, 3);
        WriteImageInt16(av1, 184, 300); // channel
        PutDevice32(av1 + 200, 12);
        PutDevice32(av1 + 204, 13);
        PutDevice32(av1 + 208, 1500);  // timeout
        PutDevice32(av1 + 212, -10);   // channel default
        WriteImageInt16(av1, 216, 77); // compensation channel

        // The method is the same as AV 1's. What makes this pin switch between levels is channel
        // 303, which the fixture enters in the dictionary with another data type.
        std::uint8_t* av2 = block + kPinRecords + kPinRecordBytes;
        WriteImageInt16(av2, 4, 2);
        WriteImageInt16(av2, 184, 303);
        PutDevice32(av2 + 200, 1200);
        PutDevice32(av2 + 204, 800);

        std::uint8_t* dig1 = block + kPinRecords + 16 * kPinRecordBytes;
        WriteImageInt16(dig1, 4, 4);
        // The word at 6 is the filter flag in AV 1's record but the pulses per revolution here, so
        // its meaning depends on the kind of input.
        WriteImageInt16(dig1, 6, 36);
        WriteImageInt16(dig1, 184, 301);
        PutDevice32(dig1 + 208, 2000);
        std::uint8_t* dig2 = block + kPinRecords + 17 * kPinRecordBytes;
        WriteImageInt16(dig2, 4, 13);
        // The phase reference is a pin index: DIG1 is 16, so DIG3 is 18.
        WriteImageInt16(dig2, 10, 18);
        WriteImageInt16(dig2, 184, 302);

        // The checksum comes after the last write and before the copy, so that the copied bytes
        // carry one that matches them.
        document.UpdateImageCrc();
        return std::string(reinterpret_cast<const char*>(image), static_cast<std::size_t>(document.GetImageSize()));
    });
}

// The older device description with one J444 in its group, behind a header
// of the version.
std::string LegacyDevices(std::int32_t version)
{
    // The header's length depends on its version: 4 bytes for 100, 14 for 103, and 6 for 101 and
    // 102. The last word is 1 in each form.
    std::string header;
    if (version == 100)
        header = CBytes(4).U16(0, 0x600).U16(2, 1).Str();
    else if (version == 103)
        header = CBytes(14).U16(0, 0x600).U16(2, 0x640).U16(12, 1).Str();
    else
        header = CBytes(6).U16(0, 0x600).U16(2, 0x640).U16(4, 1).Str();
    std::ostringstream block;
    // The outer block stays at version 101 whatever is asked for; the version under test is that
    // of the GEXWFT chunk inside it.
    WriteConfigBlock(block, "WFT", 101, "test",
                     Chunk("GEXWFT", version, header) + kvrdevtest::Gexconn(kJ444, 12, 0, 0));
    return block.str();
}

// Each test writes a file made of an image followed by a device description, loads it into the
// fixture's document and looks at the pins of the resulting slave device.
class LegacyDeviceImage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This has to precede the first use of the dictionary below, which is when the dictionary
        // gets built.
        filertest::QuietChannelFilers();
        // A pin's default calibration follows its channel's data type.
        ChannelList& dictionary = *GetChannelListFiler()->GetChannelList();
        // The tests put 300 to 303 on the J444's pins and 304 and 305 on the speed pins. The
        // dictionary is shared by the whole process, so a channel that is already there is left as
        // it is.
        for (const std::int16_t id : {300, 301, 302, 303, 304, 305}) {
            if (dictionary.HasChannel(id))
                continue;
            CHANNEL_LIST_ENTRY entry;
            entry.Id = id;
            entry.DataType = id == 303 ? 19 : 16; // 303 is off or on
            std::snprintf(entry.Name, sizeof(entry.Name), "Channel %d", id);
            dictionary.AddChannel(entry);
        }
    }
    void SetUp() override { InstallCalibrationModel(); }

    // The J444 of the file with that header version.
    IQuarnDevice& Opened(std::int32_t version)
    {
        m_folder.Put("car.K17", ImageWithAJ444Block() + LegacyDevices(version));
        // The fatal ASSERT macros need a function returning void, so this one uses EXPECT, and
        // at() throws if no slave was loaded.
        EXPECT_TRUE(m_document.GetFiler()->Load(m_folder.File("car.K17"), nullptr, nullptr));
        const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(m_document.GetRootDevice())->GetSlaves();
        EXPECT_EQ(slaves.size(), 1u);
        return *slaves.at(0);
    }
    static IInputPin& Pin(IQuarnDevice& device, std::uint16_t index)
    {
        IInputPin* pin = InterfaceOf<IPinsManager>(&device)->GetInputPinByIndex(index);
        EXPECT_NE(pin, nullptr);
        return *pin;
    }

    configtest::CTestFolder m_folder;
    KvrDocument m_document;
};

TEST_F(LegacyDeviceImage, AfterAVersion101HeaderThePinsCarryTheImagesChannelsMethodsAndSettings)
{
    IQuarnDevice& j444 = Opened(101);
    EXPECT_EQ(j444.GetName(), "J444 - 12");

    IInputPin& av1 = Pin(j444, 0);
    EXPECT_EQ(av1.GetChannelId(), 300);
    EXPECT_EQ(av1.GetMethod(), 2);
    EXPECT_EQ(av1.GetRange(), 3);
    EXPECT_TRUE(av1.GetFilterEnabled());
    EXPECT_EQ(av1.GetTimeout(), 1500);
    EXPECT_EQ(av1.GetChannelDefault(), -10);
    EXPECT_EQ(av1.GetCompensationChannel(), 77);
    // InterfaceOf gives null when the calibration is of another style, and the assertion then ends
    // the test before the rows are read.
    auto* table = InterfaceOf<ICalTableStyleCalibration>(av1.GetCalibration());
    ASSERT_NE(table, nullptr) << "an analog input's calibration has a table: "
                              << (av1.GetCalibration() ? av1.GetCalibration()->GetClassName() : "none");
    EXPECT_EQ(table->GetRowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->GetDeviceValue(i), std::vector<std::int32_t>({10, 20, 300000})[i]) << i;
        EXPECT_EQ(table->GetChannelValue(i), std::vector<std::int32_t>({100, -200, 70000})[i]) << i;
    }

    IInputPin& av2 = Pin(j444, 1);
    EXPECT_EQ(av2.GetChannelId(), 303);
    auto* levels = InterfaceOf<ILevelsStyleCalibration>(av2.GetCalibration());
    ASSERT_NE(levels, nullptr) << "an off/on channel's calibration has levels";
    EXPECT_EQ(levels->GetActiveLevel(), 1200);
    EXPECT_EQ(levels->GetInactiveLevel(), 800);

    IInputPin& dig1 = Pin(j444, 16);
    EXPECT_EQ(dig1.GetChannelId(), 301);
    EXPECT_EQ(dig1.GetMethod(), 4);
    auto* wheel = InterfaceOf<IRotWheelStyleCalibration>(dig1.GetCalibration());
    ASSERT_NE(wheel, nullptr) << "a counting input's calibration has a wheel";
    EXPECT_EQ(wheel->GetPulsesPerRev(), 36);

    IInputPin& dig2 = Pin(j444, 17);
    EXPECT_EQ(dig2.GetChannelId(), 302);
    EXPECT_EQ(dig2.GetMethod(), 13);
    EXPECT_EQ(dig2.GetPhaseReferencePin(), 18);

    // A pin whose record is empty keeps its defaults.
    EXPECT_EQ(Pin(j444, 2).GetChannelId(), 0);
    EXPECT_EQ(Pin(j444, 2).GetCalibration(), nullptr);
}

TEST_F(LegacyDeviceImage, OtherHeaderVersionsLeaveThePinsAsTheFileDescribesThem)
{
    // The image is the same as in the version 101 test, with its pin records filled, so the zeros
    // below show that these versions do not apply it. The document is reused, and Opened checks
    // that each load leaves one slave, not a growing list.
    for (const std::int32_t version : {100, 102, 103}) {
        SCOPED_TRACE(version);
        IQuarnDevice& j444 = Opened(version);
        for (const std::uint16_t index : {0, 1, 16, 17}) {
            EXPECT_EQ(Pin(j444, index).GetChannelId(), 0) << index;
            EXPECT_EQ(Pin(j444, index).GetMethod(), 0) << index;
            EXPECT_EQ(Pin(j444, index).GetCalibration(), nullptr) << index;
        }
    }
}

// Two numberings meet here: a speed pin's ordinary record goes by its place among all input pins,
// its speed record by its place among the speed pins alone.
TEST_F(LegacyDeviceImage, SpeedPinsTakeTheSpeedRecordOfTheirPlaceAmongTheDevicesSpeedPins)
{
    constexpr std::int16_t kGex = 1;
    KvrDocument document;
    document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        std::uint8_t* block = image + kBlocks;
        WriteImageInt16(block, 4, kGex);
        WriteImageInt16(image, kBlockCount, 1);
        // The records follow the device's input pins in their list order.
        KvrDocument layout;
        // A scratch device that serves to find the places of the speed pins. It is never added to
        // the slaves, hence the explicit Destroy; afterwards the pin pointers are dead, but the
        // places are plain numbers and stay usable.
        IQuarnDevice* gex = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(kGex, layout.GetRootDevice());
        std::vector<IInputPin*> pins;
        InterfaceOf<IPinsManager>(gex)->GetInputPins(pins);
        std::vector<int> speedPlaces;
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i]->IsSpeed())
                speedPlaces.push_back(static_cast<int>(i));
        gex->Destroy();
        // Inside the lambda a failed ASSERT leaves just the lambda, which is enough because
        // nothing follows the Edit call.
        ASSERT_EQ(speedPlaces.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            std::uint8_t* record = block + kPinRecords + speedPlaces[n] * kPinRecordBytes;
            WriteImageInt16(record, 4, 4);
            WriteImageInt16(record, 184, static_cast<std::int16_t>(304 + n));
        }
        // The first in table mode, the second at a fixed threshold.
        std::uint8_t* first = block + kSpeedRecords;
        // Speeds are 32-bit values from offset 0, thresholds 16-bit words from 32, and the number
        // of levels in use is at 48. Level 1 is thus the speed at 4 with the threshold at 34.
        PutDevice32(first + 0, 1000);
        PutDevice32(first + 4, 300000);
        WriteImageInt16(first, 32, 5);
        WriteImageInt16(first, 34, 6);
        WriteImageInt16(first, 48, 2);
        // Speed records are 52 bytes apart. In this one the word at 32 is the Hall threshold,
        // where the first record has its level 0 threshold.
        std::uint8_t* second = block + kSpeedRecords + 52;
        WriteImageInt16(second, 32, 77);
        WriteImageInt16(second, 50, 1000);
        document.UpdateImageCrc();
        const std::string bytes(reinterpret_cast<const char*>(image), static_cast<std::size_t>(document.GetImageSize()));
        std::ostringstream devices;
        WriteConfigBlock(devices, "WFT", 101, "test",
                         Chunk("GEXWFT", 101, CBytes(6).U16(0, 0x600).U16(2, 0x640).U16(4, 1).Str())
                             + kvrdevtest::Gexconn(kGex, 40, 0, 0));
        // The file is loaded into the fixture's document, not into the one whose image is being
        // edited.
        m_folder.Put("gex.K17", bytes + devices.str());
        ASSERT_TRUE(m_document.GetFiler()->Load(m_folder.File("gex.K17"), nullptr, nullptr));

        IQuarnDevice& opened = *InterfaceOf<ISlaveDevicesMgr>(m_document.GetRootDevice())->GetSlaves().at(0);
        std::vector<IInputPin*> loaded;
        InterfaceOf<IPinsManager>(&opened)->GetInputPins(loaded);
        // The loaded device lists its pins in the same order as the scratch device, so the places
        // found there pick the same pins here.
        auto* table = InterfaceOf<ISpeedCalibration>(loaded.at(static_cast<std::size_t>(speedPlaces[0]))->GetCalibration());
        auto* fixed = InterfaceOf<ISpeedCalibration>(loaded.at(static_cast<std::size_t>(speedPlaces[1]))->GetCalibration());
        ASSERT_NE(table, nullptr);
        ASSERT_NE(fixed, nullptr);
        EXPECT_TRUE(table->GetIsMagnetic());
        EXPECT_EQ(table->GetTriggerLevelCount(), 2);
        EXPECT_EQ(table->GetTriggerLevelSpeed(0), 1000);
        EXPECT_EQ(table->GetTriggerLevelSpeed(1), 300000);
        EXPECT_EQ(table->GetTriggerLevelThreshold(1), 6);
        EXPECT_FALSE(fixed->GetIsMagnetic());
        EXPECT_EQ(fixed->GetHallThreshold(), 77);
    });
}

TEST_F(LegacyDeviceImage, ABlockOfAnotherHardwareTypeIsLeftAlone)
{
    // The image's block is the J444's, the file's device a J412.
    std::ostringstream block;
    // The header version is 101, the one that does apply the image, so the hardware type is what
    // keeps the pins untouched: 4 in the image's block, 5 in the file.
    WriteConfigBlock(block, "WFT", 101, "test",
                     Chunk("GEXWFT", 101, CBytes(6).U16(0, 0x600).U16(2, 0x640).U16(4, 1).Str())
                         + kvrdevtest::Gexconn(5, 12, 0, 0));
    m_folder.Put("car.K17", ImageWithAJ444Block() + block.str());
    ASSERT_TRUE(m_document.GetFiler()->Load(m_folder.File("car.K17"), nullptr, nullptr));
    IQuarnDevice& j412 = *InterfaceOf<ISlaveDevicesMgr>(m_document.GetRootDevice())->GetSlaves().at(0);
    EXPECT_EQ(j412.GetHardwareType(), 5);
    // Records 0 and 16 of the image name channels 300 and 301, so a block applied by position
    // alone would show up here.
    EXPECT_EQ(Pin(j412, 0).GetChannelId(), 0);
    EXPECT_EQ(Pin(j412, 16).GetChannelId(), 0);
}

} // namespace
