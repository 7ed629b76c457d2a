/*
 * Drives the calibration editor's table and graph through its widgets: cells are written to the
 * grid, a validation, sort, key press or resize runs, and the results are read back from the grid,
 * the graph, the window colours and the recorded prompts. The fixture builds and shows a fresh
 * editor for each test, so no table contents pass from one test to the next. Scripted prompts
 * stand in for message boxes, so the answer is queued with Then before the call that raises the
 * box. The last test swaps in a dialog seam to act inside a modal window while it is open.
 */
#include "calibration/editors/calibrate_table_and_graph.h"

#include "app/controls/clip_string_grid.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/graph_options.h"
#include "calibration/editors/calib_graph_control.h"
#include "channels/units/display_units.h"
#include "foundation/grid_helpers.h"
#include "platform/colour.h"
#include "platform/exception.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The editor as the embedding windows set it up: one heading row, two data
// columns, eight points at most.
class TableAndGraphTest : public ::testing::Test {
protected:
    TableAndGraphTest() : units(22, 0, 0, -1)
    {
        grid = editor.findChild<TClipStringGrid*>("StringGridTable");
        grid->setColumnCount(2);
        grid->setRowCount(9);
        grid->SetFixedRows(1);
        grid->SetCell(0, 0, "Input");
        grid->SetCell(1, 0, "Output");
        editor.resize(480, 300);
        // Shown at once because keyboard focus and the panel widths depend on a visible, laid out
        // window.
        editor.show();
    }

    // Entry i goes to grid row i + 1, below the heading. Rows past the end of the list keep what
    // an earlier call wrote, so a shorter second list leaves the old tail in place.
    void SetRows(const std::vector<std::pair<QString, QString>>& rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            grid->SetCell(0, int(i) + 1, rows[i].first);
            grid->SetCell(1, int(i) + 1, rows[i].second);
        }
    }

    void PressKey(QObject* target, int key)
    {
        // Return carries "\r" as its text, as a real key press does. sendEvent delivers directly,
        // so the target has handled the key when this returns.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
        QApplication::sendEvent(target, &press);
    }

    TCalibrateTableAndGraph editor{nullptr};
    TClipStringGrid* grid = nullptr;
    DisplayUnits units;
};

TEST_F(TableAndGraphTest, ValidateColumnAcceptsTheInt16RangeOnly)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The values lie directly on and directly past both limits. The tested value sits in row 2
    // below a valid 0, so the message and the current cell must point at the failing row and not
    // simply at the first.
    for (const Case c : {Case{"-32769", false}, Case{"32768", false}, Case{"-32768", true},
                         Case{"32767", true}}) {
        SetRows({{"0", "1"}, {c.text, "2"}});
        kvrtest::ScriptedPrompts prompts;
        // An answer is queued only for a rejected value, since an accepted one raises no box.
        if (!c.accepted)
            prompts.Then(IDOK);
        EXPECT_EQ(editor.ValidateColumn(0, units, false), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_TRUE(prompts.Last().Text.contains("Row 2")) << prompts.Last().Text.toStdString();
            EXPECT_EQ(prompts.Last().Caption, "CalibrateTableAndGraph");
            EXPECT_EQ(grid->currentRow(), 2);
            EXPECT_EQ(grid->currentColumn(), 0);
        }
    }
}

TEST_F(TableAndGraphTest, ValidateColumnNamesTheGridRowOfAnUnreadableCellAndRewritesTheCellsAbove)
{
    // The blank second row does not end the check: it goes on to "abc" and counts the blank row,
    // so the message says row 3.
    SetRows({{" 5 ", "1"}, {"", ""}, {"abc", "2"}});
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(editor.ValidateColumn(0, units, true));
    EXPECT_EQ(prompts.Last().Text,
              "'abc' is not a valid entry for Row 3.\nPlease enter a value between -32768 and 32767.");
    // Cells above the failure have already been rewritten, here " 5 " as "5", so a validation that
    // returns false can still have altered the table.
    EXPECT_EQ(grid->Cells(0, 1), "5");
    EXPECT_EQ(grid->currentRow(), 3);
}

TEST_F(TableAndGraphTest, ValidateTableReportsTooFewPointsAndHalfBlankRows)
{
    kvrtest::ScriptedPrompts prompts;
    SetRows({{"1", "10"}});
    prompts.Then(IDOK);
    EXPECT_FALSE(editor.ValidateTable(units, false));
    EXPECT_EQ(prompts.Last().Text, "The table must contain at least two points.");
    EXPECT_EQ(prompts.Last().Caption, "Calibration Table Error");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // With one point in row 1, the current cell moves to the input of row 2, where the missing
    // point would be typed.
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);

    // A cell holding only spaces counts as blank. The current cell goes to the blank half of the
    // row, column 1, not to the 3 beside it.
    SetRows({{"1", "10"}, {"2", "20"}, {"3", "  "}});
    prompts.Then(IDOK);
    EXPECT_FALSE(editor.ValidateTable(units, false));
    EXPECT_EQ(prompts.Last().Text, "One value of a point is blank.\nYou should enter another value "
                                   "in this row, or leave the entire row blank.");
    EXPECT_EQ(prompts.Last().Caption, "Calibration Table Error");
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 1);
}

TEST_F(TableAndGraphTest, DuplicatesAfterParsingFailOnlyWithTheDuplicateCheck)
{
    // "1.0" and "1" differ as text but are the same number, so the comparison has to work on
    // parsed values. The same rows pass while the second argument is false.
    SetRows({{"1.0", "20"}, {"1", "10"}});
    EXPECT_TRUE(editor.ValidateTable(units, false));

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(editor.ValidateTable(units, true));
    EXPECT_EQ(prompts.Last().Text, "The table may not contain duplicate input values.\nPlease check "
                                   "the table entries and change or remove one of the points.");
    // This box takes its caption from the editor's window title, unlike the "Calibration Table
    // Error" of the other table checks.
    EXPECT_EQ(prompts.Last().Caption, editor.windowTitle());
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);
}

TEST_F(TableAndGraphTest, RowsComeOutSortedWithBlankRowsLastAndTheCurrentRowFollows)
{
    SetRows({{"30", "3"}, {"", ""}, {"10", "1"}, {"-5", "0"}, {"", ""}, {"20", "2"}});
    grid->setCurrentCell(3, 1); // the row of 10
    EXPECT_TRUE(editor.ValidateTable(units, true));
    const std::vector<QString> inputs{"-5", "10", "20", "30", "", "", "", ""};
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(grid->Cells(0, row), inputs[row - 1]) << row;
    // The output moves with its input: 10 went from grid row 3 to row 2, behind -5, and brought
    // its 1 along.
    EXPECT_EQ(grid->Cells(1, 2), "1");
    EXPECT_EQ(grid->currentRow(), 2);

    SetRows({{"2", "1"}, {"x", "2"}});
    // Called directly, without a validation before it, the sort meets "x" and throws instead of
    // showing a message.
    EXPECT_THROW(editor.SortRowsByInput(-1), Exception);
}

TEST_F(TableAndGraphTest, EnterStartsEditingAndWhileEditingUpdatesTheGraphOnly)
{
    SetRows({{"0", "0"}, {"10", "5"}});
    int enters = 0;
    editor.OnGridEnter = [&] { ++enters; };
    grid->setFocus();
    grid->setCurrentCell(2, 1);
    PressKey(grid, Qt::Key_Return);
    // The first Return, sent to the grid, opens the cell editor with the old text selected and
    // must not count as an enter.
    QLineEdit* cellEditor = GetGridInplaceEditor(*grid);
    ASSERT_NE(cellEditor, nullptr);
    EXPECT_EQ(cellEditor->selectedText(), "5");
    EXPECT_EQ(enters, 0);

    cellEditor->setText("7");
    // The second Return goes to the cell editor, which has taken over the input. Events are then
    // processed so that queued work is done before the checks.
    PressKey(cellEditor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(enters, 1);
    // Getting the same editor object back shows that editing was not ended by Return.
    EXPECT_EQ(GetGridInplaceEditor(*grid), cellEditor);
    EXPECT_EQ(grid->currentRow(), 2);
    const auto& points = editor.findChild<CCalibGraphControl*>()->Points();
    ASSERT_EQ(points.size(), 2u);
    // The graph already holds the 7 typed into the open cell editor, not the 5 written at the
    // start.
    EXPECT_EQ(points[1].y, 7);
}

TEST_F(TableAndGraphTest, SetLeftPanelWidthKeepsBothPanelsAboveTheSplitterMinimum)
{
    auto* graphPanel = editor.findChild<QWidget*>("PanelGraph");
    ASSERT_TRUE(kvrtest::WaitFor([&] { return editor.isVisible(); }));
    // Negative, zero and too small widths threaten the left panel. 10000 is far more than the
    // editor's 480 and threatens the graph panel instead.
    for (const int width : {-10, 0, 5, 10000}) {
        editor.SetLeftPanelWidth(width);
        QApplication::processEvents();
        EXPECT_GE(editor.GetLeftPanelWidth(), 30) << width;
        EXPECT_GE(graphPanel->width(), 30) << width;
    }
    // A width that leaves room for both panels is taken exactly.
    editor.SetLeftPanelWidth(200);
    EXPECT_EQ(editor.GetLeftPanelWidth(), 200);
}

TEST_F(TableAndGraphTest, DisabledTableShowsButtonFaceAndDisablesGraphOptions)
{
    SetRows({{"0", "0"}, {"1", "2"}, {"2", "3"}, {"4", "3.5"}});
    editor.SetAxisTexts("(V)", "(bar)", "Pressure");
    editor.UpdateGraph();
    // The picture is kept for viewing; the test checks that it could be saved, not what it shows.
    EXPECT_TRUE(editor.grab().save(kvrtest::ArtefactPath("calibrate_table_and_graph.png")));

    auto* button = editor.findChild<QPushButton*>("ButtonGraphOptions");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "&Graph Options...");
    editor.SetTableEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    // The colour is read from the Disabled group here and from the Active group after enabling,
    // because the palette keeps one set of colours per state.
    EXPECT_EQ(grid->palette().color(QPalette::Disabled, QPalette::Base), ColorToQColor(clBtnFace));
    EXPECT_TRUE(editor.grab().save(kvrtest::ArtefactPath("calibrate_table_and_graph_disabled.png")));
    editor.SetTableEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(grid->palette().color(QPalette::Active, QPalette::Base), ColorToQColor(clWindow));
}

// Edits of the graph options window are previewed on this graph; closing
// it brings back the stored options.
TEST_F(TableAndGraphTest, GraphOptionsArePreviewedWhileTheirWindowIsOpen)
{
    // Installs itself for its own lifetime and puts the earlier seam back when destroyed. Exec
    // runs in place of the modal loop, so the graph can be looked at while the options window
    // still exists.
    struct Seam : IDialogSeam {
        Seam() : previous(SetDialogSeam(this)) {}
        ~Seam() override { SetDialogSeam(previous); }
        int Exec(QDialog& dialog) override
        {
            auto* options = qobject_cast<TFormGraphOptions*>(&dialog);
            EXPECT_NE(options, nullptr);
            if (!options)
                return QDialog::Rejected;
            options->CheckBoxShowGrid->click();
            // Read before Exec returns, because the preview is taken back once the window closes.
            seenGrid = graph->Options().ShowGrid;
            return QDialog::Rejected;
        }
        IDialogSeam* previous;
        CCalibGraphControl* graph = nullptr;
        // Stays empty if the options window never opened, which is told apart from a grid seen as
        // off.
        std::optional<bool> seenGrid;
    } seam;
    seam.graph = editor.findChild<CCalibGraphControl*>();
    const bool stored = GetGraphOptions().ShowGrid;
    // click runs its handlers directly, so the window has opened and closed when it returns. With
    // a stored value of true, the seam must have seen false and the graph must show true again.
    editor.findChild<QPushButton*>("ButtonGraphOptions")->click();
    ASSERT_TRUE(seam.seenGrid.has_value());
    EXPECT_EQ(*seam.seenGrid, !stored);
    EXPECT_EQ(seam.graph->Options().ShowGrid, stored);
}

} // namespace
