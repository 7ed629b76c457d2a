/*
 * Checks connection records, their stored text form and the list that loads and saves them.
 * Loading puts the machine's records first and the user's after them, then settles the current
 * index from both stored choices; saving writes to the user's key and leaves the machine's alone.
 * The list tests write registry values with WriteList, load them into a fresh manager and compare
 * names and index. They share the registry hives, so the fixture clears both lists before a test
 * starts.
 */
#include "comms/connection_manager.h"
#include "comms/connection_records.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ConnectionRecords, NamesAndDetailsTexts)
{
    // The flag changes the name; the described addresses are the same for both.
    EXPECT_EQ(CCANDeviceConnectionInfo(true).GetName(), "CAN (via Quarn QCB)");
    EXPECT_EQ(CCANDeviceConnectionInfo(true).GetDescription(), "USB/CAN 0x340,0x210");
    EXPECT_EQ(CCANDeviceConnectionInfo(false).GetName(), "USB or Secondary CAN");
    EXPECT_EQ(CCANDeviceConnectionInfo(false).GetDescription(), "USB/CAN 0x340,0x210");
    EXPECT_EQ(CCANDeviceConnectionInfo(false).GetCanSlot(), 8);
    CIPDeviceConnectionInfo ip;
    EXPECT_EQ(ip.GetName(), "IP (Ethernet)");
    ip.SetSerialNumber(417);
    EXPECT_EQ(ip.GetDescription(), "IP to Device 417");
    const auto copy = ip.Clone();
    EXPECT_EQ(copy->GetDescription(), "IP to Device 417");
    EXPECT_EQ(copy->GetType(), CONNECTION_TYPE_IP);
    EXPECT_EQ(GetConnectionTypeName(7), "<UNKNOWN>");
    EXPECT_EQ(GetConnectionTypeName(2), "Serial");
}

TEST(ConnectionRecords, DiscoverySettingsAppendAndSearchBySerial)
{
    CIPDeviceConnectionInfo ip;
    ip.SetSerialNumber(65535);
    CIPDiscoverySettings settings;
    // Starts from the opposite values, so the checks below prove that the builder overwrites both.
    // Service types are appended instead: two calls leave two entries.
    settings.DirectOnly = false;
    settings.SearchMode = 0;
    BuildDeviceServiceTypes(ip, false, settings);
    BuildDeviceServiceTypes(ip, true, settings);
    EXPECT_EQ(settings.ServiceTypes, (std::vector<std::string>{"_quarn-0E._udp", "_quarn-0E._udp"}));
    EXPECT_TRUE(settings.DirectOnly);
    EXPECT_EQ(settings.SearchMode, 1);
    EXPECT_EQ(settings.Key, "65535");
}

TEST(ConnectionRecords, FactorySettingsOfEachKind)
{
    // The two kinds fill different parts: a CAN record gives an address pair and a USB time limit
    // of 1000 and leaves ipMaxOutstanding at 0, while an IP record gives no locations, a USB limit
    // of 0 and the IP limits.
    const CCommsFactorySettings can = BuildConnectionFactorySettings(CCANDeviceConnectionInfo(true), true);
    EXPECT_TRUE(can.tryUsb && can.tryCan && can.allowShortReplies);
    EXPECT_EQ(can.usbDeviceNumber, 0u);
    EXPECT_EQ(can.usbTimeoutMs, 1000u);
    ASSERT_EQ(can.locations.size(), 1u);
    EXPECT_EQ(can.locations[0].requestId, 0x340);
    EXPECT_EQ(can.locations[0].responseId, 0x210);
    EXPECT_EQ(can.ipMaxOutstanding, 0);

    CIPDeviceConnectionInfo record;
    record.SetSerialNumber(417);
    const CCommsFactorySettings ip = BuildConnectionFactorySettings(record, false);
    EXPECT_TRUE(ip.locations.empty());
    EXPECT_EQ(ip.usbTimeoutMs, 0u);
    EXPECT_EQ(ip.ipSettings.Key, "417");
    EXPECT_EQ(ip.ipMaxOutstanding, 32);
    EXPECT_EQ(ip.ipMaxWriteBlock, 1024);
    EXPECT_EQ(ip.ipMaxReadBlock, 1024);
}

TEST(ConnectionText, StoredFormAndParsing)
{
    const std::string name = "PitWall";
    CIPDeviceConnectionInfo ip(&name);
    ip.SetSerialNumber(417);
    EXPECT_EQ(ConnectionToText(ip), "NAME=PitWall,TYPE=IP,SERIAL_NUMBER=417");
    // The name holds blanks, and a blank separates items when read, so the whole NAME item is
    // quoted.
    EXPECT_EQ(ConnectionToText(CCANDeviceConnectionInfo(true)), "\"NAME=CAN (via Quarn QCB)\",TYPE=DEFCAN");

    struct Case {
        const char* text;
        bool parses;
        const char* name;
        int type;
        int serial;
    };
    // Doubled quotes inside a quoted item stand for one quote, type words must match in case, and
    // a name is required. Serial numbers are forgiving: 70000 is held to 65535, while -5, a word
    // or no number gives 0 and the record still parses.
    const Case cases[] = {
        {"NAME=PitWall,TYPE=IP,SERIAL_NUMBER=417", true, "PitWall", 3, 417},
        {"NAME=Bench TYPE=AUXCAN", true, "Bench", 1, 0}, // blanks separate items
        {"\"NAME=Pit, \"\"Wall\"\"\",TYPE=DEFCAN", true, "Pit, \"Wall\"", 0, 0},
        {"NAME=Car,TYPE=ip,SERIAL_NUMBER=4", false, "", 0, 0},
        {"NAME=Car,TYPE=IP,SERIAL_NUMBER=70000", true, "Car", 3, 65535},
        {"NAME=Car,TYPE=IP,SERIAL_NUMBER=seven", true, "Car", 3, 0},
        {"NAME=Car,TYPE=IP,SERIAL_NUMBER=-5", true, "Car", 3, 0},
        {"NAME=Car,TYPE=IP", true, "Car", 3, 0},
        {"NAME=,TYPE=DEFCAN", false, "", 0, 0},
        {"TYPE=DEFCAN", false, "", 0, 0},
        {"NAME=Car,TYPE=SERIAL", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto record = ConnectionFromText(c.text);
        ASSERT_EQ(record != nullptr, c.parses) << c.text;
        if (!record)
            continue;
        EXPECT_EQ(record->GetName(), c.name) << c.text;
        EXPECT_EQ(record->GetType(), c.type) << c.text;
        if (const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(record.get())) {
            EXPECT_EQ(ip->GetSerialNumber(), c.serial) << c.text;
        }
    }
}

// The two stored lists, written as the installer and earlier runs leave them.
void WriteList(bool machine, const std::vector<std::string>& texts, int current, int count = -1)
{
    // A current of -2 leaves CurrentConnection unwritten, so a test can tell a missing value from
    // a stored -1. The default count of -1 stands for the number of texts.
    CMachineHiveWriter registry;
    if (machine) {
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(AnsiToUnicode(GetAppKeyPath() + "\\KVR Connections"), true));
    } else {
        OpenProductUserKey(registry);
        // Clears the entries of an earlier list, so a test can call this repeatedly for the user's
        // key. The machine branch has no such step and writes over what is there.
        registry.DeleteKey(QStringLiteral("KVR Connections"));
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("KVR Connections"), true));
    }
    registry.WriteInteger("Count", count >= 0 ? count : static_cast<int>(texts.size()));
    for (std::size_t n = 0; n < texts.size(); ++n) {
        // An empty text writes no value but uses up its number, which leaves a gap below Count.
        if (!texts[n].empty())
            registry.WriteString(QStringLiteral("Connection_%1").arg(n), AnsiToUnicode(texts[n]));
    }
    if (current != -2)
        registry.WriteInteger("CurrentConnection", current);
}

std::vector<std::string> Names(const CDeviceConnectionMgr& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetConnection(i)->GetName());
    return names;
}

// Combined lists start with these two at index 0 and 1, so the user's first record has index 2.
const std::vector<std::string> kMachine = {"NAME=Garage,TYPE=DEFCAN", "NAME=Track,TYPE=IP,SERIAL_NUMBER=12"};

// Each case starts from no stored lists: the hives live as long as the test
// program, so a list one case writes would otherwise reach the next.
class ConnectionList : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMachineHiveWriter machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        if (machine.OpenKey(AnsiToUnicode(GetAppKeyPath()), true))
            machine.DeleteKey(QStringLiteral("KVR Connections"));
        CMachineHiveWriter user;
        OpenProductUserKey(user);
        user.DeleteKey(QStringLiteral("KVR Connections"));
    }
};

TEST_F(ConnectionList, NothingStored)
{
    CDeviceConnectionMgr list;
    // With neither list stored, Load reports false, and -1 and null stand for no choice.
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(list.GetCurrentConnection(), nullptr);
}

TEST_F(ConnectionList, MachineListFirstThenTheUsersCurrentIndex)
{
    WriteList(true, kMachine, 1);
    struct Case {
        int userCurrent;
        int expected;
    };
    // The user's index counts through the combined list, so 2 is PitWall. 5 and -1 name no record
    // and give 0, and a missing value leaves the machine's 1.
    for (const Case c : {Case{2, 2}, Case{5, 0}, Case{-1, 0}, Case{-2, 1}}) {
        WriteList(false, {"NAME=PitWall,TYPE=IP,SERIAL_NUMBER=417"}, c.userCurrent);
        CDeviceConnectionMgr list;
        EXPECT_TRUE(list.Load());
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Garage", "Track", "PitWall"}));
        EXPECT_EQ(list.GetCurrentIndex(), c.expected) << c.userCurrent;
    }
    // A user list of no connections leaves the machine's choice, unless it
    // names another of the machine's connections.
    for (const Case c : {Case{2, 1}, Case{-1, 1}, Case{-2, 1}, Case{0, 0}}) {
        // With two records in all, 2 is now out of range; unlike above, it leaves the machine's 1
        // in place of giving 0.
        WriteList(false, {}, c.userCurrent, 0);
        CDeviceConnectionMgr list;
        list.Load();
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetCurrentIndex(), c.expected) << c.userCurrent;
    }
}

TEST_F(ConnectionList, MissingAndBadEntriesAreSkipped)
{
    // Connection_1 is missing and Connection_2 has its type in the wrong case. D is still found at
    // number 3, since loading does not stop at the gap, and it moves up to index 1.
    WriteList(false, {"NAME=A,TYPE=DEFCAN", "", "NAME=C,TYPE=ip", "NAME=D,TYPE=AUXCAN"}, 2, 4);
    CDeviceConnectionMgr list;
    EXPECT_TRUE(list.Load());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(list.GetCurrentIndex(), 0) << "2 is past the shorter list";
}

TEST_F(ConnectionList, SaveLeavesTheMachineListAndKeepsTheChoice)
{
    WriteList(true, kMachine, 0);
    // The comma, blanks and quotes make the name pass through the quoting rules both when saved
    // and when loaded.
    const std::string own = "Pit, Wall \"B\"";
    for (int chosen : {1, 2, 0}) {
        CDeviceConnectionMgr list;
        list.Load();
        // The first pass finds just the machine's two records; later passes load the third that
        // Save stored, so it is not added twice.
        if (list.GetCount() == 2) {
            auto ip = std::make_unique<CIPDeviceConnectionInfo>(&own);
            ip->SetSerialNumber(417);
            list.Add(std::move(ip));
        }
        list.SetCurrentIndex(chosen);
        ASSERT_TRUE(list.Save());

        CDeviceConnectionMgr again;
        again.Load();
        EXPECT_EQ(Names(again), (std::vector<std::string>{"Garage", "Track", own})) << chosen;
        EXPECT_EQ(again.GetCurrentIndex(), chosen);
        EXPECT_EQ(again.GetConnection(2)->GetDescription(), "IP to Device 417");
    }
    {
        // The user's key holds only the user's record.
        TRegistry user;
        OpenProductUserKey(user);
        ASSERT_TRUE(user.OpenKey("KVR Connections", false));
        // Index 2 of the combined list is number 0 here, because Save numbers the user's records
        // by themselves.
        EXPECT_EQ(user.ReadInteger("Count"), 1);
        EXPECT_EQ(UnicodeToAnsi(user.ReadString("Connection_0")),
                  "\"NAME=Pit, Wall \"\"B\"\"\",TYPE=IP,SERIAL_NUMBER=417");
    }
    // The user's record deleted, as the connections window hands back its
    // edited copies: the choice among the machine's records stays.
    {
        CDeviceConnectionMgr list;
        list.Load();
        CDeviceConnectionMgr edited;
        // Clones of machine records still count as the machine's: saving them leaves the user's
        // Count at 0, as the last check shows.
        for (int i = 0; i < 2; ++i)
            edited.Add(list.GetConnection(i)->Clone());
        list.Assign(edited);
        // The machine's stored choice is 0, so the 1 read back below has to come from the user's
        // key, even though that key holds no records.
        list.SetCurrentIndex(1);
        ASSERT_TRUE(list.Save());
        CDeviceConnectionMgr again;
        again.Load();
        EXPECT_EQ(Names(again), (std::vector<std::string>{"Garage", "Track"}));
        EXPECT_EQ(again.GetCurrentIndex(), 1);
    }
    // The machine hive was never written.
    TRegistry machine;
    OpenAppMachineKey(machine);
    ASSERT_TRUE(machine.OpenKey("KVR Connections", false));
    EXPECT_EQ(machine.ReadInteger("Count"), 2);
    EXPECT_EQ(machine.ReadInteger("CurrentConnection"), 0);
    TRegistry user;
    OpenProductUserKey(user);
    ASSERT_TRUE(user.OpenKey("KVR Connections", false));
    EXPECT_EQ(user.ReadInteger("Count"), 0);
}

TEST_F(ConnectionList, ChoosingAndFinding)
{
    CDeviceConnectionMgr list;
    const std::string first = "PitWall";
    const std::string second = "PITWALL";
    list.Add(std::make_unique<CCANDeviceConnectionInfo>(true, &first));
    list.Add(std::make_unique<CCANDeviceConnectionInfo>(true, &second));
    list.SetCurrentIndex(1);
    // An index outside 0 to 1 is ignored here, so the earlier choice of 1 stays.
    list.SetCurrentIndex(-1);
    list.SetCurrentIndex(2);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    // Both names match when case is ignored, and the first in the list wins; part of a name finds
    // nothing.
    EXPECT_EQ(list.FindByName("pitwall"), list.GetConnection(0));
    EXPECT_EQ(list.FindByName("pit"), nullptr);
    CCANDeviceConnectionInfo stranger(true);
    // A record that is not in the list leaves the choice alone.
    list.SetCurrentConnection(&stranger);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    list.SetCurrentConnection(list.GetConnection(0));
    EXPECT_EQ(list.GetCurrentIndex(), 0);

    // A shorter list handed over lowers the index to its count.
    list.SetCurrentIndex(1);
    CDeviceConnectionMgr edited;
    edited.Add(list.GetConnection(0)->Clone());
    // Assign takes the records out of its source, so edited is empty afterwards.
    list.Assign(edited);
    EXPECT_EQ(edited.GetCount(), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    EXPECT_EQ(list.GetCurrentConnection(), nullptr);
}

} // namespace
