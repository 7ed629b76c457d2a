/*
 * Reads DBC texts through ReadDbcText and checks the DbcReading that comes back: the database, the
 * error that refuses a file, the warnings for faults, the notes for repeats and the counts of
 * skipped sections. Short cases are written in place, longer ones come from files that Fixture
 * loads as raw bytes and ReadFixture reads. SignalNames, Words and ToldWords boil results down to
 * names, so that a signal can be shown to be either read or named in a message. Messages are
 * compared word for word with their line numbers, so adding a line to a text shifts what is
 * expected.
 */
#include "comms/dbc_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Goes through kEngineDbc section by section. The size checks are ASSERTs because the lines after
// them index into the lists; an EXPECT would carry on and read past the end.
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
    // 256 lies within the 11 bits of a standard identifier, which end at 2047, and has no flag bit
    // set.
    EXPECT_FALSE(IsDbcExtended(engine));
    EXPECT_EQ(engine.Transmitter, "ECU");
    EXPECT_EQ(engine.Length, 8);
    EXPECT_EQ(DbcCycleTime(engine), 20);
    EXPECT_EQ(engine.Comment, "Engine state\nover two lines");
    ASSERT_EQ(engine.Signals.size(), 3u);
    const DbcSignal& rpm = engine.Signals[0];
    EXPECT_EQ(rpm.StartBit, 7);
    EXPECT_EQ(rpm.Length, 16);
    // The byte order is the digit after '@' as it stands: "7|16@0+" gives 0 and "16|8@1-" gives 1.
    // The sign after it decides Signed, '+' for unsigned and '-' for signed.
    EXPECT_EQ(rpm.ByteOrder, 0);
    EXPECT_FALSE(rpm.Signed);
    EXPECT_EQ(rpm.Maximum, 16000);
    EXPECT_EQ(rpm.Unit, "rpm");
    EXPECT_EQ(rpm.Details().Comment, "Crankshaft speed");
    const DbcSignal& coolant = engine.Signals[1];
    EXPECT_EQ(coolant.ByteOrder, 1);
    EXPECT_TRUE(coolant.Signed);
    EXPECT_EQ(coolant.Factor, 0.5);
    EXPECT_EQ(coolant.Offset, -40);
    EXPECT_EQ(coolant.Minimum, -40);
    // "Logger,ECU" is split at the comma and keeps its order, so index 1 is ECU.
    ASSERT_EQ(coolant.Receivers.size(), 2u);
    EXPECT_EQ(coolant.Receivers[1], "ECU");
    ASSERT_EQ(engine.Signals[2].Details().ValueTable.size(), 3u);
    EXPECT_EQ(engine.Signals[2].Details().ValueTable[2].second, "Second");

    const DbcMessage& hub = db.Messages[1];
    EXPECT_TRUE(IsDbcExtended(hub));
    // The file writes 2566869221, which is 0x98FF50E5. Bit 31 marks the identifier as extended,
    // and the raw identifier is what remains without it, 0x18FF50E5.
    EXPECT_EQ(DbcRawId(hub), 0x18FF50E5u);
    // No BA_ line gives this message a cycle time, so the default of 0 from BA_DEF_DEF_ is what is
    // read.
    EXPECT_EQ(DbcCycleTime(hub), 0);
    // 2048 is one past the highest 11-bit identifier, so the message counts as extended although
    // bit 31 is not set.
    const DbcReading unflagged = ReadDbcText("BO_ 2048 Wide: 8 X\n");
    ASSERT_TRUE(unflagged.Parsed()) << unflagged.Error;
    EXPECT_TRUE(IsDbcExtended(unflagged.Database.Messages[0]));
    ASSERT_EQ(hub.Signals.size(), 4u);
    EXPECT_TRUE(hub.Signals[0].Details().Multiplexor);
    // The mark "m0" gives 0 and "m1" gives 1. A signal without a mark has -1, which keeps it apart
    // from one that is sent for multiplexer value 0.
    EXPECT_EQ(hub.Signals[1].Details().MultiplexValue, 0);
    EXPECT_EQ(hub.Signals[2].Details().MultiplexValue, 1);
    EXPECT_EQ(hub.Signals[3].Details().MultiplexValue, -1);
    EXPECT_EQ(hub.Signals[3].Details().ValueType, 1);

    EXPECT_EQ(db.Nodes[0].Comment, "Engine controller");

    // Skipped, counted by keyword: the value table, the transmitters, the
    // network comment and the signal attribute with its definition.
    EXPECT_EQ(reading.Skipped.at("VAL_TABLE_"), 1);
    EXPECT_EQ(reading.Skipped.at("BO_TX_BU_"), 1);
    // Of the four CM_ statements only the one for the network is counted; those for the node, the
    // message and the signal are used.
    EXPECT_EQ(reading.Skipped.at("CM_"), 1);
    // The cycle time and the frame format of messages are used; GenSigStartValue, an attribute of
    // a signal, is the one skipped, and its definition is the one BA_DEF_ counted below.
    EXPECT_EQ(reading.Skipped.at("BA_"), 1);
    EXPECT_EQ(reading.Skipped.at("BA_DEF_"), 1);
    // Sections skipped on purpose are counted and nothing more. A note or a warning here would
    // mean that the reader stumbled over a well-formed file.
    EXPECT_TRUE(reading.Notes.empty());
    EXPECT_TRUE(reading.Warnings.empty());
}

// Round trip: a database built by hand is written to text and read back. A change to what the
// writer puts out has to stay readable here.
TEST(DbcReader, ReadsWhatTheWriterWrites)
{
    DbcDatabase written;
    written.Version = "100";
    written.Nodes.push_back({"Dash", {}});
    DbcMessage message;
    // Bit 31 marks the identifier as extended. It is part of Id both when writing and when
    // reading, so the whole value is compared below.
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
    // The largest value a 16-bit signal can carry here: 65535 * 0.1 - 5 = 6548.5.
    signal.Maximum = 6548.5;
    signal.Unit = "km/h";
    signal.Receivers = {"Vector__XXX"};
    // Copied into the message, as the message is copied into the database further down; each has
    // to be complete before it is added. The local message stays usable for the comparison at the
    // end.
    message.Signals.push_back(signal);
    message.Attributes.push_back({"GenMsgCycleTime", {DbcInteger, 100, {}}});
    written.Messages.push_back(message);
    // The definition goes with the attribute set above: it declares GenMsgCycleTime as a whole
    // number for messages.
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
    // Compared exactly and not within a tolerance: the text has to carry enough digits for 0.1 to
    // come back as the same double.
    EXPECT_EQ(read.Signals[0].Factor, 0.1);
    EXPECT_EQ(read.Signals[0].Offset, -5);
    EXPECT_EQ(read.Signals[0].Maximum, 6548.5);
    EXPECT_EQ(read.Signals[0].Unit, "km/h");
}

// A statement that cannot be read is skipped with its line and what it
// leaves out; the statements around it are read.
TEST(DbcReader, SkipsAStatementThatCannotBeReadNamingItsLine)
{
    const char* const good = "BO_ 1 A: 8 X\n SG_ Good : 0|8@1+ (1,0) [0|1] \"\" X\n";
    // Several cases sit one past a limit. Start bits end at 511, the last bit of 64 bytes.
    // 536870912 is 2^29, one more than 29 bits hold, and 2684354560 is the same number with bit 31
    // set. The attribute case has a definition with a single name, so index 4 points at nothing.
    const struct {
        const char* text;
        const char* warning;
        std::size_t signals;
    } cases[] = {
        {" SG_ S : 0|8@1+ (1,0) [0|1", "Line 3: ']' expected, the end of the file found; signal S left out", 1},
        {" SG_ S : 0|0@1+ (1,0) [0|1] \"\" X\n", "Line 3: the signal length 0 is outside 1 to 64; signal S left out",
         1},
        {" SG_ S : 0|1600@1+ (1,0) [0|1] \"\" X\n",
         "Line 3: the signal length 1600 is outside 1 to 64; signal S left out", 1},
        {" SG_ S : 512|8@1+ (1,0) [0|1] \"\" X\n", "Line 3: the start bit 512 is outside 0 to 511; signal S left out",
         1},
        {" SG_ S : 0|8@2+ (1,0) [0|1] \"\" X\n", "Line 3: '2' is not a byte order (0 or 1); signal S left out", 1},
        {" SG_ S : 0|8@1+ (1,x) [0|1] \"\" X\n", "Line 3: the offset expected, 'x' found; signal S left out", 1},
        {" SG_ S m1x : 0|8@1+ (1,0) [0|1] \"\" X\n", "Line 3: 'm1x' is not a multiplexer mark; signal S left out", 1},
        {"BO_ 2 B: 65 X\n SG_ T : 0|8@1+ (1,0) [0|1] \"\" X\n",
         "Line 3: the message length 65 is outside 0 to 64; message B left out, with its signals T", 1},
        {"BO_ 536870912 B: 8 X\n SG_ T : 0|8@1+ (1,0) [0|1] \"\" X\n",
         "Line 3: message identifier 536870912 is not a CAN identifier; message B left out, with its signals T", 1},
        {"BO_ 2684354560 B: 8 X\n",
         "Line 3: message identifier 2684354560 is not a CAN identifier; message B left out", 1},
        {"BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\";\nBA_ \"VFrameFormat\" BO_ 1 4;\n",
         "Line 4: attribute VFrameFormat has no value 4; statement skipped", 1},
        {"BA_DE \"GenMsgCycleTime\" INT 0 1000;\n", "Line 3: 'BA_DE' is not a DBC keyword; read past to the next statement",
         1},
        {"12 BO_\n", "Line 3: '12' where a section keyword was expected; statement skipped", 1},
        {"VAL_ 1 Good 18446744073709551616 \"Over\" ;\n",
         "Line 3: the table value 18446744073709551616 is outside the 64-bit raw values; statement skipped", 1},
        {" SG_ S\x01 : 0|8@1+ (1,0) [0|1] \"\" X\n", "Line 3: ':' expected, '\\x01' found; signal S left out", 1},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(good) + c.text;
        const DbcReading reading = ReadDbcText(text);
        ASSERT_TRUE(reading.Parsed()) << c.text << reading.Error;
        // Exactly one warning: a fault must not set off further ones in the lines after it, such
        // as for the signals of a message that was refused.
        ASSERT_EQ(reading.Warnings.size(), 1u) << c.text;
        EXPECT_EQ(reading.Warnings[0], c.warning) << c.text;
        ASSERT_FALSE(reading.Database.Messages.empty()) << c.text;
        EXPECT_EQ(reading.Database.Messages[0].Signals.size(), c.signals) << c.text;
        // The signal before the fault is untouched, and none of the faulty ones was added half
        // read.
        EXPECT_EQ(reading.Database.Messages[0].Signals[0].Name, "Good") << c.text;
    }
}

// Without a message read, a fault refuses the whole file for its first
// fault; a file without faults and without messages is read, empty.
TEST(DbcReader, AFileWithNoReadableMessageIsRefused)
{
    // The expected errors are shorter than the warnings for the same faults: they end without
    // telling what was left out, as the whole file is refused.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"BO_ 1 A: 65 X\n", "Line 1: the message length 65 is outside 0 to 64"},
        {"\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X", "Line 2: signal S comes before any message"},
        {"BO_ 1\0A: 8 X\n", "Line 1: the message name expected, '\\x00' found"},
    };
    for (const auto& c : cases) {
        // A plain length would stop at the zero byte inside the third text. That byte is at index
        // 5, so 5 characters are counted before it and 8 added for the byte itself and "A: 8 X\n",
        // 13 in all. The other texts have a blank at index 5 and need no addition.
        const DbcReading reading = ReadDbcText(std::string(c.text, std::char_traits<char>::length(c.text) + (c.text[5] == '\0' ? 8 : 0)));
        EXPECT_EQ(reading.Error, c.error) << c.text;
        EXPECT_FALSE(reading.Parsed());
        EXPECT_TRUE(reading.Database.Messages.empty()) << c.text;
        // A refused file tells its first fault in Error alone, so the same fault is not reported
        // twice.
        EXPECT_TRUE(reading.Warnings.empty()) << c.text;
    }
    // Having no messages is not a fault in itself. Only together with something that could not be
    // read does it make Parsed() false.
    const DbcReading empty = ReadDbcText("VERSION \"\"\nBU_: A\n");
    EXPECT_TRUE(empty.Parsed()) << empty.Error;
    EXPECT_TRUE(empty.Database.Messages.empty());
    // The writer's symbol list, whose indented names are keywords, is read past.
    std::string written;
    const DbcDatabase nothing;
    WriteDbcFile(written, &nothing);
    // An empty database still has to come back as a file that is read without a warning, so the
    // text the writer puts around the messages is covered too.
    const DbcReading again = ReadDbcText(written);
    EXPECT_TRUE(again.Parsed()) << again.Error;
    EXPECT_TRUE(again.Warnings.empty());
}

// The symbol list's names are words alone on their lines, keywords or not;
// a line that holds more ends it, indented or not.
TEST(DbcReader, TheSymbolListEndsAtAStatementsLine)
{
    const DbcReading reading = ReadDbcText("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
                                           "NS_ :\n\tNS_DESC_ CM_\n\tOWN_SYMBOL_\nCM_ SG_ 1 S \"Speed\";\n"
                                           "  BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 100;\n"
                                           "BA_ \"GenMsgCycleTime\" BO_ 1 10;\n");
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    EXPECT_EQ(reading.Database.Messages[0].Signals.at(0).Details().Comment, "Speed");
    // Shows that the indented definition and the value after it were both read; had the list run
    // on over them, there would be no cycle time of 10.
    EXPECT_EQ(DbcCycleTime(reading.Database.Messages[0]), 10);
    EXPECT_TRUE(reading.Warnings.empty());
}

TEST(DbcReader, LeavesOutRepeatsAndSkipsUnreadSectionsWithCounts)
{
    const char* const text = "BO_ 16 A: 8 X\n"
                             " SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
                             " SG_ S : 8|8@1+ (1,0) [0|1] \"\" X\n"
                             "BO_ 16 B: 8 X\n"
                             " SG_ T : 0|8@1+ (1,0) [0|1] \"\" X\n"
                             "EV_ Engine: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 X;\n"
                             "SIG_GROUP_ 16 Group 1 :\n"
                             "  S ;\n";
    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    EXPECT_EQ(reading.Database.Messages[0].Signals.size(), 1u);
    ASSERT_EQ(reading.Notes.size(), 2u);
    EXPECT_EQ(reading.Notes[0], "Line 3: signal S appears twice in message A; left out");
    // Signal T goes with its message and is not moved to message A, which has the same identifier.
    // The note names it so that its loss can be seen.
    EXPECT_EQ(reading.Notes[1], "Line 4: message B repeats the identifier of message A; left out, with its signals T");
    EXPECT_EQ(reading.Skipped.at("EV_"), 1);
    // The section runs over two lines and still counts once: statements are counted, not lines.
    EXPECT_EQ(reading.Skipped.at("SIG_GROUP_"), 1);
    EXPECT_TRUE(reading.Warnings.empty());
}

// A repeat's note names the line of its keyword, with the lines of texts
// that run over several lines counted, and a name on a line of its own.
TEST(DbcReader, RepeatsAreNotedOnTheirKeywordsLine)
{
    const char* const text = "BO_ 32 C: 8 X\n"
                             " SG_ U : 0|8@1+ (1,0) [0|1] \"a\n"
                             "b\"\n"
                             " SG_\n"
                             "U : 8|8@1+ (1,0) [0|1] \"\"\n"
                             " SG_ V : 16|8@1+ (1,0) [0|1] \"\"\n"
                             " SG_ U : 24|8@1+ (1,0) [0|1] \"\"\n"
                             " SG_ V\xC2\xA0: 32|8@1+ (1,0) [0|1] \"\"\n";
    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    const std::vector<DbcSignal>& signals = reading.Database.Messages[0].Signals;
    ASSERT_EQ(signals.size(), 2u);
    // The line break inside the quotes is part of the unit.
    EXPECT_EQ(signals[0].Unit, "a\nb");
    EXPECT_EQ(signals[1].Name, "V");
    EXPECT_EQ(reading.Notes, (std::vector<std::string> {"Line 4: signal U appears twice in message C; left out",
                                                         "Line 7: signal U appears twice in message C; left out",
                                                         "Line 8: signal V appears twice in message C; left out"}));
}

// Statements after the signals find each by its name, whatever its bytes
// and however names share their beginnings.
TEST(DbcReader, FindsEverySignalByItsName)
{
    // Chosen to trip up a look-up by name: O, Oi, Oil and Oil_2 begin alike, two names start with
    // bytes above 0x7F, which compare as negative where char is signed, and the order is not
    // sorted.
    const std::vector<std::string> names = {"Oil", "\xc3\x96l", "O", "Oil_2", "Zed", "A", "\xc3\x96", "Oi"};
    std::string text = "BO_ 16 M: 8 X\n";
    for (const std::string& name : names)
        text += " SG_ " + name + " : 0|1@1+ (1,0) [0|1] \"\" X\n";
    text += " SG_ Oil : 1|1@1+ (1,0) [0|1] \"\" X\n";
    for (const std::string& name : names)
        text += "CM_ SG_ 16 " + name + " \"of " + name + "\";\n";
    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    const std::vector<DbcSignal>& signals = reading.Database.Messages.at(0).Signals;
    // The repeat is gone by the time the comments are matched, so each index below lines up with
    // the names again.
    ASSERT_EQ(signals.size(), names.size());
    for (std::size_t n = 0; n < names.size(); ++n) {
        EXPECT_EQ(signals[n].Name, names[n]);
        // Each comment carries the name it was written for, so one attached to the wrong signal
        // would show here.
        EXPECT_EQ(signals[n].Details().Comment, "of " + names[n]);
    }
    EXPECT_EQ(reading.Notes, (std::vector<std::string> {"Line 10: signal Oil appears twice in message M; left out"}));
}

// The texts read point into what the database keeps: its copies keep them
// once the reading is gone, and one assigned over gives its own up.
TEST(DbcReader, ADatabaseKeepsItsTextsWhenCopiedMovedOrAssigned)
{
    // The unit of Rpm holds an escaped quote. Its text differs from the bytes in the file, so it
    // cannot simply be a view of them; the rest of the texts stand in the file as they are read.
    const std::string text = "BU_: Ecu Logger\n"
                             "BO_ 16 Engine: 8 Ecu\n"
                             " SG_ Rpm : 0|8@1+ (1,0) [0|1] \"r\\\"pm\" Ecu, Logger\n"
                             " SG_ Oil : 8|8@1+ (1,0) [0|1] \"kPa\" Logger\n"
                             "CM_ SG_ 16 Rpm \"Crank speed\";\n"
                             "VAL_ 16 Oil 0 \"Low\" 1 \"Fine\" ;\n";
    // Used on each database in turn. An ASSERT in here leaves only this lambda, and the test goes
    // on with the next database.
    const auto check = [](const DbcDatabase& db) {
        ASSERT_EQ(db.Messages.size(), 1u);
        const DbcMessage& engine = db.Messages[0];
        EXPECT_EQ(engine.Name, "Engine");
        EXPECT_EQ(engine.Transmitter, "Ecu");
        ASSERT_EQ(engine.Signals.size(), 2u);
        const DbcSignal& rpm = engine.Signals[0];
        EXPECT_EQ(rpm.Name, "Rpm");
        EXPECT_EQ(rpm.Unit, "r\"pm");
        EXPECT_EQ(rpm.Receivers, (std::vector<std::string> {"Ecu", "Logger"}));
        EXPECT_EQ(rpm.Details().Comment, "Crank speed");
        const DbcSignal& oil = engine.Signals[1];
        EXPECT_EQ(oil.Receivers, (std::vector<std::string> {"Logger"}));
        ASSERT_EQ(oil.Details().ValueTable.size(), 2u);
        EXPECT_EQ(oil.Details().ValueTable[1].second, "Fine");
    };
    // Declared outside the block so that it outlives the reading it is copied from. A text that
    // still pointed into the reading would dangle by the time it is checked.
    DbcDatabase copied;
    {
        const DbcReading reading = ReadDbcText(text);
        ASSERT_TRUE(reading.Parsed()) << reading.Error;
        copied = reading.Database;
    }
    check(copied);
    // The moved-to database has to take over the storage along with the texts that point into it.
    // The source is not looked at again.
    const DbcDatabase moved(std::move(copied));
    check(moved);

    // Starts out with texts of its own, so that the next assignment has something to give up. Both
    // right-hand sides are members of temporaries and so can be moved from.
    DbcDatabase assigned = ReadDbcText("BO_ 17 Other: 8 X\n SG_ Gear : 0|8@1+ (1,0) [0|1] \"\" X\n").Database;
    assigned = ReadDbcText(text).Database;
    check(assigned);
    // Assigned from a const database, which forces a copy, over one that already holds equal
    // texts.
    assigned = moved;
    check(assigned);
}

// Texts the program sets are its own: a copy of a signal changes apart
// from it, its details too.
TEST(DbcReader, ASignalsCopyIsItsOwn)
{
    // Every kind of content is set before the copy and then changed in the copy: a text, a list
    // and the details, which are held apart from the signal.
    DbcSignal signal;
    signal.Name = "Speed";
    signal.Unit = "km/h";
    signal.Receivers = {"Dash", "Logger"};
    signal.EditDetails().Comment = "Wheel speed";
    signal.EditDetails().ValueTable.emplace_back(0, "Stopped");
    DbcSignal copy = signal;
    copy.Name = "Other";
    copy.Receivers = {"Ecu"};
    // Details shared between the two signals would show up here, as the edit would reach the
    // original as well.
    copy.EditDetails().Comment = "Changed";
    copy.EditDetails().ValueTable.clear();
    EXPECT_EQ(signal.Name, "Speed");
    EXPECT_EQ(signal.Unit, "km/h");
    // The unit was not touched after copying, so the copy must still have the one it was given.
    EXPECT_EQ(copy.Unit, "km/h");
    EXPECT_EQ(signal.Receivers, (std::vector<std::string> {"Dash", "Logger"}));
    EXPECT_EQ(signal.Details().Comment, "Wheel speed");
    ASSERT_EQ(signal.Details().ValueTable.size(), 1u);
    EXPECT_EQ(signal.Details().ValueTable[0].second, "Stopped");
    EXPECT_EQ(copy.Receivers[0], "Ecu");
    // A signal without details reads the defaults and holds no block.
    const DbcSignal plain;
    // Details() can be read without having been set. The default of -1 is the same value the
    // reader leaves on a signal without a multiplexer mark.
    EXPECT_EQ(plain.Details().MultiplexValue, -1);
    EXPECT_TRUE(plain.Details().Comment.empty());
}

// Returns a file of the test corpus byte for byte. The directory comes from KVR_DBC_FIXTURES,
// which the build has to define as a string. A missing file fails the test by name and gives an
// empty text, since a function that returns a value cannot use ASSERT.
std::string Fixture(const std::string& name)
{
    // Binary mode keeps carriage returns, UTF-16 and zero bytes as they are; a text-mode stream
    // may translate them on some platforms.
    std::ifstream in(std::string(KVR_DBC_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads a file that is expected to parse. A failure is recorded but the reading is still returned,
// so callers check sizes before they index into it.
DbcReading ReadFixture(const std::string& name)
{
    // The text is a temporary that is gone after this line. The reading therefore has to hold what
    // its names and comments point to.
    DbcReading reading = ReadDbcText(Fixture(name));
    EXPECT_TRUE(reading.Parsed()) << name << ": " << reading.Error;
    return reading;
}

// The names in file order, as plain strings, so that a whole message can be compared in one check
// and a failure prints both lists.
std::vector<std::string> SignalNames(const DbcMessage& message)
{
    std::vector<std::string> names;
    for (const DbcSignal& signal : message.Signals)
        names.push_back(signal.Name.Str());
    return names;
}

// One hand-written file a construct, read as the common CAN tools read it.
TEST(DbcReaderCorpus, EscapedQuotesAndTheWholeFdFrame)
{
    const DbcReading quotes = ReadFixture("escaped_quotes.dbc");
    ASSERT_EQ(quotes.Database.Messages.size(), 1u);
    const DbcMessage& door = quotes.Database.Messages[0];
    EXPECT_EQ(door.Comment, "State of the \"Operational\" doors");
    ASSERT_EQ(door.Signals.size(), 2u);
    EXPECT_EQ(door.Signals[0].Details().Comment, "Reads \"open\" when unlatched");
    ASSERT_EQ(door.Signals[0].Details().ValueTable.size(), 4u);
    // The quotes around Ajar belong to the text: escaped in the file, they come back without their
    // backslashes.
    EXPECT_EQ(door.Signals[0].Details().ValueTable[1].second, "\"Ajar\"");
    EXPECT_TRUE(quotes.Warnings.empty());

    const DbcReading fd = ReadFixture("fd_frame.dbc");
    ASSERT_EQ(fd.Database.Messages.size(), 1u);
    const DbcMessage& radar = fd.Database.Messages[0];
    EXPECT_EQ(radar.Length, 64);
    EXPECT_TRUE(IsDbcFd(radar));
    EXPECT_FALSE(IsDbcExtended(radar));
    ASSERT_EQ(radar.Signals.size(), 3u);
    EXPECT_EQ(radar.Signals[1].StartBit, 296);
    // 511 is the last bit of 64 bytes, 64 * 8 - 1, the highest start bit the reader accepts.
    EXPECT_EQ(radar.Signals[2].StartBit, 511);
    EXPECT_TRUE(fd.Warnings.empty());
}

TEST(DbcReaderCorpus, IndependentSignalsAndExtendedMultiplexing)
{
    const DbcReading independent = ReadFixture("independent_signals.dbc");
    ASSERT_EQ(independent.Database.Messages.size(), 1u);
    EXPECT_EQ(independent.Database.Messages[0].Name, "Engine");
    // The pseudo message occurs twice and each occurrence gets its own note. These are notes and
    // not warnings, because nothing in the file is faulty.
    EXPECT_EQ(independent.Notes, (std::vector<std::string> {
                                     "Line 5: VECTOR__INDEPENDENT_SIG_MSG holds signals of no message; left out, "
                                     "with its signals Orphan",
                                     "Line 8: VECTOR__INDEPENDENT_SIG_MSG holds signals of no message; left out, "
                                     "with its signals Stray"}));
    EXPECT_TRUE(independent.Warnings.empty());
    // By its name alone, whatever its identifier.
    const DbcReading named = ReadDbcText("BO_ 4 VECTOR__INDEPENDENT_SIG_MSG: 0 X\nBO_ 5 A: 8 X\n");
    // The identifier 4 would be a valid one, yet the message is left out and only A remains.
    ASSERT_EQ(named.Database.Messages.size(), 1u);
    EXPECT_EQ(named.Database.Messages[0].Name, "A");

    const DbcReading mux = ReadFixture("extended_mux.dbc");
    ASSERT_EQ(mux.Database.Messages.size(), 1u);
    const std::vector<DbcSignal>& signals = mux.Database.Messages[0].Signals;
    ASSERT_EQ(signals.size(), 4u);
    // This signal is both: it is switched by Service for value 1 and selects among other signals
    // itself. Marking it as a multiplexor must not wipe out its own value.
    EXPECT_TRUE(signals[1].Details().Multiplexor);
    EXPECT_EQ(signals[1].Details().MultiplexValue, 1);
    EXPECT_EQ(signals[1].Details().MultiplexerName, "Service");
    EXPECT_EQ(signals[1].Details().MultiplexRanges, (std::vector<std::pair<std::uint64_t, std::uint64_t>> {{1, 1}}));
    EXPECT_EQ(signals[2].Details().MultiplexerName, "Subfunction");
    // Ranges include both ends, so a single value is a range whose ends are equal. This signal is
    // sent for Subfunction 2 and for 4 to 7.
    EXPECT_EQ(signals[2].Details().MultiplexRanges, (std::vector<std::pair<std::uint64_t, std::uint64_t>> {{2, 2}, {4, 7}}));
    EXPECT_TRUE(signals[3].Details().MultiplexRanges.empty());
    EXPECT_TRUE(mux.Warnings.empty());
    // The extended multiplexing statements are put to use, so the keyword must not turn up among
    // the skipped ones. count() is used as at() would throw for a missing keyword.
    EXPECT_EQ(mux.Skipped.count("SG_MUL_VAL_"), 0u);
}

TEST(DbcReaderCorpus, DefaultsLongNamesAndTheWhole64BitRange)
{
    const DbcReading defaults = ReadFixture("attribute_defaults.dbc");
    ASSERT_EQ(defaults.Database.Messages.size(), 3u);
    EXPECT_EQ(DbcCycleTime(defaults.Database.Messages[0]), 100) << "the default";
    EXPECT_EQ(DbcCycleTime(defaults.Database.Messages[1]), 1000) << "its own value";
    EXPECT_EQ(DbcCycleTime(defaults.Database.Messages[2]), 100);
    // Only the third message is extended; a default frame format in the file does not change the
    // first one.
    EXPECT_FALSE(IsDbcExtended(defaults.Database.Messages[0]));
    EXPECT_TRUE(IsDbcExtended(defaults.Database.Messages[2]));

    const DbcReading names = ReadFixture("long_names.dbc");
    ASSERT_EQ(names.Database.Messages.size(), 1u);
    const DbcMessage& engine = names.Database.Messages[0];
    EXPECT_EQ(engine.Name, "Engine_Temperatures_And_Pressures_Of_The_Cooling_Circuit");
    EXPECT_EQ(engine.Transmitter, "Powertrain_Control_Module_Of_The_Engine");
    // A node's long name replaces the short one in each place that refers to the node: here in the
    // list of nodes, as the transmitter above and among the receivers below.
    EXPECT_EQ(names.Database.Nodes[0].Name, "Powertrain_Control_Module_Of_The_Engine");
    ASSERT_EQ(engine.Signals.size(), 2u);
    EXPECT_EQ(engine.Signals[0].Name, "Coolant_Temperature_At_Radiator_Outlet_Hose");
    EXPECT_EQ(engine.Signals[1].Name, "Short");
    EXPECT_EQ(engine.Signals[1].Receivers, std::vector<std::string> {"Powertrain_Control_Module_Of_The_Engine"});

    // A long name that would not read back as one name (two words, a
    // keyword), or that another signal of the message has, is not taken.
    const DbcReading odd = ReadDbcText("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
                                       " SG_ T : 8|8@1+ (1,0) [0|1] \"\" X\n"
                                       " SG_ U : 16|8@1+ (1,0) [0|1] \"\" X\n"
                                       "BA_DEF_ SG_ \"SystemSignalLongSymbol\" STRING;\n"
                                       "BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"Two words\";\n"
                                       "BA_ \"SystemSignalLongSymbol\" SG_ 1 T \"S\";\n"
                                       "BA_ \"SystemSignalLongSymbol\" SG_ 1 U \"VAL_\";\n");
    ASSERT_EQ(odd.Database.Messages.size(), 1u);
    // "Two words" is refused for S, so S keeps its name, and for that reason T cannot become "S"
    // either. "VAL_" would be read as a keyword. All three signals end up as they were.
    EXPECT_EQ(SignalNames(odd.Database.Messages[0]), (std::vector<std::string> {"S", "T", "U"}));

    const DbcReading tables = ReadFixture("value_tables_64bit.dbc");
    ASSERT_EQ(tables.Database.Messages.size(), 1u);
    const std::vector<DbcSignal>& counters = tables.Database.Messages[0].Signals;
    ASSERT_EQ(counters.size(), 2u);
    ASSERT_EQ(counters[0].Details().ValueTable.size(), 3u);
    // Values are held as 64 unsigned bits. The two entries differ by one at the very top of the
    // range, where a double would round both to the same number.
    EXPECT_EQ(counters[0].Details().ValueTable[0].first, UINT64_MAX);
    EXPECT_EQ(counters[0].Details().ValueTable[1].first, UINT64_MAX - 1);
    ASSERT_EQ(counters[1].Details().ValueTable.size(), 3u);
    // The table keeps the bit pattern of a signed value, and the cast gives the signed reading
    // back. The three entries are the lowest and the highest signed value and -1.
    EXPECT_EQ(static_cast<std::int64_t>(counters[1].Details().ValueTable[0].first), INT64_MIN);
    EXPECT_EQ(static_cast<std::int64_t>(counters[1].Details().ValueTable[1].first), INT64_MAX);
    EXPECT_EQ(static_cast<std::int64_t>(counters[1].Details().ValueTable[2].first), -1);
}

// Every encoding the CAN tools write reads to the same UTF-8 names.
TEST(DbcReaderCorpus, EncodingsReadToTheSameTexts)
{
    // The byte order mark is there in some files and missing in others, so the UTF-16 ones without
    // it have to be recognised by their content.
    for (const char* name : {"utf8.dbc", "utf8_bom.dbc", "utf16le_bom.dbc", "utf16be_bom.dbc", "utf16le_no_bom.dbc",
                             "utf16be_no_bom.dbc", "cp1252.dbc"}) {
        SCOPED_TRACE(name);
        const DbcReading reading = ReadFixture(name);
        ASSERT_EQ(reading.Database.Messages.size(), 1u);
        const DbcMessage& message = reading.Database.Messages[0];
        EXPECT_EQ(message.Name, "K\xc3\xbchlung");
        ASSERT_EQ(message.Signals.size(), 1u);
        EXPECT_EQ(message.Signals[0].Name, "\xc3\x96ltemperatur");
        // The literal is split because a hex escape takes in as many hex digits as follow, and the
        // C would be read as one of them.
        EXPECT_EQ(message.Signals[0].Unit, "\xc2\xb0" "C");
        EXPECT_TRUE(reading.Warnings.empty());
    }
    // Windows-1252's own letters above 0x7F.
    const DbcReading cp1252 = ReadFixture("cp1252.dbc");
    // The expected text holds a euro sign and an en dash. Windows-1252 has them at 0x80 and 0x96,
    // where Latin-1 has control codes, so reading the file as Latin-1 would fail here.
    EXPECT_EQ(cp1252.Database.Messages[0].Signals[0].Details().Comment, "Temperatur \xe2\x82\xac \xe2\x80\x93 Sensor");
}

TEST(DbcReaderCorpus, BadStatementsLeaveTheRestAndControlBytesAreShown)
{
    // The faulty statements stand between good ones. Both messages and the good signals on either
    // side have to come through.
    const DbcReading bad = ReadFixture("bad_statements.dbc");
    ASSERT_EQ(bad.Database.Messages.size(), 2u);
    const DbcMessage& engine = bad.Database.Messages[0];
    ASSERT_EQ(engine.Signals.size(), 2u);
    EXPECT_EQ(engine.Signals[0].Name, "Rpm");
    EXPECT_EQ(engine.Signals[1].Name, "Oil");
    EXPECT_EQ(bad.Database.Messages[1].Name, "Chassis");
    EXPECT_EQ(bad.Database.Messages[1].Signals[0].Details().Comment, "Vehicle speed");
    // One warning for each fault, in file order. Signal Lost belongs to the refused message and is
    // named with it instead of being added to the message before.
    EXPECT_EQ(bad.Warnings,
              (std::vector<std::string> {
                  "Line 7: the signal length 1600 is outside 1 to 64; signal Huge left out",
                  "Line 8: 'm1x' is not a multiplexer mark; signal Gear left out",
                  "Line 11: message identifier 536870912 is not a CAN identifier; message TooLarge left out, with "
                  "its signals Lost",
                  "Line 14: 'B_' is not a DBC keyword; message Truncated left out"}));

    const DbcReading control = ReadFixture("control_bytes.dbc");
    ASSERT_EQ(control.Database.Messages.size(), 1u);
    EXPECT_EQ(control.Database.Messages[0].Signals.size(), 2u);
    ASSERT_EQ(control.Warnings.size(), 1u);
    // A control byte is shown as an escape in the warning, so that the message can be printed and
    // does not end at the zero.
    EXPECT_EQ(control.Warnings[0], "Line 7: ':' expected, '\\x00' found; signal Bad left out");

    // Goes around ReadFixture, which expects the file to parse; this one is meant to be refused.
    const DbcReading none = ReadDbcText(Fixture("no_readable_message.dbc"));
    EXPECT_EQ(none.Error, "Line 5: message identifier 536870912 is not a CAN identifier");
    EXPECT_TRUE(none.Database.Messages.empty());
}

// A line of signals that goes wrong costs no signal after it: each is read,
// or its line is told.
TEST(DbcReaderCorpus, RecoveryKeepsEveryGoodSignal)
{
    // Each file has one kind of trouble around its signal lines. An empty list of warnings means
    // that the layout is odd but has to be read without complaint.
    const struct {
        const char* file;
        std::vector<std::string> signals;
        std::vector<std::string> warnings;
    } cases[] = {
        {"receivers_next_line.dbc", {"Rpm", "Oil", "Fuel"}, {}},
        {"stray_word.dbc",
         {"Rpm", "Oil", "Water", "Fuel"},
         {"Line 7: 'Logger' is not a DBC keyword; read past to the next statement",
          "Line 9: 'junk' is not a DBC keyword; read past to the next statement"}},
        {"nbsp_before_sg.dbc", {"Rpm", "Oil", "Fuel"}, {}},
        {"two_signals_one_line.dbc", {"Rpm", "Oil", "Fuel"}, {}},
        {"unit_quote_open.dbc",
         {"Temp", "Oil", "Fuel"},
         {"Line 6: the quote that opens here is not closed; the text ends with its line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DbcReading reading = ReadFixture(c.file);
        ASSERT_FALSE(reading.Database.Messages.empty());
        EXPECT_EQ(SignalNames(reading.Database.Messages[0]), c.signals);
        // The whole list is compared, so an extra warning fails as much as a missing one.
        EXPECT_EQ(reading.Warnings, c.warnings);
        EXPECT_TRUE(reading.Notes.empty());
    }

    // The texts read live as long as the readings that hold them.
    const DbcReading nextLine = ReadFixture("receivers_next_line.dbc");
    const DbcMessage& next = nextLine.Database.Messages.at(0);
    // A receiver list that goes on over the end of the line belongs to the signal before it, for
    // the second signal as well as the first.
    EXPECT_EQ(next.Signals[0].Receivers, (std::vector<std::string> {"Logger", "Dash"}));
    EXPECT_EQ(next.Signals[1].Receivers, (std::vector<std::string> {"Logger", "Dash"}));
    // A stray word leaves the message open, and the next one is its own.
    const DbcReading stray = ReadFixture("stray_word.dbc");
    ASSERT_EQ(stray.Database.Messages.size(), 2u);
    EXPECT_EQ(SignalNames(stray.Database.Messages[1]), std::vector<std::string> {"Gear"});
    // The stray word Logger on a line of its own is told as a stray word and does not become a
    // receiver: the signal has only Ecu.
    EXPECT_EQ(stray.Database.Messages[0].Signals[0].Receivers, std::vector<std::string> {"Ecu"});
    // Names end at a non-breaking space, as at a blank.
    const DbcReading nbspFile = ReadFixture("nbsp_before_sg.dbc");
    const DbcMessage& nbsp = nbspFile.Database.Messages.at(0);
    // Three bytes are just "Oil". The non-breaking space after it takes two bytes in UTF-8, and
    // they would make the length 5 if they were read as part of the name.
    EXPECT_EQ(nbsp.Signals[1].Name.size(), 3u);
    EXPECT_EQ(nbsp.Signals[1].StartBit, 23);
    EXPECT_EQ(nbsp.Signals[2].Receivers, std::vector<std::string> {"Logger"});
    const DbcReading shared = ReadFixture("two_signals_one_line.dbc");
    const DbcMessage& engine = shared.Database.Messages.at(0);
    EXPECT_EQ(engine.Transmitter, "Ecu");
    EXPECT_EQ(engine.Signals[0].Receivers, std::vector<std::string> {"Logger"});
    // Two signals share a line, so the receivers of one have to stop where the next SG_ begins and
    // must not take in the keyword.
    EXPECT_EQ(engine.Signals[1].Receivers, (std::vector<std::string> {"Logger", "Dash"}));
    EXPECT_EQ(engine.Signals[0].Details().Comment, "Crankshaft speed");
    EXPECT_EQ(engine.Signals[1].Details().Comment, "Oil pressure");
    // The open quote ends with its line; the quotes after it pair as written.
    const DbcReading openFile = ReadFixture("unit_quote_open.dbc");
    const DbcMessage& open = openFile.Database.Messages.at(0);
    // The unit that was left open runs to the end of its line and takes in the receiver standing
    // there. The damage ends with that line, as the intact unit of the next signal shows.
    EXPECT_EQ(open.Signals[0].Unit, "degC Logger");
    EXPECT_EQ(open.Signals[1].Unit, "kPa");
    EXPECT_EQ(open.Signals[1].Receivers, std::vector<std::string> {"Logger"});
    EXPECT_EQ(open.Signals[1].Details().Comment, "Oil pressure");
    // A comment that is properly closed keeps its line break even in a file where another quote
    // was cut at the end of its line.
    EXPECT_EQ(open.Comment, "Engine state\nover two lines");
    // A Windows-1252 non-breaking space is one too.
    const DbcReading cp1252 = ReadDbcText("BO_ 1 A: 8 X\n\xA0SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n");
    ASSERT_EQ(cp1252.Database.Messages.size(), 1u);
    EXPECT_EQ(SignalNames(cp1252.Database.Messages[0]), std::vector<std::string> {"S"});
}

// Signals whose message is not read are named where it is told.
TEST(DbcReaderCorpus, SignalsOfNoMessageReadAreNamed)
{
    const DbcReading reading = ReadFixture("signals_outside_message.dbc");
    ASSERT_EQ(reading.Database.Messages.size(), 2u);
    EXPECT_EQ(SignalNames(reading.Database.Messages[0]), std::vector<std::string> {"Rpm"});
    EXPECT_EQ(SignalNames(reading.Database.Messages[1]), std::vector<std::string> {"Gear"});
    // Signals without a message are gathered into one warning at the first of them, and those of a
    // misspelt message are named with that message. Neither group slips into the message read
    // before.
    EXPECT_EQ(reading.Warnings,
              (std::vector<std::string> {"Line 8: SG_ outside any message; signals left out: Late, Later",
                                         "Line 11: 'B_' is not a DBC keyword; message Misspelt left out, with its "
                                         "signals Lost, AlsoLost"}));
}

// A text runs to its closing quote, over lines whatever they start with.
// In a file with a stray quote (one left open at its end, or a text that
// would take in a message's or a signal's line), a quote left open ends
// with its line when no quote follows, or when the next would close past a
// line that starts a statement.
TEST(DbcReader, ATextRunsToItsClosingQuote)
{
    const struct {
        const char* text;
        const char* comment;
        std::vector<std::string> warnings;
    } cases[] = {
        {"CM_ BO_ 1 \"Two\r\nlines\";\n", "Two\r\nlines", {}},
        {"CM_ BO_ 1 \"Sent while\nBO_ 2 is not;\nVAL_ tables as below\";\nBA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 9;\n"
         "BA_ \"GenMsgCycleTime\" BO_ 1 10;\n",
         "Sent while\nBO_ 2 is not;\nVAL_ tables as below", {}},
        {"CM_ BO_ 1 \"Held \\\"open\\\"\r\nBA_ \"GenMsgCycleTime\" BO_ 1 10;\n", "Held \"open\"",
         {"Line 2: the quote that opens here is not closed; the text ends with its line",
          "Line 2: ';' expected, the line ends; statement skipped"}},
        // Quotes that pair only by taking in a signal's line are stray:
        // the signal is read.
        {"CM_ BO_ 1 \"Open\n SG_ S : 0|8@1+ (1,0) [0|1] \"kPa\" X\nCM_ SG_ 1 S \"Shut;\n", "Open",
         {"Line 2: the quote that opens here is not closed; the text ends with its line",
          "Line 2: ';' expected, the line ends; statement skipped",
          "Line 4: the quote that opens here is not closed; the text ends with its line",
          "Line 4: the file ends inside this statement; read as far as it goes"}},
        {"CM_ BO_ 1 \"Last", "Last",
         {"Line 2: the quote that opens here is not closed; the text ends with its line",
          "Line 2: the file ends inside this statement; read as far as it goes"}},
    };
    for (const auto& c : cases) {
        const DbcReading reading = ReadDbcText(std::string("BO_ 1 A: 8 X\n") + c.text);
        ASSERT_TRUE(reading.Parsed()) << c.text << reading.Error;
        ASSERT_EQ(reading.Database.Messages.size(), 1u) << c.text;
        EXPECT_EQ(reading.Warnings, c.warnings) << c.text;
        // A closed text keeps its "\r\n" as written, while a text cut at the end of its line loses
        // the "\r" with the line end, as "Held" shows.
        EXPECT_EQ(reading.Database.Messages[0].Comment, c.comment) << c.text;
    }
    // Reads the second case again to see that the statements after the long comment were not
    // swallowed: the cycle time on the last line is found.
    const DbcReading cycle = ReadDbcText(std::string("BO_ 1 A: 8 X\n") + cases[1].text);
    EXPECT_EQ(DbcCycleTime(cycle.Database.Messages.at(0)), 10);
    // A stray quote's text that takes in a signal on its line names it.
    const DbcReading held = ReadDbcText("BO_ 1 A: 8 X SG_ S : 0|8@1+ (1,0) [0|1] \"rpm X SG_ T : 8|8@1+ (1,0) [0|1] "
                                        "\"kPa\" X\n SG_ U : 16|8@1+ (1,0) [0|1] \"\" X\n");
    // The first line has three quotes. The one before rpm closes only at the one before kPa, so
    // the unit takes in the whole of signal T. The third quote opens a text " X" that ends with
    // the line, and U on the next line is read normally.
    ASSERT_EQ(held.Database.Messages.size(), 1u);
    EXPECT_EQ(SignalNames(held.Database.Messages[0]), (std::vector<std::string> {"S", "U"}));
    EXPECT_EQ(held.Warnings, (std::vector<std::string> {
                                 "Line 1: the text that opens here takes in signal T; left out",
                                 "Line 1: ' X' where a section keyword was expected; statement skipped",
                                 "Line 1: the quote that opens here is not closed; the text ends with its line"}));
    const DbcReading stray = ReadDbcText(std::string("BO_ 1 A: 8 X\n") + cases[3].text);
    ASSERT_EQ(SignalNames(stray.Database.Messages.at(0)), std::vector<std::string> {"S"});
    EXPECT_EQ(stray.Database.Messages[0].Signals[0].Unit, "kPa");
    // The comment has no closing quote and so takes in the ';' as well. That is why the same line
    // is also told as a statement the file ends inside of.
    EXPECT_EQ(stray.Database.Messages[0].Signals[0].Details().Comment, "Shut;");
    // The text of a statement not read ends with its line too, and the
    // message after it is read.
    const DbcReading version = ReadDbcText("VERSION \"1\nBO_ 1 A: 8 X\n");
    // The open quote is on the very first line. If it ran on, it would take in the only message.
    ASSERT_TRUE(version.Parsed()) << version.Error;
    EXPECT_EQ(version.Database.Version, "1");
    EXPECT_EQ(version.Database.Messages.size(), 1u);
    EXPECT_EQ(version.Warnings, std::vector<std::string> {
                                    "Line 1: the quote that opens here is not closed; the text ends with its line"});
}

// A statement that meets the end of the file before its end is told.
TEST(DbcReader, AFileCutInsideAStatementIsTold)
{
    const DbcReading cut = ReadFixture("cut_inside_statement.dbc");
    ASSERT_EQ(cut.Database.Messages.size(), 1u);
    // The statement that the file breaks off in has its value already, and what was read up to
    // there counts.
    EXPECT_EQ(DbcCycleTime(cut.Database.Messages[0]), 10);
    EXPECT_EQ(cut.Warnings,
              std::vector<std::string> {"Line 9: the file ends inside this statement; read as far as it goes"});

    const char* const message = "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n";
    // A statement that is used is kept as far as it was read, a section that is passed over is
    // told as skipped. The comma at the end of the third text promises another receiver, which is
    // what makes that signal incomplete.
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"VAL_ 1 S 0 \"Off\" 1 \"On\"", "Line 3: the file ends inside this statement; read as far as it goes"},
        {"BO_TX_BU_ 1 : X", "Line 3: the file ends inside this statement; statement skipped"},
        {" SG_ T : 8|8@1+ (1,0) [0|1] \"\" X,", "Line 3: the file ends inside this statement; read as far as it goes"},
    };
    for (const auto& c : cases) {
        const DbcReading reading = ReadDbcText(std::string(message) + c.text);
        ASSERT_TRUE(reading.Parsed()) << c.text << reading.Error;
        EXPECT_EQ(reading.Warnings, std::vector<std::string> {c.warning}) << c.text;
    }
    // Ended with its ';', or a signal line without one: nothing to tell.
    for (const char* whole : {"VAL_ 1 S 0 \"Off\" 1 \"On\";", " SG_ T : 8|8@1+ (1,0) [0|1] \"\" X"}) {
        const DbcReading reading = ReadDbcText(std::string(message) + whole);
        // Signal lines have no end mark of their own, so the end of the file is a valid end for
        // one after its receivers.
        EXPECT_TRUE(reading.Warnings.empty()) << whole;
    }
}

// A statement keyword where an operand is expected, or a next line that
// does not go on with one, ends the statement broken there, told by the
// statement's line, and the reader goes on at the keyword: the message or
// signal it starts is read as itself, and a message among whose signals
// the broken line stands keeps those after it.
TEST(DbcReaderCorpus, AKeywordWhereAnOperandIsExpectedEndsTheStatement)
{
    // What a file should hold: for each message its identifier and its signal names in order.
    // Comparing both catches a signal that has moved to a neighbouring message.
    struct Message {
        std::uint32_t id;
        std::vector<std::string> signals;
    };
    const struct {
        const char* file;
        std::vector<Message> messages;
        std::vector<std::string> warnings;
    } files[] = {
        {"lone_sg_before_message.dbc",
         {{256, {"Rpm", "Oil"}}, {257, {"Gear", "Clutch"}}},
         {"Line 8: the signal name expected, the line ends; statement skipped"}},
        {"lone_sg_between_signals.dbc",
         {{256, {"Rpm", "Oil", "Fuel"}}},
         {"Line 7: the signal name expected, the line ends; statement skipped"}},
        {"lone_cm_between_signals.dbc",
         {{256, {"Rpm", "Oil", "Fuel"}}, {257, {"Gear"}}},
         {"Line 7: the comment expected, the line ends; statement skipped"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const DbcReading reading = ReadFixture(f.file);
        // Checked before the loop below, which takes its bound from the expected list and would
        // index past a shorter one.
        ASSERT_EQ(reading.Database.Messages.size(), f.messages.size());
        for (std::size_t m = 0; m < f.messages.size(); ++m) {
            EXPECT_EQ(reading.Database.Messages[m].Id, f.messages[m].id);
            EXPECT_EQ(SignalNames(reading.Database.Messages[m]), f.messages[m].signals);
        }
        EXPECT_EQ(reading.Warnings, f.warnings);
        EXPECT_TRUE(reading.Notes.empty());
    }
    // The comments after them find their signals under their own identifiers.
    EXPECT_EQ(ReadFixture("lone_sg_before_message.dbc").Database.Messages.at(1).Signals.at(0).Details().Comment,
              "Gear engaged");
    EXPECT_EQ(ReadFixture("lone_sg_between_signals.dbc").Database.Messages.at(0).Signals.at(1).Details().Comment,
              "Oil pressure");
    EXPECT_EQ(ReadFixture("lone_cm_between_signals.dbc").Database.Messages.at(0).Signals.at(2).Details().Comment,
              "Fuel level");

    // Every statement's keyword alone, or its line cut short, between two
    // signals of a message.
    const std::string head = "BO_ 1 A: 8 X\n SG_ Rpm : 0|8@1+ (1,0) [0|1] \"\" X\n";
    // Goes after the broken line. Oil still belongs to message 1 and Gear to message 2, so both
    // the rest of the open message and the start of the next are watched.
    const std::string tail = " SG_ Oil : 8|8@1+ (1,0) [0|1] \"\" X\nBO_ 2 B: 8 X\n SG_ Gear : 0|8@1+ (1,0) [0|1] \"\" X\n";
    const std::vector<std::string> both = {"Rpm", "Oil"};
    // A broken BO_ line still ends the message before it, so Oil has nowhere to go and is named;
    // the other keywords leave message 1 open. In the line with SG_ twice the second keyword
    // starts a signal of its own, and the Oil after it becomes the repeat.
    const struct {
        const char* line;
        const char* warning;
        std::vector<std::string> signals;
    } lines[] = {
        {" SG_", "Line 3: the signal name expected, the line ends; statement skipped", both},
        {" SG_ Half : 16|8@1+ (1", "Line 3: ',' expected, the line ends; signal Half left out", both},
        {" SG_ Half", "Line 3: ':' expected, the line ends; signal Half left out", both},
        {" SG_ SG_ Oil : 8|8@1+ (1,0) [0|1] \"\" X", "Line 3: the signal name expected, 'SG_' found; statement skipped",
         both},
        {"BO_",
         "Line 3: the message identifier expected, the line ends; the message left out, with its signals Oil",
         {"Rpm"}},
        {"BO_ 3 Half", "Line 3: ':' expected, the line ends; message Half left out, with its signals Oil", {"Rpm"}},
        {"CM_", "Line 3: the comment expected, the line ends; statement skipped", both},
        {"CM_ SG_ 1", "Line 3: the signal name expected, the line ends; statement skipped", both},
        {"BA_", "Line 3: the attribute name expected, the line ends; statement skipped", both},
        {"BA_ \"GenMsgCycleTime\" BO_", "Line 3: ';' expected, the line ends; statement skipped", both},
        {"BA_DEF_", "Line 3: the attribute name expected, the line ends; statement skipped", both},
        {"BA_DEF_DEF_", "Line 3: the attribute name expected, the line ends; statement skipped", both},
        {"VAL_", "Line 3: the message identifier expected, the line ends; statement skipped", both},
        {"VAL_ 1 Rpm 0 \"Off\"", "Line 3: ';' expected, the line ends; statement skipped", both},
        {"SIG_VALTYPE_", "Line 3: the message identifier expected, the line ends; statement skipped", both},
        {"SG_MUL_VAL_ 1", "Line 3: the signal name expected, the line ends; statement skipped", both},
        {"BU_", "Line 3: ':' expected, the line ends; statement skipped", both},
        {"VERSION", "Line 3: the version text expected, the line ends; statement skipped", both},
        {"NS_", "Line 3: ':' expected, the line ends; statement skipped", both},
        {"BS_", "Line 3: ':' expected, the line ends; statement skipped", both},
        {"BO_TX_BU_ 1 :", "Line 3: ';' expected, the line ends; statement skipped", both},
        {"VAL_TABLE_", "Line 3: ';' expected, the line ends; statement skipped", both},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        const DbcReading reading = ReadDbcText(head + l.line + "\n" + tail);
        ASSERT_EQ(reading.Database.Messages.size(), 2u);
        EXPECT_EQ(SignalNames(reading.Database.Messages[0]), l.signals);
        EXPECT_EQ(SignalNames(reading.Database.Messages[1]), std::vector<std::string> {"Gear"});
        // One fault, one warning. The repeat of Oil that the doubled SG_ brings about does not
        // appear here, as repeats are told in the notes.
        EXPECT_EQ(reading.Warnings, std::vector<std::string> {l.warning});
    }
    // Comments cut short between the signals find theirs, the message taken
    // up again after each.
    const DbcReading comments = ReadDbcText(head + "CM_ SG_ 1 Rpm \"Crank\"\n" + tail.substr(0, tail.find("BO_"))
                                            + "CM_ SG_ 1 Oil \"Pressure\"\n SG_ Fuel : 16|8@1+ (1,0) [0|1] \"\" X\n");
    ASSERT_EQ(comments.Database.Messages.size(), 1u);
    const std::vector<DbcSignal>& commented = comments.Database.Messages[0].Signals;
    // Fuel stands after two comment statements and is still added to message 1, without a BO_ line
    // of its own before it.
    EXPECT_EQ(SignalNames(comments.Database.Messages[0]), (std::vector<std::string> {"Rpm", "Oil", "Fuel"}));
    ASSERT_EQ(commented.size(), 3u);
    // The comment is applied although the warning says that the statement is skipped: only the
    // closing ';' is missing, and the text was complete before that.
    EXPECT_EQ(commented[0].Details().Comment, "Crank");
    EXPECT_EQ(commented[1].Details().Comment, "Pressure");
    EXPECT_EQ(comments.Warnings, (std::vector<std::string> {"Line 3: ';' expected, the line ends; statement skipped",
                                                            "Line 5: ';' expected, the line ends; statement skipped"}));
    // One before a message leaves the message its own.
    for (const char* line : {" SG_", "CM_", "BA_DEF_", "BA_ \"GenMsgCycleTime\"", "VAL_ 1 Rpm 0 \"Off\""}) {
        SCOPED_TRACE(line);
        const DbcReading reading = ReadDbcText(head + tail.substr(0, tail.find("BO_")) + line + "\n"
                                               + tail.substr(tail.find("BO_")));
        ASSERT_EQ(reading.Database.Messages.size(), 2u);
        EXPECT_EQ(SignalNames(reading.Database.Messages[0]), both);
        EXPECT_EQ(reading.Database.Messages[1].Id, 2u);
        EXPECT_EQ(SignalNames(reading.Database.Messages[1]), std::vector<std::string> {"Gear"});
        ASSERT_EQ(reading.Warnings.size(), 1u);
        EXPECT_EQ(reading.Warnings[0].rfind("Line 4: ", 0), 0u) << reading.Warnings[0];
    }
}

// A default frame format makes no identifier extended, and numbers read as
// the names of the usual enumeration.
TEST(DbcReaderCorpus, FrameFormatsTheIdentifiersAllow)
{
    // Two flags for each message, in file order. They are kept apart because the identifier
    // decides whether a message is extended, while the format attribute and the length decide FD.
    const struct {
        const char* file;
        std::vector<bool> extended;
        std::vector<bool> fd;
    } cases[] = {
        {"frame_format_default.dbc", {false, true, false}, {false, false, true}},
        {"frame_format_int.dbc", {false, false, true}, {false, true, true}},
        {"fd_frame.dbc", {false}, {true}},
        {"attribute_defaults.dbc", {false, false, true}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const DbcReading reading = ReadFixture(c.file);
        EXPECT_TRUE(reading.Warnings.empty());
        ASSERT_EQ(reading.Database.Messages.size(), c.extended.size());
        for (std::size_t m = 0; m < c.extended.size(); ++m) {
            const DbcMessage& message = reading.Database.Messages[m];
            EXPECT_EQ(IsDbcExtended(message), c.extended[m]) << message.Name;
            // The flag in the message and the answer of IsDbcFd have to agree, so that callers may
            // use either.
            EXPECT_EQ(message.Fd, c.fd[m]) << message.Name;
            EXPECT_EQ(IsDbcFd(message), c.fd[m]) << message.Name;
        }
    }
    // The message's own format by name, whatever the definition's type.
    const DbcReading numbers = ReadFixture("frame_format_int.dbc");
    ASSERT_NE(DbcFrameFormat(numbers.Database.Messages[2]), nullptr);
    // The file defines the attribute as a whole number, and the number is still turned into the
    // name the usual enumeration gives it. Code that compares formats can rely on names.
    EXPECT_EQ(*DbcFrameFormat(numbers.Database.Messages[2]), "ExtendedCAN_FD");
    EXPECT_EQ(DbcFrameFormat(numbers.Database.Messages[0]), nullptr);

    // An FD default makes every message without a format of its own FD,
    // whatever its identifier.
    const DbcReading fdDefault = ReadDbcText("BO_ 1 A: 8 X\nBO_ 2147483650 B: 8 X\nBO_ 3 C: 8 X\n"
                                             "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\","
                                             "\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
                                             "BA_DEF_DEF_ \"VFrameFormat\" \"ExtendedCAN_FD\";\n"
                                             "BA_ \"VFrameFormat\" BO_ 3 0;\n");
    ASSERT_EQ(fdDefault.Database.Messages.size(), 3u);
    EXPECT_TRUE(fdDefault.Database.Messages[0].Fd);
    // The default is called ExtendedCAN_FD, but only its FD half applies: identifier 1 stays
    // standard. 2147483650 is 2 with bit 31 set, and message B is extended for that reason.
    EXPECT_FALSE(IsDbcExtended(fdDefault.Database.Messages[0]));
    EXPECT_TRUE(fdDefault.Database.Messages[1].Fd);
    EXPECT_TRUE(IsDbcExtended(fdDefault.Database.Messages[1]));
    // Message 3 has its own value 0, the first name StandardCAN, and that wins over the default.
    EXPECT_FALSE(fdDefault.Database.Messages[2].Fd);
}

// A UTF-8 file with a few bytes that are not is read as UTF-8, the bytes
// told by their lines.
TEST(DbcReaderCorpus, AFewBytesThatAreNotUtf8AreToldByTheirLines)
{
    const DbcReading reading = ReadFixture("utf8_few_bad_bytes.dbc");
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    const DbcMessage& message = reading.Database.Messages[0];
    EXPECT_EQ(message.Name, "K\xc3\xbchlung");
    ASSERT_EQ(message.Signals.size(), 2u);
    EXPECT_EQ(message.Signals[0].Name, "\xc3\x96ltemperatur");
    EXPECT_EQ(message.Signals[1].Unit, "\xc2\xb0" "C");
    // The byte that is not UTF-8 becomes U+FFFD and the text around it is kept. It would be a
    // degree sign in Windows-1252, but the file as a whole is UTF-8.
    EXPECT_EQ(message.Signals[1].Details().Comment, "Bis 120 \xef\xbf\xbd" "C und mehr");
    EXPECT_EQ(reading.Warnings,
              std::vector<std::string> {"Line 10: byte 0xB0 is not UTF-8; read as \xef\xbf\xbd"});

    const DbcReading two = ReadDbcText("BO_ 1 \xc3\x84: 8 X\n SG_ \xc3\x96 : 0|8@1+ (1,0) [0|1] \"\xc2\xb0\" X\n"
                                       "CM_ BO_ 1 \"\xe4\xfc\";\n");
    ASSERT_EQ(two.Database.Messages.size(), 1u);
    // Two bytes, two replacement characters: each byte stands for itself and they are not merged
    // into one.
    EXPECT_EQ(two.Database.Messages[0].Comment, "\xef\xbf\xbd\xef\xbf\xbd");
    // Bytes on the same line share one warning, in the order they occur; bytes on different lines
    // get a warning each, as the next file shows.
    EXPECT_EQ(two.Warnings,
              std::vector<std::string> {"Line 3: bytes 0xE4, 0xFC are not UTF-8; read as \xef\xbf\xbd"});

    // As many stray bytes as UTF-8 sequences, or more: still UTF-8, its
    // degree signs kept and each stray byte told.
    const DbcReading many = ReadFixture("utf8_as_many_bad_bytes.dbc");
    ASSERT_EQ(many.Database.Messages.size(), 1u);
    const std::vector<DbcSignal>& temperatures = many.Database.Messages[0].Signals;
    ASSERT_EQ(temperatures.size(), 2u);
    EXPECT_EQ(temperatures[0].Unit, "\xc2\xb0" "C");
    EXPECT_EQ(temperatures[1].Unit, "\xc2\xb0" "C");
    EXPECT_EQ(temperatures[0].Details().Comment, "Bis 150 \xef\xbf\xbd" "C");
    EXPECT_EQ(many.Warnings, (std::vector<std::string> {"Line 9: byte 0xB0 is not UTF-8; read as \xef\xbf\xbd",
                                                        "Line 10: byte 0xB0 is not UTF-8; read as \xef\xbf\xbd"}));
    const DbcReading more = ReadDbcText("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\xc2\xb0" "C\" X\n"
                                        "CM_ SG_ 1 S \"\xb0\xe4\xfc\";\n");
    ASSERT_EQ(more.Database.Messages.size(), 1u);
    // One UTF-8 degree sign stands against three bytes that are not UTF-8. Going by the larger
    // number would pick Windows-1252 and turn this unit into two letters before the C.
    EXPECT_EQ(more.Database.Messages[0].Signals.at(0).Unit, "\xc2\xb0" "C");
    EXPECT_EQ(more.Warnings,
              std::vector<std::string> {"Line 3: bytes 0xB0, 0xE4, 0xFC are not UTF-8; read as \xef\xbf\xbd"});
}

TEST(DbcReaderCorpus, NodeListsOnSeveralLines)
{
    const DbcReading reading = ReadFixture("nodes_on_lines.dbc");
    std::vector<std::string> nodes;
    for (const DbcNode& node : reading.Database.Nodes)
        nodes.push_back(node.Name);
    // The order of the file is kept over the line breaks, and names at the start of a line are
    // neither taken for keywords nor dropped.
    EXPECT_EQ(nodes, (std::vector<std::string> {"Ecu", "Logger", "Dash", "Gateway", "Body", "Display"}));
    EXPECT_EQ(reading.Database.Nodes[2].Comment, "Driver display");
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    // The node list has to end somewhere: the message after it is read with its signal instead of
    // being taken for more nodes.
    EXPECT_EQ(reading.Database.Messages[0].Signals.size(), 1u);
    EXPECT_TRUE(reading.Warnings.empty());
}

// The words of a line: its names, and texts' quotes and the marks between
// as words of their own.
std::vector<std::string> Words(const std::string& line)
{
    // As an example, the line `"in" Dash;` gives five words: a quote, in, a quote, Dash and a
    // semicolon. Blanks and other marks separate words and are dropped.
    std::vector<std::string> found;
    std::string word;
    // Runs one step past the last byte. That step has no name byte and so puts the last word into
    // the list, which would otherwise be lost when a line ends in a name.
    for (std::size_t at = 0; at <= line.size(); ++at) {
        // A non-breaking space is the bytes C2 A0 in UTF-8. It is looked for before the test for
        // name bytes, so that a name ends there as it does for the reader.
        const bool nbsp = at + 1 < line.size() && line[at] == '\xC2' && line[at + 1] == '\xA0';
        const auto c = at < line.size() ? static_cast<unsigned char>(line[at]) : 0;
        if (!nbsp && IsDbcNameByte(c)) {
            word += static_cast<char>(c);
            continue;
        }
        if (!word.empty())
            found.push_back(word);
        word.clear();
        // The marks are kept because the caller has to tell a keyword that follows a closing quote
        // from one that opens a statement.
        if (c == '"' || c == ',' || c == ';')
            found.push_back(std::string(1, static_cast<char>(c)));
        // Steps over the second byte of the non-breaking space; the loop itself steps over the
        // first.
        at += nbsp ? 1 : 0;
    }
    return found;
}

// The words of the notes and warnings: where what was left out is named.
std::set<std::string> ToldWords(const DbcReading& reading)
{
    // A set, since the question is only whether a name is told at all and not how often.
    std::set<std::string> told;
    for (const std::vector<std::string>* lines : {&reading.Warnings, &reading.Notes})
        for (const std::string& line : *lines)
            for (const std::string& word : Words(line))
                told.insert(word);
    return told;
}

// Every signal line of every file is read or named where it is told: the
// names after "SG_" that opens a statement, against the signals read and
// the words of the notes and warnings.
TEST(DbcReaderCorpus, NoSignalIsLeftOutUnnamed)
{
    // All but the files in other encodings and the one whose signals take long names.
    const std::vector<std::string> files = {
        "attribute_defaults.dbc", "bad_statements.dbc", "control_bytes.dbc", "cut_inside_statement.dbc",
        "escaped_quotes.dbc", "extended_mux.dbc", "fd_frame.dbc", "frame_format_default.dbc", "frame_format_int.dbc",
        "independent_signals.dbc", "lone_cm_between_signals.dbc", "lone_sg_before_message.dbc",
        "lone_sg_between_signals.dbc", "nbsp_before_sg.dbc", "nodes_on_lines.dbc", "powertrain.dbc",
        "receivers_next_line.dbc", "signals_outside_message.dbc", "stray_word.dbc", "two_signals_one_line.dbc",
        "unit_quote_open.dbc", "utf8.dbc", "utf8_as_many_bad_bytes.dbc", "utf8_few_bad_bytes.dbc",
        "value_tables_64bit.dbc"};
    // Each file is looked at twice: as plain lines, split here without the reader's help, and as
    // the reader's result. A signal the reader overlooks entirely still shows up in the first.
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string text = Fixture(file);
        const DbcReading reading = ReadFixture(file);
        // A name is accounted for in one of two ways, told in a note or warning, or read into a
        // message. Both go into the same set.
        std::set<std::string> known = ToldWords(reading);
        for (const DbcMessage& message : reading.Database.Messages)
            for (const DbcSignal& signal : message.Signals)
                known.insert(signal.Name.Str());
        std::size_t signals = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> found = Words(line);
            // Stops one word early because a signal's name is the word after SG_. A lone SG_ at
            // the end of a line has no name to look for and is passed over.
            for (std::size_t n = 0; n + 1 < found.size(); ++n) {
                // Comments and attributes of signals name a signal, they are none.
                const bool named =
                    n > 0 && (found[n - 1] == "CM_" || found[n - 1] == "BA_DEF_" || found[n - 1] == "\"");
                if (found[n] != "SG_" || named)
                    continue;
                ++signals;
                // The failing name is printed, as the file alone would not tell which signal was
                // lost.
                EXPECT_EQ(known.count(found[n + 1]), 1u) << found[n + 1];
            }
        }
        // Without this the check would pass for a file in which no signal line was recognised at
        // all.
        EXPECT_GT(signals, 0u);
    }
}

// Lines of junk put into a file, each at every line after its symbol list:
// no message is lost, no signal is read into another message, each signal
// not read is named where it is told, and the junk's line is told unless
// it stands inside a text. The files: one as the CAN tools write it, and
// one with a stray word before a signal.
TEST(DbcReaderCorpus, JunkLinesMoveNoSignalAndLoseNoneUnnamed)
{
    // Bare keywords, statements cut short and a single quote. "BO_ 300 Half" and the two "SG_
    // Half" lines would add a message or a signal if they were read after all, and no such name or
    // identifier is in the files.
    const std::vector<std::string> junk = {
        "SG_", " SG_", "BO_", "CM_", "BA_", "BA_DEF_", "BA_DEF_DEF_", "VAL_", "SIG_VALTYPE_", "SG_MUL_VAL_",
        "BU_", "NS_", "BS_", "VERSION", "BO_TX_BU_", "VAL_TABLE_", "EV_", "SIG_GROUP_",
        " SG_ Half : 7|8@0+ (1", " SG_ Half", "BO_ 300 Half", "CM_ SG_ 256", "CM_ BO_ 256 \"Half",
        "BA_ \"GenMsgCycleTime\" BO_", "BA_DEF_ SG_", "VAL_ 256 EngineSpeed 0 \"Off\"", "\""};
    // The number is how many distinct signal names the file holds. It is stated here so that a
    // file that is changed or badly read fails at once instead of weakening the checks below.
    for (const auto& [name, count] : {std::pair<const char*, std::size_t> {"powertrain.dbc", 9},
                                      std::pair<const char*, std::size_t> {"stray_word.dbc", 5}}) {
        SCOPED_TRACE(name);
        const DbcReading original = ReadFixture(name);
        std::set<std::uint32_t> ids;
        // Tells which message each signal belongs to. This works only as long as no name occurs in
        // two messages, as the later one would overwrite the earlier; the count checked below also
        // guards that.
        std::map<std::string, std::uint32_t> messageOf;
        for (const DbcMessage& message : original.Database.Messages) {
            ids.insert(message.Id);
            for (const DbcSignal& signal : message.Signals)
                messageOf[signal.Name.Str()] = message.Id;
        }
        ASSERT_EQ(messageOf.size(), count);
        std::vector<std::string> lines;
        std::istringstream in(Fixture(name));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const auto symbols = std::find(lines.begin(), lines.end(), "BS_:");
        // Junk is put in only after the "BS_:" line that follows the symbol list. Inside the list
        // a line of bare words is taken for more symbols and would rightly go untold. A file
        // without that line is tried from its start.
        const std::size_t first = symbols == lines.end() ? 0 : static_cast<std::size_t>(symbols - lines.begin()) + 1;
        for (const std::string& line : junk) {
            // The last round puts the junk after the final line, hence the "<=".
            for (std::size_t at = first; at <= lines.size(); ++at) {
                std::string text;
                std::size_t quotes = 0;
                // Builds the file anew with the junk in front of line n. The extra round at the
                // end is for junk that goes behind the last line, and has no line of its own to
                // add.
                for (std::size_t n = 0; n <= lines.size(); ++n) {
                    if (n == at)
                        text += line + "\n";
                    if (n < lines.size())
                        text += lines[n] + "\n";
                    // Counts the quotes in the lines before the junk. The index stays in range, as
                    // n is below at and at is at most the number of lines.
                    quotes += n < at ? std::count(lines[n].begin(), lines[n].end(), '"') : 0;
                }
                // With at lines before it, the junk stands on line at + 1, counted from 1 as the
                // reader does.
                SCOPED_TRACE("'" + line + "' on line " + std::to_string(at + 1));
                const DbcReading reading = ReadDbcText(text);
                ASSERT_TRUE(reading.Parsed()) << reading.Error;
                std::set<std::uint32_t> read;
                std::set<std::string> left;
                // Starts with every signal of the intact file. Those that are read are struck off,
                // and what remains has to be named.
                for (const auto& signal : messageOf)
                    left.insert(signal.first);
                for (const DbcMessage& message : reading.Database.Messages) {
                    read.insert(message.Id);
                    for (const DbcSignal& signal : message.Signals) {
                        const auto found = messageOf.find(signal.Name.Str());
                        // Also catches a signal made from the junk itself: "Half" is not in the
                        // map.
                        ASSERT_NE(found, messageOf.end()) << signal.Name;
                        EXPECT_EQ(found->second, message.Id) << signal.Name;
                        left.erase(signal.Name.Str());
                    }
                }
                // Same identifiers, none lost and none added. The signals may suffer from a junk
                // line, the messages may not.
                EXPECT_EQ(read, ids);
                const std::set<std::string> told = ToldWords(reading);
                for (const std::string& signal : left)
                    EXPECT_EQ(told.count(signal), 1u) << signal << " is left out unnamed";
                const std::string junkLine = "Line " + std::to_string(at + 1) + ": ";
                // An even number of quotes before the junk means that it stands outside a text,
                // where it has to be told. After an odd number it is part of a comment that runs
                // over lines, and the reader has no reason to mention it.
                if (quotes % 2 == 0) {
                    EXPECT_TRUE(std::any_of(reading.Warnings.begin(), reading.Warnings.end(),
                                            [&](const std::string& w) { return w.rfind(junkLine, 0) == 0; }))
                        << "its line untold";
                }
            }
        }
    }
}

TEST(DbcReader, ReadsLargeFilesAndStopsWhenCancelled)
{
    // Ten megabytes of messages: read whole, one message per identifier.
    std::string large;
    // A message with its eight signals takes roughly 320 bytes, so ten megabytes hold some 32000
    // of them. Each gets an identifier of its own with bit 31 set, which rules out repeats.
    for (int id = 0; large.size() < 10u * 1024 * 1024; ++id) {
        large += "BO_ " + std::to_string(0x80000000u + static_cast<unsigned>(id)) + " M" + std::to_string(id)
                 + ": 8 ECU\n";
        // Start bits 0, 8, up to 56 with 8 bits each fill the 8 bytes of the message exactly.
        for (int s = 0; s < 8; ++s)
            large += " SG_ S" + std::to_string(s) + " : " + std::to_string(s * 8) + "|8@1+ (1,0) [0|255] \"\" X\n";
    }
    DbcReadProgress progress;
    const DbcReading reading = ReadDbcText(large, &progress);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    EXPECT_GT(reading.Database.Messages.size(), 10000u);
    // The last message is complete, so the reader did not stop short of the end of the text.
    EXPECT_EQ(reading.Database.Messages.back().Signals.size(), 8u);
    // Progress is counted in bytes of the text and reaches the total, so a display based on it
    // ends at full.
    EXPECT_EQ(progress.Done.load(), large.size());
    EXPECT_EQ(progress.Total.load(), large.size());

    DbcReadProgress cancel;
    // Set before the reading starts, so the outcome does not depend on timing or on a second
    // thread.
    cancel.Cancel = true;
    const DbcReading cancelled = ReadDbcText(large, &cancel);
    EXPECT_TRUE(cancelled.Cancelled);
    // A cancelled reading does not count as parsed, and the flag tells it apart from a refused
    // file. Nothing read so far is handed out.
    EXPECT_FALSE(cancelled.Parsed());
    EXPECT_TRUE(cancelled.Database.Messages.empty());
}

} // namespace

namespace {

// Two inch marks typed in comments, the statements between them whole.
const char* const kInchMarks = "VERSION \"\"\n"
                               "BU_: ECU Dash\n"
                               "BO_ 256 Display: 8 ECU\n"
                               " SG_ Size : 0|8@1+ (1,0) [0|255] \"in\" Dash\n"
                               "BO_ 512 Wheel: 8 ECU\n"
                               " SG_ Speed : 0|16@1+ (0.1,0) [0|300] \"km/h\" Dash\n"
                               "CM_ BO_ 256 \"Diagonal of the 7\" screen\";\n"
                               "CM_ SG_ 256 Size \"Corner to corner\";\n"
                               "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\n"
                               "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\";\n"
                               "BA_ \"GenMsgCycleTime\" BO_ 512 100;\n"
                               "BA_ \"VFrameFormat\" BO_ 512 2;\n"
                               "CM_ BO_ 512 \"Rim of the 17\" wheel\";\n";

} // namespace

// The two comments with an inch mark have three quotes each, six together, so the count over the
// file comes out even. Plain pairing would close the first text at the 7 and then take what lies
// between the texts for text, and the statements up to the next inch mark would be lost.
TEST(DbcReaderQuotes, InchMarksInCommentsLeaveTheStatementsBetweenThemToBeRead)
{
    const DbcReading reading = ReadDbcText(kInchMarks);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    ASSERT_EQ(reading.Database.Messages.size(), 2u);
    const DbcMessage& display = reading.Database.Messages[0];
    const DbcMessage& wheel = reading.Database.Messages[1];
    EXPECT_EQ(display.Comment, "Diagonal of the 7\" screen");
    ASSERT_EQ(display.Signals.size(), 1u);
    EXPECT_EQ(display.Signals[0].Details().Comment, "Corner to corner");
    // The value 2 picks the third name of the enumeration, StandardCAN_FD. Definition and value
    // both stand between the two inch marks.
    EXPECT_TRUE(wheel.Fd);
    EXPECT_EQ(DbcCycleTime(wheel), 100);
    EXPECT_EQ(wheel.Comment, "Rim of the 17\" wheel");
    EXPECT_EQ(reading.Warnings,
              (std::vector<std::string> {
                  "Line 7: a quote inside the text that opens here does not close it; read as part of the text",
                  "Line 13: a quote inside the text that opens here does not close it; read as part of the text"}));

    // Inch marks on lines that follow each other.
    const DbcReading adjacent = ReadDbcText("BO_ 1 A: 8 X\nBO_ 2 B: 8 X\nCM_ BO_ 1 \"7\" screen\";\n"
                                            "CM_ BO_ 2 \"17\" wheel\";\n");
    // There is no statement between the two texts that could help to tell where the first one
    // ends, and both still come out whole.
    ASSERT_EQ(adjacent.Database.Messages.size(), 2u);
    EXPECT_EQ(adjacent.Database.Messages[0].Comment, "7\" screen");
    EXPECT_EQ(adjacent.Database.Messages[1].Comment, "17\" wheel");
    EXPECT_EQ(adjacent.Warnings.size(), 2u);

    // A quote that cannot be told for an inch mark: the text ends with its
    // line, and every statement after it is read as itself.
    std::string unpaired = kInchMarks;
    // The 10 characters replaced are the 7, its quote, the blank, "screen" and the closing quote.
    // With "x" added the line has five quotes, and several of them could be the closing one.
    unpaired.replace(unpaired.find("7\" screen\""), 10, "7\" screen\" \"x\"");
    const DbcReading cut = ReadDbcText(unpaired);
    ASSERT_EQ(cut.Database.Messages.size(), 2u);
    EXPECT_TRUE(cut.Database.Messages[1].Fd);
    EXPECT_EQ(DbcCycleTime(cut.Database.Messages[1]), 100);
    EXPECT_EQ(cut.Database.Messages[0].Signals.at(0).Details().Comment, "Corner to corner");
    ASSERT_FALSE(cut.Warnings.empty());
    // Only the beginning of the first warning is fixed: it has to point at the line with the
    // quote. How the rest of that line is told is left open.
    EXPECT_EQ(cut.Warnings[0].rfind("Line 7: ", 0), 0u) << cut.Warnings[0];

    // A text over lines that only reads like statements is still one text.
    const DbcReading prose = ReadDbcText("BO_ 1 A: 8 X\nCM_ BO_ 1 \"Sent while\nBA_ is set;\nCM_ says so\";\n"
                                         "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 9;\nBA_ \"GenMsgCycleTime\" BO_ 1 10;\n");
    ASSERT_EQ(prose.Database.Messages.size(), 1u);
    // The lines in the text begin with BA_ and CM_, but the quotes pair up, so keywords at the
    // start of a line alone do not make a quote a stray one.
    EXPECT_EQ(prose.Database.Messages[0].Comment, "Sent while\nBA_ is set;\nCM_ says so");
    EXPECT_EQ(DbcCycleTime(prose.Database.Messages[0]), 10);
    EXPECT_TRUE(prose.Warnings.empty());
}

TEST(DbcReaderQuotes, ACommentQuotingASignalLeavesNoSignalOut)
{
    const std::string message = "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n";
    // In the file the inner quotes are escaped, so the comment contains a complete signal line,
    // with SG_, a name, its bits and an empty unit.
    const std::string quoting = "CM_ SG_ 1 S \"Was SG_ S : 0|4@1+ (1,0) [0|1] \\\"\\\" X\";\n";
    // Alone, and in a file with a stray quote elsewhere.
    for (const std::string& tail : {std::string(), std::string("CM_ BO_ 1 \"open\n")}) {
        // The second tail leaves a quote open at the end. That makes the reader look at each text
        // for swallowed signals, and the quoted line must not be mistaken for one.
        const DbcReading reading = ReadDbcText(message + quoting + tail);
        SCOPED_TRACE(tail);
        ASSERT_EQ(reading.Database.Messages.size(), 1u);
        ASSERT_EQ(SignalNames(reading.Database.Messages[0]), std::vector<std::string> {"S"});
        EXPECT_EQ(reading.Database.Messages[0].Signals[0].Details().Comment, "Was SG_ S : 0|4@1+ (1,0) [0|1] \"\" X");
        // The open quote in the tail may bring warnings of its own. None of them may claim that a
        // signal was left out, as S was read.
        for (const std::string& warning : reading.Warnings)
            EXPECT_EQ(warning.find("left out"), std::string::npos) << warning;
    }
}

// The choice of encoding goes by weight. Pairs such as \xDF\x93 are valid UTF-8 and just as well
// two ordinary Windows-1252 characters, so they prove little, and the bytes that cannot be UTF-8
// outnumber them here.
TEST(DbcReaderEncoding, AWindows1252FileWithAChancePairOfUtf8IsReadAsWindows1252)
{
    // „heiß“ and ÉTÉ with a no-break space: \xDF\x93 and \xC9\xA0 are
    // well-formed UTF-8.
    const DbcReading reading = ReadDbcText("BO_ 100 Temperaturen: 8 ECU\n"
                                           " SG_ Oel : 0|8@1+ (1,-40) [-40|215] \"\xB0" "C\" ECU\n"
                                           " SG_ Wasser : 8|8@1+ (1,-40) [-40|215] \"\xB0" "C\" ECU\n"
                                           "CM_ BO_ 100 \"\x84hei\xDF\x93\";\n"
                                           "CM_ SG_ 100 Oel \"\xC9T\xC9\xA0und Gel\xE4nde\";\n");
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    const DbcMessage& message = reading.Database.Messages[0];
    ASSERT_EQ(message.Signals.size(), 2u);
    EXPECT_EQ(message.Signals[0].Unit, "\xC2\xB0" "C");
    EXPECT_EQ(message.Signals[1].Unit, "\xC2\xB0" "C");
    // Each byte is converted on its own: \x84 becomes the low opening quote, \xDF the sharp s and
    // \x93 the closing quote. Read as UTF-8, the last two would have merged into one character.
    EXPECT_EQ(message.Comment, "\xE2\x80\x9Ehei\xC3\x9F\xE2\x80\x9C");
    EXPECT_EQ(message.Signals[0].Details().Comment, "\xC3\x89T\xC3\x89\xC2\xA0und Gel\xC3\xA4nde");
    // The five bytes are the two degree signs, \x84, the first \xC9 and \xE4; the two sequences
    // are \xDF\x93 and \xC9\xA0. The line named is that of the first sequence, since that is where
    // the text could have been read differently.
    EXPECT_EQ(reading.Warnings,
              std::vector<std::string> {"Line 4: the file's bytes above 127 are mostly not UTF-8 (5 bytes against 2 "
                                        "UTF-8 sequences, the first here); the file is read as Windows-1252"});

    // One telling UTF-8 sequence keeps a file UTF-8; so do chance pairs as
    // many as the bytes that are not UTF-8.
    const struct {
        const char* Text;
        const char* Unit;
    } utf8[] = {
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\xC2\xB0" "C\" X\nCM_ SG_ 1 S \"\xB0\xE4\xFC\xDF\x93\";\n",
         "\xC2\xB0" "C"},
        {"BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\xCE\xA9\" X\nCM_ SG_ 1 S \"\xB0\";\n", "\xCE\xA9"},
    };
    // The first text has three stray bytes against a degree sign in UTF-8 and one chance pair, and
    // the degree sign settles it. The second has one pair against one stray byte, and a tie goes
    // to UTF-8.
    for (const auto& c : utf8) {
        const DbcReading kept = ReadDbcText(c.Text);
        ASSERT_EQ(kept.Database.Messages.size(), 1u) << c.Text;
        EXPECT_EQ(kept.Database.Messages[0].Signals.at(0).Unit, c.Unit);
        ASSERT_EQ(kept.Warnings.size(), 1u);
        // This wording belongs to a file kept as UTF-8, with the bytes replaced. A file read as
        // Windows-1252 gets the other warning and has no replacement characters.
        EXPECT_NE(kept.Warnings[0].find("not UTF-8; read as \xEF\xBF\xBD"), std::string::npos) << kept.Warnings[0];
    }
}
