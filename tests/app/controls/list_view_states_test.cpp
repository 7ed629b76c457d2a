/*
 * Checks how a form's sort, selection and paths pass between memory and the registry, how its
 * window rectangle and column widths are kept in memory, and how the list helpers treat missing
 * lists, bad indexes and narrow columns. The state tests share a fixture that gives each one a
 * fresh name; they seed or inspect the registry key directly and compare it with what a state
 * object loads or saves. The helper tests need no registry and work on list widgets alone.
 */
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test keeps to form names of its own: states last for the whole run.
class ListViewStates : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the counter has to be static to
    // move on: the first test gets "State Test 1", the next "State Test 2".
    ListViewStates() : m_name("State Test " + QString::number(++s_counter)) {}

    // Opens the registry key of a state and creates it where it is missing. A test that wants to
    // know whether the key exists must ask StateKeyExists instead, since calling this would make
    // the answer true.
    static std::unique_ptr<TRegistry> OpenStateKey(const QString& name)
    {
        auto reg = std::make_unique<TRegistry>();
        OpenVendorUserKey(*reg);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(reg->OpenKey("Dash Preferences\\" + name, true));
        return reg;
    }
    // Looks for the key without opening it, so the check itself leaves nothing behind.
    static bool StateKeyExists(const QString& name)
    {
        TRegistry reg;
        OpenVendorUserKey(reg);
        return reg.KeyExists("Dash Preferences\\" + name);
    }

    QString m_name;
    static inline int s_counter = 0;
};

} // namespace

TEST_F(ListViewStates, TheFirstLookupLoadsAndLaterOnesReturnTheSameState)
{
    {
        auto reg = OpenStateKey(m_name);
        reg->WriteInteger("Sort Column", 2);
        // 7 instead of 1 shows that the stored number is turned into a flag and not compared with
        // 1.
        reg->WriteInteger("Sort Direction", 7);
        reg->WriteString("Selection", "Lap timer");
        reg->WriteInteger("Selection Type", 3);
        reg->WriteString("Import Path", "/data/in");
        reg->WriteString("Export Path", "/data/out");
    }
    // The key must be filled before this call: the first lookup of a name is the one that reads
    // the registry.
    CListViewFormState* state = CListViewFormStates::Instance().GetState(m_name);
    ASSERT_NE(state, nullptr);
    // The outputs start with values other than the expected ones, so a getter that returned true
    // without writing would be noticed.
    std::int32_t column = -1;
    bool direction = false;
    ASSERT_TRUE(state->GetSort(column, direction));
    EXPECT_EQ(column, 2);
    EXPECT_TRUE(direction) << "non-zero reads as true";
    QString selection;
    std::int32_t type = -1;
    ASSERT_TRUE(state->GetSelection(selection, type));
    EXPECT_EQ(selection, "Lap timer");
    EXPECT_EQ(type, 3);
    QString folder;
    ASSERT_TRUE(state->GetImportPath(folder));
    EXPECT_EQ(folder, "/data/in");
    ASSERT_TRUE(state->GetExportPath(folder));
    EXPECT_EQ(folder, "/data/out");

    // The temporary registry object lives to the end of the statement, so the new value is stored
    // before the next lookup.
    OpenStateKey(m_name)->WriteString("Selection", "Changed meanwhile");
    EXPECT_EQ(CListViewFormStates::Instance().GetState(m_name), state);
    ASSERT_TRUE(state->GetSelection(selection, type));
    EXPECT_EQ(selection, "Lap timer") << "the second lookup reads nothing";
    // "STATE TEST 1" and "State Test 1" are two names with two state objects, although they differ
    // only in case.
    EXPECT_NE(CListViewFormStates::Instance().GetState(m_name.toUpper()), state) << "names compare exactly";
}

TEST_F(ListViewStates, AStateWithoutKeyKeepsItsInitialValues)
{
    // Built directly and not through CListViewFormStates, so this object is not the shared one for
    // its name.
    CListViewFormState state(m_name);
    EXPECT_FALSE(state.Load());
    EXPECT_FALSE(StateKeyExists(m_name)) << "loading creates nothing";
    // Unlikely starting values make an overwritten output visible; 0 and false could be mistaken
    // for defaults written by the getter.
    std::int32_t column = 5;
    bool direction = true;
    EXPECT_FALSE(state.GetSort(column, direction));
    EXPECT_EQ(column, 5) << "outputs stay as they were";
    QString text = "kept";
    std::int32_t type = 9;
    EXPECT_FALSE(state.GetSelection(text, type));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(state.GetImportPath(text));
    EXPECT_FALSE(state.GetExportPath(text));
    // The members are left, top, right and bottom, so an untouched right edge is still 3.
    WindowRect rect{1, 2, 3, 4};
    EXPECT_FALSE(state.GetWindowRect(rect));
    EXPECT_EQ(rect.right, 3);
    std::int32_t width = 0;
    EXPECT_FALSE(state.GetColumnWidth(0, width));
}

TEST_F(ListViewStates, SaveWritesOnlyWhatIsSet)
{
    CListViewFormState state(m_name);
    // Saving a state in which nothing is set still succeeds and creates the key, but puts no
    // values in it.
    ASSERT_TRUE(state.Save());
    EXPECT_TRUE(StateKeyExists(m_name));
    EXPECT_TRUE(OpenStateKey(m_name)->GetValueNames().isEmpty());

    state.SetSort(1, true);
    // A selection type of 0 counts as set: it is written and read back below, not taken for a
    // missing one.
    state.SetSelection("Venue A", 0);
    state.SetImportPath("/in");
    state.SetWindowRect({10, 20, 300, 400});
    state.SetColumnWidth(0, 120);
    ASSERT_TRUE(state.Save());
    auto reg = OpenStateKey(m_name);
    // List comparison depends on order, so the expected names stand in the order in which
    // GetValueNames returns them. A change in the order of writing can fail this line though the
    // same values are stored.
    EXPECT_EQ(reg->GetValueNames(), QStringList({"Sort Column", "Sort Direction", "Selection", "Selection Type", "Import Path"}))
        << "no window rectangle, no widths, no empty export path";
    EXPECT_EQ(reg->ReadInteger("Sort Column"), 1);
    EXPECT_EQ(reg->ReadInteger("Sort Direction"), 1);
    EXPECT_EQ(reg->ReadString("Selection"), "Venue A");
    EXPECT_EQ(reg->ReadInteger("Selection Type"), 0);

    // An emptied import path is not written and the stored one stays.
    state.SetImportPath("");
    ASSERT_TRUE(state.Save());
    EXPECT_EQ(OpenStateKey(m_name)->ReadString("Import Path"), "/in");
    QString folder;
    // Memory and registry differ from here on: the state has no import path, while the key still
    // holds "/in".
    EXPECT_FALSE(state.GetImportPath(folder));
}

TEST_F(ListViewStates, HalfStoredSortOrSelectionIsNotSet)
{
    {
        auto reg = OpenStateKey(m_name);
        reg->WriteInteger("Sort Column", 4);
        reg->WriteInteger("Selection Type", 2);
    }
    CListViewFormState first(m_name);
    std::int32_t column = -1;
    bool direction = false;
    EXPECT_FALSE(first.GetSort(column, direction));
    QString selection;
    std::int32_t type = -1;
    EXPECT_FALSE(first.GetSelection(selection, type)) << "a type without a selection";

    OpenStateKey(m_name)->WriteString("Selection", "Name");
    // Turns the stored half round: the name is now present and the type is gone.
    OpenStateKey(m_name)->DeleteValue("Selection Type");
    CListViewFormState second(m_name);
    EXPECT_FALSE(second.GetSelection(selection, type)) << "a selection without a type";
    EXPECT_EQ(selection, "");
}

TEST_F(ListViewStates, RectangleAndWidthsLastForTheRunOnly)
{
    QWidget window;
    window.setGeometry(100, 120, 400, 300);
    auto* list = new TListView(&window);
    // The window owns the list and deletes it, so the test doesn't.
    list->setColumnCount(3);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 60);
    list->setColumnWidth(2, 70);
    // The window is shown and its events are handled before saving, so that the rectangle is taken
    // from a window already on screen.
    window.show();
    QApplication::processEvents();

    CListViewFormState state(m_name);
    state.SaveWindowRect(&window);
    state.SaveColumnWidths(list);
    WindowRect rect;
    ASSERT_TRUE(state.GetWindowRect(rect));
    const QRect frame = window.frameGeometry();
    // The rectangle kept is that of the outer frame, not of the client area that setGeometry sets.
    EXPECT_EQ(rect.left, frame.left());
    EXPECT_EQ(rect.top, frame.top());
    // Sizes are compared and not right edges: QRect::right() is left + width - 1, while the right
    // edge of WindowRect is left + width.
    EXPECT_EQ(rect.Width(), frame.width());
    EXPECT_EQ(rect.Height(), frame.height());

    // Moves the window and changes a column, so that the two restores below have something to
    // undo.
    window.setGeometry(0, 0, 200, 200);
    list->setColumnWidth(1, 10);
    EXPECT_TRUE(state.RestoreWindowRect(&window));
    EXPECT_EQ(window.frameGeometry(), frame);
    EXPECT_TRUE(state.RestoreColumnWidths(list));
    EXPECT_EQ(list->columnWidth(1), 60);
    ASSERT_TRUE(state.Save());

    // A second object with the same name stands in for the next run: it shares the registry with
    // the first one but not its memory.
    CListViewFormState afterRestart(m_name);
    EXPECT_FALSE(afterRestart.GetWindowRect(rect));
    EXPECT_FALSE(afterRestart.RestoreWindowRect(&window));
    EXPECT_FALSE(afterRestart.RestoreColumnWidths(list));
    // A restore that finds no widths leaves the columns alone, so the 60 from the earlier restore
    // is still there.
    EXPECT_EQ(list->columnWidth(1), 60);
}

// A window that restores its rectangle while it is being shown has no frame
// yet: the frame kept with the rectangle stands in for its own.
TEST_F(ListViewStates, RectangleRestoredBeforeTheWindowIsFramedGivesTheSameFrame)
{
    CListViewFormState state(m_name);
    // Declared outside the block because the window it is taken from is gone before the
    // comparison.
    QRect saved;
    {
        QWidget window;
        window.setGeometry(100, 120, 400, 300);
        window.show();
        // The frame may arrive some time after show(). Until then both rectangles are equal, and
        // saving would record a window without a frame.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return window.frameGeometry() != window.geometry(); }));
        state.SaveWindowRect(&window);
        saved = window.frameGeometry();
    }
    // Each opening restores what the one before it saved, so an error would add up: with a title
    // bar of 30 pixels left out of the sum, the third window would be 90 pixels off.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        QWidget window;
        // The case under test needs a window that was never shown; with a frame already there, the
        // restore could use the window's own.
        ASSERT_EQ(window.frameGeometry(), window.geometry()) << "not framed yet";
        EXPECT_TRUE(state.RestoreWindowRect(&window));
        window.show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return window.frameGeometry() != window.geometry(); }));
        EXPECT_EQ(window.frameGeometry(), saved);
        state.SaveWindowRect(&window);
    }

    // A rectangle set by hand has no frame: it becomes the client area of an unframed window.
    state.SetWindowRect({10, 20, 310, 220});
    QWidget window;
    EXPECT_TRUE(state.RestoreWindowRect(&window));
    // Right and bottom are exclusive: 310 - 10 gives a width of 300 and 220 - 20 a height of 200.
    EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
}

TEST_F(ListViewStates, ColumnWidthsCoverColumnsZeroToNinetyNine)
{
    CListViewFormState state(m_name);
    // Columns outside 0 to 99 are ignored without an error, and the getter then reports them as
    // not set.
    state.SetColumnWidth(-1, 5);
    state.SetColumnWidth(100, 5);
    std::int32_t width = 0;
    EXPECT_FALSE(state.GetColumnWidth(-1, width));
    EXPECT_FALSE(state.GetColumnWidth(100, width));
    state.SetColumnWidth(99, 33);
    ASSERT_TRUE(state.GetColumnWidth(99, width));
    EXPECT_EQ(width, 33);

    TListView list;
    // One column more than a state can hold, so column 100 is the one left out. Every column gets
    // its own width, 40 plus its number, which would show widths stored under the wrong column.
    list.setColumnCount(101);
    for (int c = 0; c < 101; ++c)
        list.setColumnWidth(c, 40 + c);
    state.SaveColumnWidths(&list);
    for (int c = 0; c < 101; ++c)
        list.setColumnWidth(c, 31);
    // The result is false as soon as one column has no stored width, yet the others are still
    // restored: column 99 gets its 40 + 99 = 139 back and column 100 stays at 31.
    EXPECT_FALSE(state.RestoreColumnWidths(&list)) << "column 100 has no stored width";
    EXPECT_EQ(list.columnWidth(0), 40);
    EXPECT_EQ(list.columnWidth(99), 139);
    EXPECT_EQ(list.columnWidth(100), 31);
}

// ---- list helpers -----------------------------------------------------------------

TEST(ListViewHelpers, MissingListGivesNeutralValues)
{
    EXPECT_EQ(ListViewItemCount(nullptr), 0);
    EXPECT_EQ(ListViewColumnCount(nullptr), 0);
    EXPECT_EQ(ListViewSelectedCount(nullptr), 0);
    EXPECT_EQ(ListViewVisibleRowCount(nullptr), 0);
    EXPECT_EQ(ListViewSelectedIndex(nullptr), -1);
    EXPECT_EQ(ListViewItemAt(nullptr, 0), nullptr);
    EXPECT_FALSE(ListViewIsItemSelected(nullptr, 0));
    EXPECT_EQ(ListViewItemData(nullptr, 0), nullptr);
    EXPECT_EQ(ListViewCellText(nullptr, 0, 0), "");
    EXPECT_EQ(ListViewSetCell(nullptr, 0, 0, "x", nullptr), nullptr);
    // These calls return nothing to check; the test is that they come back without touching the
    // missing list.
    ListViewSelectIndex(nullptr, 0);
    ListViewDeleteItem(nullptr, 0);
    ListViewClear(nullptr);
    ListViewSetColumnWidth(nullptr, 0, 10);
    ListViewSetCellImage(nullptr, 0, 0, 0);
    ListViewSetItemIndent(nullptr, 0, 1);
}

TEST(ListViewHelpers, CellsAreWrittenLeftToRight)
{
    TListView list;
    list.setColumnCount(4);
    // Only the addresses of these two numbers matter: they serve as item data that can be told
    // apart.
    int a = 1;
    int b = 2;
    ASSERT_NE(ListViewSetCell(&list, 0, 0, "Alarm", &a), nullptr) << "index = count appends";
    // The list holds one row now, so index 1 would append and index 2 would leave a gap.
    EXPECT_EQ(ListViewSetCell(&list, 2, 0, "Gap", &b), nullptr) << "count + 1 writes nothing";
    EXPECT_EQ(ListViewItemCount(&list), 1);
    EXPECT_NE(ListViewSetCell(&list, 0, 1, "Oil", &b), nullptr);
    EXPECT_NE(ListViewSetCell(&list, 0, 2, "Low", &b), nullptr);
    // Columns 0 to 2 are filled, so 3 is the next free one and 4 would skip it.
    EXPECT_EQ(ListViewSetCell(&list, 0, 4, "Far", &b), nullptr) << "no gap is left before a sub-item";
    EXPECT_EQ(ListViewSetCell(&list, 0, -1, "Neg", &b), nullptr);
    // Row 1 doesn't exist yet. Only a write to column 0 can append a row; a sub-item needs its row
    // to be there.
    EXPECT_EQ(ListViewSetCell(&list, 1, 1, "None", &b), nullptr);
    EXPECT_NE(ListViewSetCell(&list, 0, 1, "Fuel", &b), nullptr) << "replaces a sub-item";

    EXPECT_EQ(ListViewCellText(&list, 0, 0), "Alarm");
    EXPECT_EQ(ListViewCellText(&list, 0, 1), "Fuel");
    EXPECT_EQ(ListViewCellText(&list, 0, 2), "Low");
    EXPECT_EQ(ListViewCellText(&list, 0, 3), "") << "an item with two sub-items";
    EXPECT_EQ(ListViewCellText(&list, 0, 4), "");
    EXPECT_EQ(ListViewCellText(&list, 3, 0), "");
    // Columns 1 and 2 were written with the address of b, but the item keeps the pointer given
    // with column 0.
    EXPECT_EQ(ListViewItemData(&list, 0), &a) << "sub-items leave the data pointer";
    // Writing column 0 again replaces text and data pointer but keeps the sub-items, as "Low"
    // below shows.
    EXPECT_NE(ListViewSetCell(&list, 0, 0, "Alarm 1", &b), nullptr);
    EXPECT_EQ(ListViewItemData(&list, 0), &b);
    EXPECT_EQ(ListViewCellText(&list, 0, 2), "Low");

    ListViewSetCell(&list, 1, 0, "Second", nullptr);
    EXPECT_EQ(ListViewItemCount(&list), 2);
    // An index beyond the last row deletes nothing. Deleting row 0 then moves "Second" up to its
    // place.
    ListViewDeleteItem(&list, 5);
    EXPECT_EQ(ListViewItemCount(&list), 2);
    ListViewDeleteItem(&list, 0);
    EXPECT_EQ(ListViewCellText(&list, 0, 0), "Second");
    ListViewClear(&list);
    EXPECT_EQ(ListViewItemCount(&list), 0);
}

TEST(ListViewHelpers, SelectingFromCodeKeepsTheFocusWhereItIs)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* list = new TListView(&window);
    layout->addWidget(edit);
    layout->addWidget(list);
    list->setColumnCount(1);
    for (const char* text : {"a", "b", "c"})
        ListViewSetCell(list, ListViewItemCount(list), 0, text, nullptr);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, and activation may come
    // late. Without this wait the focus checks below could fail for reasons outside the list.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window.isActiveWindow(); }));
    edit->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return edit->hasFocus(); }));

    ListViewSelectIndex(list, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(ListViewSelectedIndex(list), 1);
    EXPECT_EQ(ListViewSelectedCount(list), 1);
    EXPECT_TRUE(ListViewIsItemSelected(list, 1));
    ListViewSelectItem(list, ListViewItemAt(list, 2), nullptr);
    EXPECT_EQ(ListViewSelectedIndex(list), 2) << "the earlier selection is cleared";
    EXPECT_FALSE(ListViewIsItemSelected(list, 1));
    // An index beyond the three rows changes nothing; it doesn't clear the selection either.
    ListViewSelectIndex(list, 7);
    EXPECT_EQ(ListViewSelectedIndex(list), 2);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_GT(ListViewVisibleRowCount(list), 0);
    window.grab().save(kvrtest::ArtefactPath("list_view_selection.png"));
}

TEST(ListViewHelpers, ImagesWidthsAndIndentStayInRange)
{
    TListView list;
    list.setColumnCount(2);
    ListViewSetCell(&list, 0, 0, "Row", nullptr);
    ListViewSetCell(&list, 0, 1, "Cell", nullptr);
    ListViewSetCellImage(&list, 0, 0, 0);
    // isValid() is asked because toInt() on a missing value gives 0, which would look like the
    // first image.
    EXPECT_FALSE(list.topLevelItem(0)->data(0, TListView::ImageIndexRole).isValid()) << "no image list";

    // Empty icons are enough, since only their number counts here: with two images, 0 and 1 are
    // accepted and 2 is not.
    const QList<QIcon> images{QIcon(), QIcon()};
    list.SetSmallImages(&images);
    ListViewSetCellImage(&list, 0, 1, 1);
    EXPECT_EQ(list.topLevelItem(0)->data(1, TListView::ImageIndexRole).toInt(), 1);
    ListViewSetCellImage(&list, 0, 0, 2);
    EXPECT_FALSE(list.topLevelItem(0)->data(0, TListView::ImageIndexRole).isValid()) << "beyond the images";
    ListViewSetCellImage(&list, 0, 2, 0);
    EXPECT_FALSE(list.topLevelItem(0)->data(2, TListView::ImageIndexRole).isValid()) << "beyond the columns";
    ListViewSetCellImage(&list, 0, 0, -1);
    EXPECT_EQ(list.topLevelItem(0)->data(0, TListView::ImageIndexRole).toInt(), -1) << "-1 for no image passes";

    ListViewSetColumnWidth(&list, 1, 77);
    // A width of 0 and a column that doesn't exist are both ignored, so the 77 set before them
    // stays.
    ListViewSetColumnWidth(&list, 1, 0);
    ListViewSetColumnWidth(&list, 5, 20);
    EXPECT_EQ(list.columnWidth(1), 77);

    ListViewSetItemIndent(&list, 0, 2);
    // The list has one row, so the indent for row 3 goes nowhere.
    ListViewSetItemIndent(&list, 3, 2);
    EXPECT_EQ(list.topLevelItem(0)->data(0, TListView::IndentRole).toInt(), 2);
}

TEST(ListViewHelpers, ColumnsAreNeverNarrowerThanTheirHeaders)
{
    QWidget window;
    auto* list = new TListView(&window);
    list->setHeaderLabels({QStringLiteral("Channel generated by"), QStringLiteral("Uses channels")});
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->resize(120, 100);
    window.show();
    QHeaderView* header = list->header();
    // Asks the header for its size hints anew at each call, so the same check follows a changed
    // text or font.
    const auto wholeHeaders = [&] {
        for (int column = 0; column < list->columnCount(); ++column) {
            if (list->columnWidth(column) < header->sectionSizeHint(column))
                return false;
        }
        return true;
    };
    // The header needs more than its text: margins and the sort mark.
    EXPECT_GT(header->sectionSizeHint(0), list->fontMetrics().horizontalAdvance(QStringLiteral("Channel generated by")));

    // The minimum has to hold on every way to a width: through the helper, through the widget
    // itself and, further down, through the header, which is what dragging changes.
    ListViewSetColumnWidth(list, 0, 30);
    list->setColumnWidth(1, 1);
    EXPECT_TRUE(wholeHeaders()) << "set by code";
    header->resizeSection(0, 5);
    EXPECT_TRUE(wholeHeaders()) << "dragged";
    list->headerItem()->setText(1, QStringLiteral("Channels used by the functions"));
    EXPECT_TRUE(wholeHeaders()) << "longer text";
    QFont larger = list->font();
    larger.setPointSize(larger.pointSize() * 2);
    list->setFont(larger);
    EXPECT_TRUE(wholeHeaders()) << "larger font";

    // The header sets only a lower limit; a wider column is not pulled back to it.
    list->setColumnWidth(0, 400);
    EXPECT_EQ(list->columnWidth(0), 400) << "wider stays as it is";
}

TEST(ListViewHelpers, SpreadColumnsShareTheWidthAndKeepWholeHeaders)
{
    TListView list;
    list.setHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Taken while column 0 has its short text; it is the width expected below when there is no
    // room to share.
    const int small = list.header()->sectionSizeHint(0);
    // 301 / 3 is 100 with 1 left over, and that pixel is given to no column.
    ListViewSpreadColumns(&list, 301);
    EXPECT_EQ(list.columnWidth(0), 100);
    EXPECT_EQ(list.columnWidth(1), 100);
    EXPECT_EQ(list.columnWidth(2), 100);

    list.headerItem()->setText(1, QStringLiteral("A header that needs much more than a third"));
    const int wide = list.header()->sectionSizeHint(1);
    ASSERT_GT(wide, 100);
    // The long header takes its full width first and the remaining 300 is split between the other
    // two, 150 each.
    ListViewSpreadColumns(&list, 300 + wide);
    EXPECT_EQ(list.columnWidth(1), wide);
    EXPECT_EQ(list.columnWidth(0), 150) << "the others share the rest";
    EXPECT_EQ(list.columnWidth(2), 150);

    ListViewSpreadColumns(&list, 10);
    EXPECT_EQ(list.columnWidth(0), small) << "too narrow: every header still whole";
    EXPECT_EQ(list.columnWidth(1), wide);
    ListViewSpreadColumns(nullptr, 100);
}
