/*
 * Fills the three sections of a second-generation image with records at fixed offsets, imports
 * them into a fresh RQV3 document, and reads pins, calibrations, expanders and prompts back. The
 * tests prepare Inputs, Outputs and Comms first, since Import builds its importer from them at the
 * moment of the call. Message boxes go to scripted prompts, and configured outputs go to a loader
 * that must be installed beforehand. Further tests cover the later change of logging rates, which
 * works on the written image and the device's calibrated pins.
 */
#include "conversion/gen2_importer.h"

#include "calibration/calibration_model.h"
#include "calibration/sensor_interfaces.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "conversion/gen2_output_modes.h"
#include "conversion/logging_rates_upgrade.h"
#include "device/calibration_interfaces.h"
#include "device/dash_logger_traits.h"
#include "device/device_pin.h"
#include "foundation/missing_wiring.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Ids the fixture adds to the document's channel list. They are non-zero, since a record with
// channel 0 counts as unused.
constexpr std::int16_t kVoltageChannel = 501;
constexpr std::int16_t kSecondVoltageChannel = 502;
constexpr std::int16_t kSpeedChannel = 503;
constexpr std::int16_t kSecondSpeedChannel = 504;
constexpr std::int16_t kExpanderChannel = 505;

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t value)
{
    // Low byte first, as the image stores it: 5000 is 0x1388 and becomes 0x88, 0x13.
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text)
{
    // No terminator is written; the zero-filled section around the text supplies it.
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

CHANNEL_LIST_ENTRY Channel(std::int16_t id, std::int16_t dataType)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    entry.DataType = dataType;
    std::snprintf(entry.Name, sizeof(entry.Name), "Channel %d", id);
    return entry;
}

// An RQV3 document with a few typed channels, and the three gen-2 sections
// of an RQV2 image to import into it.
class Gen2ImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        Document = std::make_unique<CDeviceConfigT<Dev_RQV3>>();
        ChannelList& list = *Document->GetChannelListFiler()->GetChannelList();
        for (std::int16_t id : {kVoltageChannel, kSecondVoltageChannel, kExpanderChannel})
            list.AddChannel(Channel(id, 16));
        for (std::int16_t id : {kSpeedChannel, kSecondSpeedChannel})
            list.AddChannel(Channel(id, 4));
    }
    // The loader is global and may refer to locals of the test that set it. Clearing it also gives
    // the test without a loader its starting point.
    void TearDown() override { SetGen2OutputModeLoader({}); }

    IInputPin* Pin(IQuarnDevice* device, const std::string& name)
    {
        std::map<std::string, IInputPin*> pins;
        InterfaceOf<IPinsManager>(device)->GetInputPinsByName(pins);
        const auto found = pins.find(name);
        return found == pins.end() ? nullptr : found->second;
    }

    std::vector<IQuarnDevice*> Slaves() { return InterfaceOf<ISlaveDevicesMgr>(Document->GetRootDevice())->GetSlaves(); }

    bool Import()
    {
        CGen2toGen3Importer importer(GetRqv3ImportTraits(), Inputs, Outputs, Comms);
        return importer.Convert(Document.get());
    }

    // A voltage table record: method 20 (absolute volts), two points.
    void PutAnalog(std::size_t offset, std::int16_t channel, std::int16_t pullup)
    {
        Put16(Inputs, offset, channel);
        Put16(Inputs, offset + 4, 20);
        // The table starts 6 bytes into the record. Point i keeps its input at 2 * i and its
        // output 42 bytes further on, so point 1 is 5000 in and 500 out; the number of points is
        // at 84 and the name at 86.
        Put16(Inputs, offset + 6, 0);
        Put16(Inputs, offset + 8, 5000);
        Put16(Inputs, offset + 6 + 42, 0);
        Put16(Inputs, offset + 6 + 44, 500);
        Put16(Inputs, offset + 6 + 84, 2);
        PutText(Inputs, offset + 6 + 86, "Oil");
        Put16(Inputs, offset + 166, pullup);
    }

    void PutCanSection(int index, std::int16_t code, std::uint16_t base, const std::string& name)
    {
        // Sections lie 8044 bytes apart from 8052 on, so index 2 starts at 24140.
        const std::size_t at = 8052 + 8044 * static_cast<std::size_t>(index);
        Put16(Comms, at, code);
        Put16(Comms, at + 7888, static_cast<std::int16_t>(base));
        PutText(Comms, at + 7894, name);
    }

    std::unique_ptr<CDeviceConfigT<Dev_RQV3>> Document;
    // Full-length and zero-filled: a shorter section makes the constructor throw, and a record
    // left at zero is taken as unused.
    std::vector<std::uint8_t> Inputs = std::vector<std::uint8_t>(gen2::kInputsBytes, 0);
    std::vector<std::uint8_t> Outputs = std::vector<std::uint8_t>(gen2::kOutputsBytes, 0);
    std::vector<std::uint8_t> Comms = std::vector<std::uint8_t>(gen2::kDashCommsBytes, 0);
};

} // namespace

TEST_F(Gen2ImporterTest, AnalogRecordsLandOnThePinsOfTheirGroupsNames)
{
    // Record 4 is the first of the group at 704 ("AV 5"), record 10 the first
    // of the group at 1760 ("AV11"); record 0 is unused whatever it holds.
    PutAnalog(4 * 176, kVoltageChannel, 50);
    PutAnalog(10 * 176, kSecondVoltageChannel, 2200);
    // Record 0 gets a method and a pull-up but no channel, which is what makes it unused.
    Put16(Inputs, 4, 20);
    Put16(Inputs, 166, 3000);
    IInputPin* av1 = Pin(Document->GetRootDevice(), "AV 1");
    ASSERT_NE(av1, nullptr);
    const double av1Pullup = av1->GetPullupResistance();

    kvrtest::ScriptedPrompts prompts;
    ASSERT_TRUE(Import());

    IInputPin* av5 = Pin(Document->GetRootDevice(), "AV 5");
    IInputPin* av11 = Pin(Document->GetRootDevice(), "AV11");
    ASSERT_NE(av5, nullptr);
    ASSERT_NE(av11, nullptr);
    EXPECT_EQ(av5->GetChannelId(), kVoltageChannel);
    // The stored 50 comes out as 100, while the 2200 below is taken over as it is.
    EXPECT_EQ(av5->GetPullupResistance(), 100.0);
    EXPECT_EQ(av11->GetChannelId(), kSecondVoltageChannel);
    EXPECT_EQ(av11->GetPullupResistance(), 2200.0);
    EXPECT_EQ(av1->GetChannelId(), 0);
    EXPECT_EQ(av1->GetPullupResistance(), av1Pullup);

    // The table's name becomes the calibration's name; its id stays the
    // persistent identifier it was made with.
    ICalibration* calibration = av5->GetCalibration();
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->GetName(), "Oil");
    EXPECT_NE(calibration->GetId(), "Oil");
    EXPECT_EQ(calibration->GetId().size(), 36u);
    auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(table->GetChannelValue(1), 500);
    EXPECT_LT(table->GetDeviceValue(0), table->GetDeviceValue(1));
}

TEST_F(Gen2ImporterTest, SpeedRecordsTakeTheFixedLevelOrAtMostEightTriggerPoints)
{
    // SPD1: fixed trigger level; SPD2: a table of 20 points.
    const std::size_t spd1 = gen2::kSpeedOffset;
    const std::size_t spd2 = gen2::kSpeedOffset + 244;
    for (std::size_t at : {spd1, spd2}) {
        Put16(Inputs, at + 4, 70);
        Put16(Inputs, at + 6 + 84, 0);
        Put16(Inputs, at + 160, 4);
    }
    Put16(Inputs, spd1, kSpeedChannel);
    // Only SPD1 sets this word, and only SPD1 comes back with a fixed, non-magnetic level.
    Put16(Inputs, spd1 + 164, 1);
    Put16(Inputs, spd2, kSecondSpeedChannel);
    // The count is beyond the limit of eight on purpose; the importer has to cut it instead of
    // following it. The points written run from 200 to 1700 in steps of 100, and the first eight,
    // 200 to 900, are kept.
    Put16(Inputs, spd2 + 236, 20);
    for (int i = 0; i < 16; ++i)
        Put16(Inputs, spd2 + 172 + 2 * i, static_cast<std::int16_t>(200 + 100 * i));

    kvrtest::ScriptedPrompts prompts;
    ASSERT_TRUE(Import());

    IInputPin* first = Pin(Document->GetRootDevice(), "SPD1");
    IInputPin* second = Pin(Document->GetRootDevice(), "SPD2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->GetInputType(), 26);
    auto* fixed = InterfaceOf<ISpeedCalibration>(first->GetCalibration());
    auto* table = InterfaceOf<ISpeedCalibration>(second->GetCalibration());
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(table, nullptr);
    // round((1.498 + 1.33) x 255 / 6.01)
    EXPECT_EQ(fixed->GetHallThreshold(), 120);
    EXPECT_FALSE(fixed->GetIsMagnetic());
    EXPECT_TRUE(table->GetIsMagnetic());
    EXPECT_EQ(table->GetTriggerLevelCount(), 8);
    // 0.2 V over the kind's converter.
    EXPECT_EQ(table->GetTriggerLevelThreshold(0), 65);
    // Points 6 and 7 are 0.8 V and 0.9 V. By the sum given for SPD1, 0.2 V is (0.2 + 1.33) x 255 /
    // 6.01 = 64.9, rounded to 65, and higher voltages give higher thresholds.
    EXPECT_GT(table->GetTriggerLevelThreshold(7), table->GetTriggerLevelThreshold(6));
}

TEST_F(Gen2ImporterTest, ExpandersTakeTheirAddressFromTheirCanSectionsOrTheDefault)
{
    // First expander: a J444 found only by its end section; second: a J412
    // without any section.
    Put16(Inputs, gen2::kExpanderTypeOffset[0], 0);
    Put16(Inputs, gen2::kExpanderTypeOffset[1], 1);
    // One non-zero byte among those tested marks the expander as configured; without it no device
    // is made.
    Inputs[gen2::kExpanderAnalogOffset[0] + 4] = 1;
    Outputs[gen2::kExpanderOutputsOffset[1] + 20] = 3;
    PutCanSection(2, 13, 243, "Expander Outputs");
    // The secondary's input name holds the primary's: the code tells them
    // apart. Its base is no expander address, so the secondary finds none.
    PutCanSection(3, 14, 100, "Expander Inputs (2nd Expander)");

    kvrtest::ScriptedPrompts prompts;
    // One answer for the one message, about the secondary expander; the primary finds its address
    // and asks nothing.
    prompts.Then(IDOK);
    ASSERT_TRUE(Import());

    const std::vector<IQuarnDevice*> slaves = Slaves();
    ASSERT_EQ(slaves.size(), 2u);
    EXPECT_EQ(slaves[0]->GetHardwareType(), 4);
    // The section stores 243 and the device gets 240, so an end section's base is taken back by
    // three.
    EXPECT_EQ(slaves[0]->GetBaseAddress(), 240u);
    EXPECT_EQ(slaves[0]->GetName(), "Primary");
    EXPECT_EQ(slaves[1]->GetHardwareType(), 5);
    EXPECT_EQ(slaves[1]->GetBaseAddress(), 248u);
    EXPECT_EQ(slaves[1]->GetName(), "Secondary");
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Import Expander Configuration");
    EXPECT_EQ(prompts.Asked()[0].Text, "The CAN Address of Secondary expander could not be imported and was set to "
                                       "0x0F8\n\nPlease check the properties of the device configured.");
    EXPECT_EQ(prompts.Asked()[0].Flags, MB_OK | MB_ICONINFORMATION);
}

TEST_F(Gen2ImporterTest, ExpandersOfUnknownTypeOrWithoutConfiguredRecordsAreNotCreated)
{
    // Type 2 with configured records; type 0 with nothing configured (the
    // tested bytes are zero, other bytes are not).
    Put16(Inputs, gen2::kExpanderTypeOffset[0], 2);
    // The expander has a configured record, so its type alone rules it out.
    Inputs[gen2::kExpanderAnalogOffset[0] + 4] = 1;
    Put16(Inputs, gen2::kExpanderTypeOffset[1], 0);
    Inputs[gen2::kExpanderAnalogOffset[1] + 6] = 1;
    Outputs[gen2::kExpanderOutputsOffset[1] + 22] = 1;

    kvrtest::ScriptedPrompts prompts;
    ASSERT_TRUE(Import());
    EXPECT_TRUE(Slaves().empty());
}

TEST_F(Gen2ImporterTest, ConfiguredOutputsGoToTheOutputModeLoader)
{
    std::vector<std::pair<IOutputPin*, std::int16_t>> loaded;
    // Each call gets one 40-byte output record with the mode at byte 20, and the 200 bytes of
    // video sync data. Only the low byte of the mode is read back, enough for the small values
    // used here.
    SetGen2OutputModeLoader([&](IOutputPin& pin, std::span<const std::uint8_t> record,
                                std::span<const std::uint8_t> videoSync) {
        EXPECT_EQ(record.size(), 40u);
        EXPECT_EQ(videoSync.size(), 200u);
        loaded.emplace_back(&pin, static_cast<std::int16_t>(record[20]));
        return true;
    });
    // Record i starts at i * 40: the mode is at 20 and the configured mark at 22.
    Put16(Outputs, 0 * 40 + 20, 3);
    Put16(Outputs, 0 * 40 + 22, 1);
    // Not configured: skipped whatever its mode.
    Put16(Outputs, 1 * 40 + 20, 4);
    Put16(Outputs, 2 * 40 + 20, 2);
    Put16(Outputs, 2 * 40 + 22, 1);

    kvrtest::ScriptedPrompts prompts;
    ASSERT_TRUE(Import());
    std::vector<IOutputPin*> pins;
    InterfaceOf<IPinsManager>(Document->GetRootDevice())->GetOutputPins(pins);
    ASSERT_GE(pins.size(), 3u);
    ASSERT_EQ(loaded.size(), 2u);
    // Records match pins by position, so the skipped record 1 leaves a gap: the second call is for
    // pins[2], not pins[1].
    EXPECT_EQ(loaded[0], std::make_pair(pins[0], std::int16_t(3)));
    EXPECT_EQ(loaded[1], std::make_pair(pins[2], std::int16_t(2)));
}

TEST_F(Gen2ImporterTest, ConfiguredOutputsWithoutAnOutputModeLoaderAreTheProgramsFault)
{
    Put16(Outputs, 22, 1);
    Put16(Outputs, 20, 1);
    kvrtest::ScriptedPrompts prompts;
    // A missing loader throws rather than becoming a message to the user, so no prompt may have
    // been shown.
    EXPECT_THROW(Import(), EMissingWiring);
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(Gen2ImporterTest, NothingHappensWithoutAConfigurationOrRootDevice)
{
    CGen2toGen3Importer importer(GetRqv3ImportTraits(), Inputs, Outputs, Comms);
    EXPECT_FALSE(importer.Convert(nullptr));
    // A section shorter than its layout is refused when the importer is made.
    const std::vector<std::uint8_t> shortComms(1000, 0);
    EXPECT_THROW(CGen2toGen3Importer(GetRqv3ImportTraits(), Inputs, Outputs, shortComms), std::invalid_argument);
}

TEST(Gen2ImporterMessage, ListsElevenFindingsThenAnEllipsis)
{
    auto findings = [](int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back("P" + std::to_string(i) + ".\n");
        return list;
    };
    const std::string head = "The following pins could not be imported.\n\n";
    const std::string tail = "\nYou will need to configure these pins manually.";
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "P" + std::to_string(i) + ".\n";
    EXPECT_EQ(CGen2toGen3Importer::ValidationMessage(findings(10)), head + ten + tail);
    // The cut comes after the eleventh entry, and the ellipsis appears even when there is no
    // twelfth.
    EXPECT_EQ(CGen2toGen3Importer::ValidationMessage(findings(11)), head + ten + "P10.\n...\n" + tail);
    EXPECT_EQ(CGen2toGen3Importer::ValidationMessage(findings(12)), head + ten + "P10.\n...\n" + tail);
    // A finding without a line end gets one, so the closing text does not run into it.
    EXPECT_EQ(CGen2toGen3Importer::ValidationMessage({"no line end"}), head + "no line end\n" + tail);
}

TEST_F(Gen2ImporterTest, ChannelsOfCalibratedPinsLoggedAt20HzMoveTo25Hz)
{
    PutAnalog(4 * 176, kVoltageChannel, 1000);
    kvrtest::ScriptedPrompts prompts;
    ASSERT_TRUE(Import());
    ASSERT_TRUE(Pin(Document->GetRootDevice(), "AV 5")->IsCalibrated());

    Document->WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* block = written.data() + logging_block::kImageOffset;
        auto entry = [&](int i) { return block + logging_block::kNormalEntries + i * logging_block::kEntryBytes; };
        // Two entries of the pin's channel and one of a channel no pin makes.
        const std::int16_t channels[] = {kVoltageChannel, kVoltageChannel, 999};
        // Code 4 is 20 Hz, and the mask is the bit of that number: 1 << 4 is 0x0010.
        for (int i = 0; i < 3; ++i) {
            WriteImageInt16(entry(i), logging_block::kEntryChannel, channels[i]);
            WriteImageInt16(entry(i), logging_block::kEntryRateCode, 4);
            WriteImageInt16(entry(i), logging_block::kEntryMask, 0x0010);
        }
        // A count beyond the list counts as the whole list.
        WriteImageInt16(block, logging_block::kNormalCount, 1500);
        // The upgrader changes the written bytes in place, which is why the checks below read the
        // same entries. Accept takes it to the device's pins.
        CLoggingRatesUpgrader upgrader(written.data(), Document->GetImageSize());
        Document->GetRootDevice()->Accept(upgrader);

        // 25 Hz has code 10, and 1 << 10 is 0x0400.
        EXPECT_EQ(ReadImageInt16(entry(0), logging_block::kEntryRateCode), 10);
        EXPECT_EQ(ReadImageInt16(entry(0), logging_block::kEntryMask), 0x0400);
        // Of the two entries for the channel only the first is raised; the second keeps 20 Hz.
        EXPECT_EQ(ReadImageInt16(entry(1), logging_block::kEntryRateCode), 4);
        EXPECT_EQ(ReadImageInt16(entry(2), logging_block::kEntryRateCode), 4);
        EXPECT_EQ(ReadImageInt16(entry(2), logging_block::kEntryMask), 0x0010);
    });
}

TEST(LoggingRateAdjustment, RaisesARateToTheNextOneItsSourceDivides)
{
    struct Case {
        std::int16_t code;
        std::int32_t a;
        std::int32_t b;
        std::int16_t wantCode;
        std::uint16_t wantMask;
    };
    // The codes do not run in order of rate: 3, 4 and 10 stand for 10, 20 and 25 Hz. In the first
    // row 25 leaves a remainder with 10 and 20 but not with 25, so code 3 becomes 10 and the mask
    // 1 << 10. A row that ends with its first code keeps its mask.
    const Case cases[] = {
        {3, 25, 25, 10, 0x0400},   // 10 and 20 Hz do not divide 25, 25 Hz does
        {4, 100, 100, 4, 0x0010},  // already suits: untouched
        {13, 7, 7, 13, 0x1234},    // 5000 Hz has nothing faster: kept as it was
        {0, 7, 7, 0, 0x1234},      // nothing up to 5000 Hz divides 7: kept
        {2, 0, 50, 2, 0x1234},     // an unknown source rate suits any rate
        {40, 20, 20, 40, 0x1234},  // outside the table: counts as 1 Hz, which suits
    };
    for (const Case& c : cases) {
        std::uint8_t entry[logging_block::kEntryBytes] = {};
        WriteImageInt16(entry, logging_block::kEntryRateCode, c.code);
        // 0x1234 has several bits set and so is no single rate's mask; finding it again shows the
        // entry was left alone.
        WriteImageInt16(entry, logging_block::kEntryMask, 0x1234);
        if (c.code == 4)
            WriteImageInt16(entry, logging_block::kEntryMask, 0x0010);
        logging_upgrade::RaiseRateUntilItSuits(entry, c.a, c.b);
        EXPECT_EQ(ReadImageInt16(entry, logging_block::kEntryRateCode), c.wantCode) << c.code << " " << c.a;
        EXPECT_EQ(static_cast<std::uint16_t>(ReadImageInt16(entry, logging_block::kEntryMask)), c.wantMask)
            << c.code << " " << c.a;
    }
}

TEST_F(Gen2ImporterTest, RecordsWithoutChannelOrWithoutTheirPinAreSkipped)
{
    IQuarnDevice* root = Document->GetRootDevice();
    IInputPin* av1 = Pin(root, "AV 1");
    IInputPin* av2 = Pin(root, "AV 2");
    IInputPin* av3 = Pin(root, "AV 3");
    ASSERT_TRUE(av1 && av2 && av3);
    // Given a channel of its own, so that the record without a channel can be seen to leave the
    // pin as it was.
    av1->SetChannelId(kExpanderChannel);
    av3->SetChannelId(kSecondVoltageChannel);
    ASSERT_TRUE(CreateDefaultCalibrationForPin(*av3));
    av3->GetCalibration()->SetName("before");
    // A copy of the id, to be compared after the import has replaced the calibration.
    const std::string before = av3->GetCalibration()->GetId();
    // A map without "AV 2": its record is skipped although it is used.
    CGen2toGen3Importer::PinMap pins {{"AV 1", av1}, {"AV 3", av3}};

    PutAnalog(0, 0, 300);
    // Records 1 and 2 name the same channel. Only AV 3 takes it, since AV 2 is not in the map.
    PutAnalog(176, kVoltageChannel, 300);
    PutAnalog(2 * 176, kVoltageChannel, 300);
    CGen2toGen3Importer importer(GetRqv3ImportTraits(), Inputs, Outputs, Comms);
    // Record 0 belongs to "AV 1", record 1 to "AV 2" and so on. The call covers three records of
    // 176 bytes and uses the given map rather than the device's full set of pins.
    importer.ImportInputRecords(gen2::Bytes(Inputs).Sub(0, 3 * 176), 176, 0, 3, 0, pins,
                                &CGen2toGen3Importer::ImportAnalogInput);

    EXPECT_EQ(av1->GetChannelId(), kExpanderChannel);
    EXPECT_EQ(av2->GetChannelId(), 0);
    EXPECT_EQ(av3->GetChannelId(), kVoltageChannel);
    ASSERT_NE(av3->GetCalibration(), nullptr);
    // A used record replaces the pin's calibration, so both the old id and the name "before" are
    // gone.
    EXPECT_NE(av3->GetCalibration()->GetId(), before);
    EXPECT_EQ(av3->GetCalibration()->GetName(), "Oil");
    EXPECT_EQ(av3->GetPullupResistance(), 300.0);
}
