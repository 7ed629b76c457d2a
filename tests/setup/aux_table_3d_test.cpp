/*
 * Drives the 3D table editor as a user would, typing into grids, switching pages and clicking
 * buttons, then checks the texts, the prompts and the record. A test builds an AUX_TABLE_3D, wraps
 * it in a CAuxTable3D_20x20 and opens TFormAuxTable3D on it with the fixture's Document. The form
 * edits a working copy, seen through form.Table(), and the caller's record takes the changes when
 * OK succeeds. Channel changes are recorded in Document by level. Answers to prompts and dialogs
 * are set up before the click that needs them, because the checks follow as soon as the click
 * returns.
 */
#include "setup/tables/aux_table_3d.h"
#include "setup/tables/form_aux_table_3d.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "foundation/grid_helpers.h"
#include "setup/tables/aux_table_file.h"
#include "setup/tables/table_graph_forms.h"
#include "tests/setup/aux_table_samples.h"
#include "tests/setup/table_windows_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tabletest;

// GoogleTest builds a new fixture object for each test, so m_files starts as a new empty directory
// and Table() hands out a fresh copy that a test may change freely.
class Table3DEditor : public TableWindows {
protected:
    // X source 5 (tenths of a degree), Y source 6 (rpm), output 7000; 3 x 2 points.
    static AUX_TABLE_3D Table()
    {
        AUX_TABLE_3D table {};
        // The second number of the three channel references is nonzero and different each time, so
        // a store that dropped or mixed them up would show when X is compared after OK.
        table.Output = {7000, 0x0102};
        table.XAxis.Input = {5, 0x0304};
        table.YAxis.Input = {6, 0x0506};
        table.XAxis.Count = 3;
        table.YAxis.Count = 2;
        for (int i = 0; i < 3; ++i)
            table.XAxis.Points[i] = static_cast<std::int16_t>(100 * (i + 1));
        table.YAxis.Points[0] = 1000;
        table.YAxis.Points[1] = 2000;
        table.XAxis.Hysteresis = 5;
        table.YAxis.Hysteresis = 50;
        // Cells are stored with a fixed stride of 20 per x step, however few points are used: x =
        // 2, y = 1 lands in Values[41] and holds 21. No two used cells are equal, so swapped axes
        // would be noticed.
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                table.Values[20 * x + y] = static_cast<std::int16_t>(10 * x + y);
        // Recognisable contents for fields that OK has to carry through unchanged; a store that
        // rebuilt the record from the visible controls would lose them.
        table.Extra1 = 33;
        table.Extra2 = 0x11223344;
        std::memset(table.XAxis.Reserved, 0x71, 4);
        std::memset(table.YAxis.Reserved, 0x72, 4);
        std::memset(table.Reserved, 0x73, 4);
        return table;
    }

    // Looks the button up by its Qt object name. findChild returns null when nothing matches, so
    // renaming a control in the form makes the callers dereference null instead of failing an
    // expectation.
    static QPushButton* Button(QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }
    static TClipStringGrid* Grid(QWidget& form, const char* name)
    {
        return form.findChild<TClipStringGrid*>(QLatin1String(name));
    }
    static QWidget* Page(QWidget& form)
    {
        return form.findChild<TStdTabControl*>(QStringLiteral("PageControl1"))->currentWidget();
    }
    // Clears the grid first so that no older point survives below a shorter list. Points go in
    // column 1 from row 1 on, since row 0 and column 0 hold headings; an empty string leaves a
    // gap.
    static void TypePoints(TClipStringGrid* grid, const QStringList& points)
    {
        ClearStringGrid(*grid);
        for (int i = 0; i < points.size(); ++i)
            SetGridCell(*grid, 1, i + 1, points[i]);
    }
    // Callers ask for one row more than there are points, which also proves that the row after the
    // last point is blank.
    static QStringList Points(TClipStringGrid* grid, int rows)
    {
        QStringList texts;
        for (int row = 1; row <= rows; ++row)
            texts << GetGridCell(*grid, 1, row);
        return texts;
    }

    // Holds the table files that the load tests write; QTemporaryDir deletes the directory when
    // the fixture is destroyed.
    QTemporaryDir m_files;
};

TEST_F(Table3DEditor, ANewTableShowsNoRangeAndOkAsksForTheXAxisThenTheOutput)
{
    AUX_TABLE_3D table {};
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change 3D Table"));
    EXPECT_EQ(form.HelpContext, 1005);
    for (const char* field : {"EditSourceChannelX", "EditSourceChannelY", "EditOutputChannel"})
        EXPECT_EQ(form.findChild<QLineEdit*>(QLatin1String(field))->text(), QString()) << field;
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditHysteresisX"))->text(), QStringLiteral("0"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditHysteresisY"))->text(), QStringLiteral("0"));
    for (const char* grid : {"StringGridPointsX", "StringGridPointsY", "StringGridValues"})
        EXPECT_FALSE(Grid(form, grid)->isEnabled()) << grid;
    // isHidden reports the widget's own state. isVisible would also depend on the form being on
    // screen, and could not tell the label from the grid while it is not.
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("LabelAxesNotDefined"))->isHidden());
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabelAxesNotDefined"))->text(),
              QStringLiteral("Table Range Not Defined"));
    EXPECT_TRUE(Grid(form, "StringGridValues")->isHidden());
    form.PageControl1->setCurrentWidget(form.TabSheetValues);
    Screenshot(form, QStringLiteral("table-3d-new.png"));

    // All three channels are missing here, yet the prompt names the x axis: OK reports that one
    // first and switches to the page where it can be put right.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There is no input channel selected for the x axis.\nYou should "
                                                  "select a source channel to proceed."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change 3D Table"));
    EXPECT_EQ(Page(form), form.TabSheetAxisX);

    // With both inputs set, the output is the next thing missing. A second form is opened because
    // the first was built from the record before this change.
    table.XAxis.Input.ID = 5;
    table.YAxis.Input.ID = 6;
    TFormAuxTable3D sources(nullptr, &access, &Document);
    prompts.Then(IDOK);
    Button(sources, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no output channel selected.\n\nYou should select an output channel to proceed."));
    EXPECT_EQ(Page(sources), sources.TabSheetOutput);
    EXPECT_NE(sources.result(), QDialog::Accepted);
}

TEST_F(Table3DEditor, TheTableShowsBothAxesAndTheValuesInTheirUnits)
{
    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    EXPECT_EQ(form.EditSourceChannelX->text(), QStringLiteral("Water Temp"));
    EXPECT_EQ(form.EditSourceChannelY->text(), QStringLiteral("Engine Speed"));
    EXPECT_EQ(form.EditOutputChannel->text(), QStringLiteral("Table Out 1"));
    EXPECT_EQ(form.EditHysteresisX->text(), QStringLiteral("0.5 C"));
    // Raw points are tenths of a degree, so 100 is shown as 10.0. The fourth row has no point and
    // must be blank.
    EXPECT_EQ(Points(form.StringGridPointsX, 4), (QStringList {"10.0", "20.0", "30.0", ""}));
    TClipStringGrid* values = form.StringGridValues;
    // One heading column plus three x points, and one heading row plus two y points.
    ASSERT_EQ(values->columnCount(), 4);
    ASSERT_EQ(values->rowCount(), 3);
    EXPECT_FALSE(values->isHidden());
    EXPECT_TRUE(form.LabelAxesNotDefined->isHidden());
    // Row 0 carries the x points with their unit. Grid indexes are one higher than table indexes:
    // column 3, row 1 is x = 2, y = 0, which holds 20, and column 2, row 2 is x = 1, y = 1, which
    // holds 11.
    EXPECT_EQ(GetGridCell(*values, 1, 0), QStringLiteral("10.0 C"));
    EXPECT_EQ(GetGridCell(*values, 3, 1), QStringLiteral("20"));
    EXPECT_EQ(GetGridCell(*values, 2, 2), QStringLiteral("11"));
    form.PageControl1->setCurrentWidget(form.TabSheetValues);
    Screenshot(form, QStringLiteral("table-3d-values.png"));
    form.PageControl1->setCurrentWidget(form.TabSheetAxisX);
    Screenshot(form, QStringLiteral("table-3d-axis.png"));
}

TEST_F(Table3DEditor, PointsAreSortedWhenTheGridOrThePageIsLeft)
{
    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    form.show();
    form.activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the focus steps below would not
    // work before the form is active.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
    // Out of order and with a gap: leaving the grid must sort the points, close the gap and format
    // them with one decimal.
    TypePoints(form.StringGridPointsX, {"30", "", "10", "20"});
    form.StringGridPointsX->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.StringGridPointsX->hasFocus(); }));
    form.EditHysteresisX->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.EditHysteresisX->hasFocus(); }));
    EXPECT_EQ(Points(form.StringGridPointsX, 4), (QStringList {"10.0", "20.0", "30.0", ""}));

    // The points are typed again because the first half already sorted them. Focus now rests on
    // the hysteresis field, so this time the page change has to do the sorting.
    TypePoints(form.StringGridPointsX, {"30", "", "10", "20"});
    form.PageControl1->setCurrentWidget(form.TabSheetValues);
    EXPECT_EQ(Points(form.StringGridPointsX, 4), (QStringList {"10.0", "20.0", "30.0", ""}));
    // The blank row is not counted, and the smallest point, 10 degrees, is stored as raw 100.
    EXPECT_EQ(form.Table().XAxis.Count, 3);
    EXPECT_EQ(form.Table().XAxis.Points[0], 100);
    EXPECT_EQ(GetGridCell(*form.StringGridValues, 1, 0), QStringLiteral("10.0 C")) << "the table shows the new points";
    form.reject();
}

TEST_F(Table3DEditor, EqualPointsAreRefusedWithTheSecondSelected)
{
    AUX_TABLE_3D table = Table();
    const AUX_TABLE_3D before = table;
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    TypePoints(form.StringGridPointsY, {"300", "300"});
    // Starts from a page that holds neither axis, so that the refusal has to bring the y page
    // forward itself.
    form.PageControl1->setCurrentWidget(form.TabSheetOutput);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The table may not contain duplicate source values.\nPlease check the "
                                                  "table entries and change or remove one of the points."));
    EXPECT_EQ(Page(form), form.TabSheetAxisY);
    // Rows count from 1 below the heading, so row 2 is the second 300.
    EXPECT_EQ(form.StringGridPointsY->currentRow(), 2);
    EXPECT_EQ(form.StringGridPointsY->currentColumn(), 1);
    EXPECT_TRUE(SameBytes(table, before));

    // A point above the raw range names its row as column 0 numbers it.
    TypePoints(form.StringGridPointsX, {"3276.8"});
    // 3276.8 C would be 32768 tenths, one more than a signed 16-bit point can hold. The y grid
    // still has its equal points, but the x axis is reported first.
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("'3276.8' is not a valid entry for Row 1.\nPlease enter a value "
                                                  "between -3276.8 C and 3276.7 C."));
}

TEST_F(Table3DEditor, OkStoresTheValuesOfTheUsedPointsAndZeroesTheRest)
{
    AUX_TABLE_3D table = Table();
    // Fills the unused cells too. Table() leaves them zero, so without this the check for zeroes
    // below would pass even if OK cleared nothing.
    for (std::int16_t& value : table.Values)
        value = 7;
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    ASSERT_EQ(form.StringGridValues->columnCount(), 4);
    ASSERT_EQ(form.StringGridValues->rowCount(), 3);
    // Column 1, row 1 is x = 0, y = 0, stored in Values[0]; column 3, row 2 is x = 2, y = 1,
    // stored in Values[41].
    SetGridCell(*form.StringGridValues, 1, 1, QStringLiteral("-5"));
    SetGridCell(*form.StringGridValues, 3, 2, QString());
    Button(form, "ButtonOk")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(table.Values[0], -5);
    EXPECT_EQ(table.Values[20 * 2 + 1], 0) << "an empty cell";
    EXPECT_EQ(table.Values[20 * 1 + 1], 7);
    // Of the 400 cells, 3 x 2 = 6 are in use, which leaves 394. The count guards the loop's own
    // condition against skipping cells.
    int others = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            if (x >= 3 || y >= 2) {
                ++others;
                EXPECT_EQ(table.Values[20 * x + y], 0) << x << "," << y;
            }
    EXPECT_EQ(others, 394);
    const AUX_TABLE_3D expected = Table();
    EXPECT_EQ(table.Extra1, 33);
    EXPECT_EQ(std::uint32_t {table.Extra2}, 0x11223344u);
    EXPECT_EQ(table.Output.X, expected.Output.X);
    EXPECT_EQ(table.XAxis.Input.X, expected.XAxis.Input.X);
    EXPECT_EQ(table.YAxis.Input.X, expected.YAxis.Input.X);
    EXPECT_EQ(std::memcmp(table.XAxis.Reserved, expected.XAxis.Reserved, 4), 0);
    EXPECT_EQ(std::memcmp(table.YAxis.Reserved, expected.YAxis.Reserved, 4), 0);
    EXPECT_EQ(std::memcmp(table.Reserved, expected.Reserved, 4), 0);
    EXPECT_EQ(table.XAxis.Hysteresis, 5);
    EXPECT_EQ(table.YAxis.Hysteresis, 50);
}

TEST_F(Table3DEditor, AnOutputChangeIsRecordedAndCancelDropsIt)
{
    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    // Opens level 1 before the form opens its own level 2. Sets are indexed from 0, so index 1
    // below is the form's level and index 0 is the list's.
    Document.BeginIdentChanges(); // the list's level
    {
        TFormAuxTable3D form(nullptr, &access, &Document);
        PickWith(form.ButtonSelectOutputChannel, 7003);
        EXPECT_EQ(form.EditOutputChannel->text(), QStringLiteral("Table Out 4"));
        ASSERT_EQ(Document.GetIdentLevel(), 2);
        EXPECT_EQ(Document.GetRemovedIdents(1), IdentSet {7000});
        EXPECT_EQ(Document.GetAddedIdents(1), IdentSet {7003});
        Button(form, "ButtonCancel")->click();
    }
    // Checked after the form is destroyed: its level is gone, and nothing from it was merged into
    // the level below.
    EXPECT_EQ(Document.GetIdentLevel(), 1);
    EXPECT_TRUE(Document.GetAddedIdents(0).empty());
    EXPECT_TRUE(Document.GetRemovedIdents(0).empty());
    EXPECT_EQ(table.Output.ID, 7000);
}

TEST_F(Table3DEditor, AfterALoadAndOkTheRecordIsTheFileButItsLastFourBytes)
{
    AUX_TABLE_3D saved = auxtabletest::Sample3D(4, 3);
    saved.Output.ID = 7002;
    saved.YAxis.Input.ID = 8; // whole units, so every raw value reads back as it was
    const std::string path = m_files.filePath(QStringLiteral("table.T31")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        WriteAuxTable3D(saved, out);
    }
    // The expected record comes from the reader and not from saved, because the file does not keep
    // everything, for example the high half of Extra2.
    std::ifstream in(path, std::ios::binary);
    AUX_TABLE_3D expected = ReadAuxTable3D(in);

    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    {
        // The file dialog opens inside the click, so the step that picks the path has to be in
        // place first.
        DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, path); });
        Button(form, "ButtonLoad")->click();
    }
    EXPECT_EQ(form.EditOutputChannel->text(), QStringLiteral("Table Out 3"));
    EXPECT_EQ(form.StringGridValues->columnCount(), 5);
    Button(form, "ButtonOk")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // Reserved is not taken from the file: the edited record keeps its own bytes, so they are put
    // into the expectation before comparing.
    std::memcpy(expected.Reserved, Table().Reserved, sizeof expected.Reserved);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&table);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&expected);
    // Comparing byte by byte lets a failure name the first offset that differs.
    for (std::size_t i = 0; i < sizeof table; ++i)
        ASSERT_EQ(a[i], b[i]) << "record byte " << i;
    EXPECT_TRUE(Document.GetAddedIdents(0).count(7002));
    EXPECT_TRUE(Document.GetRemovedIdents(0).count(7000));
}

TEST_F(Table3DEditor, AFailedLoadIsToldAndChangesNothing)
{
    const std::string path = m_files.filePath(QStringLiteral("table.T31")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The file name has the extension used for the 3D file above, so the load has to be
        // refused because of the contents.
        WriteAuxTable2D(auxtabletest::Sample2D(), out); // a 2D file
    }
    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    // A copy taken before the load; a reference to the form's table would be compared with itself.
    const AUX_TABLE_3D working = form.Table();
    DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, path); });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(form, "ButtonLoad")->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("File format not valid"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change 3D Table"));
    EXPECT_TRUE(SameBytes(form.Table(), working));
    EXPECT_TRUE(Document.GetRemovedIdents(0).empty());
}

TEST_F(Table3DEditor, TheGraphShowsTheTableOverTheEditorsChannels)
{
    AUX_TABLE_3D table = Table();
    CAuxTable3D_20x20 access(&table);
    TFormAuxTable3D form(nullptr, &access, &Document);
    kvrtest::ScriptedDialogs dialogs;
    // The checks sit in the handler because the graph exists just while the click is running. The
    // count of shown dialogs below proves that the handler was reached.
    dialogs.ThenA<TFormView3DGraph>([&](TFormView3DGraph& graph) {
        EXPECT_EQ(graph.parentWidget(), &form);
        EXPECT_EQ(graph.Axes().X.Name, QStringLiteral("Water Temp"));
        // Raw 50 is in tenths of a degree, so the axis must convert it to 5.0.
        EXPECT_DOUBLE_EQ(graph.Axes().X.ValueOf(50), 5.0) << "the input in its display unit";
        EXPECT_EQ(graph.Axes().Y.Name, QStringLiteral("Engine Speed"));
        EXPECT_EQ(graph.Axes().Z.Name, form.findChild<QLineEdit*>(QStringLiteral("EditOutputChannel"))->text());
        EXPECT_EQ(graph.Drawing().Message, QString());
        EXPECT_GT(graph.Drawing().Polylines, 0);
        return int(QDialog::Rejected);
    });
    Button(form, "ButtonGraph")->click();
    EXPECT_EQ(dialogs.Shown, 1);
}

TEST_F(Table3DEditor, ARecordOfFFBytesOpensOksAndCancels)
{
    AUX_TABLE_3D table;
    // Every signed 16-bit point and value now reads as -1, and the channel numbers match no
    // ordinary setup. The form must get through opening, a refused OK and Cancel with that.
    std::memset(static_cast<void*>(&table), 0xFF, sizeof table);
    CAuxTable3D_20x20 access(&table);
    {
        TFormAuxTable3D form(nullptr, &access, &Document);
        form.PageControl1->setCurrentWidget(form.TabSheetValues);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Button(form, "ButtonOk")->click();
        Button(form, "ButtonCancel")->click();
    }
    EXPECT_EQ(Document.GetIdentLevel(), 0);
    // Valid indexes run from 0 to 19. Cell 20 * 20 + 0 = 400 would lie just past the 400 cells, so
    // the access object has to answer 0 without reading it.
    EXPECT_EQ(access.GetValue(20, 0), 0) << "outside the table";
}

} // namespace
