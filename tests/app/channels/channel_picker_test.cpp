/*
 * Builds a TChannelSelect over small channel lists, drives it through its public members and the
 * signals of its widgets, and reads the result back from tree nodes, list lines, page state and
 * the fakes behind the usage pages. Most tests go through the fixture's Open, which constructs,
 * shows and fills the picker in that order; those that must set an option or callback before
 * filling do these steps themselves. The remembered page is static in TChannelSelect and so shared
 * by every picker, which is why the fixture resets it on both sides of a test. Tests over a
 * configuration register it with a FakeChannelWorld before constructing the picker. The last test
 * stands outside the fixtures and checks services with no fakes installed.
 */
#include "app/channels/channel_select.h"
#include "app/controls/std_controls.h"
#include "foundation/missing_wiring.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>

using namespace chanwin;

namespace {

// Collects the channel ids in the order PickerNodes yields the nodes, so the comparisons below
// check order as well as content.
std::vector<std::int16_t> TreeChannels(const TChannelSelect& picker)
{
    std::vector<std::int16_t> ids;
    // The node word holds the id in its low 16 bits and a flag above them, so the mask is needed:
    // CHANNEL_NODE_FLAG | 11 comes out as 11.
    for (const QTreeWidgetItem* node : PickerNodes(picker, true))
        ids.push_back(static_cast<std::int16_t>(node->data(0, TChannelSelect::NodeDataRole).toUInt() & 0xFFFF));
    return ids;
}

// Reads the index stored under the picker's own role instead of the icon, so that a test can
// compare it with the image constants; -1 stands for no image.
int ImageOf(const QTreeWidgetItem* node)
{
    return node->data(0, TChannelSelect::ImageIndexRole).toInt();
}

// Takes the lines in row order, so a comparison with a QStringList also fails when only the
// sorting is wrong.
QStringList Lines(const TChannelSelect& picker)
{
    QStringList lines;
    for (int row = 0; row < picker.ListBoxChannels->count(); ++row)
        lines << picker.ListBoxChannels->item(row)->text();
    return lines;
}

// Returns the word behind a search line: the channel id in the low bits, combined with
// CandidateBit, MarkedBit or neither. The line is found by its exact text, so a suffix such as "
// (allocated)" must be part of the argument. With equal texts the first row wins.
std::uint32_t WordOf(const TChannelSelect& picker, const QString& line)
{
    for (int row = 0; row < picker.ListBoxChannels->count(); ++row) {
        if (picker.ListBoxChannels->item(row)->text() == line)
            return static_cast<std::uint32_t>(picker.ListBoxChannels->item(row)->data(Qt::UserRole).toInt());
    }
    // ADD_FAILURE is used because the fatal ASSERT macros need a function returning void. The test
    // is marked as failed and goes on with 0.
    ADD_FAILURE() << "no line " << line.toStdString();
    return 0;
}

// Keeps the static page memory from leaking between tests. With -1 there is no remembered page,
// and a new picker opens on the search page; tests that want another start page set LastPageIndex
// before they construct the picker.
class ChannelPickerTest : public ::testing::Test {
protected:
    void SetUp() override { TChannelSelect::LastPageIndex = -1; }
    void TearDown() override { TChannelSelect::LastPageIndex = -1; }

    // Embedded and filled the way hosts do it.
    std::unique_ptr<TChannelSelect> Open(CChannelListFiler* filer, bool availableOnly, const IdentSet& ids,
                                         int current, bool showControls = false)
    {
        // The configuration argument is null, so the channels come only from the filer passed in.
        // The picker gets a plain pointer to it; the tests declare the filer first, so the picker
        // is destroyed before it.
        auto picker = std::make_unique<TChannelSelect>(nullptr, filer, availableOnly, ids, current);
        // Host options are set between construction and FillTree, so the first fill already sees
        // them.
        picker->ShowUnassignedControls = showControls;
        picker->resize(360, 420);
        picker->show();
        picker->FillTree();
        return picker;
    }
};

// ---- Layout ------------------------------------------------------------------

TEST_F(ChannelPickerTest, NamesItsComponentsAndPagesAndOpensOnTheSearchPage)
{
    // With only a filer and no configuration, this picker can show just its category and search
    // pages.
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);

    EXPECT_EQ(picker->windowTitle(), Text("Select from All Channels"));
    EXPECT_EQ(picker->findChild<QTabWidget*>("PageControl1"), picker->PageControl1);
    // The row number is the tab index, so this table also fixes the page order: Category is 0,
    // Search is 1, and the three usage pages are 2 to 4. The page constants and the remembered
    // index depend on that order.
    const char* pages[][2] = {{"CategoryTabSheet", "Category"}, {"FindTabSheet", "Search"},
                              {"FunctionTabSheet", "Function"}, {"IncompleteTabSheet", "Incomplete"},
                              {"UnusedTabSheet", "Unused"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(picker->PageControl1->widget(i)->objectName(), Text(pages[i][0]));
        EXPECT_EQ(picker->PageControl1->tabText(i), Text(pages[i][1]));
    }
    EXPECT_EQ(picker->PageControl1->currentIndex(), TChannelSelect::SearchPage);
    EXPECT_EQ(picker->findChild<QTreeWidget*>("TreeViewChannels"), picker->TreeViewChannels);
    EXPECT_EQ(picker->TreeViewChannels->indentation(), 19);
    EXPECT_EQ(picker->findChild<QListWidget*>("ListBoxChannels"), picker->ListBoxChannels);
    EXPECT_EQ(picker->findChild<TStdEdit*>("EditChannelName"), picker->EditChannelName);
    EXPECT_EQ(picker->EditChannelName->toolTip(), Text("Search by typing the first few letters of each word"));
    EXPECT_EQ(picker->LabelSearchText->text(), Text("Se&arch text :"));
    EXPECT_EQ(picker->LabelChannels->text(), Text("&Channels :"));
    for (const char* name : {"CheckBoxShowUnassignedCat", "CheckBoxShowUnassignedFind"}) {
        auto* box = picker->findChild<TStdCheckBox*>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->text(), Text("Show Unassigned Channels"));
        // isHidden is asked instead of !isVisible because a box on a page that is not current is
        // invisible anyway. isHidden tells whether the box itself was hidden.
        EXPECT_TRUE(box->isHidden()) << "shown only when the host asks";
    }
    for (const char* name : {"FunctionSummary", "IncompleteSummary", "UnusedSummary"})
        EXPECT_NE(picker->findChild<QWidget*>(name), nullptr) << name;
    // No configuration tree: the three usage pages are hidden.
    for (int page : {TChannelSelect::FunctionPage, TChannelSelect::IncompletePage, TChannelSelect::UnusedPage})
        EXPECT_FALSE(picker->PageControl1->isTabVisible(page));
    EXPECT_EQ(picker->GetAlreadyGeneratedMessage(), Text("This channel is already being generated"));

    // Only the success of saving is checked; the picture itself is there for a person to look at.
    EXPECT_TRUE(picker->grab().save(kvrtest::ArtefactPath("channel_picker_search.png")));
    picker->PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
    // Without expanding, the picture would show little more than the root categories.
    picker->TreeViewChannels->expandAll();
    EXPECT_TRUE(picker->grab().save(kvrtest::ArtefactPath("channel_picker_category.png")));
}

TEST_F(ChannelPickerTest, CategoryNodesFollowTheDictionaryWithChannelsAfterSubCategories)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    QTreeWidget* tree = picker->TreeViewChannels;
    // Three categories give two roots, because Pressures is nested below Engine.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* engine = tree->topLevelItem(0);
    EXPECT_EQ(engine->text(0), Text("Engine"));
    EXPECT_EQ(ImageOf(engine), TChannelSelect::CategoryImage);
    EXPECT_EQ(ImageOf(tree->topLevelItem(1)), TChannelSelect::FlaggedCategoryImage) << "Chassis carries the icon flag";
    // Engine has one sub-category and one channel of its own. The sub-category must come first,
    // although both are plain children of the same node.
    ASSERT_EQ(engine->childCount(), 2);
    EXPECT_EQ(engine->child(0)->text(0), Text("Pressures"));
    EXPECT_EQ(engine->child(1)->text(0), Text("Engine Speed"));
    // Read from top to bottom: 10, 11 and 12 lie under Pressures, 20 directly under Engine after
    // that sub-category, and 30 under Chassis.
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{10, 11, 12, 20, 30}));
    // The flag tells a channel node from a category node. Both kinds use small ids from separate
    // ranges that may overlap, so the id alone would not say which one a node is.
    EXPECT_EQ(CategoryNode(*picker, 2)->child(1)->data(0, TChannelSelect::NodeDataRole).toUInt(),
              TChannelSelect::CHANNEL_NODE_FLAG | 11u);
}

// ---- Modes ---------------------------------------------------------------------

TEST_F(ChannelPickerTest, AvailableModeOffersTheSetUntilUnassignedChannelsAreShown)
{
    // Three channels share one category and only 10 and 11 go into the set, which leaves 12 as the
    // single channel whose treatment depends on the check boxes.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(10, "Oil Pressure", 2));
    list.AddChannel(Entry(11, "Fuel Pressure", 2));
    list.AddChannel(Entry(12, "Brake Pressure", 2));
    auto filer = MakeFiler(list);
    auto picker = Open(filer.get(), true, {10, 11}, -1, true);

    EXPECT_EQ(picker->windowTitle(), Text("Select from Available Channels"));
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{10, 11}));
    EXPECT_EQ(Lines(*picker), (QStringList{Text("Fuel Pressure"), Text("Oil Pressure")}));
    // The tree keeps an image index while the search list keeps a bit in the line's word; both
    // must give the same state for a channel.
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 10)), TChannelSelect::CandidateImage);
    EXPECT_EQ(WordOf(*picker, Text("Oil Pressure")), TChannelSelect::CandidateBit | 10u);
    EXPECT_FALSE(picker->CheckBoxShowUnassignedCat->isHidden());
    EXPECT_FALSE(picker->CheckBoxShowUnassignedFind->isHidden());

    // Text is entered first so that its clearing can be seen. If "fuel" stayed in the edit, the
    // search list would hold one line instead of the three expected below.
    picker->EditChannelName->setText(Text("fuel"));
    // This box sits on the category page and its twin on the search page. They show one shared
    // state, so a click on either must move the other and rebuild both views.
    picker->CheckBoxShowUnassignedCat->click();
    EXPECT_TRUE(picker->ShowUnassigned());
    EXPECT_TRUE(picker->CheckBoxShowUnassignedFind->isChecked()) << "both boxes follow";
    EXPECT_TRUE(picker->EditChannelName->text().isEmpty()) << "the search text is cleared";
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{10, 11, 12}));
    // An unassigned channel is listed but gets no image at all: the index is -1 and the icon is
    // null, not some default picture.
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 12)), -1);
    EXPECT_TRUE(ChannelNode(*picker, 12)->icon(0).isNull());
    EXPECT_EQ(Lines(*picker),
              (QStringList{Text("Brake Pressure (not assigned)"), Text("Fuel Pressure"), Text("Oil Pressure")}));
    // The plain id, with neither bit set, is how a search line says "not assigned";
    // SearchLineImage therefore answers -1 for 12.
    EXPECT_EQ(WordOf(*picker, Text("Brake Pressure (not assigned)")), 12u);
    EXPECT_EQ(picker->SearchLineImage(12u), -1);

    // Going back through the other box shows that the two follow each other in both directions,
    // and that channel 12 leaves the tree again.
    picker->CheckBoxShowUnassignedFind->click();
    EXPECT_FALSE(picker->CheckBoxShowUnassignedCat->isChecked());
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{10, 11}));
}

TEST_F(ChannelPickerTest, AllChannelsModeMarksGeneratedChannelsButTheCurrentOne)
{
    // In this mode the set does not limit what is listed; it names the channels that are already
    // generated. The three channels cover the three cases: 10 is in the set, 11 is in the set but
    // is also the current channel, and 12 is not in it.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(10, "Oil Pressure", 2));
    list.AddChannel(Entry(11, "Fuel Pressure", 2));
    list.AddChannel(Entry(12, "Brake Pressure", 2));
    auto filer = MakeFiler(list);
    auto picker = Open(filer.get(), false, {10, 11}, 11);

    EXPECT_EQ(ImageOf(ChannelNode(*picker, 10)), TChannelSelect::MarkedImage);
    // Channel 11 stays a candidate despite being in the set, since a host editing it must be able
    // to choose it again.
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 11)), TChannelSelect::CandidateImage);
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 12)), TChannelSelect::CandidateImage);
    // Only the marked channel gets the suffix, and the sort order is by name: Brake, Fuel, Oil.
    EXPECT_EQ(Lines(*picker),
              (QStringList{Text("Brake Pressure"), Text("Fuel Pressure"), Text("Oil Pressure (allocated)")}));
    EXPECT_EQ(WordOf(*picker, Text("Oil Pressure (allocated)")), TChannelSelect::MarkedBit | 10u);
    EXPECT_EQ(WordOf(*picker, Text("Fuel Pressure")), TChannelSelect::CandidateBit | 11u);
    EXPECT_EQ(picker->SearchLineImage(TChannelSelect::MarkedBit | 10u), TChannelSelect::MarkedImage);
    // The current channel is selected on opening.
    EXPECT_EQ(picker->GetSelectedChannel(), 11);
    // Open left ShowUnassignedControls at false, so the boxes stay hidden.
    EXPECT_TRUE(picker->CheckBoxShowUnassignedCat->isHidden());
}

TEST_F(ChannelPickerTest, TheItemFilterTurnsRefusedCandidatesIntoMarkedOnes)
{
    auto filer = MakeFiler(SmallList());
    // Open is not used here because the item filter has to be in place before FillTree.
    TChannelSelect picker(nullptr, filer.get(), false, {}, -1);
    ChannelSelectExcludeId notFuel(11);
    picker.SetItemFilter(&notFuel);
    picker.show();
    picker.FillTree();
    // An item filter does not remove a channel as AddFilter does; the node stays and only its
    // image changes.
    EXPECT_EQ(ImageOf(ChannelNode(picker, 11)), TChannelSelect::MarkedImage);
    EXPECT_EQ(ImageOf(ChannelNode(picker, 10)), TChannelSelect::CandidateImage);
    // The word still carries CandidateBit, yet the image is the marked one. The filter is
    // consulted when the image is asked for, so the bit alone does not decide what is drawn.
    EXPECT_EQ(picker.SearchLineImage(TChannelSelect::CandidateBit | 11u), TChannelSelect::MarkedImage);
    EXPECT_EQ(picker.SearchLineImage(TChannelSelect::CandidateBit | 10u), TChannelSelect::CandidateImage);
    EXPECT_EQ(picker.FunctionSummary->ListFilter, &notFuel) << "the functions frame held the previous item filter";
}

// ---- Search list -------------------------------------------------------------------

TEST_F(ChannelPickerTest, SearchLinesAreSortedWithoutCaseByTheTextBeforeTheBracket)
{
    // The ids are chosen so that the expected order is 1, 3, 2, 4. "oil pressure" is a prefix of
    // "oil pressure 2" and sorts before it; a comparison by case would put the line with the small
    // "o" last, behind both "Oil Temp" lines.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(1, "Oil Pressure", 2));
    list.AddChannel(Entry(2, "Oil Temp (Eng)", 2));
    list.AddChannel(Entry(3, "oil pressure 2", 2));
    list.AddChannel(Entry(4, "Oil Temp (Gbx)", 2));
    auto filer = MakeFiler(list);
    auto picker = Open(filer.get(), false, {}, -1);
    // Equal keys ("oil temp ") keep ascending id order whatever follows the bracket.
    EXPECT_EQ(Lines(*picker), (QStringList{Text("Oil Pressure"), Text("oil pressure 2"), Text("Oil Temp (Eng)"),
                                           Text("Oil Temp (Gbx)")}));
}

TEST_F(ChannelPickerTest, SearchKeepsLinesWithWordsStartingAsTyped)
{
    // The four names cover a word at the start, a word after an underscore, the same letters in
    // the middle of a word, and a name without "pressure".
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(1, "Oil Pressure", 2));
    list.AddChannel(Entry(2, "Fuel_Oil Pressure", 2));
    list.AddChannel(Entry(3, "Boil Pressure", 2));
    list.AddChannel(Entry(4, "Oil Temp", 2));
    auto filer = MakeFiler(list);
    // Channel 4 is left out of the set and unassigned channels are then shown, so one line carries
    // the " (not assigned)" suffix for the "assigned" case below.
    auto picker = Open(filer.get(), true, {1, 2, 3}, -1, true);
    picker->SetShowUnassigned(true);
    int changes = 0;
    picker->OnSelectionChange = [&](QObject*) { ++changes; };

    const QStringList all{Text("Boil Pressure"), Text("Fuel_Oil Pressure"), Text("Oil Pressure"),
                          Text("Oil Temp (not assigned)")};
    EXPECT_EQ(Lines(*picker), all);
    // Every typed word must start some word of the line, without regard to case or order. "oil
    // pre" finds "Fuel_Oil Pressure" because the underscore separates words, but not "Boil
    // Pressure", where "oil" is inside a word. "pressure  boil" shows that order and doubled
    // spaces do not matter, and blank text restores the whole list. "assigned" finds a line
    // through its suffix.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"oil pre", {Text("Fuel_Oil Pressure"), Text("Oil Pressure")}},
        {"OIL", {Text("Fuel_Oil Pressure"), Text("Oil Pressure"), Text("Oil Temp (not assigned)")}},
        {"", all},
        {"   ", all},
        {"assigned", {Text("Oil Temp (not assigned)")}},
        {"pressure  boil", {Text("Boil Pressure")}},
        {"zz", {}},
    };
    for (const auto& c : cases) {
        // The counter restarts for each case, so a notification from an earlier text cannot
        // satisfy the check for this one.
        changes = 0;
        picker->EditChannelName->setText(Text(c.text));
        EXPECT_EQ(Lines(*picker), c.lines) << c.text;
        // A search with hits selects the first line and tells the host. With no hits, as for "zz",
        // there is no row to select, so nothing is asked about the selection.
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(picker->ListBoxChannels->currentRow(), 0) << c.text;
            // The host must hear of the new selection at least once; the exact number of
            // notifications during a rebuild is left open.
            EXPECT_GE(changes, 1) << c.text;
        }
    }
}

TEST_F(ChannelPickerTest, TheWordAllocatedDoesNotMatchTheBracketedSuffix)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {10, 11}, -1);
    // Makes sure both suffixed lines are present first; otherwise the empty result below would
    // prove nothing.
    EXPECT_EQ(Lines(*picker).filter(Text("(allocated)")).size(), 2);
    // This suffix is kept out of the search, unlike " (not assigned)", which the previous test
    // finds by the word "assigned".
    picker->EditChannelName->setText(Text("allocated"));
    EXPECT_TRUE(Lines(*picker).isEmpty());
}

TEST_F(ChannelPickerTest, TheSearchListIsBuiltWhenThePageIsLeftOrEntered)
{
    // Opening on the category page keeps the fill from building the search list, so the test can
    // watch it being built on demand.
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, 12);
    EXPECT_FALSE(picker->SearchListValid());
    // An invalid list is reported as a null pointer, so callers must check before they dereference
    // SearchList.
    EXPECT_EQ(picker->SearchList(), nullptr);
    // Entering the page is what builds the list. All five channels appear, and the current channel
    // given to the constructor becomes the selected line.
    picker->PageControl1->setCurrentIndex(TChannelSelect::SearchPage);
    EXPECT_TRUE(picker->SearchListValid());
    EXPECT_EQ(picker->ListBoxChannels->count(), 5);
    EXPECT_EQ(picker->GetSelectedChannel(), 12) << "the current channel is selected in the new list";

    // A refresh keeps the selected line.
    picker->ListBoxChannels->setCurrentRow(Lines(*picker).indexOf(Text("Wheel Speed")));
    // Refresh and AddFilter differ on purpose here: the first keeps the user's choice, 30, while
    // the second goes back to the current channel, 12. The excluded channel is 11, so 12 is still
    // there to be selected.
    picker->Refresh();
    EXPECT_EQ(picker->GetSelectedChannel(), 30);
    // Adding a filter selects the current channel again.
    picker->AddFilter(std::make_unique<ChannelSelectExcludeId>(11));
    EXPECT_EQ(picker->GetSelectedChannel(), 12);
}

// ---- Pages, selection and focus ----------------------------------------------------------

TEST_F(ChannelPickerTest, TheRememberedPageIsUsedOnlyWhenThereIsSuchAPage)
{
    auto filer = MakeFiler(SmallList());
    // Pairs of remembered and expected index. 0 and 1 are real pages and are used; 5 is the first
    // index past the five pages, 7 lies further out and -1 means none, so these three fall back to
    // the search page, 1.
    for (const auto& [remembered, page] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {7, 1}, {-1, 1}, {5, 1}}) {
        // Must be set before Open, because the page is chosen while the picker is being opened.
        TChannelSelect::LastPageIndex = remembered;
        auto picker = Open(filer.get(), false, {}, -1);
        EXPECT_EQ(picker->PageControl1->currentIndex(), page) << remembered;
    }
    // A remembered usage page that this picker hides falls back to the search page.
    TChannelSelect::LastPageIndex = TChannelSelect::IncompletePage;
    auto picker = Open(filer.get(), false, {}, -1);
    EXPECT_EQ(picker->PageControl1->currentIndex(), TChannelSelect::SearchPage);

    picker->PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
    // Closing writes the current page into the static, which is how the next picker comes to open
    // on it.
    picker->FormClose();
    EXPECT_EQ(TChannelSelect::LastPageIndex, TChannelSelect::CategoryPage);
}

TEST_F(ChannelPickerTest, SelectingAChannelTheFiltersRefuseTellsTheUserAndSelectsItsCategory)
{
    // GetSelectedChannel reads the active page, so the category page has to be in front for the
    // tree selection to count.
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    picker->AddFilter(std::make_unique<ChannelSelectExcludeId>(10));
    // The filter takes the node out of the tree altogether, so SelectChannel has nothing to select
    // for 10 and must use its fallback.
    ASSERT_EQ(ChannelNode(*picker, 10), nullptr);

    // The prompts object must exist before the call that shows the message, with the answer
    // already queued.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // -1 asks for no particular category, and true allows the message to the user.
    picker->SelectChannel(10, -1, true);
    // An ASSERT, because Last below needs at least one prompt to look at.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, Text("The default channel for this selection is:\n\n     \"Oil Pressure\"\n\n"
                                        "This channel is not being generated."));
    EXPECT_EQ(prompts.Last().Caption, Text("Select from All Channels"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // The fallback selects and opens the category that would have held the channel. A category is
    // no channel, so the selected channel is -1.
    EXPECT_EQ(picker->TreeViewChannels->currentItem(), CategoryNode(*picker, 2));
    EXPECT_TRUE(CategoryNode(*picker, 2)->isExpanded());
    EXPECT_EQ(picker->GetSelectedChannel(), -1);

    // Without the flag nothing is said; a channel the dictionary lacks selects nothing.
    picker->SelectChannel(10, -1, false);
    // The selection is cleared first; otherwise the category left over from the previous call
    // would hide whether id 99 selected anything.
    picker->TreeViewChannels->setCurrentItem(nullptr);
    picker->SelectChannel(99, -1, true);
    EXPECT_EQ(picker->TreeViewChannels->currentItem(), nullptr);
    // The count is still 1: the call with false was silent, and an id the dictionary lacks gives
    // no message even when messages are allowed.
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(ChannelPickerTest, SelectingAChannelShowsItUnderTheAskedCategory)
{
    ChannelList list = SmallList();
    // Channel 40 belongs to categories 1 and 3, so it has two nodes and the category argument
    // decides which of them is selected.
    CHANNEL_LIST_ENTRY twice = Entry(40, "Gear", 1);
    twice.CategoryIds[1] = 3;
    list.AddChannel(twice);
    auto filer = MakeFiler(list);
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto picker = Open(filer.get(), false, {}, -1);

    picker->SelectChannel(40, 3, false);
    EXPECT_EQ(picker->TreeViewChannels->currentItem()->parent(), CategoryNode(*picker, 3));
    picker->SelectChannel(40, -1, false);
    EXPECT_EQ(picker->TreeViewChannels->currentItem()->parent(), CategoryNode(*picker, 1)) << "its first category";
    // Channel 10 lies in category 2, which is itself inside category 1. Both are closed so that
    // the selection has to open the whole path, not just the direct parent.
    CategoryNode(*picker, 1)->setExpanded(false);
    CategoryNode(*picker, 2)->setExpanded(false);
    picker->SelectChannel(10, -1, false);
    EXPECT_EQ(picker->GetSelectedChannel(), 10);
    EXPECT_TRUE(CategoryNode(*picker, 1)->isExpanded()) << "its categories open to show it";
    EXPECT_TRUE(CategoryNode(*picker, 2)->isExpanded());
}

TEST_F(ChannelPickerTest, SelectedChannelFollowsTheActivePage)
{
    // The world, the registered configuration and the usage entries come before the picker,
    // because the usage pages are decided when it is filled and a page hidden then does not come
    // back.
    FakeChannelWorld world;
    ChannelTestConfig config(SmallList());
    world.KvrConfigs.push_back(&config);
    world.Usage[10] = {true, "Logging", true};
    world.Usage[12] = {true, "", false};
    // The filer is null here; for a configuration registered with the world, the picker takes the
    // configuration's own filer.
    TChannelSelect picker(&config, nullptr, false, {}, 10);
    picker.show();
    picker.FillTree();

    // The search page is in front, since no page is remembered. Each switch below changes where
    // the selected channel is read from: list line, tree node, then the frame of the usage page.
    EXPECT_EQ(picker.GetSelectedChannel(), 10);
    picker.PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
    EXPECT_EQ(picker.GetSelectedChannel(), 10);
    picker.TreeViewChannels->setCurrentItem(CategoryNode(picker, 2));
    EXPECT_EQ(picker.GetSelectedChannel(), -1) << "a category node";
    picker.PageControl1->setCurrentIndex(TChannelSelect::FunctionPage);
    // The frames use 0 for "nothing selected", and the picker has to turn that into its own -1.
    picker.FunctionSummary->SelectedChannelId = 0;
    EXPECT_EQ(picker.GetSelectedChannel(), -1);
    picker.FunctionSummary->SelectedChannelId = 12;
    EXPECT_EQ(picker.GetSelectedChannel(), 12);
    picker.PageControl1->setCurrentIndex(TChannelSelect::IncompletePage);
    picker.IncompleteSummary->SelectedChannelId = 12;
    EXPECT_EQ(picker.GetSelectedChannel(), 12);
}

TEST_F(ChannelPickerTest, PageChangeGivesTheFocusToThePagesMainControl)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    // The sender does not matter; null and the picker itself are both accepted, and only the
    // active page decides who gets the focus.
    picker->PageChange(nullptr);
    // focusWidget gives the child that last received setFocus within the picker, so the check does
    // not depend on the window being active on the test machine.
    EXPECT_EQ(picker->focusWidget(), picker->EditChannelName);
    picker->PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
    picker->PageChange(picker.get());
    EXPECT_EQ(picker->focusWidget(), picker->TreeViewChannels);
}

TEST_F(ChannelPickerTest, DoubleClicksOnChannelsReachTheHost)
{
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    int clicks = 0;
    picker->OnChannelDblClick = [&](QObject*) { ++clicks; };
    QTreeWidgetItem* category = CategoryNode(*picker, 2);
    // The category is made current as well as passed with the signal, as in a real double click,
    // and still must not reach the host.
    picker->TreeViewChannels->setCurrentItem(category);
    emit picker->TreeViewChannels->itemDoubleClicked(category, 0);
    EXPECT_EQ(clicks, 0) << "a category is no channel";
    picker->TreeViewChannels->setCurrentItem(ChannelNode(*picker, 11));
    emit picker->TreeViewChannels->itemDoubleClicked(ChannelNode(*picker, 11), 0);
    EXPECT_EQ(clicks, 1);
    // Each search line is a channel, so the list needs no such distinction. The click is passed on
    // even though the category page is in front.
    emit picker->ListBoxChannels->itemDoubleClicked(picker->ListBoxChannels->item(0));
    EXPECT_EQ(clicks, 2);
}

// ---- Refreshes -----------------------------------------------------------------------

TEST_F(ChannelPickerTest, AddingAFilterKeepsOneNodePerCategoryAndTheirExpandedState)
{
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, 20);
    // Two categories open and one closed, so that neither "expand all" nor "collapse all" after
    // the rebuild could pass.
    CategoryNode(*picker, 1)->setExpanded(true);
    CategoryNode(*picker, 2)->setExpanded(true);
    CategoryNode(*picker, 3)->setExpanded(false);
    // The pointer is kept to compare it after the filters are added: equality shows that the node
    // survived and was not replaced by one with the same text.
    QTreeWidgetItem* pressures = CategoryNode(*picker, 2);

    picker->AddFilter(std::make_unique<ChannelSelectExcludeId>(10));
    // A null filter is accepted and leaves the tree as it was.
    picker->AddFilter(nullptr);
    // A rebuild that added the categories again instead of reusing them would give two nodes for
    // an id here.
    for (std::int16_t id : {1, 2, 3})
        EXPECT_EQ(PickerNodes(*picker, false, id).size(), 1u) << id;
    EXPECT_EQ(CategoryNode(*picker, 2), pressures) << "the category nodes themselves stay";
    EXPECT_TRUE(CategoryNode(*picker, 1)->isExpanded());
    EXPECT_TRUE(CategoryNode(*picker, 2)->isExpanded());
    EXPECT_FALSE(CategoryNode(*picker, 3)->isExpanded());
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{11, 12, 20, 30}));
    EXPECT_EQ(picker->GetSelectedChannel(), 20) << "the current channel is selected again";
}

TEST_F(ChannelPickerTest, ExcludedDataTypesAreNeverOffered)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    // Excluding these two types leaves only channel 20, in the tree and in the search list alike.
    picker->SetExcludedDataTypes({1, 4});
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{20}));
    EXPECT_EQ(Lines(*picker), QStringList{Text("Engine Speed")});
    // Setting the types it already has must not change the result.
    picker->SetExcludedDataTypes(picker->ExcludedDataTypes());
    EXPECT_EQ(TreeChannels(*picker), (std::vector<std::int16_t>{20}));
    // An empty set brings all five channels back, so exclusion only affects what is offered and
    // removes nothing from the channel list.
    picker->SetExcludedDataTypes({});
    EXPECT_EQ(TreeChannels(*picker).size(), 5u);
}

TEST_F(ChannelPickerTest, UnitsInLabelsAndChannelsWhoseUnitsCannotBeBuilt)
{
    ChannelList list = SmallList();
    // Channel 13 is the one whose units cannot be built; the others show that one bad channel does
    // not disturb their labels.
    list.AddChannel(Entry(13, "Bad Units", 2, 1, 99, 0));
    auto filer = MakeFiler(list);
    TChannelSelect picker(nullptr, filer.get(), false, {}, -1);
    // The flag and the callback are set before FillTree because labels are made, and bad units
    // reported, while the tree is filled.
    picker.ShowUnits = true;
    std::vector<std::pair<std::int16_t, QTreeWidgetItem*>> invalid;
    picker.OnInvalidUnits = [&](std::int16_t id, QTreeWidgetItem* node) { invalid.emplace_back(id, node); };
    picker.show();
    picker.FillTree();

    EXPECT_EQ(ChannelNode(picker, 10)->text(0), Text("Oil Pressure (kilopascal)"));
    EXPECT_EQ(ChannelNode(picker, 11)->text(0), Text("Fuel Pressure (bar)"));
    // When the units fail, the label falls back to the bare name with no empty brackets.
    EXPECT_EQ(ChannelNode(picker, 13)->text(0), Text("Bad Units"));
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0].first, 13);
    // The callback receives the category node that holds the channel, together with the channel's
    // id, and not the channel's own node. A host that works with the pointer must know this.
    EXPECT_EQ(invalid[0].second, CategoryNode(picker, 2));
    EXPECT_TRUE(Lines(picker).contains(Text("Oil Pressure"))) << "search lines never show units";
}

TEST_F(ChannelPickerTest, BoldNodesAreAskedOfTheHost)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    // Calls the drawing hook directly with a font that is not bold, so a bold result can only come
    // from the hook's answer for this node.
    const auto boldOf = [&](QTreeWidgetItem* node) {
        QStyleOptionViewItem option;
        option.font.setBold(false);
        const QModelIndex index = picker->TreeViewChannels->indexFromItem(node);
        picker->TreeViewChannelsCustomDrawItem(index, option);
        return option.font.bold();
    };
    // With no callback installed, nothing is bold.
    EXPECT_FALSE(boldOf(ChannelNode(*picker, 10)));
    // Installed after the tree was filled, and it takes effect without a refresh because the
    // question is asked at drawing time.
    picker->IsChannelBold = [](std::int16_t id) { return id == 10; };
    EXPECT_TRUE(boldOf(ChannelNode(*picker, 10)));
    EXPECT_FALSE(boldOf(ChannelNode(*picker, 11)));
    EXPECT_FALSE(boldOf(CategoryNode(*picker, 2))) << "categories have their own question";
    // Id 2 goes to the category callback only; the two callbacks are kept apart because channel
    // and category ids are separate numberings.
    picker->IsCategoryBold = [](std::int16_t id) { return id == 2; };
    EXPECT_TRUE(boldOf(CategoryNode(*picker, 2)));
    picker->ListBoxChannels->setCurrentRow(0);
    EXPECT_TRUE(picker->ListBoxChannels->grab().save(kvrtest::ArtefactPath("channel_picker_list_bold.png")));
}

TEST_F(ChannelPickerTest, ThePlusKeyExpandsTheSelectedNodeAndTypesNothing)
{
    ChannelList list = SmallList();
    // A root category whose name begins with "+". Qt item views jump to an item that starts with
    // the typed text, so a plus passed on to the tree would move the selection here.
    list.InsertCategory(Category(4, -1, 3, "+Extras"));
    auto filer = MakeFiler(list);
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto picker = Open(filer.get(), false, {}, -1);
    QTreeWidgetItem* engine = CategoryNode(*picker, 1);
    picker->TreeViewChannels->setCurrentItem(engine);
    engine->setExpanded(false);
    int changes = 0;
    // Attached after the node is selected, so that the count starts at the key press and not at
    // setCurrentItem.
    picker->OnSelectionChange = [&](QObject*) { ++changes; };

    QKeyEvent keypadPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, Text("+"));
    // sendEvent delivers the key at once, without the event queue, so the result can be checked on
    // the next line.
    QApplication::sendEvent(picker->TreeViewChannels, &keypadPlus);
    EXPECT_TRUE(engine->isExpanded());
    EXPECT_EQ(picker->TreeViewChannels->currentItem(), engine) << "no jump to \"+Extras\"";
    EXPECT_TRUE(picker->KeyHandled());
    // The host is told once, although the current item stays the same.
    EXPECT_EQ(changes, 1);

    // Closes the node again, so that the plain plus below has something to expand.
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, Text("-"));
    QApplication::sendEvent(picker->TreeViewChannels, &minus);
    EXPECT_FALSE(engine->isExpanded());
    // The plus of the main keyboard arrives with Shift instead of the keypad modifier; both must
    // be treated alike.
    QKeyEvent plainPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, Text("+"));
    QApplication::sendEvent(picker->TreeViewChannels, &plainPlus);
    EXPECT_TRUE(engine->isExpanded());
    EXPECT_EQ(picker->TreeViewChannels->currentItem(), engine);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, Text("c"));
    QApplication::sendEvent(picker->TreeViewChannels, &letter);
    // KeyHandled describes the latest key only, so it must fall back to false after the handled
    // plus.
    EXPECT_FALSE(picker->KeyHandled()) << "other keys pass on to the tree";
}

TEST_F(ChannelPickerTest, DragsAreSwitchedOnEverywhere)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    // One switch has to reach the tree, the search list and the lists inside the summary frames.
    // Those frames exist even here, where no configuration is given and their pages are hidden.
    picker->SetDragEnabled(true);
    EXPECT_TRUE(picker->DragEnabled());
    EXPECT_TRUE(picker->TreeViewChannels->dragEnabled());
    EXPECT_TRUE(picker->ListBoxChannels->dragEnabled());
    EXPECT_TRUE(picker->IncompleteSummary->ChannelList()->dragEnabled());
    picker->SetDragEnabled(false);
    EXPECT_FALSE(picker->TreeViewChannels->dragEnabled());
    EXPECT_FALSE(picker->UnusedSummary->ChannelList()->dragEnabled());
}

TEST_F(ChannelPickerTest, ANewImageListReachesTheTreeAndTheFunctionsFrame)
{
    auto filer = MakeFiler(SmallList());
    auto picker = Open(filer.get(), false, {}, -1);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const ImageList images(8, QIcon(red));
    picker->SetImages(&images);
    // The address is the same, so the picker refers to the caller's list and does not copy it.
    EXPECT_EQ(picker->Images(), &images);
    // Copies of a QIcon share their data and so their cacheKey, which makes it usable for telling
    // whether the node took its icon from the new list.
    EXPECT_EQ(ChannelNode(*picker, 10)->icon(0).cacheKey(), images[4].cacheKey());
    EXPECT_EQ(picker->FunctionSummary->Images(), &images);
}

// ---- Without a filer, and over a configuration ------------------------------------------

TEST_F(ChannelPickerTest, WithoutAFilerNothingIsListed)
{
    // Channel 10 is both in the set and current, yet with no source of channels there is no node
    // or line for it, and the selection is -1.
    auto picker = Open(nullptr, false, {10}, 10);
    EXPECT_EQ(picker->TreeViewChannels->topLevelItemCount(), 0);
    EXPECT_EQ(picker->ListBoxChannels->count(), 0);
    EXPECT_EQ(picker->GetSelectedChannel(), -1);
    // With nothing listed, these calls find no channel to work on; they only have to return
    // normally.
    picker->SelectChannel(10, -1, true);
    picker->MarkChannel(10, true);
    picker->OnChannelEdited(10, std::string("x"));
}

TEST_F(ChannelPickerTest, OnlyTheKvrDocumentGivesItsFilerAndATree)
{
    FakeChannelWorld world;
    // This configuration is never added to KvrConfigs, so the picker has to treat it as some other
    // kind of document.
    ChannelTestConfig other(SmallList());
    {
        TChannelSelect picker(&other, nullptr, false, {}, -1);
        picker.FillTree();
        EXPECT_EQ(picker.Filer(), nullptr);
        EXPECT_EQ(picker.GetConfigTree(), nullptr);
        EXPECT_EQ(picker.TreeViewChannels->topLevelItemCount(), 0);
    }
    // The tree must not even be created for such a document, which a check on GetConfigTree alone
    // could not show.
    EXPECT_EQ(world.TreesMade, 0);

    ChannelTestConfig kvr(SmallList());
    // Registration is the only difference from the first half; the channel list is built the same
    // way.
    world.KvrConfigs.push_back(&kvr);
    {
        TChannelSelect picker(&kvr, nullptr, false, {}, -1);
        picker.FillTree();
        EXPECT_EQ(picker.Filer(), kvr.GetChannelListFiler());
        ASSERT_NE(picker.GetConfigTree(), nullptr);
        EXPECT_EQ(FakeChannelWorld::Of(*picker.GetConfigTree()).Config, &kvr);
        EXPECT_EQ(world.LiveTrees, 1);
        EXPECT_EQ(TreeChannels(picker).size(), 5u);
    }
    // Checked after the inner scope has ended, because the picker owns the tree and releases it in
    // its destructor.
    EXPECT_EQ(world.LiveTrees, 0) << "the panel deletes its tree";
}

TEST_F(ChannelPickerTest, UsagePagesAreShownByModeAndByWhatTheyList)
{
    FakeChannelWorld world;
    ChannelTestConfig config(SmallList());
    world.KvrConfigs.push_back(&config);
    world.Usage[10] = {true, "Logging", true};
    world.Usage[12] = {true, "", false};
    world.Usage[20] = {false, "Inputs", true};
    {
        // In all-channels mode the incomplete page is offered and the unused page is not; the
        // available mode in the next block is the reverse.
        TChannelSelect picker(&config, nullptr, false, {}, -1);
        picker.show();
        picker.FillTree();
        EXPECT_TRUE(picker.PageControl1->isTabVisible(TChannelSelect::IncompletePage));
        EXPECT_TRUE(picker.PageControl1->isTabVisible(TChannelSelect::FunctionPage));
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::UnusedPage)) << "all-channels mode";
        // The cast to the fake gives access to the values the picker handed to its frame before
        // filling it.
        auto* incomplete = dynamic_cast<FakeSummaryFrame*>(picker.IncompleteSummary);
        ASSERT_NE(incomplete, nullptr);
        EXPECT_TRUE(incomplete->ShowDestinations);
        EXPECT_EQ(incomplete->DisplayOption, 1);
        EXPECT_EQ(incomplete->ItemImage, 0);
        EXPECT_NE(incomplete->Filter, nullptr);
        // Of the three usage entries above, just one ends up on this page.
        EXPECT_EQ(incomplete->ChannelList()->topLevelItemCount(), 1);
        EXPECT_EQ(incomplete->ChannelList()->SmallImages(), incomplete->FrameImages());
        int clicks = 0;
        picker.OnChannelDblClick = [&](QObject*) { ++clicks; };
        // The frame's callback is invoked directly. Both frames lead to the same host callback,
        // hence two clicks in all, and it works although the host attached its handler after the
        // frames were filled.
        incomplete->OnChannelDblClick(incomplete->ChannelList());
        picker.FunctionSummary->OnChannelDblClick(picker.FunctionSummary->FunctionsTree());
        EXPECT_EQ(clicks, 2);
        int changes = 0;
        picker.OnSelectionChange = [&](QObject*) { ++changes; };
        // A change of selection inside a frame takes the same route to the host as one in the
        // picker's own tree.
        picker.FunctionSummary->OnChannelChange(picker.FunctionSummary->Widget());
        EXPECT_EQ(changes, 1);
        auto* functions = dynamic_cast<FakeFunctionsFrame*>(picker.FunctionSummary);
        EXPECT_NE(functions->TreeFilter, nullptr) << "the panel's own filters";
        // The functions frame speaks of default and available images; the picker maps these to its
        // marked and candidate images, so a channel looks alike on each page.
        EXPECT_EQ(functions->DefaultImage, TChannelSelect::MarkedImage);
        EXPECT_EQ(functions->GeneratesAvailableImage, TChannelSelect::CandidateImage);
        EXPECT_EQ(functions->Images(), picker.Images());
        picker.PageControl1->setCurrentIndex(TChannelSelect::IncompletePage);
        EXPECT_TRUE(picker.grab().save(kvrtest::ArtefactPath("channel_picker_incomplete.png")));
    }
    {
        // The non-empty set together with available mode brings the unused page and hides the
        // incomplete one.
        TChannelSelect picker(&config, nullptr, true, {10, 20}, -1);
        picker.show();
        picker.FillTree();
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::IncompletePage)) << "available mode";
        EXPECT_TRUE(picker.PageControl1->isTabVisible(TChannelSelect::FunctionPage));
        EXPECT_TRUE(picker.PageControl1->isTabVisible(TChannelSelect::UnusedPage));
        auto* unused = dynamic_cast<FakeSummaryFrame*>(picker.UnusedSummary);
        EXPECT_TRUE(unused->ShowSources);
        EXPECT_EQ(unused->DisplayOption, 2);
    }
    {
        // A page once hidden stays hidden, whatever later refreshes find.
        world.FunctionsHaveSystems = false;
        TChannelSelect picker(&config, nullptr, true, {10, 20}, -1);
        // Set before the first fill, as that is when the page gets hidden.
        picker.AllowUnusedPage = false;
        picker.FillTree();
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::FunctionPage));
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::UnusedPage));
        world.FunctionsHaveSystems = true;
        picker.AllowUnusedPage = true;
        // Both conditions are now favourable, so only the memory of the earlier hiding can keep
        // the two pages away.
        picker.Refresh();
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::FunctionPage));
        EXPECT_FALSE(picker.PageControl1->isTabVisible(TChannelSelect::UnusedPage));
    }
}

// ---- Edits and marks ------------------------------------------------------------------

class ChannelPickerEditsTest : public ChannelPickerTest {
protected:
    // The order matters: the base class clears the remembered page, then the configuration and its
    // usage are registered, and only then is the picker built and filled. Without usage entries
    // the incomplete page would be hidden at the first fill for good.
    void SetUp() override
    {
        ChannelPickerTest::SetUp();
        world.KvrConfigs.push_back(&config);
        world.Usage[10] = {true, "", false};
        world.Usage[20] = {true, "", false};
        picker = std::make_unique<TChannelSelect>(&config, nullptr, false, IdentSet{}, -1);
        picker->show();
        picker->FillTree();
        // The edit tests look inside the fakes, so the picker's frame pointers are cast once here.
        incomplete = dynamic_cast<FakeSummaryFrame*>(picker->IncompleteSummary);
        functions = dynamic_cast<FakeFunctionsFrame*>(picker->FunctionSummary);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on this
        // page being present.
        ASSERT_TRUE(picker->PageControl1->isTabVisible(TChannelSelect::IncompletePage));
    }

    // Changes the name in the configuration's channel list only. The picker knows nothing of it
    // until OnChannelEdited is called, so the two calls belong together and in this order.
    void Rename(std::int16_t id, const std::string& name)
    {
        CHANNEL_LIST_ENTRY entry;
        // The whole entry is read and written back, so that its categories, type and units stay as
        // they were. A failed ASSERT leaves this helper only, not the calling test.
        ASSERT_TRUE(config.GetChannelList()->TryGetChannel(id, entry));
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        config.GetChannelList()->SetChannel(id, entry);
    }

    // Members are destroyed in reverse order, so the picker and the tree it owns go before the
    // configuration and the world they refer to. Keep the declarations in this order.
    FakeChannelWorld world;
    ChannelTestConfig config{SmallList()};
    std::unique_ptr<TChannelSelect> picker;
    // Plain pointers into the picker's frames; they are valid only as long as the picker is.
    FakeSummaryFrame* incomplete = nullptr;
    FakeFunctionsFrame* functions = nullptr;
};

TEST_F(ChannelPickerEditsTest, AnEditedChannelShowsItsNewNameEverywhere)
{
    Rename(10, "Engine Oil Pressure");
    // The second argument is the old name; the new one is read from the channel list, where Rename
    // has just put it. The pair of both is what goes to the expressions.
    picker->OnChannelEdited(10, std::string("Oil Pressure"));
    EXPECT_EQ(world.Renames, (std::vector<std::pair<std::string, std::string>>{{"Oil Pressure", "Engine Oil Pressure"}}));
    EXPECT_EQ(ChannelNode(*picker, 10)->text(0), Text("Engine Oil Pressure"));
    EXPECT_TRUE(Lines(*picker).contains(Text("Engine Oil Pressure")));
    // The functions frame and the incomplete page hold texts of their own, so each has to be
    // updated besides the tree and the search list.
    EXPECT_EQ(functions->Texts[10], Text("Engine Oil Pressure"));
    EXPECT_EQ(incomplete->FindChannelItem(10)->text(0), Text("Engine Oil Pressure"));

    // A channel straight under a root category is renamed too.
    Rename(20, "Crank Speed");
    picker->OnChannelEdited(20, std::string("Engine Speed"));
    EXPECT_EQ(ChannelNode(*picker, 20)->text(0), Text("Crank Speed"));

    // Same name, or no name before: the expressions are left alone.
    picker->OnChannelEdited(20, std::string("Crank Speed"));
    picker->OnChannelEdited(20, std::nullopt);
    // Two renames in all, one for channel 10 and one for 20; the last two calls added none.
    EXPECT_EQ(world.Renames.size(), 2u);
}

TEST_F(ChannelPickerEditsTest, EditsOffTheSearchPageRebuildTheListLater)
{
    picker->PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
    Rename(30, "Rear Wheel Speed");
    picker->OnChannelEdited(30, std::string("Wheel Speed"));
    // Away from the search page an edit only makes the list invalid. The rebuild waits until the
    // page is entered, where the new name then appears.
    EXPECT_FALSE(picker->SearchListValid());
    picker->PageControl1->setCurrentIndex(TChannelSelect::SearchPage);
    EXPECT_TRUE(Lines(*picker).contains(Text("Rear Wheel Speed")));
}

TEST_F(ChannelPickerEditsTest, MarkingAChannelChangesItsImageOnEveryPage)
{
    // One channel lies in a sub-category and the other directly under a root, so both depths of
    // the tree are covered.
    picker->MarkChannel(10, true);
    picker->MarkChannel(20, true);
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 10)), TChannelSelect::MarkedImage);
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 20)), TChannelSelect::MarkedImage) << "under a root category";
    // The line is still found as "Oil Pressure", without " (allocated)": marking changes the word
    // behind the line, not its text.
    EXPECT_EQ(WordOf(*picker, Text("Oil Pressure")), TChannelSelect::MarkedBit | 10u);
    const ObjectStringList& source = *picker->SearchList();
    // The search goes by the low 16 bits because the bits above them are what the test is about to
    // check.
    const auto oil = std::find_if(source.begin(), source.end(), [](const ObjectString& l) { return (l.Object & 0xFFFF) == 10; });
    ASSERT_NE(oil, source.end());
    // The word exists twice, in the visible row and in the list the rows are made from. If only
    // the row changed, the two would disagree about the channel.
    EXPECT_EQ(static_cast<std::uint32_t>(oil->Object), TChannelSelect::MarkedBit | 10u) << "the list's source changes too";
    EXPECT_EQ(functions->ChannelImages[10], functions->DefaultImage);
    // The summary pages have image constants of their own, so the picker must translate the mark
    // instead of passing MarkedImage on.
    EXPECT_EQ(incomplete->FindChannelItem(10)->data(0, TListView::ImageIndexRole).toInt(),
              TChannelSelect::SummaryChosenImage);

    // Unmarking must undo each of the changes: the tree image, the bit in the line's word, and the
    // images in both frames.
    picker->MarkChannel(10, false);
    EXPECT_EQ(ImageOf(ChannelNode(*picker, 10)), TChannelSelect::CandidateImage);
    EXPECT_EQ(WordOf(*picker, Text("Oil Pressure")), TChannelSelect::CandidateBit | 10u);
    EXPECT_EQ(functions->ChannelImages[10], functions->GeneratesAvailableImage);
    EXPECT_EQ(incomplete->FindChannelItem(10)->data(0, TListView::ImageIndexRole).toInt(),
              TChannelSelect::SummaryOtherImage);
}

// Uses plain TEST and creates no FakeChannelWorld, so the services are in the state a program has
// before it installs its own. Creating the frames works in that state; the first real use is what
// must fail, with a message that tells which installer to call.
TEST(ChannelServicesUnwired, EachUseNamesTheInstallerTheProgramCalls)
{
    QWidget parent;
    auto summary = GetChannelUsageFrames().CreateSummaryFrame(&parent);
    auto functions = GetChannelUsageFrames().CreateFunctionsFrame(&parent);
    auto* tree = reinterpret_cast<CKvrConfigTree*>(&parent);
    ChannelTestConfig config(SmallList());
    // Each use is paired with the function its error has to name. The two frame calls point to one
    // installer and the two configuration calls to the other.
    const struct {
        const char* installer;
        std::function<void()> use;
    } cases[] = {
        {"SetChannelUsageFrames", [&] { summary->Populate(*tree); }},
        {"SetChannelUsageFrames", [&] { functions->Populate(*tree); }},
        {"SetChannelConfigServices", [&] { GetChannelConfigServices().IsKvrConfiguration(config); }},
        {"SetChannelConfigServices", [&] { GetChannelConfigServices().IsChannelUsed(*tree, 1); }},
    };
    for (const auto& c : cases) {
        try {
            c.use();
            // Reached only when the call did not throw. Being non-fatal, it lets the remaining
            // cases run.
            ADD_FAILURE() << c.installer << ": no exception";
        } catch (const EMissingWiring& e) {
            // Only the installer's name is looked for, so the rest of the message can be reworded
            // freely.
            EXPECT_NE(std::string(e.what()).find(c.installer), std::string::npos) << e.what();
        }
    }
}

} // namespace
