/*
 * Tests the check of the built-in hardware records, the check of a device block of configuration
 * bytes, and the small lookups for pin groups and speed thresholds. Both checks write their
 * findings to a diagnostic sink, here one that keeps the lines, and return -1 for the faults they
 * report. The fault tests start from a usable record or block, change it and compare the exact
 * message. A block that passes gives a number instead: the packet length in bytes, or the samples
 * per packet once a length is stored in the block.
 */
#include "device/hardware_checks.h"
#include "device/hardware_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Level 1 marks an error; other levels carry progress text that the tests read for computed
// values.
struct Line {
    int Level;
    std::string Text;
};

class CCollectingSink : public IDiagnosticSink {
public:
    void AddFeed(int level, const std::string& text) override { Lines.push_back({level, text}); }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const Line& line : Lines) {
            if (line.Level == 1)
                errors.push_back(line.Text);
        }
        return errors;
    }
    bool Has(const std::string& text) const
    {
        return std::any_of(Lines.begin(), Lines.end(), [&](const Line& line) { return line.Text == text; });
    }
    int CountOf(const std::string& text) const
    {
        return static_cast<int>(
            std::count_if(Lines.begin(), Lines.end(), [&](const Line& line) { return line.Text == text; }));
    }

    std::vector<Line> Lines;
};

TEST(CheckHardwareDescription, EveryTableRecordPasses)
{
    for (std::int16_t type = 0; type < kHardwareTypeCount; ++type) {
        const HardwareTypeInfo* info = GetHardwareInfo(type);
        ASSERT_NE(info, nullptr);
        CCollectingSink sink;
        EXPECT_EQ(CheckHardwareDescription(*info, &sink), 0) << info->Name;
        EXPECT_TRUE(sink.Errors().empty()) << info->Name << ": " << (sink.Errors().empty() ? "" : sink.Errors()[0]);
        ASSERT_FALSE(sink.Lines.empty());
        EXPECT_EQ(sink.Lines.front().Text, std::string("checking device ") + info->Name);
        EXPECT_EQ(CheckHardwareDescription(*info), 0);
    }
}

TEST(CheckHardwareDescription, BrokenRecordsStopAtTheFirstFault)
{
    struct Case {
        const char* what;
        void (*breakIt)(HardwareTypeInfo&);
        std::string error;
    };
    // PinCount shows the order of the checks: 58 fails the range check, while 56 passes it and
    // fails only against the expected total of 57. Likewise SourceCount 12 is out of range, but 10
    // is accepted as a count and then leaves source 10 filled beyond it.
    const std::vector<Case> cases {
        {"tick rate", [](HardwareTypeInfo& r) { r.TickRate = 1025; },
         "Error: bad tick rate 1025 specified for RQV3 ."},
        {"sources", [](HardwareTypeInfo& r) { r.SourceCount = 12; },
         "Error: bad number of sources 12 specified for RQV3 ."},
        {"pins", [](HardwareTypeInfo& r) { r.PinCount = 58; }, "Error: bad number of pins 58 specified for RQV3 ."},
        {"can ids", [](HardwareTypeInfo& r) { r.CanIdCount = 3; },
         "Error: bad number of can ids 3 specified for RQV3 ."},
        {"source beyond count", [](HardwareTypeInfo& r) { r.SourceCount = 10; },
         "Error: src 10 > num_src but is initialised!"},
        {"divider", [](HardwareTypeInfo& r) { r.Sources[8].TickDivider = 3; }, "Error: src 8: bad ticks"},
        {"start", [](HardwareTypeInfo& r) { r.Sources[1].Start = 10; }, "Error:  src 1: bad start 10"},
        {"pin source", [](HardwareTypeInfo& r) { r.Pins[12].Source = 0; }, "Error: pin 12: bad src"},
        {"pin total", [](HardwareTypeInfo& r) { r.PinCount = 56; }, "Error: number of pins should be 57 for RQV3 ."},
        {"unused mux", [](HardwareTypeInfo& r) { r.Multiplexers[2].PinCount = 1; },
         "Error: mux 2 unused but is initialised!"},
        {"mux start", [](HardwareTypeInfo& r) {
             r.Sources[0].Multiplexed = 1;
             r.Sources[0].Count = 1;
             r.Sources[0].Start = 1;
         },
         "Error: src 0: mux_x 0 != src_start 1"},
    };
    for (const Case& c : cases) {
        // A copy, because the table record is shared with the other tests and must stay intact.
        HardwareTypeInfo record = *GetHardwareInfo(3);
        c.breakIt(record);
        CCollectingSink sink;
        EXPECT_EQ(CheckHardwareDescription(record, &sink), -1) << c.what;
        ASSERT_FALSE(sink.Lines.empty()) << c.what;
        // The fault must be the last line and the only error, which shows that the check stops
        // there instead of also reporting what follows from it.
        EXPECT_EQ(sink.Lines.back().Text, c.error) << c.what;
        EXPECT_EQ(sink.Lines.back().Level, 1) << c.what;
        EXPECT_EQ(sink.Errors().size(), 1u) << c.what;
    }
    // A bad tick rate is found before any source is looked at.
    HardwareTypeInfo record = *GetHardwareInfo(3);
    record.TickRate = 1025;
    CCollectingSink sink;
    CheckHardwareDescription(record, &sink);
    EXPECT_EQ(sink.Lines.size(), 2u);
}

TEST(CheckHardwareDescription, MultiplexerFaults)
{
    struct Case {
        const char* what;
        void (*breakIt)(HardwareTypeInfo&);
        std::string error;
    };
    const std::vector<Case> cases {
        {"mux ticks", [](HardwareTypeInfo& r) { r.Multiplexers[0].PinCount = 3; }, "Error:  mux 0: bad ticks"},
        {"mux source", [](HardwareTypeInfo& r) { r.Multiplexers[1].Source = 2; }, "Error:  mux 1: bad src 2"},
        {"mux start", [](HardwareTypeInfo& r) { r.Multiplexers[1].FirstPin = 13; }, "Error:  mux 1: bad start 13"},
        {"mux pin", [](HardwareTypeInfo& r) { r.Pins[9].Source = 0; }, "Error:  pin 9: bad src 1"},
        {"too many muxes", [](HardwareTypeInfo& r) { r.Sources[4].Count = 2; }, "Error:  src 4: bad num_mux 2"},
    };
    for (const Case& c : cases) {
        HardwareTypeInfo record = *GetHardwareInfo(1); // GEX: five multiplexers
        c.breakIt(record);
        CCollectingSink sink;
        EXPECT_EQ(CheckHardwareDescription(record, &sink), -1) << c.what;
        ASSERT_FALSE(sink.Lines.empty());
        EXPECT_EQ(sink.Lines.back().Text, c.error) << c.what;
    }
}

// A device block of the configuration image, filled field by field.
class CBlock {
public:
    // All bytes start at 0, which means no configured pins, no speed tables and no stored packet
    // length; a test sets only what it needs on top of the identity words written here.
    CBlock(std::uint16_t type, std::uint16_t serial) : m_bytes(kDeviceBlockCheckedSize + 8, 0)
    {
        U16(4, type);
        U16(6, serial);
        U16(10, 0x7A0);
        U16(14, 1);
    }

    // While this is 0 the check answers with the packet length it computes; with a stored length
    // it compares the two and answers with the samples.
    void SetPacketLength(std::uint16_t length) { U16(12, length); }

    // A configured analogue-style pin with a rising two-point table.
    void Configure(int pin, std::uint16_t ticks, std::uint16_t length, std::uint16_t method, std::int16_t channel = 100,
                   std::uint16_t channelIndex = 1)
    {
        // The offsets are relative to the pin's record: 0 ticks, 2 length, 4 method, 180 number of
        // table points, 184 channel, 186 channel index, and from 12 on the table inputs of 4 bytes
        // each.
        Pin(pin, 0, ticks);
        Pin(pin, 2, length);
        Pin(pin, 4, method);
        Pin(pin, 184, static_cast<std::uint16_t>(channel));
        Pin(pin, 186, channelIndex);
        Pin(pin, 180, 2);
        // Inputs must not repeat and a single point is refused, so 0 and 100 make a table of the
        // shortest valid length.
        PinI32(pin, 12, 0);
        PinI32(pin, 16, 100);
    }

    void Pin(int pin, std::size_t offset, std::uint16_t value) { U16(PinOffset(pin) + offset, value); }
    void PinI32(int pin, std::size_t offset, std::int32_t value) { I32(PinOffset(pin) + offset, value); }
    void Speed(int input, std::size_t offset, std::uint16_t value) { U16(SpeedOffset(input) + offset, value); }
    void SpeedI32(int input, std::size_t offset, std::int32_t value) { I32(SpeedOffset(input) + offset, value); }

    std::int32_t Check(CCollectingSink& sink) const { return CheckPinConfiguration(m_bytes, &sink); }

private:
    // Pin records of 220 bytes follow a 16-byte header, so pin 1 starts at 236; the speed records
    // start at 12556, right behind pin 56.
    static std::size_t PinOffset(int pin) { return 16 + 220 * static_cast<std::size_t>(pin); }
    static std::size_t SpeedOffset(int input) { return 12556 + 52 * static_cast<std::size_t>(input); }
    void U16(std::size_t offset, std::uint16_t value)
    {
        m_bytes.at(offset) = static_cast<std::uint8_t>(value);
        m_bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
    }
    void I32(std::size_t offset, std::int32_t value)
    {
        // The conversion to unsigned keeps the bit pattern and makes the shifts independent of the
        // sign: the smallest int32 is stored as 00 00 00 80.
        const auto bits = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i)
            m_bytes.at(offset + i) = static_cast<std::uint8_t>(bits >> (8 * i));
    }

    std::vector<std::uint8_t> m_bytes;
};

constexpr std::uint16_t kRqv3 = 3;

TEST(CheckPinConfiguration, SamplesAndBytesOfAConfiguredPin)
{
    // AV 1 of the RQV3 samples at 1000 Hz: 20 ticks of 50 Hz.
    CBlock block(kRqv3, 77);
    block.Configure(0, 4, 2, 1);
    CCollectingSink sink;
    // 1000 Hz over 4 ticks is 250 Hz. In 20 ticks that makes 5 samples of 2 bytes, so 10 bytes.
    EXPECT_EQ(block.Check(sink), 10);
    EXPECT_TRUE(sink.Errors().empty()) << sink.Errors()[0];
    EXPECT_TRUE(sink.Has("RQV3 #77, can1: 0x7a0"));
    EXPECT_TRUE(sink.Has("\tpin0: \"AV 1\" len 2 @ 250 Hz"));
    EXPECT_TRUE(sink.Has("packet_len 10"));
    EXPECT_TRUE(sink.Has("packet_samples 5"));
    EXPECT_TRUE(sink.Has("spd(0) fixed threshold 0"));

    // Once the builder stored the length, the samples are the answer.
    block.SetPacketLength(10);
    CCollectingSink stored;
    // 5 samples, no longer 10 bytes: a caller must know whether the block already held its length
    // to read the result.
    EXPECT_EQ(block.Check(stored), 5);

    CBlock uneven(kRqv3, 77);
    uneven.Configure(0, 3, 2, 1);
    CCollectingSink unevenSink;
    // 20 is not a multiple of 3. The division rounds down to 6 samples and 12 bytes, and both are
    // still written to the sink, yet the result is -1.
    EXPECT_EQ(uneven.Check(unevenSink), -1);
    EXPECT_EQ(unevenSink.Errors(), (std::vector<std::string> {"Error: AV 1 of RQV3 #77: bad ticks 3"}));
    EXPECT_TRUE(unevenSink.Has("packet_len 12"));
    EXPECT_TRUE(unevenSink.Has("packet_samples 6"));
}

TEST(CheckPinConfiguration, StoredPacketLengthMustMatch)
{
    CBlock block(kRqv3, 77);
    block.Configure(0, 4, 2, 1);
    block.SetPacketLength(12);
    CCollectingSink sink;
    EXPECT_EQ(block.Check(sink), -1);
    EXPECT_EQ(sink.Errors(), (std::vector<std::string> {"Error:  bad packet_len 12, expected 10"}));
    EXPECT_EQ(sink.Lines.back().Text, "Error:  bad packet_len 12, expected 10");
    // The length comparison ends the check, so the speed input lines that would follow are
    // missing.
    for (const Line& line : sink.Lines)
        EXPECT_EQ(line.Text.find("spd("), std::string::npos) << line.Text;
}

TEST(CheckPinConfiguration, MainUnitWithoutCanIdentityFailsSilently)
{
    CBlock block(kRqv3, 0);
    block.Configure(0, 4, 2, 1);
    CCollectingSink sink;
    // The only sign of this failure is the result; a caller that looks at the error lines alone
    // would take the block for good.
    EXPECT_EQ(block.Check(sink), -1);
    EXPECT_TRUE(sink.Errors().empty());
    EXPECT_FALSE(sink.Has("RQV3 #0, can1: 0x7a0"));

    // An expander has its identity without a serial number.
    CBlock expander(4, 0);
    expander.Configure(0, 4, 2, 1);
    CCollectingSink expanderSink;
    EXPECT_GT(expander.Check(expanderSink), 0);
    EXPECT_TRUE(expanderSink.Has("J444 #0, can1: 0x7a0"));

    // The missing serial number matters only once a pin is configured: the empty block passes with
    // length 0.
    CBlock empty(kRqv3, 0);
    CCollectingSink emptySink;
    EXPECT_EQ(empty.Check(emptySink), 0);
}

TEST(CheckPinConfiguration, LambdaTicks)
{
    // La1 of the RQV2 samples at 500 Hz: 10 ticks.
    CBlock block(0, 5);
    block.Configure(30, 3, 2, 7);
    block.Pin(30, 180, 0); // a lambda pin keeps no table
    CCollectingSink sink;
    // Ticks of 3 do not divide 10, and the fault is reported twice with slightly different
    // wording.
    EXPECT_EQ(block.Check(sink), -1);
    EXPECT_EQ(sink.Errors(),
              (std::vector<std::string> {"Error: La1 of RQV2 #5 : bad ticks 3.", "Error: La1 of RQV2 #5: bad ticks 3"}));

    CBlock exact(0, 5);
    exact.Configure(30, 10, 2, 7);
    exact.Pin(30, 180, 0);
    CCollectingSink exactSink;
    // 10 ticks give one sample of 2 bytes.
    EXPECT_EQ(exact.Check(exactSink), 2);
}

TEST(CheckPinConfiguration, ThermocoupleNeedsReferenceAndTable)
{
    // AV D1 of the GEX is a thermocouple-capable input.
    CBlock block(1, 9);
    block.Configure(8, 20, 2, 8);
    block.SetPacketLength(2);
    CCollectingSink sink;
    EXPECT_EQ(block.Check(sink), -1);
    EXPECT_EQ(sink.CountOf("Error: AV D1 of GEX #9: no ref channel index assigned"), 2);

    // A reference channel and index settle the first error. Field 188 then takes the pin off its
    // table, and the point count goes to 0 so that leftover points do not add an error of their
    // own.
    block.Pin(8, 216, 55);
    block.Pin(8, 218, 2);
    block.PinI32(8, 188, 1);
    block.Pin(8, 180, 0);
    CCollectingSink noTable;
    EXPECT_EQ(block.Check(noTable), -1);
    EXPECT_EQ(noTable.Errors(),
              (std::vector<std::string> {"Error: AV D1 of GEX #9: thermocouple input must have table calibration"}));
}

TEST(CheckPinConfiguration, PinFaults)
{
    struct Case {
        const char* what;
        void (*setUp)(CBlock&);
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases {
        {"unused pin with an index", [](CBlock& b) { b.Pin(5, 186, 3), b.Pin(5, 184, 61); },
         {"Error: (pin5) id 61 assigned to unused pin"}},
        {"no channel", [](CBlock& b) { b.Configure(0, 4, 2, 1, 0); }, {"Error: AV 1 of RQV3 #77: no channel assigned"}},
        {"bad length", [](CBlock& b) { b.Configure(0, 4, 3, 1); }, {"Error: AV 1 of RQV3 #77: bad length 3"}},
        {"bad method", [](CBlock& b) { b.Configure(0, 4, 2, 5); },
         {"BUG: bad method 5", "Error:  of RQV3 #77: see previous error"}},
        {"duplicate input", [](CBlock& b) {
             b.Configure(0, 4, 2, 1);
             // Inputs 0, 100, 100: index 2 repeats its predecessor.
             b.Pin(0, 180, 3);
             b.PinI32(0, 20, 100);
         },
         {"Error: AV 1 of RQV3 #77: calibration table inputs has a duplicate at index 2"}},
        {"first input at the smallest value", [](CBlock& b) {
             b.Configure(0, 4, 2, 1);
             // Even the first input is checked, so it must lie above the smallest int32 value;
             // being equal to it counts as a duplicate at index 0.
             b.PinI32(0, 12, std::numeric_limits<std::int32_t>::min());
         },
         {"Error: AV 1 of RQV3 #77: calibration table inputs has a duplicate at index 0"}},
        {"one point", [](CBlock& b) {
             b.Configure(0, 4, 2, 1);
             b.Pin(0, 180, 1);
         },
         {"Error: AV 1 of RQV3 #77: table has bad num_points 1"}},
        {"table points without a table", [](CBlock& b) {
             b.Configure(0, 4, 2, 1);
             // Field 188 no longer selects the table, while Configure has left two points in it.
             b.PinI32(0, 188, 2);
         },
         {"Error: AV 1 of RQV3 #77: unused cal table has points!"}},
        {"equal switch levels", [](CBlock& b) { b.Configure(45, 1, 2, 3); },
         {"Error: SW1 of RQV3 #77: bad levels"}},
        {"phase value without reference", [](CBlock& b) { b.Configure(53, 1, 4, 13); },
         {"Error: SPD1 of RQV3 #77: phase value input must have a phase reference pin"}},
        {"phase reference elsewhere", [](CBlock& b) {
             b.Configure(53, 1, 4, 13);
             // RQV3 pins run from 0 to 56, so 57 is not on this device.
             b.Pin(53, 10, 57);
         },
         {"Error: SPD1 of RQV3 #77: phase value input must be have a local phase reference pin only"}},
        {"phase reference of another method", [](CBlock& b) {
             b.Configure(53, 1, 4, 13);
             b.Pin(53, 10, 54);
             // Pin 54 exists but has method 4; a reference needs method 12, as in the passing
             // block at the end of this test.
             b.Configure(54, 1, 4, 4);
         },
         {"Error: SPD1 of RQV3 #77: phase value input's phase reference pin must be configured with Phase Reference "
          "method."}},
        {"speed table size", [](CBlock& b) { b.Speed(1, 48, 9); },
         {"Error: SPD2(spd1): speed table has incorrect number of points 9"}},
        {"speed table order", [](CBlock& b) {
             b.Speed(2, 48, 3);
             // Inputs 5, 9, 9: the repeated value is reported at the index of its second
             // appearance.
             b.SpeedI32(2, 0, 5);
             b.SpeedI32(2, 4, 9);
             b.SpeedI32(2, 8, 9);
         },
         {"Error: SPD3(spd2): speeed table input has duplicate value at index 2"}},
    };
    for (const Case& c : cases) {
        CBlock block(kRqv3, 77);
        c.setUp(block);
        CCollectingSink sink;
        EXPECT_EQ(block.Check(sink), -1) << c.what;
        // The lists are compared whole, so a fault must not bring further errors with it.
        EXPECT_EQ(sink.Errors(), c.errors) << c.what;
    }

    CBlock referenced(kRqv3, 77);
    referenced.Configure(53, 1, 4, 13);
    referenced.Pin(53, 10, 54);
    referenced.Configure(54, 1, 4, 12);
    CCollectingSink sink;
    // No length is stored, so this is a number of bytes: four samples of 4 bytes shared by the two
    // pins.
    EXPECT_EQ(referenced.Check(sink), 16);
}

TEST(CheckPinConfiguration, DeviceFaults)
{
    CBlock unknown(11, 1);
    CCollectingSink sink;
    EXPECT_EQ(unknown.Check(sink), -1);
    EXPECT_EQ(sink.Errors(), (std::vector<std::string> {"Error:  bad hardware type 11"}));

    CBlock expander(4, 3);
    // The expander has pins 0 to 19, but the block has room for pin 25 as well, so a configured
    // record must be checked against the pin count.
    expander.Configure(25, 4, 2, 1);
    CCollectingSink beyond;
    EXPECT_EQ(expander.Check(beyond), -1);
    EXPECT_EQ(beyond.Errors(), (std::vector<std::string> {"Error: (pin25): is configured but only 20 pins on device"}));

    const std::vector<std::uint8_t> tooShort(100, 0);
    // A short buffer throws instead of returning -1, and does so with a null sink too; callers
    // have to handle both ways of failing.
    EXPECT_THROW(CheckPinConfiguration(tooShort, nullptr), std::invalid_argument);
}

TEST(PinGroupTables, MeasurementKinds)
{
    struct Case {
        int group;
        std::vector<int> methods;
    };
    const std::vector<Case> cases {
        {0, {1, 2, 6}},   {28, {1, 2, 6}},  {34, {1, 2, 6}}, {8, {1, 2, 6, 8}},
        {3, {1, 2}},      {4, {3}},         {24, {3}},        {16, {1}},
        {29, {4}},        {5, {4, 5, 10, 11, 12, 13}},        {30, {4, 5, 10, 11, 12, 13}},
        {35, {}},         {-1, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> offered;
        // 14 ends a list. The longest list holds six methods, so ten steps reach the end of each,
        // and the bound keeps the loop finite should the end mark be missing.
        for (int index = 0; index < 10; ++index) {
            const int method = PinTypeMeasurementKind(c.group, index);
            if (method == 14)
                break;
            offered.push_back(method);
        }
        EXPECT_EQ(offered, c.methods) << c.group;
    }
    EXPECT_EQ(PinTypeMeasurementKind(8, 3), 8);
    EXPECT_EQ(PinTypeMeasurementKind(8, 4), 14);
    EXPECT_EQ(PinTypeMeasurementKind(29, 1), 14);
}

TEST(PinGroupTables, GroupPredicatesAndScales)
{
    for (int group = -1; group <= 36; ++group) {
        const bool digital = group == 5 || group == 6 || group == 13 || group == 14 || group == 15 || group == 25
            || group == 26 || group == 29;
        // Success is 0 and failure -1, so the result must not be used as a truth value.
        EXPECT_EQ(CheckPinTypeGroup(group), digital ? 0 : -1) << group;
        EXPECT_EQ(PinTypeTimerScale(group), group == 29 ? 625 : 16) << group;
    }
    struct Case {
        std::int16_t type;
        int result;
        double value;
    };
    for (const Case& c : std::vector<Case> {{0, 0, 3.0}, {1, 0, 3.0}, {2, 0, 3.0}, {7, 0, 3.0}, {3, 0, 1.5},
                                            {8, 0, 1.5}, {10, 0, 1.5}, {6, -1, 0.0}, {4, -1, 0.0}, {11, -1, 0.0}}) {
        // The 99 shows that the output is written on failure too: it comes back as 0.0, and a
        // caller's previous value is lost.
        double value = 99.0;
        EXPECT_EQ(GetDefaultSpeedThreshold(c.type, value), c.result) << c.type;
        EXPECT_EQ(value, c.value) << c.type;
    }
}

} // namespace
