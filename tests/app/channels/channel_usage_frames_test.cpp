/*
 * Runs the functions frame and the summary frame against one configuration tree made from a
 * document in which Gear Detection and Lap Gain/Loss read and generate six channels between them.
 * The fixture builds document and tree; a test then sets options on a frame, calls Populate with
 * the tree and moves the current item, since selection is what fills the dependent lists and
 * SelectedChannelId. Expected rows are compared as whole vectors, so order counts as much as
 * content.
 */
#include "app/channels/channel_functions_frame.h"
#include "app/channels/channel_summary_frame.h"
#include "app/controls/list_view.h"
#include "config/tree/device_config_tree.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "tests/support/test_support.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvrchan::KvrChannelConfig;

// Reads the top-level rows in display order. Column 0 holds the caption; in the functions frame's
// two lists column 1 holds the channel's role.
std::vector<std::string> Rows(const QTreeWidget& list, int column = 0)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows.push_back(list.topLevelItem(i)->text(column).toStdString());
    return rows;
}

// Takes direct children only, so channel nodes grown below a system don't show up when its parent
// is checked.
std::vector<std::string> Children(const QTreeWidgetItem& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.childCount(); ++i)
        names.push_back(node.child(i)->text(0).toStdString());
    return names;
}

// The search is recursive because systems sit below the root node. A name that isn't there gives
// null, and of several equal captions the first one found is returned.
QTreeWidgetItem* SystemNode(QTreeWidget& tree, const QString& name)
{
    const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class ChannelUsageFrames : public ::testing::Test {
protected:
    KvrChannelConfig config;
    KvrChannelWindowsScope scope;
    // Declared after config because its initializer uses config.Document. Members are destroyed in
    // reverse, so the tree goes before the document it was made from.
    ConfigTreePtr tree = MakeConfigTree(config.Document, 1);
};

TEST_F(ChannelUsageFrames, FunctionsFrameListsWhatTheSelectedSystemReadsAndGenerates)
{
    ASSERT_NE(tree, nullptr);
    TChannelFunctionsFrame frame(nullptr);
    frame.resize(520, 300);
    // Keeps channels out of the tree, so they are checked through the two lists instead of as
    // child nodes.
    frame.SetChannelsInTree(false);
    int changes = 0;
    frame.OnChannelChange = [&changes](QObject*) { ++changes; };
    ASSERT_TRUE(frame.Populate(*tree));
    EXPECT_TRUE(frame.UsesListView->isVisibleTo(&frame));
    EXPECT_TRUE(frame.GeneratesListView->isVisibleTo(&frame));

    QTreeWidgetItem* root = frame.FunctionsTreeView->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("Calculations"));
    EXPECT_EQ(root->data(0, TChannelFunctionsFrame::ImageIndexRole).toInt(), 2);
    EXPECT_EQ(Children(*root), (std::vector<std::string>{"Lap Gain/Loss", "Gear Detection"}));

    // Making a system current fills both lists. They come in caption order, not in the order of
    // the image: the area holds 40 before 45, yet Engine RPM (45) precedes Vehicle Speed (40).
    frame.FunctionsTreeView->setCurrentItem(SystemNode(*frame.FunctionsTreeView, QStringLiteral("Gear Detection")));
    EXPECT_EQ(Rows(*frame.UsesListView), (std::vector<std::string>{"Engine RPM", "Vehicle Speed"}));
    EXPECT_EQ(Rows(*frame.UsesListView, 1), (std::vector<std::string>{"Input RPM", "Input"}));
    EXPECT_EQ(Rows(*frame.GeneratesListView), (std::vector<std::string>{"Gear"}));
    EXPECT_EQ(Rows(*frame.GeneratesListView, 1), (std::vector<std::string>{"Output"}));
    // Generated channels get the available image, the others the default one.
    EXPECT_EQ(frame.GeneratesListView->topLevelItem(0)->data(0, TListView::ImageIndexRole).toInt(),
              frame.GeneratesAvailableImage);
    EXPECT_EQ(frame.UsesListView->topLevelItem(0)->data(0, TListView::ImageIndexRole).toInt(), frame.DefaultImage);
    // A system is not a channel, so the id stays 0 although the change callback has already run.
    EXPECT_EQ(frame.SelectedChannelId, 0);
    EXPECT_GT(changes, 0);

    // Row 1 is Vehicle Speed, hence id 40.
    frame.UsesListView->setCurrentItem(frame.UsesListView->topLevelItem(1));
    EXPECT_EQ(frame.SelectedChannelId, 40);
    frame.GeneratesListView->setCurrentItem(frame.GeneratesListView->topLevelItem(0));
    EXPECT_EQ(frame.SelectedChannelId, 42);
    // The two lists share one selection: picking Gear on the generating side must clear Vehicle
    // Speed on the other, or two channels would look selected at once.
    EXPECT_TRUE(frame.UsesListView->selectedItems().isEmpty());
    EXPECT_TRUE(frame.grab().save(kvrtest::ArtefactPath("channel_functions_frame.png")));
}

TEST_F(ChannelUsageFrames, FunctionsFrameGrowsChannelNodesUnderASystemOnce)
{
    // SetChannelsInTree is not called here, so the frame's default applies and channels become
    // nodes under their system.
    TChannelFunctionsFrame frame(nullptr);
    int doubleClicks = 0;
    frame.OnChannelDblClick = [&doubleClicks](QObject*) { ++doubleClicks; };
    ASSERT_TRUE(frame.Populate(*tree));
    QTreeWidgetItem* gain = SystemNode(*frame.FunctionsTreeView, QStringLiteral("Lap Gain/Loss"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->childCount(), 0);
    // The children appear at this point, not in Populate. Sorting by role puts "Lap distance"
    // before "Running lap time" and "Final difference" before "Running difference", which is why
    // 47 comes ahead of Lap Gain.
    frame.FunctionsTreeView->setCurrentItem(gain);
    // Uses first, then generates, each in role order; the role text is not shown.
    EXPECT_EQ(Children(*gain), (std::vector<std::string>{"Lap Distance", "Gear", "Undefined - 47", "Lap Gain"}));
    // With a system current there is no channel to report, so the callback must not run.
    frame.DispatchChannelDblClick();
    EXPECT_EQ(doubleClicks, 0);

    frame.FunctionsTreeView->setCurrentItem(gain->child(1));
    EXPECT_EQ(frame.SelectedChannelId, 42);
    frame.DispatchChannelDblClick();
    EXPECT_EQ(doubleClicks, 1);
    // Coming back to the system must not grow a second set: four children, not eight.
    frame.FunctionsTreeView->setCurrentItem(gain);
    EXPECT_EQ(gain->childCount(), 4);
    EXPECT_EQ(frame.SelectedChannelId, 0);

    frame.SetChannelText(42, QStringLiteral("Gear Position"));
    // Id 0 stands for no channel. If it matched nodes without a channel, the system's own caption
    // would be overwritten.
    frame.SetChannelText(0, QStringLiteral("nothing"));
    EXPECT_EQ(gain->child(1)->text(0), QStringLiteral("Gear Position"));
    EXPECT_EQ(gain->text(0), QStringLiteral("Lap Gain/Loss"));
}

TEST_F(ChannelUsageFrames, SummaryFrameListsTheChannelsOfEachDisplayOption)
{
    struct Case {
        int option;
        std::vector<std::int32_t> ids;
        std::int16_t single;
        std::vector<std::string> rows;
        const char* header;
    };
    // Gear is both generated and used, so options 1 (not generated) and 2 (generated but not used)
    // both leave it out. Under option 3 an id the tree doesn't know, 99, gives no row and the
    // plural header. Option 4 drops 99, keeps the repeated 45 as two rows and still sorts by
    // caption.
    const std::vector<Case> cases = {
        {0, {}, 0, {"Engine RPM", "Gear", "Lap Distance", "Lap Gain", "Undefined - 47", "Vehicle Speed"}, "Channels"},
        {1, {}, 0, {"Engine RPM", "Lap Distance", "Vehicle Speed"}, "Channels"},
        {2, {}, 0, {"Lap Gain", "Undefined - 47"}, "Channels"},
        {3, {}, 42, {"Gear"}, "Channel"},
        {3, {}, 99, {}, "Channels"},
        {4, {45, 99, 41, 45}, 0, {"Engine RPM", "Engine RPM", "Lap Gain"}, "Channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A new frame for each case keeps options and ids from carrying over. They are set before
        // Populate, which builds the rows from them.
        TChannelSummaryFrame frame(nullptr);
        frame.SetDisplayOption(c.option);
        frame.SingleChannelId = c.single;
        frame.ChannelIds = c.ids;
        frame.Populate(*tree);
        EXPECT_EQ(Rows(*frame.ActiveChannelsLV), c.rows);
        EXPECT_EQ(frame.ActiveChannelsLV->headerItem()->text(0).toStdString(), c.header);
        // The id is 0 exactly when the list is empty, because a filled list starts with a row
        // selected.
        EXPECT_EQ(frame.SelectedChannelId == 0, c.rows.empty());
    }
}

TEST_F(ChannelUsageFrames, SummaryFrameShowsWhoGeneratesAndUsesTheSelectedChannel)
{
    TChannelSummaryFrame frame(nullptr);
    frame.resize(520, 300);
    frame.SetShowSources(true);
    frame.SetShowDestinations(true);
    frame.ActiveChannelsLV->SetSmallImages(&frame.FrameImageList);
    frame.Populate(*tree);
    // The first item in caption order is selected.
    EXPECT_EQ(frame.SelectedChannelId, 45);
    // Engine RPM is read but not generated, so the source list shows a placeholder row instead of
    // staying empty. A destination row joins the system's path and the role.
    EXPECT_EQ(Rows(*frame.SourceLV), (std::vector<std::string>{"none"}));
    EXPECT_EQ(Rows(*frame.DestLV), (std::vector<std::string>{"Gear Detection Input RPM"}));

    frame.ActiveChannelsLV->setCurrentItem(frame.FindChannelItem(42));
    EXPECT_EQ(frame.SelectedChannelId, 42);
    // Only the generating system's path, without its role.
    EXPECT_EQ(Rows(*frame.SourceLV), (std::vector<std::string>{"Gear Detection"}));
    EXPECT_EQ(frame.SourceLV->topLevelItem(0)->data(0, TListView::ImageIndexRole).toInt(), 1);
    EXPECT_EQ(Rows(*frame.DestLV), (std::vector<std::string>{"Lap Gain/Loss Running lap time"}));

    // The opposite case: 47 is generated by Lap Gain/Loss and read by no system, so the
    // placeholder moves to the destination list, with its own image.
    frame.ActiveChannelsLV->setCurrentItem(frame.FindChannelItem(47));
    EXPECT_EQ(Rows(*frame.SourceLV), (std::vector<std::string>{"Lap Gain/Loss"}));
    EXPECT_EQ(Rows(*frame.DestLV), (std::vector<std::string>{"none"}));
    EXPECT_EQ(frame.DestLV->topLevelItem(0)->data(0, TListView::ImageIndexRole).toInt(), 5);

    // A selection forced onto a destination row must not remain.
    frame.DestLV->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(frame.DestLV->selectedItems().isEmpty());
    EXPECT_EQ(frame.FindChannelItem(0), nullptr);
    EXPECT_TRUE(frame.grab().save(kvrtest::ArtefactPath("channel_summary_frame.png")));
}

TEST_F(ChannelUsageFrames, SummaryFrameWithAFilterListsOnlyAcceptedDictionaryChannels)
{
    // Declared before the frame, which receives its address, so the filter outlives it. Of the six
    // channels the filter refuses 42, and 47 drops out because the dictionary has no entry for it.
    ChannelSelectExcludeId noGear(42);
    TChannelSummaryFrame frame(nullptr);
    frame.SetFilter(&noGear);
    frame.Populate(*tree);
    EXPECT_EQ(Rows(*frame.ActiveChannelsLV),
              (std::vector<std::string>{"Engine RPM", "Lap Distance", "Lap Gain", "Vehicle Speed"}));
}

} // namespace
