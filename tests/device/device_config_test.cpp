#include "channels/channel_list_generation.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "tests/device/test_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace pintest;

namespace {

class DeviceConfigTest : public ::testing::Test {
protected:
    CTestDocument m_document;
};

TEST_F(DeviceConfigTest, FamilyRowFollowsTheIndex)
{
    for (std::int32_t index = 0; index < 7; ++index) {
        CTestDocument document(index);
        ASSERT_NE(document.GetFamilyInfo(), nullptr) << index;
        EXPECT_EQ(document.GetFamilyInfo()->FamilyIndex, index);
    }
    EXPECT_EQ(m_document.GetFamilyInfo()->ConfigVersion, 17);
}

TEST_F(DeviceConfigTest, FamilyConstantsOfTheKvrAndThirdGenerationRows)
{
    EXPECT_EQ(m_document.GetFreeConfigSpace(), 524288 - 811352);
    EXPECT_EQ(m_document.GetFreeConfigSpace(), -287064);
    EXPECT_EQ(m_document.GetLogBlockDataSize(), 0x80000u - 256u);
    EXPECT_EQ(m_document.GetBurstLogBlockSize(), 0x80000u / 2u);
    EXPECT_EQ(m_document.GetUserCustomisationVersion(), 100);
    for (std::int32_t index : {3, 4, 5, 6}) {
        CTestDocument document(index);
        EXPECT_EQ(document.GetFreeConfigSpace(), 237224) << index;
        EXPECT_EQ(document.GetLogBlockDataSize(), 0x40000u - 256u) << index;
        EXPECT_EQ(document.GetBurstLogBlockSize(), 0x40000u / 2u) << index;
    }
}

TEST_F(DeviceConfigTest, IndexOutsideTheTableLeavesNoFamilyAndZeroSizes)
{
    for (std::int32_t index : {-1, 7, 100}) {
        CTestDocument document(index);
        EXPECT_EQ(document.GetFamilyInfo(), nullptr);
        EXPECT_EQ(document.GetFreeConfigSpace(), 0);
        EXPECT_EQ(document.GetLogBlockDataSize(), 0u);
        EXPECT_EQ(document.GetBurstLogBlockSize(), 0u);
    }
}

TEST_F(DeviceConfigTest, NewDocumentOwnsAFilerOverTheProcessWideDictionary)
{
    ASSERT_NE(m_document.GetChannelListFiler(), nullptr);
    EXPECT_TRUE(m_document.OwnsChannelListFiler());
    EXPECT_EQ(m_document.GetChannelListFiler()->GetParent(), static_cast<CChannelListFiler*>(GetChannelListFiler()));
    EXPECT_EQ(m_document.GetChannelList(), m_document.GetChannelListFiler()->GetChannelList());
    EXPECT_TRUE(m_document.GetHelper() == nullptr);
    EXPECT_TRUE(m_document.GetFiler() == nullptr);
    EXPECT_EQ(m_document.GetIdentLevel(), 0);
}

TEST_F(DeviceConfigTest, CopySharesTheOwnedFilerWithoutOwningIt)
{
    m_document.BeginIdentChanges();
    m_document.AddIdent(5);
    m_document.GetChanDescList();
    {
        CTestDocument copy(m_document);
        EXPECT_EQ(copy.GetChannelListFiler(), m_document.GetChannelListFiler());
        EXPECT_FALSE(copy.OwnsChannelListFiler());
        EXPECT_EQ(copy.GetIdentLevel(), 0);
        EXPECT_EQ(copy.BuildCount, 0);
        EXPECT_EQ(copy.GetFamilyInfo(), m_document.GetFamilyInfo());
        std::unique_ptr<CDeviceConfig> clone = copy.Clone();
        EXPECT_EQ(clone->GetChannelListFiler(), m_document.GetChannelListFiler());
    }
    // The copies went without deleting the filer (a double delete would
    // stop the sanitised run here).
    EXPECT_TRUE(m_document.OwnsChannelListFiler());
    EXPECT_NE(m_document.GetChannelList(), nullptr);
}

TEST_F(DeviceConfigTest, CopyFromTakesTheOthersFilerOnlyWhenOwningNone)
{
    CTestDocument other;
    CChannelListFiler* own = m_document.GetChannelListFiler();
    m_document.CopyFrom(other);
    EXPECT_EQ(m_document.GetChannelListFiler(), own);

    CTestDocument copy(m_document);
    copy.CopyFrom(other);
    EXPECT_EQ(copy.GetChannelListFiler(), other.GetChannelListFiler());
    EXPECT_FALSE(copy.OwnsChannelListFiler());

    CTestDocument copyOfCopy(copy);
    copyOfCopy.CopyFrom(copy);
    EXPECT_EQ(copyOfCopy.GetChannelListFiler(), other.GetChannelListFiler());
}

TEST_F(DeviceConfigTest, SetChannelListFilerOwnsOnlyWhenAskedAndNotNull)
{
    CChannelListFiler shared(nullptr);
    m_document.SetChannelListFiler(&shared, false);
    EXPECT_EQ(m_document.GetChannelListFiler(), &shared);
    EXPECT_FALSE(m_document.OwnsChannelListFiler());
    EXPECT_EQ(m_document.GetChannelList(), shared.GetChannelList());

    m_document.SetChannelListFiler(nullptr, true);
    EXPECT_EQ(m_document.GetChannelListFiler(), nullptr);
    EXPECT_FALSE(m_document.OwnsChannelListFiler());
    EXPECT_EQ(m_document.GetChannelList(), nullptr);

    auto* owned = new CChannelListFiler(&shared);
    m_document.SetChannelListFiler(owned, true);
    EXPECT_TRUE(m_document.OwnsChannelListFiler());
    // The same filer again is kept, not deleted.
    m_document.SetChannelListFiler(owned, false);
    EXPECT_EQ(m_document.GetChannelListFiler(), owned);
    EXPECT_TRUE(m_document.OwnsChannelListFiler());
    EXPECT_NE(owned->GetChannelList(), nullptr);
    // Replacing an owned filer deletes it (the sanitiser reports a leak
    // otherwise).
    m_document.SetChannelListFiler(&shared, false);
    EXPECT_EQ(m_document.GetChannelListFiler(), &shared);
}

TEST_F(DeviceConfigTest, ReplacingTheDictionaryMovesTheChannelListGeneration)
{
    CChannelListFiler first(nullptr);
    CChannelListFiler second(nullptr);
    m_document.SetChannelListFiler(&first, false);

    std::uint64_t before = GetChannelListGeneration();
    m_document.SetChannelListFiler(&first, false);
    EXPECT_EQ(GetChannelListGeneration(), before) << "the same filer again is no replacement";

    m_document.SetChannelListFiler(&second, false);
    EXPECT_GT(GetChannelListGeneration(), before);

    CTestDocument owner;
    owner.SetChannelListFiler(new CChannelListFiler(nullptr), true);
    CTestDocument borrower;
    borrower.SetChannelListFiler(&first, false);
    before = GetChannelListGeneration();
    borrower.CopyFrom(owner);
    EXPECT_EQ(borrower.GetChannelListFiler(), owner.GetChannelListFiler());
    EXPECT_GT(GetChannelListGeneration(), before);
}

TEST_F(DeviceConfigTest, ReferenceListIsBuiltOnceAndReadsTheImageAsWritten)
{
    CCfgChanDescList* list = m_document.GetChanDescList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_document.BuildCount, 1);
    EXPECT_EQ(m_document.GetChanDescList(), list);
    EXPECT_EQ(m_document.BuildCount, 1);
    EXPECT_EQ(list->GetImage(), m_document.GetImage());

    ASSERT_TRUE(m_document.WriteImage().SetWord(100, 5));
    EXPECT_EQ(m_document.GetChanDescList(), list);
    EXPECT_EQ(m_document.BuildCount, 1);
    EXPECT_EQ(list->GetDescs().front().GetIdent(), 5);
}

TEST_F(DeviceConfigTest, CommitOfTheOutermostLevelKeepsItsSetsUntilTheNextBegin)
{
    m_document.BeginIdentChanges();
    m_document.AddIdent(5);
    m_document.CommitIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 0);
    EXPECT_EQ(m_document.GetAddedIdents(0), (IdentSet{5}));
    m_document.BeginIdentChanges();
    EXPECT_TRUE(m_document.GetAddedIdents(0).empty());
}

TEST_F(DeviceConfigTest, DiscardedInnerLevelBringsBackTheOuterAdditions)
{
    m_document.BeginIdentChanges();
    m_document.AddIdent(5);
    m_document.BeginIdentChanges();
    EXPECT_EQ(m_document.GetAddedIdents(1), (IdentSet{5}));
    m_document.RemoveIdent(5);
    EXPECT_EQ(m_document.GetIdentLevel(), 2);
    EXPECT_TRUE(m_document.GetAddedIdents(1).empty());
    EXPECT_EQ(m_document.GetRemovedIdents(1), (IdentSet{5}));

    m_document.DiscardIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 1);
    EXPECT_EQ(m_document.GetAddedIdents(0), (IdentSet{5}));
    EXPECT_TRUE(m_document.GetRemovedIdents(0).empty());
}

TEST_F(DeviceConfigTest, CommittedInnerLevelReplacesTheOuterSets)
{
    m_document.BeginIdentChanges();
    m_document.AddIdent(5);
    m_document.AddIdent(6);
    m_document.BeginIdentChanges();
    m_document.RemoveIdent(5);
    m_document.AddIdent(9);
    m_document.CommitIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 1);
    EXPECT_EQ(m_document.GetAddedIdents(0), (IdentSet{6, 9}));
    EXPECT_EQ(m_document.GetRemovedIdents(0), (IdentSet{5}));
    // Adding again cancels the removal.
    m_document.AddIdent(5);
    EXPECT_EQ(m_document.GetAddedIdents(0), (IdentSet{5, 6, 9}));
    EXPECT_TRUE(m_document.GetRemovedIdents(0).empty());
}

TEST_F(DeviceConfigTest, IdentifiersOfZeroOrBelowAndChangesWithoutLevelAreIgnored)
{
    m_document.AddIdent(5);
    m_document.RemoveIdent(6);
    m_document.CommitIdentChanges();
    m_document.DiscardIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 0);
    EXPECT_TRUE(m_document.GetAddedIdents(0).empty());
    EXPECT_TRUE(m_document.GetRemovedIdents(0).empty());

    m_document.BeginIdentChanges();
    for (std::int16_t id : {0, -3, -32768}) {
        m_document.AddIdent(id);
        m_document.RemoveIdent(id);
    }
    EXPECT_TRUE(m_document.GetAddedIdents(0).empty());
    EXPECT_TRUE(m_document.GetRemovedIdents(0).empty());
}

TEST_F(DeviceConfigTest, EleventhBeginStaysAtTen)
{
    for (int level = 1; level <= 10; ++level) {
        m_document.BeginIdentChanges();
        m_document.AddIdent(static_cast<std::int16_t>(level));
        EXPECT_EQ(m_document.GetIdentLevel(), level);
    }
    m_document.BeginIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 10);
    // The ignored Begin cleared nothing: the tenth level still has every addition.
    EXPECT_EQ(m_document.GetAddedIdents(9), (IdentSet{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The eleventh dialog's close closes the tenth level.
    m_document.DiscardIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 9);
}

TEST_F(DeviceConfigTest, ResetClearsEveryLevel)
{
    for (int level = 1; level <= 3; ++level) {
        m_document.BeginIdentChanges();
        m_document.AddIdent(static_cast<std::int16_t>(level));
        m_document.RemoveIdent(static_cast<std::int16_t>(level + 100));
    }
    m_document.ResetIdentChanges();
    EXPECT_EQ(m_document.GetIdentLevel(), 0);
    for (int index = 0; index < CDeviceConfig::kIdentLevels; ++index) {
        EXPECT_TRUE(m_document.GetAddedIdents(index).empty()) << index;
        EXPECT_TRUE(m_document.GetRemovedIdents(index).empty()) << index;
    }
}

TEST_F(DeviceConfigTest, LevelIndexOutsideTheStacksRaises)
{
    EXPECT_THROW(m_document.GetAddedIdents(-1), std::out_of_range);
    EXPECT_THROW(m_document.GetRemovedIdents(10), std::out_of_range);
}

} // namespace
