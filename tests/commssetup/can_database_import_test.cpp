/*
 * Checks the path from a CAN database text to a CAN template and back. The text is read into a
 * DbcDatabase, ImportCanDatabase lays its signals into a CAN_COMMS_SETUP and renames spare
 * user-defined channels for them, and BuildTemplateCanDatabase writes a template out again. An
 * entry holds a channel's number, while its name, unit and step size are in the channel list, so
 * template and list have to be kept together. The first tests take layout and scaling alone, the
 * import tests compare exact results and reasons, and the round-trip tests save, reopen and
 * export, with canmatrix in another process as the judge.
 */
#include "commssetup/can_database_import.h"

#include "channels/dictionary/channel_list_filer.h"
#include "channels/units/data_types.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_signal_fit.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "config/tree/function_sections.h"
#include "tests/commssetup/can_database_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using dbctest::CanDatabaseDocument;

// Builds a signal as a DBC line gives it: order 0 is big-endian with the start bit at the most
// significant bit, order 1 little-endian with it at the least significant. Bits are numbered eight
// to a byte, so start bit 23 is bit 7 of byte 2. The length is cast down to 8 bits and must fit
// them.
DbcSignal Signal(const char* name, int start, int length, int order, bool isSigned = false)
{
    DbcSignal signal;
    signal.Name = name;
    signal.StartBit = static_cast<std::uint16_t>(start);
    signal.Length = static_cast<std::uint8_t>(length);
    signal.ByteOrder = static_cast<std::uint8_t>(order);
    signal.Signed = isSigned;
    signal.Factor = 1;
    return signal;
}

// Runs LayoutCanSignal alone, without channels or scaling: it has to find a field of 1, 2 or 4
// bytes inside the message that covers the signal's bits, or return false with a reason.
TEST(CanDatabaseLayout, SignalsBecomeFixedBinaryFieldsOrSayWhyNot)
{
    // An empty reason marks a signal that fits; for the others the numbers are not checked.
    // Twelve, at 3|12, takes the low four bits of byte 0 and all of byte 1: mask 0x0FFF over two
    // bytes. Three covers bytes 1 to 3, which no field size matches, so its field starts a byte
    // earlier and the sign bit is 23. Mid runs from bit 3 of byte 1 to bit 4 of byte 2, which
    // gives 0x0FF0 and sign bit 11. Spread takes 4 + 24 + 4 bits, five bytes in all.
    const struct {
        DbcSignal signal;
        int messageLength;
        int offset, length;
        std::uint32_t mask;
        int signBit;
        const char* reason;
    } cases[] = {
        // Big-endian fields end at bit 0 of their last byte.
        {Signal("Rpm", 7, 16, 0), 8, 0, 2, 0xFFFF, 0, ""},
        {Signal("Temp", 23, 8, 0, true), 8, 2, 1, 0xFF, 7, ""},
        {Signal("Twelve", 3, 12, 0), 8, 0, 2, 0x0FFF, 0, ""},
        {Signal("Three", 15, 24, 0, true), 8, 0, 4, 0xFFFFFF, 23, ""},
        {Signal("Wide", 7, 32, 0), 8, 0, 4, 0xFFFFFFFF, 0, ""},
        {Signal("Low", 40, 8, 1), 8, 5, 1, 0xFF, 0, ""},
        {Signal("Nibble", 16, 4, 1), 8, 2, 1, 0x0F, 0, ""},
        {Signal("FdByte", 100 * 0 + 255, 8, 0), 32, 31, 1, 0xFF, 0, ""},
        // Bits anywhere in their field: the mask keeps them where they lie.
        {Signal("High", 20, 4, 1), 8, 2, 1, 0xF0, 0, ""},
        {Signal("Mid", 11, 8, 0, true), 8, 1, 2, 0x0FF0, 11, ""},
        {Signal("ThreeBytes", 7, 20, 0), 8, 0, 4, 0xFFFFF000, 0, ""},
        {Signal("Flag", 13, 1, 1), 8, 1, 1, 0x20, 0, ""},
        {Signal("Head", 7, 24, 0), 4, 0, 4, 0xFFFFFF00, 0, ""},
        {Signal("FdFar", 303, 16, 0), 64, 37, 2, 0xFFFF, 0, ""},
        {Signal("Intel16", 0, 16, 1), 8, 0, 0, 0, 0,
         "little-endian (Intel) over more than one byte; the entries read the most significant byte first"},
        {Signal("Past", 63, 16, 0), 8, 0, 0, 0, 0, "it lies past the message's 8 bytes"},
        {Signal("PastIntel", 56, 8, 1), 4, 0, 0, 0, 0, "it lies past the message's 4 bytes"},
        {Signal("Long", 7, 40, 0), 8, 0, 0, 0, 0, "its 40 bits are longer than the 32 bits of the longest entry"},
        {Signal("Bit", 0, 1, 1, true), 8, 0, 0, 0, 0, "a signed value of one bit"},
        {Signal("Tail", 7, 24, 0), 3, 0, 0, 0, 0,
         "its bits do not lie in a field of 1, 2 or 4 bytes inside the message's 3 bytes"},
        {Signal("Spread", 3, 32, 0), 8, 0, 0, 0, 0, "its bits span 5 bytes, more than the 4 bytes of the longest entry"},
    };
    for (const auto& c : cases) {
        DATA_INFO entry;
        std::string reason;
        const bool held = LayoutCanSignal(c.signal, c.messageLength, entry, reason);
        EXPECT_EQ(reason, c.reason) << c.signal.Name;
        // Return value and reason must agree: a refused signal has a text and a held one has none.
        EXPECT_EQ(held, std::string(c.reason).empty()) << c.signal.Name;
        if (!held)
            continue;
        EXPECT_EQ(entry.GetOffset(), c.offset) << c.signal.Name;
        EXPECT_EQ(entry.GetLength(), c.length) << c.signal.Name;
        // The mask counts bits within the field, not within the message: Flag at bit 13 is bit 5
        // of byte 1, a field of one byte, so its mask is 0x20.
        EXPECT_EQ(entry.GetMask(), c.mask) << c.signal.Name;
        // A sign bit of 0 goes with an unsigned signal; a signed value of one bit, whose sign
        // would be bit 0, could not be told from it.
        EXPECT_EQ(entry.GetSignBit(), c.signBit) << c.signal.Name;
        EXPECT_EQ(entry.IsUnsigned(), !c.signal.Signed) << c.signal.Name;
    }

    // The same bits as Wide in the table above, which fits, so the refusal has to come from the
    // value type. The multiplexed signal below is likewise a plain first byte but for its selector
    // value.
    DbcSignal flt = Signal("Float", 7, 32, 0);
    flt.EditDetails().ValueType = 1;
    DbcSignal muxed = Signal("Muxed", 7, 8, 0);
    muxed.EditDetails().MultiplexValue = 3;
    for (const auto& [signal, reason] :
         {std::pair(flt, "a floating-point value, which no entry format holds"),
          std::pair(muxed, "multiplexed (present when the selector reads 3); "
                           "a template tells its messages apart by their identifiers alone")}) {
        DATA_INFO entry;
        std::string why;
        EXPECT_FALSE(LayoutCanSignal(signal, 8, entry, why));
        EXPECT_EQ(why, reason);
    }
}

// RatioForScale has to express a factor as two 16-bit numbers: 0.05 becomes 1/20, and the sign
// goes to the multiplier, so -0.25 becomes -1/4. 40000 is past the largest 16-bit value, 32767,
// and 1/65536 would need a divisor past it. Pi is refused although 355/113 comes within a
// millionth of it, so a ratio that is merely near does not count as holding the factor.
TEST(CanDatabaseLayout, ScalesBecomeMultiplierAndDivisor)
{
    const struct {
        double value;
        bool held;
        int multiplier, divisor;
    } cases[] = {
        {1, true, 1, 1},      {0.1, true, 1, 10},       {0.05, true, 1, 20},  {5.0 / 3.0, true, 5, 3},
        {-0.25, true, -1, 4}, {1000, true, 1000, 1},    {0.03125, true, 1, 32}, {40000, false, 0, 0},
        {0, false, 0, 0},     {1.0 / 65536, false, 0, 0}, {3.14159265358979, false, 0, 0},
    };
    for (const auto& c : cases) {
        std::int16_t multiplier = 0;
        std::int16_t divisor = 0;
        EXPECT_EQ(RatioForScale(c.value, multiplier, divisor), c.held) << c.value;
        // The zeros in the refused rows are fillers, so the two outputs are compared for a held
        // factor alone.
        if (c.held) {
            EXPECT_EQ(multiplier, c.multiplier) << c.value;
            EXPECT_EQ(divisor, c.divisor) << c.value;
        }
    }
}

// Everything of the database chosen.
CanDatabaseChoice All(const DbcDatabase& db)
{
    // A choice is a set of message and signal indices, so it has a meaning just for the database
    // it was made from.
    CanDatabaseChoice chosen;
    for (std::size_t m = 0; m < db.Messages.size(); ++m)
        for (std::size_t s = 0; s < db.Messages[m].Signals.size(); ++s)
            chosen.insert({m, s});
    return chosen;
}

DbcDatabase Read(const std::string& text)
{
    // A text that does not parse is reported with the reader's error, but the test goes on with
    // whatever database came out; when later checks fail too, look at this message first.
    DbcReading reading = ReadDbcText(text);
    EXPECT_TRUE(reading.Parsed()) << reading.Error;
    return reading.Database;
}

// Gives one line for each thing left out, in the order of the import's list. A message refused
// whole has no signal name and reads "B: reason", while a signal reads "A.Pi: reason". The tests
// compare the text as a whole, so they also catch entries too many.
std::string LeftOutText(const CanDatabaseImportResult& result)
{
    std::string text;
    for (const CanDatabaseLeftOut& left : result.LeftOut)
        text += left.Message + (left.Signal.empty() ? "" : "." + left.Signal) + ": " + left.Reason + "\n";
    return text;
}

// Gives each test a document with spare user-defined channels and helpers that import a whole
// database, which differ in the channel list they fill and in the channels that count as free. An
// import changes both the template passed in and the channel list, so a second import in the same
// test finds the channels as the first one left them.
class CanDatabaseImport : public ::testing::Test {
protected:
    CanDatabaseImportResult Import(const DbcDatabase& db, CAN_COMMS_SETUP& setup,
                                   std::function<bool(const std::string&, std::uint32_t)> confirm = nullptr)
    {
        // The tests that pass no confirm callback keep to databases that share no identifier with
        // the template.
        return ImportInto(*Doc.Document.GetChannelList(), db, setup, std::move(confirm));
    }
    static CanDatabaseImportResult ImportInto(ChannelList& channels, const DbcDatabase& db, CAN_COMMS_SETUP& setup,
                                              std::function<bool(const std::string&, std::uint32_t)> confirm = nullptr)
    {
        CanDatabaseImportRequest request;
        // Held by pointer, so the database must live until the import returns.
        request.Database = &db;
        request.Chosen = All(db);
        // Free means not in use elsewhere in the configuration; whether a channel is user-defined
        // and of a fitting data type is for the import to find out from the channel list.
        request.IsChannelFree = [](std::int16_t) { return true; };
        request.ConfirmReplace = std::move(confirm);
        return ImportCanDatabase(request, setup, channels);
    }
    // Over the fixture's dictionary, with the channels free that the test says.
    CanDatabaseImportResult ImportWhereFree(const DbcDatabase& db, CAN_COMMS_SETUP& setup,
                                            std::function<bool(std::int16_t)> isFree)
    {
        CanDatabaseImportRequest request;
        request.Database = &db;
        request.Chosen = All(db);
        request.IsChannelFree = std::move(isFree);
        return ImportCanDatabase(request, setup, *Doc.Document.GetChannelList());
    }
    std::string ChannelName(const DATA_INFO& entry) const
    {
        // Looks the name up in the fixture document's own list, where the import does its
        // renaming; the names of an import into another document's list cannot be read with it.
        return Doc.Document.GetChannelList()->GetChannelName(entry.GetReceivedChannel(), "?", "-");
    }

    // gtest builds the fixture anew for each test, so channels renamed by one test are spare again
    // in the next.
    CanDatabaseDocument Doc;
};

TEST_F(CanDatabaseImport, OneMessageMakesASingleTemplateWithRenamedChannels)
{
    // The identifier 2566869221 is 0x98FF50E5: in a DBC file bit 31 marks an extended identifier,
    // which leaves 0x18FF50E5. Gear takes the low four bits of byte 4 and Inside the whole of that
    // byte, so the two collide; Spare takes the high four bits of byte 5.
    const DbcDatabase db = Read("BO_ 2566869221 Engine: 8 ECU\n"
                                " SG_ Rpm : 5|14@0+ (1,0) [0|16000] \"rpm\" X\n"
                                " SG_ Coolant : 16|8@1- (0.5,-40) [-40|87] \"C\" X\n"
                                " SG_ Coolant_Temperature_Of_The_Block : 31|8@0+ (1,0) [0|255] \"degC\" X\n"
                                " SG_ Gear : 32|4@1+ (1,0) [0|15] \"\" X\n"
                                " SG_ Spare : 44|4@1+ (1,0) [0|15] \"\" X\n"
                                " SG_ Inside : 39|8@0+ (1,0) [0|255] \"\" X\n");
    CAN_COMMS_SETUP setup;
    // The kind has to be set before the import, as a fresh template holds standard identifiers and
    // would leave this message out.
    setup.SetExtended(true);
    const CanDatabaseImportResult result = Import(db, setup);
    EXPECT_EQ(result.MessagesImported, 1);
    EXPECT_EQ(result.SignalsImported, 5);
    // Gear stands earlier in the file than Inside and keeps its place.
    EXPECT_EQ(LeftOutText(result), "Engine.Inside: overlaps signal Gear\n");
    EXPECT_FALSE(setup.IsCompound());
    EXPECT_TRUE(setup.IsExtended());
    EXPECT_EQ(setup.GetBaseAddress(), 0x18FF50E5u);
    EXPECT_EQ(setup.GetFormat(), CAN_COMMS_SETUP::kFixedBinary);
    EXPECT_EQ(setup.GetChannelCount(0), 5);

    // In offset order, each with its own channel, units matched where the
    // channel's data type has them.
    const DATA_INFO rpm = setup.GetEntry(0);
    EXPECT_EQ(ChannelName(rpm), "Rpm");
    CHANNEL_LIST_ENTRY channel;
    ASSERT_TRUE(Doc.Document.GetChannelList()->TryGetChannel(rpm.GetReceivedChannel(), channel));
    EXPECT_EQ(channel.DataType, dtRotationalSpeed);
    // One rpm is 1/60 rps, at 0.01 rps a step: 5/3 steps.
    EXPECT_EQ(rpm.GetMultiplier(), 5);
    EXPECT_EQ(rpm.GetDivisor(), 3);
    const DATA_INFO coolant = setup.GetEntry(1);
    EXPECT_EQ(ChannelName(coolant), "Coolant");
    EXPECT_EQ(coolant.GetOffset(), 2);
    // The temperature channel counts in steps of 0.1 C: 0.5 C a raw step is 5 of them, and the
    // offset of -40 C is -400.
    EXPECT_EQ(coolant.GetMultiplier(), 5);
    EXPECT_EQ(coolant.GetAdder(), -400);
    EXPECT_EQ(coolant.GetSignBit(), 7);
    EXPECT_FALSE(coolant.IsUnsigned());
    // "degC" is the dictionary's "C".
    const DATA_INFO block = setup.GetEntry(2);
    // The 32 characters of the signal's name are cut to 29 for the channel, and the note checked
    // at the end says so.
    EXPECT_EQ(ChannelName(block), "Coolant_Temperature_Of_The_Bl");
    ASSERT_TRUE(Doc.Document.GetChannelList()->TryGetChannel(block.GetReceivedChannel(), channel));
    EXPECT_EQ(channel.DataType, dtTemperature);
    EXPECT_EQ(block.GetMultiplier(), 10);
    EXPECT_EQ(ChannelName(setup.GetEntry(3)), "Gear");
    // The high nibble of byte 5: its mask where the bits are, the shift in the divisor.
    const DATA_INFO spare = setup.GetEntry(4);
    EXPECT_EQ(ChannelName(spare), "Spare");
    EXPECT_EQ(spare.GetOffset(), 5);
    EXPECT_EQ(spare.GetMask(), 0xF0u);
    // A unitless channel at 0.01 a step: 100 steps a raw step, over 16.
    EXPECT_EQ(spare.GetMultiplier(), 25);
    EXPECT_EQ(spare.GetDivisor(), 4);
    ASSERT_EQ(result.Notes.size(), 1u);
    EXPECT_EQ(result.Notes[0],
              "Engine.Coolant_Temperature_Of_The_Block: the channel is named Coolant_Temperature_Of_The_Bl");
}

// The spellings CAN databases use for units become the dictionary's units.
TEST_F(CanDatabaseImport, DatabaseUnitSpellingsTakeTheDictionarysUnits)
{
    // The factor is 1 unless a row gives one, as the acceleration rows do. The literal of the
    // degree sign is split before the C because a hex escape takes all the hex digits that follow
    // it, and C is one.
    const struct {
        const char* unit;
        std::int32_t dataType;
        const char* factor = "1";
    } cases[] = {
        {"Cel", dtTemperature}, {"degC", dtTemperature}, {"\xc2\xb0" "C", dtTemperature}, {"rpm", dtRotationalSpeed},
        {"kPa", dtPressure},    {"bar", dtPressure},     {"unknown", dtUnitless},
        // An acceleration in steps of 0.001 G: m/s2 of 0.01 and 0.001.
        {"m/s2", dtAcceleration, "0.01"}, {"m/s^2", dtAcceleration, "0.001"}, {"G", dtAcceleration, "0.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const DbcDatabase db = Read(std::string("BO_ 16 A: 8 E\n SG_ S : 7|8@0+ (") + c.factor
                                    + ",0) [0|255] \"" + c.unit + "\" X\n");
        CAN_COMMS_SETUP setup;
        // A new document for each row, so that the row's signal S does not meet a channel that an
        // earlier row renamed to S.
        CanDatabaseDocument doc;
        const CanDatabaseImportResult result = ImportInto(*doc.Document.GetChannelList(), db, setup);
        ASSERT_EQ(result.SignalsImported, 1) << LeftOutText(result);
        CHANNEL_LIST_ENTRY channel;
        ASSERT_TRUE(doc.Document.GetChannelList()->TryGetChannel(setup.GetEntry(0).GetReceivedChannel(), channel));
        EXPECT_EQ(channel.DataType, c.dataType);
    }
}

// Two messages of unitless signals: A (0x100) of one, B (0x101) of two.
const char* const kMessagesAB = "BO_ 256 A: 8 E\n SG_ A1 : 7|8@0+ (1,0) [0|255] \"\" X\n"
                                "BO_ 257 B: 8 E\n SG_ B1 : 7|8@0+ (1,0) [0|255] \"\" X\n"
                                " SG_ B2 : 15|8@0+ (1,0) [0|255] \"\" X\n";

// The first import fills an empty template with A and B; the second brings a changed B, a new C
// and an extended D. It runs once with the replacement declined and once with it accepted, to show
// that the answer decides about B alone: C gets in and D stays out both times.
TEST_F(CanDatabaseImport, MessagesMergeByIdentifierAskingBeforeReplacing)
{
    CAN_COMMS_SETUP setup;
    ASSERT_EQ(Import(Read(kMessagesAB), setup).SignalsImported, 3);
    ASSERT_TRUE(setup.IsCompound());
    EXPECT_EQ(TemplateMessageCanId(setup, 0), 0x100u);
    EXPECT_EQ(TemplateMessageCanId(setup, 1), 0x101u);
    // 0x7FF is all eleven bits of a standard identifier, so the message is told apart by the whole
    // of it.
    EXPECT_EQ(setup.GetMessageId(1).GetIdentifierMask(), 0x7FF);
    // A message's entries start at its index times 16, so entry 16 is the first of message 1. Its
    // channel is noted here to compare with the channels given back below.
    const std::int16_t b1 = setup.GetEntry(16).GetReceivedChannel();

    // 2147484000 is bit 31 plus 352, so D is an extended message with the identifier 0x160.
    const DbcDatabase second = Read("BO_ 257 B: 8 E\n SG_ New : 7|16@0+ (1,0) [0|65535] \"\" X\n"
                                    "BO_ 300 C: 8 E\n SG_ C1 : 7|8@0+ (1,0) [0|255] \"\" X\n"
                                    "BO_ 2147484000 D: 8 E\n SG_ D1 : 7|8@0+ (1,0) [0|255] \"\" X\n");
    std::vector<std::string> asked;
    for (const bool replace : {false, true}) {
        asked.clear();
        // A copy, so that both answers start from the same template; the document's channel list
        // is shared by the two passes and keeps what the first one renamed.
        CAN_COMMS_SETUP merged = setup;
        const CanDatabaseImportResult result = Import(second, merged, [&](const std::string& name, std::uint32_t id) {
            asked.push_back(name + " " + std::to_string(id));
            return replace;
        });
        // The question is put once, for the identifier the template already holds; C is new and D
        // is refused for its kind, so neither is asked about.
        EXPECT_EQ(asked, std::vector<std::string> {"B 257"});
        EXPECT_EQ(TemplateMessageCanId(merged, 2), 300u) << "a new identifier takes the first free message";
        EXPECT_EQ(merged.GetChannelCount(2), 1);
        const std::string kept = replace ? "" : "B: the template's message of this identifier was kept\n";
        EXPECT_EQ(LeftOutText(result),
                  kept + "D: a template holds either standard or extended identifiers; this one holds standard ones\n");
        EXPECT_EQ(merged.GetChannelCount(1), replace ? 1 : 2);
        EXPECT_EQ(ChannelName(merged.GetEntry(16)), replace ? "New" : "B1");
        // Its 16 bits in steps of 0.01 need a 32-bit channel: a field of 4 bytes.
        EXPECT_EQ(merged.GetEntry(16).GetLength(), replace ? 4 : 1);
        // The replaced message's channels are given back.
        const std::vector<std::int16_t> given = replace
            ? std::vector<std::int16_t> {b1, setup.GetEntry(17).GetReceivedChannel()}
            : std::vector<std::int16_t> {};
        // Both of B's old channels come back, in entry order, although New needs a single one;
        // with the replacement declined the list is empty.
        EXPECT_EQ(result.RemovedChannels, given);
    }
}

// The identifier kind is the template's, chosen by the user: an import into
// a fresh template keeps it, whatever kind the file's first message is, and
// leaves out the messages of the other kind with the reason the chooser
// gives each of their signals before OK.
TEST_F(CanDatabaseImport, AnImportKeepsTheTemplatesIdentifierKind)
{
    // Engine is extended, with one signal, and Chassis, 1280 or 0x500, is standard, with two, so
    // the counts of refused signals below differ between the rows.
    const char* const kEngine = "BO_ 2566869221 Engine: 8 E\n SG_ Rpm : 7|16@0+ (1,0) [0|16000] \"rpm\" X\n";
    const char* const kChassis = "BO_ 1280 Chassis: 8 E\n SG_ Oil : 7|8@0+ (4,0) [0|1020] \"kPa\" X\n"
                                 " SG_ Gear : 15|4@0+ (1,0) [0|15] \"\" X\n";
    // In both rows the message of the wrong kind stands first in the file, where it would set the
    // template's kind if the import followed the file.
    const struct {
        bool extended;
        std::string file;
        const char* leftOut;
        std::uint32_t base;
    } cases[] = {
        {false, std::string(kEngine) + kChassis, "Engine", 0x500},
        {true, std::string(kChassis) + kEngine, "Chassis", 0x18FF50E5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "standard");
        const DbcDatabase db = Read(c.file);
        // The pool and the judgement are made before the import runs, because the import renames
        // channels in the same list.
        const CanChannelPool pool(*Doc.Document.GetChannelList(), nullptr, {});
        CanDatabaseJudgement judgement;
        ASSERT_TRUE(JudgeCanDatabase(db, pool, c.extended, judgement));
        CAN_COMMS_SETUP setup;
        setup.SetExtended(c.extended);
        const CanDatabaseImportResult result = Import(db, setup);

        const std::string reason = std::string("a template holds either standard or extended identifiers; this one "
                                               "holds ") + (c.extended ? "extended" : "standard") + " ones";
        EXPECT_EQ(CanIdKindRefusal(c.extended), reason);
        // The refusal names the message and no signal, as the message is left out whole.
        EXPECT_EQ(LeftOutText(result), std::string(c.leftOut) + ": " + reason + "\n");
        EXPECT_EQ(setup.IsExtended(), c.extended);
        EXPECT_FALSE(setup.IsCompound()) << "one message of the template's kind makes a single message";
        EXPECT_EQ(setup.GetBaseAddress(), c.base);
        EXPECT_EQ(result.MessagesImported, 1);
        for (std::size_t m = 0; m < db.Messages.size(); ++m) {
            const bool other = db.Messages[m].Name.Str() == c.leftOut;
            SCOPED_TRACE(db.Messages[m].Name.Str());
            EXPECT_EQ(judgement.OtherIdKind[m], other);
            // The judgement counts signals where the import speaks of the message once: with
            // Chassis refused the count is 2.
            EXPECT_EQ(judgement.Refused[m], other ? db.Messages[m].Signals.size() : 0u);
            for (std::size_t signal = 0; signal < db.Messages[m].Signals.size(); ++signal)
                EXPECT_EQ(judgement.State(m, signal), other ? CanDatabaseJudgement::kRefused : 0);
        }
    }
}

// A replacement none of whose signals fits keeps the template's message,
// and with it its channels: a later message never takes them too.
TEST_F(CanDatabaseImport, AReplacementThatTakesNothingKeepsItsChannels)
{
    CAN_COMMS_SETUP setup;
    ASSERT_EQ(Import(Read(kMessagesAB), setup).SignalsImported, 3);
    // Kept whole to compare with afterwards, down to the unused entries of message 1.
    const CAN_COMMS_SETUP before = setup;
    const std::set<std::int16_t> kept = {setup.GetEntry(16).GetReceivedChannel(),
                                         setup.GetEntry(17).GetReceivedChannel()};

    // Pi's factor cannot be held as a ratio, so the new B has nothing that fits. C comes after it
    // and needs two unitless channels, the same kind as B's, so it could pick those up if they had
    // been given back too early.
    const DbcDatabase second = Read("BO_ 257 B: 8 E\n SG_ Pi : 7|8@0+ (3.14159265358979,0) [0|801] \"\" X\n"
                                    "BO_ 300 C: 8 E\n SG_ C1 : 7|8@0+ (1,0) [0|255] \"\" X\n"
                                    " SG_ C2 : 15|8@0+ (1,0) [0|255] \"\" X\n");
    // The replacement is accepted, so what keeps the old message is the failure of the new signal
    // and not the answer.
    const CanDatabaseImportResult result = Import(second, setup, [](const std::string&, std::uint32_t) { return true; });
    EXPECT_EQ(LeftOutText(result), "B.Pi: its factor 3.141592654 cannot be held as a multiplier and divisor\n");
    EXPECT_EQ(result.MessagesImported, 1);
    EXPECT_TRUE(result.RemovedChannels.empty());
    EXPECT_EQ(setup.GetChannelCount(1), 2);
    // Entries 16 to 31 are the whole block of message 1, two in use and fourteen empty.
    for (int i = 16; i < 32; ++i)
        EXPECT_TRUE(setup.GetEntry(i) == before.GetEntry(i)) << i;
    ASSERT_EQ(TemplateMessageCanId(setup, 2), 300u);
    ASSERT_EQ(setup.GetChannelCount(2), 2);
    // C's two entries, at the start of the block of message 2.
    for (int i = 32; i < 34; ++i)
        EXPECT_EQ(kept.count(setup.GetEntry(i).GetReceivedChannel()), 0u) << ChannelName(setup.GetEntry(i));
}

// Follows names and a unit that are not UTF-8 through the reader and the import, then offers a
// second message to the single-message template that came of it.
TEST_F(CanDatabaseImport, ASingleMessageTakesOneIdentifierAndEightBitNamesStay)
{
    // A Windows-1252 file: its names and unit come back as the dictionary's 8-bit texts.
    const DbcDatabase first = Read("BO_ 16 \xd6l: 8 E\n SG_ \xd6ldruck : 7|8@0+ (1,0) [0|255] \"\xb0\x42x\" X\n");
    CAN_COMMS_SETUP setup;
    const CanDatabaseImportResult result = Import(first, setup);
    ASSERT_EQ(result.SignalsImported, 1);
    EXPECT_EQ(ChannelName(setup.GetEntry(0)), "\xd6ldruck");
    CHANNEL_LIST_ENTRY channel;
    ASSERT_TRUE(Doc.Document.GetChannelList()->TryGetChannel(setup.GetEntry(0).GetReceivedChannel(), channel));
    // The unit's text goes into the channel's abbreviation, byte for byte. Its B is written as
    // \x42 in the literals because a plain B after \xb0 would be read as one more hex digit.
    EXPECT_EQ(FixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize), "\xb0\x42x");

    const DbcDatabase other = Read("BO_ 17 B: 8 E\n SG_ B1 : 7|8@0+ (1,0) [0|255] \"\" X\n");
    const CAN_COMMS_SETUP before = setup;
    // The reason gives the identifier in hex, so its 10 is the 16 of the first message.
    EXPECT_EQ(LeftOutText(Import(other, setup)), "B: the single-message template holds the message of identifier 10\n");
    EXPECT_TRUE(setup == before);
}

TEST_F(CanDatabaseImport, ScalingsAndChannelsThatCannotBeHadAreListed)
{
    // Three scalings that fail and one that passes. Fine's offset of 0.001 is a tenth of a step in
    // a channel of steps of 0.01, and an adder counts whole steps.
    const DbcDatabase db = Read("BO_ 16 A: 8 E\n"
                                " SG_ Zero : 7|8@0+ (0,0) [0|0] \"\" X\n"
                                " SG_ Pi : 15|8@0+ (3.14159265358979,0) [0|801] \"\" X\n"
                                " SG_ Fine : 23|8@0+ (1,0.001) [0|255] \"\" X\n"
                                " SG_ Fits : 31|8@0+ (0.25,-3.5) [-3.5|60.25] \"\" X\n");
    CAN_COMMS_SETUP setup;
    const CanDatabaseImportResult result = Import(db, setup);
    EXPECT_EQ(LeftOutText(result), "A.Zero: its factor is 0\n"
                                   "A.Pi: its factor 3.141592654 cannot be held as a multiplier and divisor\n"
                                   "A.Fine: its offset 0.001 cannot be held as an adder\n");
    ASSERT_EQ(result.SignalsImported, 1);
    // A unitless channel at 0.01 a step: 25 steps a raw step, -350 steps offset.
    EXPECT_EQ(setup.GetEntry(0).GetMultiplier(), 25);
    EXPECT_EQ(setup.GetEntry(0).GetAdder(), -350);

    // The same database once more, into an empty template and with no channel free. Fits, the last
    // of the four, was imported above, so here it is the lack of a channel that stops it.
    CanDatabaseImportRequest request;
    request.Database = &db;
    request.Chosen = All(db);
    request.IsChannelFree = [](std::int16_t) { return false; };
    CAN_COMMS_SETUP none;
    const CanDatabaseImportResult taken = ImportCanDatabase(request, none, *Doc.Document.GetChannelList());
    EXPECT_EQ(taken.SignalsImported, 0);
    ASSERT_EQ(taken.LeftOut.size(), 4u);
    EXPECT_EQ(taken.LeftOut[3].Reason, "it has no unit, and no free unitless user-defined channel is left in the "
                                       "channel dictionary (a channel of a unit would give it that unit)");
    // A signal that gets no channel must leave no entry behind.
    EXPECT_EQ(none.CountEntriesWithChannel(false), 0);
}

TEST_F(CanDatabaseImport, WhatDoesNotFitIsListedAndNothingElseChanges)
{
    // Seventeen messages of seventeen signals: sixteen of sixteen fit, into
    // the 256 unitless channels of a fresh installation.
    dbctest::ShippedDictionaryDocument shipped;
    std::string text;
    for (int m = 0; m < 17; ++m) {
        // The messages have 64 bytes, since 17 signals of one byte each do not fit a classic frame
        // of 8. Signal s lies in byte s, as start bit s * 8 + 7 is the top bit of that byte.
        text += "BO_ " + std::to_string(0x200 + m) + " M" + std::to_string(m) + ": 64 E\n";
        for (int s = 0; s < 17; ++s)
            text += " SG_ S" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(s * 8 + 7)
                    + "|8@0+ (1,0) [0|255] \"\" X\n";
    }
    const DbcDatabase db = Read(text);
    CAN_COMMS_SETUP setup;
    // The limit has to come from the template and not from a shortage of channels: 16 * 16 signals
    // need exactly the 256 there are.
    const CanDatabaseImportResult result = ImportInto(shipped.Channels(), db, setup);
    EXPECT_EQ(result.MessagesImported, 16);
    EXPECT_EQ(result.SignalsImported, 16 * 16);
    // One surplus signal from each of the 16 messages taken, then a single entry for M16 as a
    // whole, whose 17 signals are not listed apart.
    ASSERT_EQ(result.LeftOut.size(), 17u);
    for (int m = 0; m < 16; ++m) {
        EXPECT_EQ(result.LeftOut[static_cast<std::size_t>(m)].Signal, "S" + std::to_string(m) + "_16");
        EXPECT_EQ(result.LeftOut[static_cast<std::size_t>(m)].Reason,
                  "a compound template's message holds 16 channels");
    }
    EXPECT_EQ(result.LeftOut[16].Message, "M16");
    EXPECT_EQ(result.LeftOut[16].Reason, "all 16 messages of the compound template are in use");

    // A template of another format takes nothing.
    CAN_COMMS_SETUP hex;
    // A template in another format with a channel in it, so that there is something to lose; the
    // import refuses it message by message and leaves it equal to the copy.
    hex.SetFormat(CAN_COMMS_SETUP::kFixedHex);
    DATA_INFO entry;
    entry.SetReceivedChannel(dbctest::kPlainChannel);
    hex.SetEntry(0, entry);
    const CAN_COMMS_SETUP before = hex;
    const CanDatabaseImportResult refused = Import(db, hex);
    EXPECT_EQ(refused.SignalsImported, 0);
    EXPECT_EQ(refused.LeftOut.size(), 17u);
    EXPECT_EQ(refused.LeftOut[0].Reason,
              "the template's format is not \"Fixed Binary\", which CAN database signals need");
    EXPECT_TRUE(hex == before);
}

// A signal without a unit, or of a unit no data type knows, never takes a
// channel of another unit: with no unitless channel free it is refused,
// whatever typed channels are free; and what is imported is exported with
// the unit the signal had.
TEST_F(CanDatabaseImport, ASignalNeverTakesTheUnitOfAnotherChannel)
{
    const DbcDatabase db = Read("BO_ 16 A: 8 E\n"
                                " SG_ Counter : 7|8@0+ (1,0) [0|255] \"\" X\n"
                                " SG_ Lambda : 15|8@0+ (0.01,0) [0|2.55] \"lambda\" X\n"
                                " SG_ Coolant : 23|8@0+ (1,-40) [-40|215] \"C\" X\n");
    ChannelList& channels = *Doc.Document.GetChannelList();
    // Asks the live list for the data type, so a channel that an import has renamed still counts
    // as unitless; a number the list does not hold does not.
    const auto unitless = [&channels](std::int16_t id) {
        CHANNEL_LIST_ENTRY entry;
        return channels.TryGetChannel(id, entry) && entry.DataType == dtUnitless;
    };
    // Every unitless channel is generated elsewhere; typed ones are free.
    CAN_COMMS_SETUP none;
    const CanDatabaseImportResult refused =
        ImportWhereFree(db, none, [&unitless](std::int16_t id) { return !unitless(id); });
    EXPECT_EQ(LeftOutText(refused),
              "A.Counter: it has no unit, and no free unitless user-defined channel is left in the channel dictionary "
              "(a channel of a unit would give it that unit)\n"
              "A.Lambda: no free user-defined channel of a data type that knows \"lambda\", nor a unitless one, is "
              "left in the channel dictionary\n");
    // Coolant finds a temperature channel and sits in entry 0, since the two refused signals
    // before it use up no entry.
    ASSERT_EQ(refused.SignalsImported, 1);
    CHANNEL_LIST_ENTRY coolant;
    ASSERT_TRUE(channels.TryGetChannel(none.GetEntry(0).GetReceivedChannel(), coolant));
    EXPECT_EQ(coolant.DataType, dtTemperature);

    // The same database with all channels free, into a second template; Counter and Lambda now
    // come first and take entries 0 and 1.
    CAN_COMMS_SETUP setup;
    ASSERT_EQ(Import(db, setup).SignalsImported, 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(unitless(setup.GetEntry(i).GetReceivedChannel())) << i;
    DbcDatabase exported;
    // The export shows the units as another program would read them: a signal without one still
    // has none, and "lambda" comes back although its channel is unitless.
    BuildTemplateCanDatabase(setup, channels, exported);
    ASSERT_EQ(exported.Messages.size(), 1u);
    std::vector<std::string> units;
    for (const DbcSignal& signal : exported.Messages[0].Signals)
        units.push_back(signal.Unit);
    EXPECT_EQ(units, (std::vector<std::string> {"", "lambda", "C"}));
}

// A signal only a coarser channel holds is imported with a warning naming
// it and both resolutions; value tables, which a template does not keep,
// are noted.
TEST_F(CanDatabaseImport, CoarserChannelsAreWarnedOfAndValueTablesNoted)
{
    const DbcDatabase db = Read("BO_ 16 Chassis: 8 E\n"
                                " SG_ Gear : 7|8@0+ (1,0) [0|8] \"\" X\n"
                                " SG_ Yaw : 15|16@0- (0.0625,0) [-2048|2047.9375] \"deg/s\" X\n"
                                "VAL_ 16 Gear 0 \"Neutral\" 1 \"First\" 2 \"Second\" ;\n");
    ChannelList& channels = *Doc.Document.GetChannelList();
    // The unitless channels but the first generated elsewhere: the gear
    // takes that one, and the yaw rate has only rotational speed channels.
    CAN_COMMS_SETUP setup;
    // 1144 is the fixture's first unitless channel: 1000 plus three lots of 48.
    const CanDatabaseImportResult result = ImportWhereFree(db, setup, [&channels](std::int16_t id) {
        CHANNEL_LIST_ENTRY entry;
        return channels.TryGetChannel(id, entry) && (entry.DataType != dtUnitless || id == 1144);
    });
    EXPECT_EQ(LeftOutText(result), "");
    EXPECT_EQ(result.SignalsImported, 2);
    // 0.01 rotations a second, the step of a rotational speed channel here, is 0.01 * 360 = 3.6
    // deg/s. The coarser step brings a warning and no refusal, so Yaw still counts among the two
    // signals imported.
    EXPECT_EQ(result.Warnings, std::vector<std::string> {"Chassis.Yaw: its resolution 0.0625 deg/s is finer than the "
                                                         "channel's steps of 3.6 deg/s"});
    EXPECT_EQ(result.Notes, std::vector<std::string> {"Chassis.Gear: its value table of 3 values is not kept; a "
                                                      "template keeps none"});
    // The export takes a list for its own remarks, apart from the import's notes.
    std::vector<std::string> report;
    DbcDatabase exported;
    BuildTemplateCanDatabase(setup, channels, exported, &report);
    EXPECT_TRUE(std::any_of(report.begin(), report.end(),
                            [](const std::string& line) { return line.find("value tables (VAL_)") != std::string::npos; }));
}

// What the chooser greys and marks coarser before OK is what the import
// then leaves out and warns of, with the same reason, for every kind of
// obstacle: layout, scaling, the unit's own offset, no channel of its unit,
// raw values no channel holds or only a coarser one.
TEST_F(CanDatabaseImport, TheChoosersJudgementAgreesWithTheImport)
{
    // One signal to a message, so that signals can use the same bytes without overlapping and each
    // meets its own obstacle. Index and message number agree: Wide, the eleventh, is M10 with the
    // identifier 0x10A.
    const char* const kSignals[] = {
        " SG_ Fine : 7|12@0+ (0.5,-40) [-40|100] \"C\" X\n",
        " SG_ Yaw : 7|16@0- (0.0625,0) [-2048|2047.9375] \"deg/s\" X\n",
        " SG_ Fahrenheit : 7|16@0+ (1,0) [0|300] \"\xc2\xb0" "F\" X\n",
        " SG_ Offset : 7|16@0+ (1,-40.05) [0|300] \"C\" X\n",
        " SG_ Counter : 7|16@0+ (1,0) [0|65535] \"\" X\n",
        " SG_ Lambda : 7|16@0+ (0.001,0) [0|65] \"lambda\" X\n",
        " SG_ Pi : 7|16@0+ (3.14159265358979,0) [0|1] \"kPa\" X\n",
        " SG_ Intel : 0|16@1+ (1,0) [0|1] \"rpm\" X\n",
        " SG_ Zero : 7|16@0+ (0,0) [0|1] \"rpm\" X\n",
        " SG_ Serial : 7|32@0+ (1,0) [0|4294967295] \"rpm\" X\n",
        " SG_ Wide : 23|16@0+ (1,0) [0|65535] \"kPa\" X\n",
        " SG_ Boost : 7|16@0+ (1,0) [0|65535] \"kPa\" X\n",
    };
    std::string text;
    for (std::size_t m = 0; m < std::size(kSignals); ++m)
        text += "BO_ " + std::to_string(0x100 + m) + " M" + std::to_string(m) + ": 8 E\n" + kSignals[m];
    const DbcDatabase db = Read(text);
    ChannelList& channels = *Doc.Document.GetChannelList();
    // Four pressure channels of steps of 10 kPa besides those of 1 kPa.
    for (std::int16_t id = 1092; id < 1096; ++id) {
        // 1092 to 1095 are the last four of the 48 pressure channels that start at 1048. An
        // exponent of 1 makes their step 10 kPa, which gives Boost a coarser channel to fall back
        // on.
        CHANNEL_LIST_ENTRY entry;
        ASSERT_TRUE(channels.TryGetChannel(id, entry));
        ASSERT_EQ(entry.DataType, dtPressure);
        entry.DecimalExponent = 1;
        channels.SetChannel(id, entry);
    }
    // No unitless channel is free.
    const auto isFree = [&channels](std::int16_t id) {
        // Serves the chooser's pool and the import alike; with different answers about free
        // channels the two could not be compared.
        CHANNEL_LIST_ENTRY entry;
        return channels.TryGetChannel(id, entry) && entry.DataType != dtUnitless;
    };
    const CanChannelPool pool(channels, isFree, {});
    CanDatabaseJudgement judgement;
    // The false stands for standard identifiers, the kind the fresh template below holds.
    ASSERT_TRUE(JudgeCanDatabase(db, pool, false, judgement));
    CAN_COMMS_SETUP setup;
    const CanDatabaseImportResult result = ImportWhereFree(db, setup, isFree);

    std::map<std::string, std::string> leftOut;
    // Keyed by message and signal, the form in which the warnings begin, so that one name finds
    // both.
    for (const CanDatabaseLeftOut& left : result.LeftOut)
        leftOut[left.Message + "." + left.Signal] = left.Reason;
    std::map<std::string, std::string> warnings;
    // A warning reads "M1.Yaw: text": the name ends at the first colon, and the 2 skips the colon
    // and the blank.
    for (const std::string& warning : result.Warnings)
        warnings[warning.substr(0, warning.find(':'))] = warning.substr(warning.find(':') + 2);
    std::set<std::string> warned;
    for (const auto& [name, warning] : warnings)
        warned.insert(name);
    int refused = 0;
    for (std::size_t m = 0; m < db.Messages.size(); ++m) {
        const DbcMessage& message = db.Messages[m];
        const std::string name = message.Name.Str() + "." + message.Signals[0].Name.Str();
        SCOPED_TRACE(name);
        const std::uint8_t state = judgement.State(m, 0);
        // A third view of the same signal: the fit on its own has to give, word for word, the
        // refusal or warning the import gave, and empty texts where the import gave none.
        const CanSignalFit fit = FitCanSignal(message, message.Signals[0], pool);
        EXPECT_EQ((state & CanDatabaseJudgement::kRefused) != 0, leftOut.count(name) != 0);
        EXPECT_EQ(fit.Refusal, leftOut.count(name) != 0 ? leftOut[name] : std::string());
        EXPECT_EQ((state & CanDatabaseJudgement::kCoarser) != 0, warned.count(name) != 0);
        EXPECT_EQ(fit.Warning, warned.count(name) != 0 ? warnings[name] : std::string());
        refused += (state & CanDatabaseJudgement::kRefused) != 0 ? 1 : 0;
        EXPECT_EQ(judgement.Refused[m], (state & CanDatabaseJudgement::kRefused) != 0 ? 1u : 0u);
    }
    // The °F signal and the one of another unit meet their own obstacles.
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(warned, (std::set<std::string> {"M1.Yaw", "M11.Boost"}));
    // 0 F is about -17.78 C, which is -177.8 steps of 0.1 C and so no whole number for the adder.
    EXPECT_EQ(leftOut["M2.Fahrenheit"],
              "its unit F has an offset of its own (32 F at 0 C) that no adder in the channel's steps of 0.1 C holds");
    // -40.05 C would be -400.5 steps of 0.1 C, again no whole number.
    EXPECT_EQ(leftOut["M3.Offset"], "its offset -40.05 cannot be held as an adder");
    // A step of 0.01 rotations a second is 0.6 rpm, and 4294967295 / 0.6 is 7158278825.
    EXPECT_EQ(leftOut["M9.Serial"], "its raw values 0 to 4294967295 reach 7158278825 in the channel's steps of 0.6 "
                                    "rpm, past a 32-bit channel's raw values (-2147483648 to 2147483647)");
    // Boost lies in bytes 0 and 1, so in a 4-byte field its bits are the upper half and its factor
    // needs a division by 65536. Wide, in bytes 2 and 3, is the lower half of the field that
    // starts at byte 0, needs no shift and keeps its steps of 1 kPa. At 10 kPa a step Boost's
    // 65535 is about 6554, which 16 bits hold.
    EXPECT_EQ(warnings["M11.Boost"],
              "its resolution 1 kPa is finer than the channel's steps of 10 kPa; no channel as fine holds it (its raw "
              "values 0 to 65535 reach 65535 in the channel's steps of 1 kPa, past a 16-bit channel's raw values "
              "(-32768 to 32767), and read as the message's first 4 bytes, for a 32-bit channel, its factor needs a "
              "multiplier or divisor past 32767)");
    // What the import took is what it judged: the 16 bits of steps of 1 kPa
    // that 16 bits do not hold are read as 4 bytes, for a 32-bit channel.
    ASSERT_TRUE(setup.IsCompound());
    // Searches for the place M10 got in the template, which need not be 10 when messages before it
    // are refused; the assertion stops the test if it got none.
    int wide = 0;
    while (wide < CAN_COMMS_SETUP::kMessageCount && TemplateMessageCanId(setup, wide) != 0x10A)
        ++wide;
    ASSERT_LT(wide, CAN_COMMS_SETUP::kMessageCount);
    EXPECT_EQ(setup.GetEntry(wide * CAN_COMMS_SETUP::kEntriesPerMessage).GetLength(), 4);
}

// Import, save the configuration, open it again, export: canmatrix reads
// the export as the original, signal by signal.
// Whether a channel is free is asked of the configuration, which walks
// all it generates to answer: once a channel for the whole import, however
// many signals look at the channel, and a channel in use is never taken.
TEST_F(CanDatabaseImport, TheConfigurationIsAskedOnceAChannel)
{
    // The shipped list has room for the 256 signals even with every seventh channel in use.
    dbctest::ShippedDictionaryDocument shipped;
    static const char* const kUnits[] = {"C", "kPa", "rpm", ""};
    std::string text;
    for (int m = 0; m < 16; ++m) {
        text += "BO_ " + std::to_string(0x400 + m) + " Fd" + std::to_string(m) + ": 64 Hub\n";
        for (int s = 0; s < 16; ++s)
            text += " SG_ Fd" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                    + "|8@0+ (1,0) [0|255] \"" + kUnits[s % 4] + "\" X\n";
    }
    const DbcDatabase db = Read(text);
    // Counts the questions by channel number; a channel that was not asked about has no entry.
    std::map<std::int16_t, int> asked;
    const auto inUse = [](std::int16_t id) { return id % 7 == 0; };
    CanDatabaseImportRequest request;
    request.Database = &db;
    request.Chosen = All(db);
    // Counts before it answers, so a channel in use is held to one question as well as a free one.
    request.IsChannelFree = [&asked, &inUse](std::int16_t id) {
        ++asked[id];
        return !inUse(id);
    };
    CAN_COMMS_SETUP setup;
    const CanDatabaseImportResult result = ImportCanDatabase(request, setup, shipped.Channels());
    // With 64 signals for each of the four units the same candidates come up again and again, so
    // asking once means the import keeps the answers for the whole run.
    EXPECT_EQ(result.SignalsImported, 256) << LeftOutText(result);
    for (const auto& [id, times] : asked)
        EXPECT_EQ(times, 1) << "channel " << id;
    for (const std::int16_t id : result.AddedChannels)
        EXPECT_FALSE(inUse(id)) << "channel " << id;
}

// Adds files and an outside reader to the import fixture: ImportFile reads a database from disk
// into a template, RoundTrip saves, reopens and exports the configuration, and Peer runs the
// Python script that works with canmatrix. The temporary folder goes with the fixture object.
// Configuration and export have fixed names in it, so a second round trip in the same test
// replaces the output of the first.
class CanDatabaseRoundTrip : public CanDatabaseImport {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    std::string Path(const std::string& name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }

    static QString Peer(const QStringList& arguments, int& status)
    {
        QProcess process;
        process.start(QStringLiteral(KVR_SYSTEM_PYTHON3),
                      QStringList {QStringLiteral(KVR_CAN_DATABASE_PEER)} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        // A crash has no exit code of its own and becomes -1, so a check for 0 fails for it too.
        // The wait above ends after two minutes.
        status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // The error stream follows the output, so a caller can test how the text starts but has to
        // expect canmatrix's remarks after it.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // The export of the reopened configuration's first CAN template, compared.
    void RoundTrip(const std::string& original, const CanDatabaseImportResult& result, const CAN_COMMS_SETUP& setup)
    {
        RoundTripOf<CanDatabaseDocument>(Doc, original, result, setup);
    }
    // The same over a document of the kind given, reopened as one of its kind.
    template <class Document>
    void RoundTripOf(Document& doc, const std::string& original, const CanDatabaseImportResult& result,
                     const CAN_COMMS_SETUP& setup)
    {
        // The save runs inside the callback, after the template's bytes are in the image, so the
        // file holds the template just written.
        doc.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            auto* image = written.data();
            setup.WriteTo(image + function_sections::kCanTemplatesOffset);
            const std::string config = Path("Imported.K17");
            doc.Document.GetFiler()->Save(config);

            // A document of the same kind, so that the file is read over the same dictionary it
            // was saved against.
            Document reopened;
            // A failed assertion leaves this lambda and nothing more: the calling test goes on,
            // marked as failed.
            ASSERT_TRUE(reopened.Document.GetFiler()->Load(config));
            CAN_COMMS_SETUP read;
            read.ReadFrom(reopened.Document.GetImage() + function_sections::kCanTemplatesOffset);
            // Compared before the export, so that a fault in saving or loading shows apart from
            // one in exporting.
            EXPECT_TRUE(read == setup);

            DbcDatabase exported;
            BuildTemplateCanDatabase(read, *reopened.Document.GetChannelList(), exported);
            std::string text;
            WriteDbcFile(text, &exported);
            const std::string exportPath = Path("Exported.dbc");
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete when the other process opens it.
            std::ofstream(exportPath, std::ios::binary) << text;

            int status = 0;
            const QString said = Peer(
                {QStringLiteral("compare"), QString::fromStdString(original), QString::fromStdString(exportPath)}, status);
            EXPECT_EQ(status, 0) << said.toStdString() << text;
            // Ties the comparison to the import: as many signals must have been compared as were
            // taken, which the exit code by itself does not tell.
            EXPECT_TRUE(said.startsWith(QStringLiteral("compared %1 signals").arg(result.SignalsImported)))
                << said.toStdString();
        });
    }

    void ImportFile(const std::string& path, CAN_COMMS_SETUP& setup, CanDatabaseImportResult& result,
                    ChannelList* channels = nullptr)
    {
        // Binary, so that 8-bit names and line ends reach the reader unchanged.
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        m_db = Read(bytes.str());
        // A null list stands for the fixture's own document. A test with another document has to
        // pass that one's channels and give the same document to RoundTripOf, or the saved
        // configuration would lack the renamed channels.
        result = ImportInto(channels != nullptr ? *channels : *Doc.Document.GetChannelList(), m_db, setup);
    }

    QTemporaryDir m_folder;
    DbcDatabase m_db;
};

TEST_F(CanDatabaseRoundTrip, FilesOfEveryKindComeBackSignalBySignal)
{
    // The counts leave out what a template cannot hold: in the second file Temp is a
    // floating-point value and Muxed depends on a selector, so 4 of the 6 signals come in, the
    // selector Mux among them.
    const struct {
        const char* name;
        const char* text;
        int imported;
        bool extended = false;
    } files[] = {
        {"single-extended.dbc",
         "VERSION \"\"\nBU_: Ecu\nBO_ 2566869221 Engine: 8 Ecu\n"
         " SG_ Rpm : 7|16@0+ (1,0) [0|65535] \"rpm\" X\n"
         " SG_ Coolant : 23|8@0- (0.5,-40) [-104|23.5] \"C\" X\n"
         " SG_ Oil : 31|8@0+ (4,0) [0|1020] \"kPa\" X\n"
         " SG_ Lambda : 39|16@0+ (0.001,0) [0|65.535] \"lambda\" X\n"
         " SG_ Flag : 56|1@1+ (1,0) [0|1] \"\" X\n"
         " SG_ Cut : 60|4@1+ (1,0) [0|15] \"\" X\n"
         "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\nBA_ \"GenMsgCycleTime\" BO_ 2566869221 10;\n",
         6, true},
        {"compound-standard.dbc",
         "BO_ 1536 Pdm1: 8 Pdm\n SG_ Out1 : 7|16@0- (0.01,0) [-327.68|327.67] \"A\" X\n"
         " SG_ Out2 : 16|8@1+ (1,-100) [-100|155] \"\" X\n"
         " SG_ Temp : 39|32@0+ (1,0) [0|0] \"\" X\n"
         "BO_ 1537 Pdm2: 8 Pdm\n SG_ Batt : 11|12@0+ (0.01,0) [0|40.95] \"V\" X\n"
         " SG_ Mux M : 24|8@1+ (1,0) [0|255] \"\" X\n SG_ Muxed m1 : 39|8@0+ (1,0) [0|255] \"\" X\n"
         "SIG_VALTYPE_ 1536 Temp : 1;\n",
         4},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = Path(file.name);
        std::ofstream(path, std::ios::binary) << file.text;
        CAN_COMMS_SETUP setup;
        // Taken from the row because the import keeps the template's kind: a standard template
        // would leave out the one message of the first file.
        setup.SetExtended(file.extended);
        CanDatabaseImportResult result;
        ImportFile(path, setup, result);
        EXPECT_EQ(result.SignalsImported, file.imported) << LeftOutText(result);
        RoundTrip(path, result, setup);
    }

    // One that canmatrix writes itself.
    int status = 0;
    // The script writes this database through canmatrix, so the reader also meets that library's
    // way of spelling a file.
    const std::string written = Path("canmatrix.dbc");
    Peer({QStringLiteral("write"), QString::fromStdString(written)}, status);
    ASSERT_EQ(status, 0);
    CAN_COMMS_SETUP setup;
    CanDatabaseImportResult result;
    ImportFile(written, setup, result);
    EXPECT_EQ(result.SignalsImported, 4) << LeftOutText(result);
    // The template was left at its default kind, standard, so the file's extended message stays
    // out and the four signals come from the rest.
    EXPECT_EQ(LeftOutText(result),
              "PdmTemps: a template holds either standard or extended identifiers; this one holds standard ones\n");
    RoundTrip(written, result, setup);
}

// A template keeps no message lengths or frame kinds: the export writes
// each message as long as the bytes its entries read, a classic frame of
// up to 8 bytes or past 8 the shortest CAN FD frame that holds them, and
// says so. A real frame of each message's own length (a CAN FD frame's on
// the bus: its length class) decodes with the export as with the file,
// fields off a byte boundary and single bits too; a frame shorter than an
// exported message is refused, so a longer export could not pass.
TEST_F(CanDatabaseRoundTrip, RealFramesOfTheOriginalLengthsDecodeWithTheExport)
{
    // The start bits fix the bytes an export needs: Flags at 24 is in byte 3, so message 1553
    // shrinks from 6 bytes to 4; Tail at 151 is in byte 18, so 19 bytes are read; Last at 511 is
    // in byte 63, so all 64 stay.
    const std::string path = Path("lengths.dbc");
    std::ofstream(path, std::ios::binary)
        << "VERSION \"\"\nBU_: Pdm\n"
           "BO_ 1552 PdmShort: 2 Pdm\n"
           " SG_ Pressure : 7|12@0+ (1,0) [0|4095] \"kPa\" X\n"
           " SG_ Fault : 8|1@1+ (1,0) [0|1] \"\" X\n"
           "BO_ 1553 PdmSix: 6 Pdm\n"
           " SG_ Level : 23|8@0+ (1,0) [0|255] \"\" X\n"
           " SG_ Flags : 24|4@1+ (1,0) [0|15] \"\" X\n"
           "BO_ 1554 PdmFd: 64 Pdm\n"
           " SG_ Last : 511|8@0+ (1,0) [0|255] \"\" X\n"
           "BO_ 1555 PdmFdHead: 64 Pdm\n"
           " SG_ Head : 7|8@0+ (1,0) [0|255] \"\" X\n"
           "BO_ 1556 PdmOdd: 19 Pdm\n"
           " SG_ Tail : 151|8@0+ (1,0) [0|255] \"\" X\n"
           "BO_ 1557 PdmFull: 8 Pdm\n"
           " SG_ Whole : 7|8@0+ (1,0) [0|255] \"\" X\n"
           "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
           "BA_ \"VFrameFormat\" BO_ 1554 2;\nBA_ \"VFrameFormat\" BO_ 1555 2;\nBA_ \"VFrameFormat\" BO_ 1556 2;\n";
    CAN_COMMS_SETUP setup;
    CanDatabaseImportResult result;
    ImportFile(path, setup, result);
    ASSERT_EQ(result.SignalsImported, 8) << LeftOutText(result);
    // PdmFdHead is noted because it turns from a CAN FD frame into a classic one, and PdmOdd
    // because 19 is no CAN FD length and the next one is 20. PdmFull also shrinks, from 8 bytes to
    // 1, but stays a classic frame and is not noted.
    const std::string keeps = "; a template keeps no message length or frame kind, so its export is ";
    // Shorter exports are not told: the file's frames decode with them.
    EXPECT_EQ(result.Notes, (std::vector<std::string> {
                                "PdmFdHead: a CAN FD frame of 64 bytes" + keeps + "a classic frame of 1 byte",
                                "PdmOdd: a CAN FD frame of 19 bytes" + keeps + "a CAN FD frame of 20 bytes",
                            }));
    RoundTrip(path, result, setup);

    // The export's report tells the length chosen even where the import noted nothing, as for
    // 0x610 and 0x611.
    std::vector<std::string> report;
    DbcDatabase database;
    BuildTemplateCanDatabase(setup, *Doc.Document.GetChannelList(), database, &report);
    const std::string entries = "; a template keeps no message length.";
    for (const std::string& line :
         {"Device_610: written as a classic frame of 2 bytes, the bytes its channels are read from" + entries,
          "Device_611: written as a classic frame of 4 bytes, the bytes its channels are read from" + entries,
          "Device_612: written as a CAN FD frame of 64 bytes, the shortest that holds the 64 bytes its channels are "
          "read from" + entries,
          "Device_613: written as a classic frame of 1 byte, the bytes its channels are read from" + entries,
          "Device_614: written as a CAN FD frame of 20 bytes, the shortest that holds the 19 bytes its channels are "
          "read from" + entries})
        EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line;

    // RoundTrip above wrote this file under its fixed name, so the decoding below relies on that
    // call.
    const std::string exported = Path("Exported.dbc");
    // Bytes that differ one from the next, so that a field read off by a byte shows.
    const auto frame = [](int length) {
        QString data;
        // The bytes run A5, CA, EF, 14 and so on; as the step of 37 is odd, no value repeats
        // within 256 bytes.
        for (int n = 0; n < length; ++n)
            data += QStringLiteral("%1").arg((n * 37 + 0xA5) & 0xFF, 2, 16, QLatin1Char('0'));
        return data;
    };
    // The "<signal>=<value>" lines, without what canmatrix says of its formats.
    const auto values = [](const QString& said) {
        // The two decodes may differ in the length they print, so the comparison keeps just the
        // lines that give a signal's value.
        return said.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\w+=")));
    };
    // The number is the length of the frame on the bus, the text what the export must say of its
    // own message. 0x613 gets a frame of 64 bytes although its export reads the first byte alone,
    // and 0x614 gets 20 bytes, the length class of its 19.
    const struct {
        const char* id;
        int real;
        const char* length;
    } frames[] = {
        {"610", 2, "length 2\n"},  {"611", 6, "length 4\n"},  {"612", 64, "length 64 fd\n"},
        {"613", 64, "length 1\n"}, {"614", 20, "length 20 fd\n"}, {"615", 8, "length 1\n"},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.id);
        int status = 0;
        const QString theirs =
            Peer({QStringLiteral("decode"), QString::fromStdString(path), QLatin1String(f.id), frame(f.real)}, status);
        ASSERT_EQ(status, 0) << theirs.toStdString();
        const QString ours =
            Peer({QStringLiteral("decode"), QString::fromStdString(exported), QLatin1String(f.id), frame(f.real)},
                 status);
        EXPECT_EQ(status, 0) << ours.toStdString();
        // canmatrix says on its error stream which of its formats it lacks.
        EXPECT_TRUE(ours.startsWith(QLatin1String(f.length))) << ours.toStdString();
        // Two empty lists would compare equal, so the original file has to give at least one value
        // first.
        EXPECT_FALSE(values(theirs).isEmpty()) << theirs.toStdString();
        EXPECT_EQ(values(ours), values(theirs)) << ours.toStdString() << "\nthe file's:\n" << theirs.toStdString();
    }
    // The reader refuses a frame shorter than the exported message.
    int status = 0;
    // Three bytes are one short of the four that 0x611 has in the export. The refusal shows that
    // lengths are checked at all, which gives the passes above their worth.
    const QString shorter =
        Peer({QStringLiteral("decode"), QString::fromStdString(exported), QStringLiteral("611"), frame(3)}, status);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(shorter.contains(QStringLiteral("Wrong data size: 3 instead of 4 bytes"))) << shorter.toStdString();
}

// The reader's hand-written files of one construct each, imported and
// exported: canmatrix reads every signal imported as in the original.
TEST_F(CanDatabaseRoundTrip, TheReadersFixturesComeBackSignalBySignal)
{
    const struct {
        const char* name;
        int imported;
    } files[] = {
        // canmatrix reads no signal name beyond ASCII, so the encodings are not here.
        {"escaped_quotes.dbc", 2},
        {"fd_frame.dbc", 2},
        {"attribute_defaults.dbc", 2},
        {"extended_mux.dbc", 1},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // These files are read where they lie; the saved configuration and the export still go to
        // the temporary folder.
        const std::string path = std::string(KVR_DBC_FIXTURES) + "/" + file.name;
        CAN_COMMS_SETUP setup;
        CanDatabaseImportResult result;
        ImportFile(path, setup, result);
        EXPECT_EQ(result.SignalsImported, file.imported) << LeftOutText(result);
        RoundTrip(path, result, setup);
    }
}

// Sixteen messages of eight byte-aligned signals into one compound template.
TEST_F(CanDatabaseRoundTrip, SixteenMessagesOfEightSignalsFillOneCompoundTemplate)
{
    const std::string path = Path("sixteen.dbc");
    std::ofstream(path, std::ios::binary) << dbctest::SixteenByEightDbc();
    CAN_COMMS_SETUP setup;
    CanDatabaseImportResult result;
    ImportFile(path, setup, result);
    EXPECT_EQ(result.MessagesImported, 16);
    // 16 * 8 signals; Fuel in the first message and Mode in the second come on top of them and are
    // left out, as the next check spells out.
    EXPECT_EQ(result.SignalsImported, 128);
    EXPECT_EQ(LeftOutText(result), dbctest::kSixteenByEightLeftOut);
    EXPECT_TRUE(setup.IsCompound());
    RoundTrip(path, result, setup);
}

// A fresh installation's dictionary, with nothing added to it: the spare
// user channels the program ships take the signals, each after the units it
// has, and the configuration keeps them through a save and a reopen.
TEST_F(CanDatabaseRoundTrip, TheShippedDictionaryTakesSignalsThatSurviveAReopen)
{
    dbctest::ShippedDictionaryDocument shipped;
    // The channel's name, data type and abbreviation.
    const struct {
        // The abbreviation depends on the unit. With a unit that a data type knows it is the
        // signal's name, cut to 7 characters as in Throttl; a unit that none knows is kept there
        // itself, as lambda is; a signal without a unit gets an empty one.
        const char* channel;
        std::int32_t dataType;
        const char* abbreviation;
    } expected[] = {
        {"Rpm", dtRotationalSpeed, "Rpm"},   {"Coolant", dtTemperature, "Coolant"}, {"Oil", dtPressure, "Oil"},
        {"Lambda", dtUnitless, "lambda"},    {"Battery", dtVoltage, "Battery"},      {"Throttle", dtRatio, "Throttl"},
        {"Selector", dtUnitless, ""},        {"Wheel", dtSpeed, "Wheel"},
    };
    const std::string path = Path("shipped.dbc");
    std::ofstream(path, std::ios::binary)
        << "VERSION \"\"\nBU_: Ecu\nBO_ 2566869221 Engine: 8 Ecu\n"
           " SG_ Rpm : 5|14@0+ (1,0) [0|16383] \"rpm\" X\n"
           " SG_ Coolant : 23|8@0- (0.5,-40) [-104|23.5] \"C\" X\n"
           " SG_ Oil : 31|8@0+ (4,0) [0|1020] \"kPa\" X\n"
           " SG_ Lambda : 32|8@1+ (0.01,0) [0|2.55] \"lambda\" X\n"
           " SG_ Battery : 40|8@1+ (0.1,0) [0|25.5] \"V\" X\n"
           " SG_ Throttle : 48|8@1+ (0.5,0) [0|127.5] \"%\" X\n"
           " SG_ Selector : 56|4@1+ (1,0) [0|15] \"\" X\n"
           "BO_ 2566869222 Chassis: 8 Ecu\n"
           // Its 16 bits in steps of 0.1 km/h need a 32-bit channel: read as 4 bytes.
           " SG_ Wheel : 23|16@0+ (0.1,0) [0|6553.5] \"km/h\" X\n";
    CAN_COMMS_SETUP setup;
    // Both messages, 0x18FF50E5 and 0x18FF50E6, have extended identifiers, so the template has to
    // hold that kind.
    setup.SetExtended(true);
    CanDatabaseImportResult result;
    ImportFile(path, setup, result, &shipped.Channels());
    EXPECT_EQ(result.SignalsImported, 8) << LeftOutText(result);
    EXPECT_EQ(LeftOutText(result), "");
    ASSERT_TRUE(setup.IsCompound());

    // Maps each name to its channel number. It is gathered from the entries because the test
    // leaves open which spare channel a signal gets.
    std::map<std::string, std::int16_t> channelOf;
    for (int i = 0; i < CAN_COMMS_SETUP::kEntryCount; ++i) {
        const DATA_INFO entry = setup.GetEntry(i);
        if (entry.HasChannel(false))
            channelOf[shipped.Channels().GetChannelName(entry.GetReceivedChannel(), "?", "-")] =
                entry.GetReceivedChannel();
    }
    // Eight names for eight signals: two signals that shared a name would leave the map one short.
    ASSERT_EQ(channelOf.size(), std::size(expected));
    for (const auto& want : expected) {
        SCOPED_TRACE(want.channel);
        ASSERT_EQ(channelOf.count(want.channel), 1u);
        const std::int16_t id = channelOf[want.channel];
        CHANNEL_LIST_ENTRY spare;
        // Reads the program's dictionary under the document's own list: the import must take a
        // spare user-defined channel and rename it in the document alone.
        ASSERT_TRUE(shipped.Shipped().TryGetChannel(id, spare));
        EXPECT_NE(spare.UserDefined, 0);
        EXPECT_EQ(spare.DataType, want.dataType);
        // rfind with position 0 tests whether the name starts with "User ".
        EXPECT_EQ(FixedFieldText(spare.Name, CHANNEL_LIST_ENTRY::kNameSize).rfind("User ", 0), 0u)
            << "the shipped layer keeps its own name";
        CHANNEL_LIST_ENTRY renamed;
        ASSERT_TRUE(shipped.Channels().TryGetChannel(id, renamed));
        EXPECT_EQ(FixedFieldText(renamed.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize), want.abbreviation);
    }
    CHANNEL_LIST_ENTRY throttle;
    ASSERT_TRUE(shipped.Channels().TryGetChannel(channelOf["Throttle"], throttle));
    // The unit comes from the channel itself and not from its abbreviation, which reads Throttl.
    EXPECT_EQ(shipped.Channels().GetDisplayUnits(channelOf["Throttle"]).GetAbbreviation(), "%");

    // Saved, reopened over the same shipped list, exported: every signal back.
    RoundTripOf(shipped, path, result, setup);
    // The file that RoundTripOf has just saved in this folder.
    const std::string config = Path("Imported.K17");
    // A second document of this kind while the first is alive: it puts the shipped list in use
    // again and at its end gives back the list it found. Declared later, it ends first, which
    // keeps the two restores in the right order.
    dbctest::ShippedDictionaryDocument reopened;
    ASSERT_TRUE(reopened.Document.GetFiler()->Load(config));
    for (const auto& [name, id] : channelOf) {
        SCOPED_TRACE(name);
        CHANNEL_LIST_ENTRY before;
        CHANNEL_LIST_ENTRY after;
        ASSERT_TRUE(shipped.Channels().TryGetChannel(id, before));
        ASSERT_TRUE(reopened.Channels().TryGetChannel(id, after));
        // Without the rename kept in the file, the spare channel would show the shipped list's
        // "User ..." name here.
        EXPECT_EQ(FixedFieldText(after.Name, CHANNEL_LIST_ENTRY::kNameSize), name);
        EXPECT_EQ(FixedFieldText(after.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize),
                  FixedFieldText(before.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
        EXPECT_EQ(after.Units, before.Units);
    }

    // A signal named like a channel of the master list takes a name of its own.
    CAN_COMMS_SETUP other;
    // Goes into the reopened configuration, whose list also holds the master list's own Gear; the
    // added number keeps the two names apart.
    const DbcDatabase gear = Read("BO_ 1536 Gearbox: 8 Tcu\n SG_ Gear : 0|8@1+ (1,0) [0|255] \"\" X\n");
    ASSERT_EQ(ImportInto(reopened.Channels(), gear, other).SignalsImported, 1);
    EXPECT_EQ(reopened.Channels().GetChannelName(other.GetEntry(0).GetReceivedChannel(), "?", "-"), "Gear 2");
}

// The largest template an import fills, 16 CAN FD messages of 16 signals,
// and the 16 x 8 database with its units, each on a fresh shipped dictionary.
TEST_F(CanDatabaseRoundTrip, TheShippedDictionaryHoldsTheLargestTemplates)
{
    // 16 * 16 signals without a unit are as many as a compound template has entries and as the
    // shipped dictionary has unitless channels, so one channel lost anywhere would show.
    std::string full = "VERSION \"\"\nBU_: Hub\n";
    for (int m = 0; m < 16; ++m) {
        full += "BO_ " + std::to_string(0x400 + m) + " Fd" + std::to_string(m) + ": 64 Hub\n";
        for (int s = 0; s < 16; ++s)
            full += " SG_ Fd" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                    + "|8@0+ (1,0) [0|255] \"\" X\n";
    }
    const struct {
        const char* name;
        std::string text;
        int imported;
        const char* leftOut;
    } files[] = {
        {"full.dbc", full, 256, ""},
        {"sixteen.dbc", dbctest::SixteenByEightDbc(), 128, dbctest::kSixteenByEightLeftOut},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // New for each file, since the first file uses up the unitless channels that a quarter of
        // the second one's signals need.
        dbctest::ShippedDictionaryDocument shipped;
        const std::string path = Path(file.name);
        std::ofstream(path, std::ios::binary) << file.text;
        CAN_COMMS_SETUP setup;
        CanDatabaseImportResult result;
        ImportFile(path, setup, result, &shipped.Channels());
        EXPECT_EQ(result.SignalsImported, file.imported);
        EXPECT_EQ(LeftOutText(result), file.leftOut);
        EXPECT_TRUE(setup.IsCompound());
        RoundTripOf(shipped, path, result, setup);
    }
}

// DBC names are C identifiers: what is not is spelled in ASCII letters
// where it has such a spelling, "_" where not, dropped when no letter.
TEST(CanDatabaseExport, NamesAreWrittenAsCIdentifiers)
{
    // The inputs are UTF-8. An umlaut takes two letters, so the first letter of the second row
    // becomes Oe, while other accents are dropped. Blanks become _, and signs such as the slash
    // and the brackets vanish. A letter without an ASCII spelling gives one _, so two Chinese
    // characters give two. A leading digit gets a _ in front, and a text of which nothing is left
    // becomes Unknown.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Engine Speed", "Engine_Speed"},
        {"\xc3\x96ldruck", "Oeldruck"},
        {"Temp \xc3\xa4", "Temp_ae"},
        {"Temp\xc3\xa9rature", "Temperature"},
        {"Stra\xc3\x9f" "e", "Strasse"},
        {"\xc3\x85ngstr\xc3\xb6m", "Angstroem"},
        {"\xc3\x98l", "Ol"},
        {"m/s\xc2\xb2", "ms2"},
        {"2nd Gear", "_2nd_Gear"},
        {"Oil Temp (Pre)", "Oil_Temp_Pre"},
        {"\xce\xb1 angle", "__angle"},
        {"\xe6\xb8\xa9\xe5\xba\xa6", "__"},
        {"\xc2\xb0%", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbcAsciiName(c.text), c.name) << c.text;
}

// A template whose channels have names beyond ASCII: every name of the
// export is a C identifier, made unique, each channel's own name in its
// signal's comment; a real name stays its channel's even where a name
// spelled in ASCII letters comes first and would be the same; the
// project's reader and canmatrix read it so.
TEST_F(CanDatabaseRoundTrip, NamesBeyondAsciiAreExportedAsIdentifiersWithTheNamesInComments)
{
    // The template is put together by hand and not imported, so that the channels carry exactly
    // the names listed, awkward ones included.
    ChannelList& channels = *Doc.Document.GetChannelList();
    // The dictionary's names are 8-bit (Windows-1252) texts.
    const char* const kNames[] = {"\xd6ldruck", "Oeldruck", "Temp\xe9rature", "Stra\xdf" "e", "Oil Temp", "Gear",
                                  "Druck_\xe4", "Druck_ae", "FILTER", "SG_"};
    CAN_COMMS_SETUP setup;
    setup.SetName("Pr\xfc" "fstand");
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
        // Unitless channels start at 1144 in the fixture's dictionary, so the ten used here bring
        // no unit into the export.
        const std::int16_t id = static_cast<std::int16_t>(1144 + i);
        CHANNEL_LIST_ENTRY channel;
        ASSERT_TRUE(channels.TryGetChannel(id, channel));
        SetFixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize, kNames[i]);
        channels.SetChannel(id, channel);
        DATA_INFO entry;
        entry.SetReceivedChannel(id);
        // One byte to a channel, in the order of the names, so that the exported signals can be
        // compared by position.
        entry.SetOffset(static_cast<std::int16_t>(i));
        entry.SetLength(1);
        entry.SetMask(0xFF);
        entry.SetMultiplier(1);
        entry.SetDivisor(1);
        entry.SetUnsigned(true);
        setup.SetEntry(i, entry);
    }
    // Ten entries of one byte each reach past the 8 bytes of a classic frame, so this export also
    // needs a longer one.
    setup.SetChannelCount(0, static_cast<int>(std::size(kNames)));
    setup.SetBaseAddress(0x321);

    std::vector<std::string> report;
    DbcDatabase exported;
    BuildTemplateCanDatabase(setup, channels, exported, &report);
    std::string text;
    WriteDbcFile(text, &exported);
    const std::string path = Path("Names.dbc");
    std::ofstream(path, std::ios::binary) << text;

    // name, comment
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Oeldruck_2", "\xc3\x96ldruck"}, {"Oeldruck", ""}, {"Temperature", "Temp\xc3\xa9rature"},
        {"Strasse", "Stra\xc3\x9f" "e"}, {"Oil_Temp", "Oil Temp"}, {"Gear", ""},
        {"Druck_ae_2", "Druck_\xc3\xa4"}, {"Druck_ae", ""}, {"FILTER_", "FILTER"}, {"SG__", "SG_"},
    };
    const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
    const DbcReading reading = ReadDbcText(text);
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    EXPECT_TRUE(reading.Warnings.empty());
    ASSERT_EQ(reading.Database.Messages.size(), 1u);
    const DbcMessage& message = reading.Database.Messages[0];
    // The message is named after the template and its identifier in hex, with the umlaut spelled
    // ue; the node takes the same spelling and keeps the real name in its comment.
    EXPECT_EQ(message.Name, "Pruefstand_321");
    EXPECT_EQ(message.Transmitter, "Pruefstand");
    ASSERT_EQ(reading.Database.Nodes.size(), 1u);
    EXPECT_EQ(reading.Database.Nodes[0].Comment, "Pr\xc3\xbc" "fstand");
    std::vector<std::pair<std::string, std::string>> read;
    // Name and comment are kept as a pair, so one comparison covers the names, their order and
    // which signal a comment belongs to.
    for (const DbcSignal& signal : message.Signals) {
        EXPECT_TRUE(std::regex_match(signal.Name.Str(), identifier)) << signal.Name;
        read.emplace_back(signal.Name, signal.Details().Comment);
    }
    // The first channel's spelled-out name gives way to the real Oeldruck after it and gets _2.
    // FILTER and SG_ would pass as identifiers but are words of the DBC format, so they get one
    // more _. A name written unchanged has an empty comment.
    EXPECT_EQ(read, expected);
    // The names that changed, and only those, are told.
    std::vector<std::string> renamed;
    // Picks the lines about names by their wording, as the report can hold lines on other matters
    // such as frame lengths.
    std::copy_if(report.begin(), report.end(), std::back_inserter(renamed),
                 [](const std::string& line) { return line.find("the channel's name") != std::string::npos; });
    const std::string comment = " is not a DBC name; it is in the signal's comment.";
    EXPECT_EQ(renamed, (std::vector<std::string> {
                           "Pruefstand_321.Oeldruck_2: the channel's name \"\xc3\x96ldruck\"" + comment,
                           "Pruefstand_321.Temperature: the channel's name \"Temp\xc3\xa9rature\"" + comment,
                           "Pruefstand_321.Strasse: the channel's name \"Stra\xc3\x9f" "e\"" + comment,
                           "Pruefstand_321.Oil_Temp: the channel's name \"Oil Temp\"" + comment,
                           "Pruefstand_321.Druck_ae_2: the channel's name \"Druck_\xc3\xa4\"" + comment,
                           "Pruefstand_321.FILTER_: the channel's name \"FILTER\"" + comment,
                           "Pruefstand_321.SG__: the channel's name \"SG_\"" + comment,
                       }));

    int status = 0;
    // canmatrix reads the file on its own, so the result does not rest on the project's writer and
    // reader agreeing with each other.
    const QString said = Peer({QStringLiteral("names"), QString::fromStdString(path)}, status);
    ASSERT_EQ(status, 0) << said.toStdString();
    QString wanted = QStringLiteral("node Pruefstand\nframe 321 Pruefstand_321\n");
    // A signal with an empty comment still gets the blank before the line end, so the text has to
    // match the script's output to the character.
    for (const auto& [name, comment] : expected)
        wanted += QStringLiteral(" signal ") + QString::fromStdString(name) + QLatin1Char(' ')
                  + QString::fromStdString(comment) + QLatin1Char('\n');
    // canmatrix says on its error stream which of its formats it lacks.
    EXPECT_TRUE(said.contains(wanted)) << said.toStdString();
}

} // namespace
