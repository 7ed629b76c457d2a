#include "comms/dbc_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file as the CAN tools write it, with the sections the reader takes and
// some it skips.
const char* const kEngineDbc = R"(VERSION "1.2"


NS_ :
	NS_DESC_
	CM_
	BA_DEF_
	BA_
	VAL_
	SIG_VALTYPE_

BS_:

BU_: ECU Logger

VAL_TABLE_ GearTable 0 "N" 1 "1st" ;

BO_ 256 Engine: 8 ECU
 SG_ Rpm : 7|16@0+ (1,0) [0|16000] "rpm" Logger
 SG_ Coolant : 16|8@1- (0.5,-40) [-40|87.5] "C" Logger,ECU
 SG_ Gear : 24|4@1+ (1,0) [0|15] "" Logger

BO_ 2566869221 Hub: 8 ECU
 SG_ Selector M : 0|8@1+ (1,0) [0|255] "" Logger
 SG_ Front m0 : 8|16@1+ (0.01,0) [0|655.35] "bar" Logger
 SG_ Rear m1 : 8|16@1+ (0.01,0) [0|655.35] "bar" Logger
 SG_ Ratio : 32|32@1- (1,0) [0|0] "" Logger

BO_TX_BU_ 256 : ECU,Logger;

CM_ "The network";
CM_ BU_ ECU "Engine controller";
CM_ BO_ 256 "Engine state
over two lines";
CM_ SG_ 256 Rpm "Crankshaft speed";
BA_DEF_ BO_  "GenMsgCycleTime" INT 0 10000;
BA_DEF_ BO_  "VFrameFormat" ENUM  "StandardCAN","ExtendedCAN";
BA_DEF_ SG_  "GenSigStartValue" INT 0 65535;
BA_DEF_DEF_  "GenMsgCycleTime" 0;
BA_ "GenMsgCycleTime" BO_ 256 20;
BA_ "VFrameFormat" BO_ 2566869221 1;
BA_ "GenSigStartValue" SG_ 256 Rpm 0;
VAL_ 256 Gear 0 "Neutral" 1 "First" 2 "Second" ;
SIG_VALTYPE_ 2566869221 Ratio : 1;
)";

TEST(DbcReader, ReadsMessagesSignalsAndTheSectionsItNeeds)
{
    const DbcReading reading = ReadDbcText(kEngineDbc);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    const DbcDatabase& db = reading.Database;
    EXPECT_EQ(db.Version, "1.2");
    ASSERT_EQ(db.Nodes.size(), 2u);
    EXPECT_EQ(db.Nodes[1].Name, "Logger");
    ASSERT_EQ(db.Messages.size(), 2u);

    const DbcMessage& engine = db.Messages[0];
    EXPECT_EQ(engine.Id, 256u);
    EXPECT_FALSE(IsDbcExtended(engine));
    EXPECT_EQ(engine.Transmitter, "ECU");
    EXPECT_EQ(engine.Length, 8);
    EXPECT_EQ(DbcCycleTime(engine), 20);
    EXPECT_EQ(engine.Comment, "Engine state\nover two lines");
    ASSERT_EQ(engine.Signals.size(), 3u);
    const DbcSignal& rpm = engine.Signals[0];
    EXPECT_EQ(rpm.StartBit, 7);
    EXPECT_EQ(rpm.Length, 16);
    EXPECT_EQ(rpm.ByteOrder, 0);
    EXPECT_FALSE(rpm.Signed);
    EXPECT_EQ(rpm.Maximum, 16000);
    EXPECT_EQ(rpm.Unit, "rpm");
    EXPECT_EQ(rpm.Comment, "Crankshaft speed");
    const DbcSignal& coolant = engine.Signals[1];
    EXPECT_EQ(coolant.ByteOrder, 1);
    EXPECT_TRUE(coolant.Signed);
    EXPECT_EQ(coolant.Factor, 0.5);
    EXPECT_EQ(coolant.Offset, -40);
    EXPECT_EQ(coolant.Minimum, -40);
    ASSERT_EQ(coolant.Receivers.size(), 2u);
    EXPECT_EQ(coolant.Receivers[1], "ECU");
    ASSERT_EQ(engine.Signals[2].ValueTable.size(), 3u);
    EXPECT_EQ(engine.Signals[2].ValueTable[2].second, "Second");

    const DbcMessage& hub = db.Messages[1];
    EXPECT_TRUE(IsDbcExtended(hub));
    EXPECT_EQ(DbcRawId(hub), 0x18FF50E5u);
    EXPECT_EQ(DbcCycleTime(hub), 0);
    const DbcReading unflagged = ReadDbcText("BO_ 2048 Wide: 8 X\n");
    ASSERT_TRUE(unflagged.Parsed()) << unflagged.Error;
    EXPECT_TRUE(IsDbcExtended(unflagged.Database.Messages[0]));
    ASSERT_EQ(hub.Signals.size(), 4u);
    EXPECT_TRUE(hub.Signals[0].Multiplexor);
    EXPECT_EQ(hub.Signals[1].MultiplexValue, 0);
    EXPECT_EQ(hub.Signals[2].MultiplexValue, 1);
    EXPECT_EQ(hub.Signals[3].MultiplexValue, -1);
    EXPECT_EQ(hub.Signals[3].ValueType, 1);

    // Skipped, counted by keyword: the value table, the transmitters, the
    // network and node comments and the signal attribute.
    EXPECT_EQ(reading.Skipped.at("VAL_TABLE_"), 1);
    EXPECT_EQ(reading.Skipped.at("BO_TX_BU_"), 1);
    EXPECT_EQ(reading.Skipped.at("CM_"), 1);
    EXPECT_EQ(reading.Skipped.at("CM_ BU_"), 1);
    EXPECT_EQ(reading.Skipped.at("BA_"), 1);
    EXPECT_TRUE(reading.Notes.empty());
}

TEST(DbcReader, ReadsWhatTheWriterWrites)
{
    DbcDatabase written;
    written.Version = "100";
    written.Nodes.push_back({"Dash"});
    DbcMessage message;
    message.Id = 0x80000123u;
    message.Name = "Status";
    message.Length = 4;
    message.Transmitter = "Dash";
    DbcSignal signal;
    signal.Name = "Speed";
    signal.StartBit = 7;
    signal.Length = 16;
    signal.Factor = 0.1;
    signal.Offset = -5;
    signal.Maximum = 6548.5;
    signal.Unit = "km/h";
    signal.Receivers = {"Vector__XXX"};
    message.Signals.push_back(signal);
    message.Attributes.push_back({"GenMsgCycleTime", {DbcInteger, 100, {}}});
    written.Messages.push_back(message);
    written.AttributeDefinitions.push_back({DbcMessageObject, "GenMsgCycleTime", DbcInteger, 0, 65535, {}, 0, {}});
    std::string text;
    WriteDbcFile(text, &written);

    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    const DbcMessage& read = reading.Database.Messages[0];
    EXPECT_EQ(read.Id, message.Id);
    EXPECT_EQ(DbcCycleTime(read), 100);
    ASSERT_EQ(read.Signals.size(), 1u);
    EXPECT_EQ(read.Signals[0].Factor, 0.1);
    EXPECT_EQ(read.Signals[0].Offset, -5);
    EXPECT_EQ(read.Signals[0].Maximum, 6548.5);
    EXPECT_EQ(read.Signals[0].Unit, "km/h");
}

// Faults stop the reading with the line and what was wrong, and leave
// nothing read.
TEST(DbcReader, RefusesBrokenFilesNamingTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1", "Line 2: ']' expected, the end of the file found"},
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"unit", "Line 2: the text that starts here does not end"},
        {"BO_ 1 A: 8 X\n SG_ S : 0|0@1+ (1,0) [0|1] \"\" X", "Line 2: the signal length 0 is outside 1 to 64"},
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@2+ (1,0) [0|1] \"\" X", "Line 2: '2' is not a byte order (0 or 1)"},
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,x) [0|1] \"\" X", "Line 2: the offset expected, 'x' found"},
        {"BO_ 1 A: 65 X\n", "Line 1: the message length 65 is outside 0 to 64"},
        {"BO_ 536870912 A: 8 X\n", "Line 1: message identifier 536870912 is not a CAN identifier"},
        {"BO_ 2684354560 A: 8 X\n", "Line 1: message identifier 2684354560 is not a CAN identifier"},
        {"\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X", "Line 2: signal S comes before any message"},
        {"BO_ 1 A: 8 X\n SG_ S m1x : 0|8@1+ (1,0) [0|1] \"\" X", "Line 2: 'm1x' is not a multiplexer mark"},
        {"BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\";\nBO_ 1 A: 8 X\nBA_ \"VFrameFormat\" BO_ 1 4;",
         "Line 3: attribute VFrameFormat has no value 4"},
        {"12 BO_", "Line 1: '12' where a section keyword was expected"},
    };
    for (const auto& c : cases) {
        const DbcReading reading = ReadDbcText(c.text);
        EXPECT_EQ(reading.Error, c.error) << c.text;
        EXPECT_TRUE(reading.Database.Messages.empty()) << c.text;
    }
}

TEST(DbcReader, LeavesOutRepeatsAndSkipsUnknownSectionsWithCounts)
{
    const char* const text = "BO_ 16 A: 8 X\n"
                             " SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
                             " SG_ S : 8|8@1+ (1,0) [0|1] \"\" X\n"
                             "BO_ 16 B: 8 X\n"
                             " SG_ T : 0|8@1+ (1,0) [0|1] \"\" X\n"
                             "EV_ Engine: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 X;\n"
                             "FUTURE_SECTION_ what ever\n"
                             "  \"spanning\n lines\" ;\n"
                             "SG_MUL_VAL_ 16 S T 0-1;\n";
    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    EXPECT_EQ(reading.Database.Messages[0].Signals.size(), 1u);
    ASSERT_EQ(reading.Notes.size(), 2u);
    EXPECT_EQ(reading.Notes[0], "Line 3: signal S appears twice in message A; left out");
    EXPECT_EQ(reading.Notes[1], "Line 4: message B repeats the identifier of message A; left out");
    EXPECT_EQ(reading.Skipped.at("EV_"), 1);
    EXPECT_EQ(reading.Skipped.at("FUTURE_SECTION_"), 1);
    EXPECT_EQ(reading.Skipped.at("SG_MUL_VAL_"), 1);
}

TEST(DbcReader, KeepsEightBitNamesAndReadsLargeFiles)
{
    const DbcReading latin =
        ReadDbcText("BO_ 5 Drehzahl\xe4: 8 X\n SG_ \xd6ltemp : 0|8@1+ (1,0) [0|1] \"\xb0\x43\" X\n");
    ASSERT_TRUE(latin.Parsed()) << latin.Error;
    EXPECT_EQ(latin.Database.Messages[0].Name, "Drehzahl\xe4");
    EXPECT_EQ(latin.Database.Messages[0].Signals[0].Name, "\xd6ltemp");
    EXPECT_EQ(latin.Database.Messages[0].Signals[0].Unit, "\xb0\x43");

    // Ten megabytes of messages: read whole, one message per identifier.
    std::string large;
    for (int id = 0; large.size() < 10u * 1024 * 1024; ++id) {
        large += "BO_ " + std::to_string(0x80000000u + static_cast<unsigned>(id)) + " M" + std::to_string(id)
                 + ": 8 ECU\n";
        for (int s = 0; s < 8; ++s)
            large += " SG_ S" + std::to_string(s) + " : " + std::to_string(s * 8) + "|8@1+ (1,0) [0|255] \"\" X\n";
    }
    const DbcReading reading = ReadDbcText(large);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    EXPECT_GT(reading.Database.Messages.size(), 10000u);
    EXPECT_EQ(reading.Database.Messages.back().Signals.size(), 8u);
}

} // namespace
