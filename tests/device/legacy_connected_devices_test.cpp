/*
 * Feeds hand-built byte streams of the older device format to ReadLegacyConnectedDevices and
 * checks the device tree that results. A stream is one GEXWFT chunk with bus ids and the device
 * count, then for each device a GEXCONN chunk with its pin and speed counts, followed by that many
 * pin records and then speed records. The builders write these chunks, Read runs them into a
 * target, and the assertions look at the slaves, their pins and the recording calibrations. A
 * refused block gives false, while a stream that ends early or counts too many records raises
 * EFileFormat.
 */
#include "kvr_device_test_support.h"
#include "legacy_device_stream.h"

#include "device/hardware_types.h"
#include "device/kvr/legacy_connected_devices.h"
#include "foundation/file_exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace kvrdevtest;

namespace {

// Six 16-bit bus ids fill bytes 0 to 11 and the device count follows at 12, so the body has 14
// bytes and the whole chunk 30.
std::string Gexwft103(const std::array<std::uint16_t, 6>& buses, std::uint16_t devices)
{
    CBytes body(14);
    for (std::size_t i = 0; i < buses.size(); ++i)
        body.U16(2 * i, buses[i]);
    body.U16(12, devices);
    return Chunk("GEXWFT", 103, body.Str());
}

// The fields of an input-pin record, written at the places of a version.
struct PinFields {
    std::uint16_t Index = 0;
    std::uint16_t Method = 2;
    std::uint16_t Flag = 1;
    std::uint16_t SettingA = 3;
    std::int16_t Channel = 300;
    std::uint16_t Rotation1 = 11;
    std::int32_t Level1 = 12;
    std::int32_t Level2 = 13;
    std::int32_t SettingB = 1400;
    // The record has room for 21 values here, from offset 24 up to the outputs at 108. A longer
    // list would run into the outputs.
    std::vector<std::int32_t> Inputs {10, 20, 30};
    std::vector<std::int32_t> Outputs {100, 200, 300};
    std::uint16_t Points = 3;
    std::uint16_t ChannelDefault = 0xFFF6; // -10
    std::uint16_t SettingD = 77;
    std::string Text = "Oil pressure";
    std::uint8_t CalibrationFlag = 5;
    double SettingE = 2200.5;
    // Version 104 stores this 16-bit integer where the later versions have the double of SettingE.
    std::int16_t SettingE104 = 250;
    std::uint16_t Rotation2 = 21;
    std::uint16_t Wheel1 = 31;
    std::uint16_t Wheel2 = 32;
    std::uint16_t SettingF = 9;
    std::uint8_t SettingG = 1;
};

std::string Gexdpin(std::int32_t version, const PinFields& f, const std::string& tag = "GEXDPIN")
{
    // The body length depends on the version: 464 bytes for 104, 480 for 108 and 472 for those
    // between. The last bytes are padding and stay zero, for instance 462 and 463 in version 104.
    CBytes body(version == 104 ? 464 : version == 108 ? 480 : 472);
    body.U16(0, f.Index).U16(2, f.Method).U16(4, f.Flag);
    body.I32(12, f.Level1).I32(16, f.Level2).I32(20, f.SettingB);
    for (std::size_t i = 0; i < f.Inputs.size(); ++i)
        body.I32(24 + 4 * i, f.Inputs[i]);
    for (std::size_t i = 0; i < f.Outputs.size(); ++i)
        body.I32(108 + 4 * i, f.Outputs[i]);
    body.U16(192, f.Points).U16(194, f.ChannelDefault);
    // Version 104 has no SettingA, so the channel and Rotation1 sit two bytes earlier, at 6 and 8
    // where later versions have them at 8 and 10.
    if (version == 104) {
        body.U16(6, static_cast<std::uint16_t>(f.Channel)).U16(8, f.Rotation1).Text(196, f.Text);
        body.Byte(452, f.CalibrationFlag).U16(454, static_cast<std::uint16_t>(f.SettingE104));
        body.U16(456, f.Rotation2).U16(458, f.Wheel1).U16(460, f.Wheel2);
        return Chunk(tag, version, body.Str());
    }
    body.U16(6, f.SettingA).U16(8, static_cast<std::uint16_t>(f.Channel)).U16(10, f.Rotation1);
    // From version 107 on, SettingD takes offset 196 and moves the text to 198 and the flag to
    // 454. SettingE stays at 456, because the gap behind the flag takes up the shift.
    if (version <= 106)
        body.Text(196, f.Text).Byte(452, f.CalibrationFlag);
    else
        body.U16(196, f.SettingD).Text(198, f.Text).Byte(454, f.CalibrationFlag);
    body.F64(456, f.SettingE).U16(464, f.Rotation2).U16(466, f.Wheel1).U16(468, f.Wheel2);
    // SettingF uses two bytes that are padding in versions 105 to 107. SettingG at 472 lies past
    // the end of those bodies and needs the longer one.
    if (version == 108)
        body.U16(470, f.SettingF).Byte(472, f.SettingG);
    return Chunk(tag, version, body.Str());
}

// The SpeedInputs test finds the fixed 41 and 43 again as they are, but the 42 comes back as 1.
// Bytes 40 to 55 count up from 0xA0, so each value tells its own place in the record.
std::string Gexspdin(std::int32_t version, std::uint16_t index, const std::array<std::int32_t, 8>& values,
                     const std::string& tag = "GEXSPDIN")
{
    CBytes body(60);
    body.U16(0, index).U16(2, 41).I32(4, 42);
    for (std::size_t i = 0; i < values.size(); ++i)
        body.I32(8 + 4 * i, values[i]);
    for (std::size_t i = 0; i < 16; ++i)
        body.Byte(40 + i, static_cast<std::uint8_t>(0xA0 + i));
    body.U16(56, 43);
    return Chunk(tag, version, body.Str());
}

bool Read(CLegacyTarget& target, const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::binary);
    return ReadLegacyConnectedDevices(target, in);
}

// Six different ids in steps of 0x40, so that swapped buses show. After the first they also differ
// from 0x600, which a fresh target has for all six.
const std::array<std::uint16_t, 6> kBuses {0x600, 0x640, 0x680, 0x6C0, 0x700, 0x740};

constexpr std::int16_t kJ444 = 4;
constexpr std::int16_t kRqv3 = 3;

TEST(LegacyConnectedDevices, HeaderVersionsSetTheBusBaseIds)
{
    CKvrDeviceEnvironment environment;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::int16_t> buses;
        int updates;
    };
    // In versions 102 and 103 the ids 0x641 and 0x610, which are not multiples of 0x20, come out
    // as 0, while 0x620 and 0x7E0 are kept. Version 100 gives 0x600 for the first two buses
    // although its record holds 0x0605. The buses after the second are 0 in versions 100 to 102.
    // Version 101 is the one case here that runs the update after the import.
    const std::vector<Case> cases {
        {"version 100", Chunk("GEXWFT", 100, CBytes(4).U16(0, 0x0605).Str()), {0x600, 0x600, 0, 0, 0, 0}, 0},
        {"version 101", Chunk("GEXWFT", 101, CBytes(6).U16(0, 0x620).U16(2, 0x640).Str()),
         {0x620, 0x640, 0, 0, 0, 0}, 1},
        {"version 102", Chunk("GEXWFT", 102, CBytes(6).U16(0, 0x620).U16(2, 0x641).Str()),
         {0x620, 0, 0, 0, 0, 0}, 0},
        {"version 103", Gexwft103({0x600, 0x640, 0x680, 0x610, 0x620, 0x7E0}, 0),
         {0x600, 0x640, 0x680, 0, 0x620, 0x7E0}, 0},
    };
    for (const Case& c : cases) {
        CLegacyTarget target;
        EXPECT_TRUE(Read(target, c.bytes)) << c.what;
        EXPECT_EQ(target.Slaves().GetBusBaseIds(), c.buses) << c.what;
        EXPECT_EQ(target.Updates, c.updates) << c.what;
        EXPECT_FALSE(target.Slaves().HasSlaves()) << c.what;
    }
}

TEST(LegacyConnectedDevices, OtherBlocksAreRefused)
{
    CKvrDeviceEnvironment environment;
    const std::string body(14, '\0');
    // A name that differs in one letter or runs on past GEXWFT, the versions just outside 100 to
    // 103, and a chunk that belongs later in the stream are refused before the target changes. The
    // bus ids therefore keep their starting value.
    for (const std::string& bytes : {Chunk("GEXWFX", 103, body), Chunk("GEXWFTX", 103, body), Chunk("GEXWFT", 99, body),
                                     Chunk("GEXWFT", 104, body), Chunk("GEXCONN", 101, body)}) {
        CLegacyTarget target;
        EXPECT_FALSE(Read(target, bytes));
        EXPECT_EQ(target.Slaves().GetBusBaseIds(), std::vector<std::int16_t>(6, 0x600));
    }
}

TEST(LegacyConnectedDevices, DeviceSettingsAndDefaultName)
{
    CKvrDeviceEnvironment environment;
    CLegacyTarget target;
    // The serial 40000 is above the int16 limit of 32767 and must come back positive, so it has to
    // be read as unsigned. The first device has an empty name and gets one made from its type name
    // and serial number.
    const std::string bytes = Gexwft103(kBuses, 3) + Gexconn(kJ444, 12, 0, 0) + Gexconn(kRqv3, 40000, 0, 0, "Dash", 2, 9)
        + Gexconn(kJ444, 0, 0, 0, std::string(256, 'N'));
    ASSERT_TRUE(Read(target, bytes));
    const std::vector<IQuarnDevice*>& slaves = target.Slaves().GetSlaves();
    ASSERT_EQ(slaves.size(), 3u);
    EXPECT_EQ(slaves[0]->GetName(), "J444 - 12");
    EXPECT_EQ(slaves[0]->GetSerialNumber(), 12);
    EXPECT_EQ(slaves[0]->GetCanBus(), 1);
    EXPECT_EQ(slaves[0]->GetDiagnosticChannel(), 7676);
    EXPECT_EQ(slaves[0]->GetParent(), target.Root.get());
    EXPECT_EQ(slaves[0]->GetHardwareType(), kJ444);
    EXPECT_EQ(InputPinsOf(*slaves[0]).size(), 20u);
    EXPECT_EQ(slaves[1]->GetName(), "Dash");
    EXPECT_EQ(slaves[1]->GetSerialNumber(), 40000);
    EXPECT_EQ(slaves[1]->GetCanBus(), 2);
    EXPECT_EQ(slaves[1]->GetDiagnosticChannel(), 9);
    // A name that fills its field without an end is taken up to the field's end.
    EXPECT_EQ(slaves[2]->GetName(), std::string(256, 'N'));
    EXPECT_EQ(target.Slaves().GetBusBaseIds(), std::vector<std::int16_t>(kBuses.begin(), kBuses.end()));
}

TEST(LegacyConnectedDevices, PinRecordOfTheNewestVersion)
{
    CKvrDeviceEnvironment environment;
    CLegacyTarget target;
    PinFields fields;
    fields.Index = 2;
    ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 1, 0) + Gexdpin(108, fields)));
    IQuarnDevice& device = *target.Slaves().GetSlaves().at(0);
    IInputPin* pin = PinsOf(device).GetInputPinByIndex(2);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetChannelId(), 300);
    EXPECT_EQ(pin->GetMethod(), 2);
    EXPECT_TRUE(pin->GetFilterEnabled());
    EXPECT_EQ(pin->GetRange(), 3);
    EXPECT_EQ(pin->GetTimeout(), 1400);
    // 0xFFF6 is 65526 when read as unsigned. As a signed 16-bit value it is 65526 - 65536 = -10.
    EXPECT_EQ(pin->GetChannelDefault(), -10);
    EXPECT_EQ(pin->GetCompensationChannel(), 77);
    EXPECT_EQ(pin->GetPullupResistance(), 2200.5);
    EXPECT_EQ(pin->GetPhaseReferencePin(), 9);
    EXPECT_TRUE(pin->GetIgnitionTiming());
    auto* calibration = dynamic_cast<CRecordingCalibration*>(pin->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(CKvrDeviceEnvironment::s_defaultsMade, 1);
    EXPECT_EQ(calibration->Text, "Oil pressure");
    // The record holds 5, which comes back as 1: the field is taken as a yes or no and not as a
    // number.
    EXPECT_EQ(calibration->Flag, 1);
    EXPECT_EQ(calibration->Rotation1, 11);
    EXPECT_EQ(calibration->Rotation2, 21);
    EXPECT_EQ(calibration->Level1, 12);
    EXPECT_EQ(calibration->Level2, 13);
    EXPECT_EQ(calibration->Wheel1, 31);
    EXPECT_EQ(calibration->Wheel2, 32);
    EXPECT_EQ(calibration->Rows, 3);
    EXPECT_EQ(calibration->DeviceValues[1], 20);
    EXPECT_EQ(calibration->DeviceValues[3], 0);
    EXPECT_EQ(calibration->EngineeringValues[2], 300);
    // Every other pin keeps its defaults.
    for (IInputPin* other : InputPinsOf(device)) {
        if (other != pin) {
            EXPECT_EQ(other->GetChannelId(), 0);
            EXPECT_EQ(other->GetCalibration(), nullptr);
        }
    }
}

TEST(LegacyConnectedDevices, OlderPinRecordVersions)
{
    CKvrDeviceEnvironment environment;
    struct Case {
        std::int32_t version;
        double settingE;
        std::int16_t settingD;
        std::int16_t settingA;
        std::int16_t settingF;
        bool settingG;
    };
    // Where a version lacks a field, the pin shows 0 for the range and the compensation channel,
    // -1 for the phase reference pin and false for the ignition timing. Version 104 does carry a
    // resistance, the integer 250, which arrives as 250.0.
    for (const Case& c : std::vector<Case> {{104, 250.0, 0, 0, -1, false},
                                            {105, 2200.5, 0, 3, -1, false},
                                            {106, 2200.5, 0, 3, -1, false},
                                            {107, 2200.5, 77, 3, -1, false},
                                            {108, 2200.5, 77, 3, 9, true}}) {
        CLegacyTarget target;
        PinFields fields;
        fields.Index = 4;
        ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 1, 0) + Gexdpin(c.version, fields)))
            << c.version;
        IInputPin* pin = PinsOf(*target.Slaves().GetSlaves().at(0)).GetInputPinByIndex(4);
        EXPECT_EQ(pin->GetChannelId(), 300) << c.version;
        EXPECT_EQ(pin->GetPullupResistance(), c.settingE) << c.version;
        EXPECT_EQ(pin->GetCompensationChannel(), c.settingD) << c.version;
        EXPECT_EQ(pin->GetRange(), c.settingA) << c.version;
        EXPECT_EQ(pin->GetPhaseReferencePin(), c.settingF) << c.version;
        EXPECT_EQ(pin->GetIgnitionTiming(), c.settingG) << c.version;
        EXPECT_EQ(pin->GetTimeout(), 1400) << c.version;
        auto* calibration = dynamic_cast<CRecordingCalibration*>(pin->GetCalibration());
        ASSERT_NE(calibration, nullptr);
        EXPECT_EQ(calibration->Text, "Oil pressure") << c.version;
        EXPECT_EQ(calibration->Flag, 1) << c.version;
        EXPECT_EQ(calibration->Rotation1, 11) << c.version;
        EXPECT_EQ(calibration->Rotation2, 21) << c.version;
        EXPECT_EQ(calibration->Wheel1, 31) << c.version;
        EXPECT_EQ(calibration->Wheel2, 32) << c.version;
        EXPECT_EQ(calibration->Level2, 13) << c.version;
    }
}

TEST(LegacyConnectedDevices, TimedTableInputsOfOldRecordsAreRescaled)
{
    CKvrDeviceEnvironment environment;
    // DIG1 of the J444 (pin 16) is in group 29, timer clock 2 MHz.
    struct Case {
        std::int32_t version;
        std::uint16_t method;
        std::array<std::int32_t, 3> expected;
    };
    // Records of versions 104 and 105 with method 4 or 5 are rescaled, here by 5 and by 2. The
    // factor 2 matches 1000 microseconds counted at 2 MHz. Rescaling covers the 2 points in use
    // and leaves 0 behind them, so the third input is gone. The cases that are not rescaled keep
    // their 3000, although it lies beyond the points as well.
    for (const Case& c : std::vector<Case> {{105, 4, {5000, 10000, 0}},
                                            {104, 5, {2000, 4000, 0}},
                                            {105, 2, {1000, 2000, 3000}},
                                            {106, 4, {1000, 2000, 3000}}}) {
        CLegacyTarget target;
        PinFields fields;
        fields.Index = 16;
        fields.Method = c.method;
        fields.Inputs = {1000, 2000, 3000};
        fields.Points = 2;
        ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 1, 0) + Gexdpin(c.version, fields)));
        auto* calibration = dynamic_cast<CRecordingCalibration*>(
            PinsOf(*target.Slaves().GetSlaves().at(0)).GetInputPinByIndex(16)->GetCalibration());
        ASSERT_NE(calibration, nullptr);
        EXPECT_EQ(calibration->DeviceValues[0], c.expected[0]) << c.version << "/" << c.method;
        EXPECT_EQ(calibration->DeviceValues[1], c.expected[1]) << c.version << "/" << c.method;
        EXPECT_EQ(calibration->DeviceValues[2], c.expected[2]) << c.version << "/" << c.method;
    }

    // Values beyond the int32 range are clamped.
    CLegacyTarget target;
    PinFields fields;
    fields.Index = 16;
    fields.Method = 5;
    // Doubled for method 5, these become 4000000000 and -4000000000, both outside the int32 range.
    fields.Inputs = {2000000000, -2000000000};
    fields.Points = 2;
    ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 1, 0) + Gexdpin(105, fields)));
    auto* calibration = dynamic_cast<CRecordingCalibration*>(
        PinsOf(*target.Slaves().GetSlaves().at(0)).GetInputPinByIndex(16)->GetCalibration());
    EXPECT_EQ(calibration->DeviceValues[0], 2147483647);
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(calibration->DeviceValues[1], -2147483647 - 1);
}

TEST(LegacyConnectedDevices, RecordsWithoutChannelAreSkipped)
{
    CKvrDeviceEnvironment environment;
    CLegacyTarget target;
    PinFields fields;
    fields.Index = 1;
    fields.Channel = 0;
    PinFields negative = fields;
    negative.Index = 200; // not a pin of the device: never looked at
    negative.Channel = -5;
    // Both records are counted in the group, so the reader must consume them even though it takes
    // nothing from them. With a channel set, a pin the device lacks fails the whole group. Here
    // the channel is not above 0, so index 200 has no effect.
    ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 2, 0) + Gexdpin(108, fields)
                                 + Gexdpin(104, negative)));
    IInputPin* pin = PinsOf(*target.Slaves().GetSlaves().at(0)).GetInputPinByIndex(1);
    EXPECT_EQ(pin->GetChannelId(), 0);
    EXPECT_EQ(pin->GetMethod(), 0);
    EXPECT_EQ(pin->GetCalibration(), nullptr);
    EXPECT_EQ(CKvrDeviceEnvironment::s_defaultsMade, 0);
}

TEST(LegacyConnectedDevices, SpeedInputs)
{
    CKvrDeviceEnvironment environment;
    // SPD2 (pin 54) is the RQV3's second speed pin; group 26 runs at 750 kHz.
    PinFields spd2;
    spd2.Index = 54;
    spd2.Method = 4;
    const std::array<std::int32_t, 8> micros {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000};
    struct Case {
        std::int32_t version;
        std::string tag;
        std::int32_t first;
    };
    // Version 102 values are taken as they are, while version 101 values are converted with the
    // timer clock: 1000 microseconds at 750 kHz make 750 ticks. GEXSPDIX is accepted, so the
    // eighth letter of the tag does not decide, whereas GEXSPEED is refused in a later test.
    for (const Case& c : std::vector<Case> {{102, "GEXSPDIN", 1000}, {101, "GEXSPDIX", 750}}) {
        CLegacyTarget target;
        // The pin record comes first, and the speed record with index 1 then fills the calibration
        // of that pin. The second speed record has index 3, for which this device has no
        // calibration. It is read and dropped, and the import still succeeds.
        ASSERT_TRUE(Read(target, Gexwft103(kBuses, 1) + Gexconn(kRqv3, 7, 1, 2) + Gexdpin(108, spd2)
                                     + Gexspdin(c.version, 1, micros, c.tag) + Gexspdin(102, 3, micros)))
            << c.version;
        IPinsManager& pins = PinsOf(*target.Slaves().GetSlaves().at(0));
        ISpeedCalibration* found = FindSpeedCalibrationByIndex(&pins, 1);
        ASSERT_NE(found, nullptr);
        auto* calibration = dynamic_cast<CRecordingSpeedCalibration*>(pins.GetInputPinByIndex(54)->GetCalibration());
        ASSERT_NE(calibration, nullptr);
        // Both sides are compared as ISpeedCalibration pointers, since the addresses of different
        // base classes of one object can differ.
        ASSERT_EQ(static_cast<ISpeedCalibration*>(calibration), found);
        EXPECT_EQ(calibration->Speed1, 41);
        EXPECT_EQ(calibration->Speed2, 1);
        EXPECT_EQ(calibration->Speed3, 43);
        EXPECT_EQ(calibration->SpeedValues[0], c.first) << c.version;
        EXPECT_EQ(calibration->SpeedValues[7], c.first * 8) << c.version;
        // The last threshold is made of the bytes 0xAE and 0xAF, low byte first, which gives
        // 0xAFAE. The cast to unsigned keeps sign bits out of the shift.
        EXPECT_EQ(static_cast<std::uint16_t>(calibration->SpeedThresholds[7]) >> 8, 0xAF);
        EXPECT_EQ(FindSpeedCalibrationByIndex(&pins, 3), nullptr);
        EXPECT_EQ(FindSpeedCalibrationByIndex(nullptr, 1), nullptr);
    }
}

TEST(LegacyConnectedDevices, AFailingGroupKeepsEarlierDevices)
{
    CKvrDeviceEnvironment environment;
    PinFields good;
    good.Index = 3;
    PinFields missingPin = good;
    missingPin.Index = 25; // a J444 has 20 inputs
    const std::string first = Gexconn(kJ444, 1, 1, 0) + Gexdpin(108, good);
    struct Case {
        const char* what;
        std::string group;
    };
    // Byte 8 of a chunk is the low byte of its version. Putting 0x67 there turns 108 into 103, one
    // below the 104 that is accepted above. In the first case the device already has one
    // calibrated pin when the second record fails, so giving up the group has to free that
    // calibration too.
    const std::vector<Case> cases {
        {"pin the device lacks", Gexconn(kJ444, 2, 2, 0) + Gexdpin(108, good) + Gexdpin(108, missingPin)},
        {"pin record tag", Gexconn(kJ444, 2, 1, 0) + Gexdpin(108, good, "GEXDPIX")},
        {"pin record version", Gexconn(kJ444, 2, 1, 0) + Gexdpin(108, good).replace(8, 1, "\x67")},
        {"speed record version", Gexconn(kRqv3, 2, 0, 1) + Gexspdin(103, 0, {})},
        {"speed record tag", Gexconn(kRqv3, 2, 0, 1) + Gexspdin(102, 0, {}, "GEXSPEED")},
        {"the logger itself", Gexconn(6, 2, 0, 0)},
        {"BKY", Gexconn(9, 2, 0, 0)},
        {"device record version", Chunk("GEXCONN", 102, std::string(268, '\0'))},
    };
    for (const Case& c : cases) {
        CLegacyTarget target;
        // The group behind the failing one is complete, yet it must not appear: reading stops at
        // the failure and leaves one slave, the one with serial number 1.
        EXPECT_FALSE(Read(target, Gexwft103(kBuses, 3) + first + c.group + Gexconn(kJ444, 3, 0, 0))) << c.what;
        ASSERT_EQ(target.Slaves().GetSlaves().size(), 1u) << c.what;
        EXPECT_EQ(target.Slaves().GetSlaves()[0]->GetSerialNumber(), 1) << c.what;
        EXPECT_EQ(target.Slaves().GetBusBaseIds(), std::vector<std::int16_t>(kBuses.begin(), kBuses.end()));
        // The one live calibration belongs to pin 3 of the first device.
        EXPECT_EQ(CRecordingCalibration::s_live, 1) << c.what << ": the failed device's calibrations remain";
    }

    // No post-import update after a failure, even for a version-101 header.
    CLegacyTarget target;
    // A version 101 header has its device count at offset 4. The 1 written there makes the reader
    // go on to the device it refuses.
    EXPECT_FALSE(Read(target, Chunk("GEXWFT", 101, CBytes(6).U16(4, 1).Str()) + Gexconn(6, 2, 0, 0)));
    EXPECT_EQ(target.Updates, 0);
}

TEST(LegacyConnectedDevices, TruncatedOrOverCountedStreamsRaise)
{
    CKvrDeviceEnvironment environment;
    PinFields spd2;
    spd2.Index = 54;
    const std::string whole = Gexwft103(kBuses, 2) + Gexconn(kJ444, 1, 0, 0) + Gexconn(kRqv3, 7, 1, 1)
        + Gexdpin(108, spd2) + Gexspdin(101, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    {
        CLegacyTarget target;
        // The full stream must be readable, or the cuts below would prove nothing. The enclosing
        // block ends the target's life before the live count is checked.
        ASSERT_TRUE(Read(target, whole));
    }
    ASSERT_EQ(CRecordingCalibration::s_live, 0);
    // Tries each prefix, from the empty one to the one that lacks a single byte.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        CLegacyTarget target;
        EXPECT_THROW(Read(target, whole.substr(0, cut)), EFileFormat) << "cut at " << cut;
        // The second device needs the stream up to its last byte, so no cut can complete it and at
        // most the first device is there.
        EXPECT_LE(target.Slaves().GetSlaves().size(), 1u) << "cut at " << cut;
        // Freeing the tree first lets the count reveal calibrations that no device owns.
        target.Root.reset();
        EXPECT_EQ(CRecordingCalibration::s_live, 0) << "cut at " << cut;
    }

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Counts that exceed the records present raise, and so do negative ones. With 65535 devices
    // not even the complete first device is kept, so the count has to be rejected before a device
    // joins the tree.
    const std::vector<Case> cases {
        {"device count", Gexwft103(kBuses, 65535) + Gexconn(kJ444, 1, 0, 0)},
        {"pin count", Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, 32767, 0) + Gexdpin(108, spd2)},
        {"negative pin count", Gexwft103(kBuses, 1) + Gexconn(kJ444, 1, -1, 0)},
        {"speed count", Gexwft103(kBuses, 1) + Gexconn(kRqv3, 1, 0, 30000) + Gexspdin(102, 0, {})},
        {"negative speed count", Gexwft103(kBuses, 1) + Gexconn(kRqv3, 1, 0, -2)},
    };
    for (const Case& c : cases) {
        CLegacyTarget target;
        EXPECT_THROW(Read(target, c.bytes), EFileFormat) << c.what;
        EXPECT_FALSE(target.Slaves().HasSlaves()) << c.what;
    }
}

} // namespace
