/*
 * Drives DbcModel directly, without any text to parse, and checks what it leaves in the DbcReading
 * it was given. The helper struct adds messages and signals by index with made-up line numbers;
 * ending a message drops its repeated names, and the notes and the database are compared
 * afterwards. Finish is called last, once definitions, defaults, messages and long names are in,
 * and the frame formats, cycle times and names are checked after it. Each test builds its own
 * model, so nothing carries over from one to the next.
 */
#include "comms/dbc/dbc_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Model {
    DbcTextStore Store;
    DbcReading Reading;
    // Stays declared after Store and Reading: members are built in declaration order, and the
    // model is handed both when it is constructed.
    dbc::DbcModel Database {Store, Reading};

    std::size_t Message(std::uint32_t id, const char* name, std::uint8_t length = 8)
    {
        DbcMessage message;
        message.Id = id;
        message.Name = name;
        message.Length = length;
        return Database.AddMessage(std::move(message), 4, 0, 10);
    }
    void Signal(std::size_t message, const char* name, int line)
    {
        DbcSignal signal;
        signal.Name = name;
        Database.AddSignal(message, std::move(signal), line, true);
    }
    std::vector<std::string> Names(std::size_t message) const
    {
        std::vector<std::string> names;
        for (const DbcSignal& signal : Reading.Database.Messages[message].Signals)
            names.push_back(signal.Name.Str());
        return names;
    }
};

TEST(DbcModel, RepeatsAreLeftOutWhenTheirMessageEndsEachNotedOnItsLine)
{
    Model m;
    const std::size_t engine = m.Message(256, "Engine");
    m.Signal(engine, "Rpm", 11);
    m.Signal(engine, "Gear", 12);
    m.Signal(engine, "Rpm", 13);
    m.Signal(engine, "Gear", 14);
    m.Signal(engine, "Rpm", 15);
    // Until the message ends, the first of a name is the one found.
    EXPECT_EQ(m.Database.FindSignal(m.Database.FindMessage(256), "Rpm"),
              &m.Reading.Database.Messages[engine].Signals[0]);
    m.Database.EndMessage(engine);
    EXPECT_EQ(m.Names(engine), (std::vector<std::string> {"Rpm", "Gear"}));
    EXPECT_EQ(m.Reading.Notes, (std::vector<std::string> {
                                   "Line 13: signal Rpm appears twice in message Engine; left out",
                                   "Line 14: signal Gear appears twice in message Engine; left out",
                                   "Line 15: signal Rpm appears twice in message Engine; left out",
                               }));
    // A repeated identifier is no message, whatever its name.
    EXPECT_EQ(m.Message(256, "Other"), dbc::DbcModel::kNone);
    EXPECT_EQ(m.Reading.Notes.back(), "Line 10: message Other repeats the identifier of message Engine; left out");
    EXPECT_EQ(m.Reading.Database.Messages.size(), 1u);
}

TEST(DbcModel, AMessageTakenUpAgainFindsTheSignalsAddedAfterEachLookUp)
{
    Model m;
    const std::size_t wide = m.Message(1024, "Wide");
    m.Database.TakeUpAgain(wide);
    DbcMessage* message = m.Database.FindMessage(1024);
    // The message pointer may be held over the whole loop because no message is added in it. The
    // signal pointers are fetched anew on each turn, since a growing vector may move its elements.
    for (int n = 0; n < 50; ++n) {
        const std::string name = "S" + std::to_string(n);
        m.Signal(wide, name.c_str(), n);
        // Signals added after the last look-up are found too.
        DbcSignal* found = m.Database.FindSignal(message, name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->Name, name);
        ASSERT_NE(m.Database.FindSignal(message, "S0"), nullptr);
    }
    // The loop ends with S49, so S50 is the first name that was not added; a look-up that misses
    // gives null.
    EXPECT_EQ(m.Database.FindSignal(message, "S50"), nullptr);
    m.Database.EndMessage(wide);
    EXPECT_TRUE(m.Reading.Notes.empty());
}

TEST(DbcModel, FinishingFillsDefaultsFrameFormatsAndLongNames)
{
    Model m;
    DbcAttributeDefinition cycle;
    cycle.Object = DbcMessageObject;
    cycle.Name = kDbcCycleTimeAttribute;
    m.Database.AddDefinition(cycle);
    DbcAttributeDefinition format;
    format.Object = DbcMessageObject;
    format.Name = kDbcFrameFormatAttribute;
    format.Type = DbcEnumeration;
    format.Values = {"StandardCAN", "ExtendedCAN", "StandardCAN_FD"};
    m.Database.AddDefinition(format);
    m.Database.SetDefault(kDbcCycleTimeAttribute, {false, "", 100});
    m.Database.SetDefault(kDbcFrameFormatAttribute, {true, "StandardCAN_FD", 0});
    const std::size_t fd = m.Message(1, "ByDefault");
    const std::size_t own = m.Message(2, "OwnFormat");
    const std::size_t wide = m.Message(3, "Wide", 12);
    // Taken after the last message is added, because a reference into the list may not outlive its
    // growth.
    DbcMessage& owned = m.Reading.Database.Messages[own];
    owned.Attributes.push_back({kDbcFrameFormatAttribute, {DbcEnumeration, 0, "StandardCAN"}});
    owned.Attributes.push_back({kDbcCycleTimeAttribute, {DbcInteger, 20, ""}});
    m.Signal(fd, "Short", 5);
    m.Signal(fd, "Taken", 6);
    m.Database.EndMessage(fd);
    // Both signals ask for the same long name. The first gets it and the second keeps "Taken", so
    // the two names stay distinct within the message.
    m.Database.AddSignalLongName(m.Reading.Database.Messages[fd], "Short", "A_Long_Name");
    // A long name another signal has is not taken.
    m.Database.AddSignalLongName(m.Reading.Database.Messages[fd], "Taken", "A_Long_Name");
    m.Database.Finish();
    const auto& messages = m.Reading.Database.Messages;
    EXPECT_TRUE(messages[fd].Fd);
    EXPECT_FALSE(messages[own].Fd);
    // Wide has 12 bytes, more than the 8 of a classic CAN frame, and no format of its own, so its
    // length and the default both point to FD.
    EXPECT_TRUE(messages[wide].Fd);
    EXPECT_EQ(DbcCycleTime(messages[fd]), 100);
    EXPECT_EQ(DbcCycleTime(messages[own]), 20);
    // The frame format's default is not filled in as the message's own.
    EXPECT_EQ(DbcFrameFormat(messages[fd]), nullptr);
    EXPECT_EQ(m.Names(fd), (std::vector<std::string> {"A_Long_Name", "Taken"}));
}

} // namespace
