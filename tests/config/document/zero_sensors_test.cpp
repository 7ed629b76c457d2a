/*
 * Checks the text form of zero-sensor groups and how their container copies and compares. Most
 * tests write groups to a string, read them into another container and compare the two by == or by
 * their text. A successful read replaces the groups already held, while a refused one leaves them
 * as they were. Names are stored with their length, so their content cannot upset the line
 * structure.
 */
#include "config/document/zero_sensors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The sample has a negative id, a method beyond 16 bits, a value with more digits than the text
// keeps and a group without entries. Because of that value it does not equal its own read-back, so
// round trips of it are compared as text.
CZeroSensorPersistenceMgr TwoGroups()
{
    CZeroSensorPersistenceMgr groups;
    auto first = std::make_unique<CZeroSensorInfoGroup>("Front");
    first->GetInfos().emplace_back(12, 1, 1.5);
    first->GetInfos().emplace_back(-3, 70000u, 0.333333333);
    // The list holds unique pointers, so a group has to be moved in; first is empty afterwards.
    groups.GetGroups().push_back(std::move(first));
    groups.GetGroups().push_back(CZeroSensorPersistenceMgr::CreateDefault());
    return groups;
}

std::string Written(const CZeroSensorPersistenceMgr& groups)
{
    std::ostringstream out;
    WriteZeroSensorGroupList(out, groups);
    return out.str();
}

} // namespace

TEST(ZeroSensorGroups, TextHasEveryItemOnItsOwnLineWithEmptyLinesBetweenLevels)
{
    CZeroSensorPersistenceMgr groups;
    auto group = std::make_unique<CZeroSensorInfoGroup>("A b");
    group->GetInfos().emplace_back(7, 2u, 0.123456789);
    groups.GetGroups().push_back(std::move(group));
    // count; name length, name; entry count; entry items, empty line; empty
    // line after the entries; empty line after the group; list end; final.
    EXPECT_EQ(Written(groups), "1\n3\nA b\n1\n7\n2\n0.123457\n\n\n\n\n\n\n");
    // An empty list is its count of 0 followed by the two closing empty lines.
    EXPECT_EQ(Written(CZeroSensorPersistenceMgr()), "0\n\n\n");
}

TEST(ZeroSensorGroups, ReadBackGivesEqualGroupsAndReplacesThoseHeld)
{
    const CZeroSensorPersistenceMgr groups = TwoGroups();
    std::istringstream in(Written(groups));
    CZeroSensorPersistenceMgr read;
    // A group held beforehand shows that reading replaces: appending would give three groups, not
    // two.
    read.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("old"));
    ASSERT_TRUE(ReadZeroSensorGroupList(in, read));
    ASSERT_EQ(read.GetGroups().size(), 2u);
    EXPECT_EQ(read.GetGroups()[0]->GetName(), "Front");
    EXPECT_EQ(read.GetGroups()[1]->GetName(), "Default");
    EXPECT_TRUE(read.GetGroups()[1]->GetInfos().empty());
    const auto& infos = read.GetGroups()[0]->GetInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].GetChannelId(), -3);
    EXPECT_EQ(infos[1].GetMethod(), 70000u);
    // Six significant digits are what the text keeps.
    EXPECT_DOUBLE_EQ(infos[1].GetZeroValue(), 0.333333);
    // Digits are lost in the first writing only; writing what was read gives the same text again.
    EXPECT_EQ(Written(read), Written(groups));
}

TEST(ZeroSensorGroups, NamesWithLineFeedsAreCountedNotEnded)
{
    CZeroSensorPersistenceMgr groups;
    // The stored length is 9, line feed included, and the reader takes that many characters
    // whatever they are.
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("two\nlines"));
    std::istringstream in(Written(groups));
    CZeroSensorPersistenceMgr read;
    ASSERT_TRUE(ReadZeroSensorGroupList(in, read));
    EXPECT_TRUE(read == groups);
}

TEST(ZeroSensorGroups, NamesEndAtTheirFirstNulAndNamelessGroupsAreDropped)
{
    CZeroSensorPersistenceMgr groups;
    // The explicit length is needed, since a string built from the literal alone would stop at the
    // NUL and never hold the rest.
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>(std::string("Rear\0axle", 9)));
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>(""));
    // Cut at its leading NUL this name is empty, so the group is dropped like the nameless one
    // before it.
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>(std::string("\0x", 2)));
    auto kept = std::make_unique<CZeroSensorInfoGroup>("  Front");
    kept->GetInfos().emplace_back(9, 4294967295u, 0);
    // A second entry after the largest method value shows that the reader is still in step with
    // the lines.
    kept->GetInfos().emplace_back(10, 7u, 0);
    groups.GetGroups().push_back(std::move(kept));
    const std::string text = Written(groups);
    // The method is written as an unsigned number.
    EXPECT_NE(text.find("\n9\n4294967295\n0\n"), std::string::npos);

    std::istringstream in(text);
    CZeroSensorPersistenceMgr read;
    ASSERT_TRUE(ReadZeroSensorGroupList(in, read));
    // Four groups went in; the two without a usable name are gone, and the leading spaces of the
    // last one are kept.
    ASSERT_EQ(read.GetGroups().size(), 2u);
    EXPECT_EQ(read.GetGroups()[0]->GetName(), "Rear");
    EXPECT_EQ(read.GetGroups()[1]->GetName(), "  Front");
    ASSERT_EQ(read.GetGroups()[1]->GetInfos().size(), 2u);
    EXPECT_EQ(read.GetGroups()[1]->GetInfos()[0].GetMethod(), 4294967295u);
    EXPECT_EQ(read.GetGroups()[1]->GetInfos()[1].GetMethod(), 7u);
}

TEST(ZeroSensorGroups, DamagedTextIsRefusedAndLeavesTheGroupsAlone)
{
    const std::string good = Written(TwoGroups());
    const std::string cases[] = {
        "",
        "x\n",
        "-1\n\n",
        "999999999\n",                  // more groups than the reader takes
        "1\n999999999\nabc",            // a name longer than the text
        "1\n5\nFront\n2147483647\n",    // more entries than the reader takes
        "1\n1\nA\n1\n40000\n0\n0\n\n",  // a sensor id beyond 16 bits
        "1\n1\nA\n1\n5\n-1\n0\n\n",     // a method with a sign
        "1\n1\nA\n1\n5\n4294967296\n0\n\n", // a method beyond 32 bits
        good.substr(0, good.size() / 2),
    };
    for (const std::string& text : cases) {
        std::istringstream in(text);
        // The target starts out filled, so a reader that cleared it or stored groups before
        // finding the damage would fail the comparison below.
        CZeroSensorPersistenceMgr read = TwoGroups();
        EXPECT_FALSE(ReadZeroSensorGroupList(in, read)) << text;
        EXPECT_TRUE(read == TwoGroups()) << text;
    }
}

TEST(ZeroSensorGroups, AssignmentCopiesAndEqualityComparesInOrder)
{
    const CZeroSensorPersistenceMgr groups = TwoGroups();
    CZeroSensorPersistenceMgr copy;
    copy = groups;
    EXPECT_TRUE(copy == groups);
    // Each container holds group objects of its own; with shared ones the change made below would
    // reach both sides and they would still compare equal.
    ASSERT_NE(copy.GetGroups()[0].get(), groups.GetGroups()[0].get());

    // Only the zero value differs, 1.25 against 1.5, so equality has to look into the entries and
    // not just at names and sizes.
    copy.GetGroups()[0]->GetInfos()[0] = CZeroSensorInfo(12, 1, 1.25);
    EXPECT_FALSE(copy == groups);

    // This is copy construction, where the case above used assignment.
    CZeroSensorPersistenceMgr swapped = groups;
    // Swaps the pointers only: the same groups in another order are not equal.
    std::swap(swapped.GetGroups()[0], swapped.GetGroups()[1]);
    EXPECT_FALSE(swapped == groups);

    copy.Clear();
    EXPECT_TRUE(copy.GetGroups().empty());
    EXPECT_FALSE(copy == groups);
    // A cleared container equals one that never held a group.
    EXPECT_TRUE(copy == CZeroSensorPersistenceMgr());
}
