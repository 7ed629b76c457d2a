/*
 * Checks a list of recently used names against the registry values that store it. Each test builds
 * lists on a sub-key of its own and opens the same sub-key directly to read or plant "Count" and
 * the numbered "History" values. A list loads when it is constructed, so building a second one
 * shows what the first really saved. Add and Remove write to the registry only when their second
 * argument is true.
 */
#include "foundation/history_list.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A history key of its own per test, below the program's key.
class FileHistory : public ::testing::Test {
protected:
    // The counter is raised before use and shared by all fixtures, so the first test gets "History
    // Test 1" and the next "History Test 2".
    FileHistory() : m_subKey("History Test " + std::to_string(++s_counter)) {}

    std::unique_ptr<THistoryList> MakeList(int maximum = ConfigHistoryMaximum) const
    {
        return std::make_unique<THistoryList>(m_subKey, HKEY_CURRENT_USER, GetAppKeyPath(), maximum);
    }

    // The sub-key opened for writing values by hand.
    std::unique_ptr<TRegistry> OpenStored() const
    {
        auto reg = std::make_unique<TRegistry>();
        // The second argument creates the key if it is missing, so this also works before anything
        // was saved or after the key was deleted.
        EXPECT_TRUE(reg->OpenKey(AnsiToUnicode(GetAppKeyPath() + "\\" + m_subKey), true));
        return reg;
    }

    QStringList StoredValueNames() const { return OpenStored()->GetValueNames(); }

    std::string m_subKey;
    static inline int s_counter = 0;
};

} // namespace

TEST_F(FileHistory, AddingPutsTheNameOnTopOnceAndSaves)
{
    auto list = MakeList();
    EXPECT_EQ(list->GetCount(), 0);
    list->Add("/cfg/a.kvr", true);
    list->Add("/cfg/b.kvr", true);
    list->Add("/cfg/c.kvr", true);
    // Names match without regard to case. The list was c, b, a; the old a goes and the new
    // spelling is put on top, which leaves three entries.
    list->Add("/CFG/A.KVR", true);
    EXPECT_EQ(list->GetNames(), (Names{"/CFG/A.KVR", "/cfg/c.kvr", "/cfg/b.kvr"}))
        << "one entry, at the top, spelled as added";

    auto reg = OpenStored();
    EXPECT_EQ(reg->ReadInteger("Count"), 3);
    EXPECT_EQ(reg->ReadString("History0"), "/CFG/A.KVR");
    EXPECT_EQ(reg->ReadString("History2"), "/cfg/b.kvr");
    EXPECT_EQ(MakeList()->GetNames(), list->GetNames()) << "a new list loads what was saved";
}

TEST_F(FileHistory, KeepsAtMostTheMaximumNewestFirst)
{
    auto list = MakeList();
    // Eleven names go into ten places: file1 falls off the end, file2 becomes the last and file11
    // is the first.
    for (int i = 1; i <= 11; ++i)
        list->Add("file" + std::to_string(i), true);
    ASSERT_EQ(list->GetCount(), 10);
    EXPECT_EQ(list->GetNames().front(), "file11");
    EXPECT_EQ(list->GetNames().back(), "file2") << "the oldest was dropped";
    // Values are numbered from 0, so ten entries end at History9.
    EXPECT_FALSE(OpenStored()->ValueExists("History10"));
}

TEST_F(FileHistory, LoadReadsUpToTheMaximumAndSkipsGaps)
{
    struct Case {
        int count;
        std::vector<int> present;
        Names expected;
    };
    // In the first row History1 is missing and is skipped without leaving a blank entry. Count 15
    // is cut to ten, Count 2 ignores the stored History2, and zero or a negative count loads
    // nothing.
    const Case cases[] = {
        {3, {0, 2}, {"v0", "v2"}},
        {15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"}},
        {2, {0, 1, 2}, {"v0", "v1"}},
        {0, {0}, {}},
        {-4, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto reg = OpenStored();
        // Values left by the previous case would fill the gaps this one needs. The key is deleted
        // whole and then opened again, which creates it empty.
        reg->DeleteKey(AnsiToUnicode(GetAppKeyPath() + "\\" + m_subKey));
        reg = OpenStored();
        reg->WriteInteger("Count", c.count);
        for (int i : c.present)
            reg->WriteString("History" + QString::number(i), "v" + QString::number(i));
        EXPECT_EQ(MakeList()->GetNames(), c.expected);
    }

    // Without "Count" the list stays empty, whatever else is there.
    auto reg = OpenStored();
    reg->DeleteValue("Count");
    EXPECT_EQ(MakeList()->GetCount(), 0);
    // Values of the wrong type read as missing ones.
    reg->WriteString("Count", "3");
    EXPECT_EQ(MakeList()->GetCount(), 0);
    reg->WriteInteger("Count", 2);
    // History0 is now an integer and is passed over, so with Count 2 only History1 is loaded.
    reg->WriteInteger("History0", 7);
    reg->WriteString("History1", "v1");
    EXPECT_EQ(MakeList()->GetNames(), Names{"v1"});
}

TEST_F(FileHistory, SavingAnEmptyListRemovesOldValues)
{
    auto list = MakeList();
    list->Add("a", true);
    list->Add("b", true);
    // "A" removes the entry "a". Without saving, the registry still holds both old entries.
    list->Remove("A", false);
    EXPECT_EQ(list->GetNames(), Names{"b"});
    EXPECT_EQ(OpenStored()->ReadInteger("Count"), 2) << "a removal without saving waits for the next save";
    // The save of the now empty list writes Count 0 and also deletes History0 and History1, which
    // the earlier saves had left.
    list->Remove("b", true);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(StoredValueNames(), QStringList{"Count"});
    EXPECT_EQ(OpenStored()->ReadInteger("Count"), 0);
}

TEST_F(FileHistory, EightBitNamesSurviveTheRegistry)
{
    // A hex escape takes in every hex digit that follows it; here each one is followed by a letter
    // or space that is not a hex digit.
    const std::string name = "/cfg/\xC9t\xE9 r\xE9glage.kvr"; // Windows-1252 accents
    MakeList()->Add(name, true);
    EXPECT_EQ(OpenStored()->ReadString("History0"), QString::fromUtf8("/cfg/Été réglage.kvr"));
    EXPECT_EQ(MakeList()->GetNames(), Names{name});
}

TEST_F(FileHistory, KeysThatCannotBeOpenedLeaveTheListEmpty)
{
    // A base key in the machine hive can never be created by the program.
    THistoryList list(m_subKey, HKEY_LOCAL_MACHINE, GetAppKeyPath(), 10);
    EXPECT_EQ(list.GetCount(), 0);
    // The save has no key to write to, yet the name is still kept in memory.
    list.Add("x", true);
    EXPECT_EQ(list.GetNames(), Names{"x"});
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKeyReadOnly(AnsiToUnicode(GetAppKeyPath() + "\\" + m_subKey)));
}
