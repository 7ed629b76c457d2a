/*
 * Checks how pin input setups are accepted or refused, and the steps around that: choosing a check
 * by pin type, decoding a setup from a raw record and formatting diagnostics. A table pairs setups
 * with a verdict, 0 or -1, and with the message expected at a sink that records what it receives.
 * Some refusals are silent, so verdict and message are compared separately. The record test passes
 * its decoded setup on to a check, which joins the two halves.
 */
#include "foundation/pin_method_checks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingSink : public IDiagnosticSink {
public:
    void AddFeed(int level, const std::string& text) override { feeds.emplace_back(level, text); }
    std::vector<std::pair<int, std::string>> feeds;
};

// The defaults give length 4 with levels 0 and 1, so a case names only what it varies: PinSetup(0,
// 2) is method 0 with length 2. The casts narrow to 16 bits, so method and length must lie in 0 to
// 65535 to arrive unchanged.
PinInputSetup PinSetup(int method, int length = 4, int level1 = 0, int level2 = 1)
{
    PinInputSetup setup;
    setup.Method = static_cast<std::uint16_t>(method);
    setup.SampleLength = static_cast<std::uint16_t>(length);
    setup.Level1 = level1;
    setup.Level2 = level2;
    return setup;
}

struct CheckCase {
    const char* name;
    PinMethodCheck check;
    PinInputSetup setup;
    int result;
    const char* message; // null: no message
};

TEST(PinMethodChecks, AcceptOrRefuseWithTheirMessages)
{
    // The letter that opens a name matches the constants A to H in the selection test. Related
    // rows vary one condition: in the timed check, method 3 passes with levels 0,1 and length 4,
    // is refused with a message at length 2, and is refused silently with levels 0,2.
    const CheckCase cases[] = {
        {"A 0", CheckAnalogMethod, PinSetup(0), 0, nullptr},
        {"A 3", CheckAnalogMethod, PinSetup(3), 0, nullptr},
        {"A 6", CheckAnalogMethod, PinSetup(6), 0, nullptr},
        {"A 4", CheckAnalogMethod, PinSetup(4), -1, "BUG: bad method 4"},
        {"B 7", CheckLambdaMethod, PinSetup(7), 0, nullptr},
        {"B 3", CheckLambdaMethod, PinSetup(3), -1, "BUG: bad method 3"},
        {"C 1", CheckAccelerationMethod, PinSetup(1), 0, nullptr},
        {"C 2", CheckAccelerationMethod, PinSetup(2), -1, "BUG: bad method 2"},
        {"D 4", CheckExpanderDigitalMethod, PinSetup(4), 0, nullptr},
        {"D 1", CheckExpanderDigitalMethod, PinSetup(1), -1, "BUG: bad method 1"},
        {"E 8", CheckThermocoupleMethod, PinSetup(8), 0, nullptr},
        {"E 2", CheckThermocoupleMethod, PinSetup(2), 0, nullptr},
        {"E 9", CheckThermocoupleMethod, PinSetup(9), -1, "BUG: bad method 9"},
        {"F 13 len 4", CheckTimedMethod, PinSetup(13, 4), 0, nullptr},
        {"F 0 len 2", CheckTimedMethod, PinSetup(0, 2), -1, "Error: bad length 2, must be 4"},
        {"F 3 levels 0,1 len 4", CheckTimedMethod, PinSetup(3, 4, 0, 1), 0, nullptr},
        {"F 3 levels 0,1 len 2", CheckTimedMethod, PinSetup(3, 2, 0, 1), -1, "Error: bad length 2, must be 4"},
        {"F 3 levels 0,2", CheckTimedMethod, PinSetup(3, 4, 0, 2), -1, nullptr},
        {"F 6", CheckTimedMethod, PinSetup(6), -1, "Error: bad method 6"},
        {"F 9", CheckTimedMethod, PinSetup(9), -1, "Error: bad method 9"},
        {"G 9 levels 1,1", CheckDigitalMethod, PinSetup(9, 1, 1, 1), 0, nullptr},
        {"G 9 levels -1,0", CheckDigitalMethod, PinSetup(9, 4, -1, 0), -1, nullptr},
        {"G 5 len 3", CheckDigitalMethod, PinSetup(5, 3), -1, "Error: bad length 3, must be 4"},
        {"G 7", CheckDigitalMethod, PinSetup(7), -1, "Error: bad method 7"},
        {"H 3 len 2", CheckSwitchMethod, PinSetup(3, 2), 0, nullptr},
        {"H 3 len 4", CheckSwitchMethod, PinSetup(3, 4), -1, "BUG: bad length 4, must be 2"},
        {"H 3 levels 2,0", CheckSwitchMethod, PinSetup(3, 2, 2, 0), -1, nullptr},
        {"H 5", CheckSwitchMethod, PinSetup(5, 2), -1, "BUG: unsupported method 5"},
    };
    for (const CheckCase& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(c.check(c.setup, &sink), c.result) << c.name;
        if (c.message) {
            // ASSERT leaves the test before feeds[0] could be read from an empty vector; the
            // remaining cases are then not run.
            ASSERT_EQ(sink.feeds.size(), 1u) << c.name;
            EXPECT_EQ(sink.feeds[0].first, 1) << c.name;
            EXPECT_EQ(sink.feeds[0].second, c.message) << c.name;
        } else {
            EXPECT_TRUE(sink.feeds.empty()) << c.name;
        }
        // Without a sink the verdict is the same and nothing breaks.
        EXPECT_EQ(c.check(c.setup, nullptr), c.result) << c.name;
    }
}

TEST(PinMethodChecks, SelectionByPinType)
{
    const PinMethodCheck A = CheckAnalogMethod, B = CheckLambdaMethod, C = CheckAccelerationMethod,
                         D = CheckExpanderDigitalMethod, E = CheckThermocoupleMethod,
                         F = CheckTimedMethod, G = CheckDigitalMethod, H = CheckSwitchMethod;
    // The index is the pin type, so the position of an entry matters: expected[3] is the lambda
    // check and expected[29] the expander one.
    const PinMethodCheck expected[35] = {A, A, A, B, H, G, G, A, E, A, A, A, F, G, G, G, C, A,
                                         A, A, A, A, A, A, H, G, G, A, A, D, F, A, A, A, A};
    for (int type = 0; type <= 34; ++type)
        EXPECT_EQ(SelectPinMethodCheck(type), expected[type]) << "pin type " << type;
    EXPECT_EQ(SelectPinMethodCheck(-1), nullptr);
    EXPECT_EQ(SelectPinMethodCheck(35), nullptr);
}

TEST(PinMethodChecks, ReadsTheSetupFromAPinRecord)
{
    // The 0xEE filler makes a field read from a wrong offset come out as an odd value instead of a
    // plausible zero.
    std::vector<std::uint8_t> record(kPinRecordSize, 0xEE);
    record[2] = 0x04; record[3] = 0x00;           // sample length 4
    record[4] = 0x0D; record[5] = 0x00;           // method 13
    // The levels are stored low byte first, and the four 0xFF bytes must come back as -1, so the
    // sign has to survive.
    record[200] = 0x01; record[201] = 0x00; record[202] = 0x00; record[203] = 0x00;
    record[204] = 0xFF; record[205] = 0xFF; record[206] = 0xFF; record[207] = 0xFF;
    const PinInputSetup setup = ReadPinInputSetup(record);
    EXPECT_EQ(setup.SampleLength, 4);
    EXPECT_EQ(setup.Method, 13);
    EXPECT_EQ(setup.Level1, 1);
    EXPECT_EQ(setup.Level2, -1);
    EXPECT_EQ(CheckTimedMethod(setup, nullptr), 0);

    // Level2 takes up bytes 204 to 207, so a record of 207 bytes is one short.
    EXPECT_THROW(ReadPinInputSetup(std::span(record.data(), 207)), std::out_of_range);
}

TEST(LogDiagnostic, FormatsWithoutLimitAndIgnoresAMissingSink)
{
    RecordingSink sink;
    LogDiagnostic(&sink, 2, "checking device %s", "GEX 1");
    // The finished message has 5011 characters, 7 before the name and 4 after it, so a cut at a
    // smaller fixed size would show.
    const std::string longName(5000, 'x');
    LogDiagnostic(&sink, 1, "Error: %s #%d", longName.c_str(), 12);
    LogDiagnostic(&sink, 1, "%s", "");
    ASSERT_EQ(sink.feeds.size(), 3u);
    EXPECT_EQ(sink.feeds[0], std::make_pair(2, std::string("checking device GEX 1")));
    EXPECT_EQ(sink.feeds[1].first, 1);
    EXPECT_EQ(sink.feeds[1].second, "Error: " + longName + " #12");
    EXPECT_EQ(sink.feeds[2].second, "");

    EXPECT_NO_THROW(LogDiagnostic(nullptr, 1, "BUG: bad method %d", 4));
}

} // namespace
