/*
 * Opens the 2D table editor on a caller's record and a shared Document, works it through widgets
 * found by object name, and compares records, grid texts and the Document's list of channel
 * changes. The editor keeps a working copy, read through form.Table(); the caller's record has to
 * stay as it was until an OK is accepted. Grid texts are in the units of the selected channels
 * while the record holds raw integers, so 10.0 C is stored as 100. Files, messages and the graph
 * run as modal dialogs, so their scripted replies must be in place before the click that opens
 * them.
 */
#include "setup/tables/form_aux_table_2d.h"

#include "app/controls/clip_string_grid.h"
#include "foundation/grid_helpers.h"
#include "setup/tables/aux_table_file.h"
#include "setup/tables/table_graph_forms.h"
#include "tests/setup/aux_table_samples.h"
#include "tests/setup/table_windows_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace tabletest;

// Adds a sample record, grid helpers and a folder for files to the base fixture, which supplies
// the Document.
class Table2DEditor : public TableWindows {
protected:
    // Input 5 (tenths of a degree) and output 7000 with three points.
    static AUX_TABLE_2D Table()
    {
        // Zeroed first, so that the unused points are known zeros and records can be compared byte
        // for byte.
        AUX_TABLE_2D table {};
        table.Output = {7000, 0x0102};
        table.Axis.Input = {5, 0x0304};
        table.Axis.Count = 3;
        // Raw tenths like the points: shown as "1.5 C".
        table.Axis.Hysteresis = 15;
        for (int i = 0; i < 3; ++i) {
            // Gives inputs 100, 200, 300, shown as 10.0, 20.0, 30.0, with the outputs 1, 2, 3.
            table.Axis.Points[i] = static_cast<std::int16_t>(100 * (i + 1));
            table.Values[i] = static_cast<std::int16_t>(i + 1);
        }
        // From here on, fields the editor does not show get distinct non-zero values, so a save
        // that drops or clears them is noticed.
        table.Extra1 = 11;
        table.Extra2 = 0xAABBCCDD;
        std::memset(table.Axis.Reserved, 0x77, sizeof table.Axis.Reserved);
        std::memset(table.Reserved, 0x66, sizeof table.Reserved);
        return table;
    }

    static TClipStringGrid* Grid(TFormAuxTable2D& form)
    {
        return form.findChild<TClipStringGrid*>(QStringLiteral("StringGridPoints"));
    }

    // Replaces the whole grid with the given input and output texts; an empty pair leaves a blank
    // row. It does not call the grid's exit handler, so nothing is sorted or checked until a test
    // leaves the grid or presses a button.
    static void Type(TFormAuxTable2D& form, const std::vector<std::pair<QString, QString>>& rows)
    {
        ClearStringGrid(*Grid(form));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Row 0 and column 0 hold the headings, so the first point goes to row 1, with its
            // input in column 1 and its output in column 2.
            SetGridCell(*Grid(form), 1, static_cast<int>(i) + 1, rows[i].first);
            SetGridCell(*Grid(form), 2, static_cast<int>(i) + 1, rows[i].second);
        }
    }

    // Reads from row 1 down. Tests with three points ask for four rows, to see that the row after
    // the last point is blank.
    static QStringList Column(TFormAuxTable2D& form, int column, int rows)
    {
        QStringList texts;
        for (int row = 1; row <= rows; ++row)
            texts << GetGridCell(*Grid(form), column, row);
        return texts;
    }

    static QPushButton* Button(QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }

    // Writes the record with the same writer as the editor's file format. The stream closes on
    // return, so the file is complete before a test loads it. A second call in one test would
    // overwrite the first file.
    std::string FileWith(const AUX_TABLE_2D& table)
    {
        const std::string path = m_files.filePath(QStringLiteral("table.T21")).toStdString();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        WriteAuxTable2D(table, out);
        return path;
    }

    // Removed together with its files when the fixture goes.
    QTemporaryDir m_files;
};

TEST_F(Table2DEditor, ANewTableOpensEmptyAndOkAsksForTheInputFirst)
{
    // All zero: no input, no output and no points.
    AUX_TABLE_2D table {};
    TFormAuxTable2D form(nullptr, &table, &Document);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change 2D Table"));
    EXPECT_EQ(form.HelpContext, 1004);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditSourceChannel"))->text(), QString());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditOutputChannel"))->text(), QString());
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditHysteresis"))->text(), QStringLiteral("0"));
    EXPECT_FALSE(form.findChild<QLineEdit*>(QStringLiteral("EditHysteresis"))->isEnabled());
    // Without channels there are no units to read the entries in, so the grid stays locked.
    EXPECT_FALSE(Grid(form)->isEnabled());
    EXPECT_EQ(GetGridCell(*Grid(form), 0, 0), QStringLiteral("Number"));
    EXPECT_EQ(GetGridCell(*Grid(form), 0, 20), QStringLiteral("20"));
    // The heading row plus 20 points, the most a table holds.
    ASSERT_EQ(Grid(form)->rowCount(), 21);
    Screenshot(form, QStringLiteral("table-2d-new.png"));

    kvrtest::ScriptedPrompts prompts;
    // One answer for one message: both channels are missing, but the dialog has to stop at the
    // input.
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no input channel selected.\nYou should select a source channel to proceed."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change 2D Table"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(Table2DEditor, TheTableShowsInItsChannelsUnitsAndOkWithoutEditsKeepsTheRecord)
{
    AUX_TABLE_2D table = Table();
    // Taken before the form opens, for the byte comparison after OK.
    const AUX_TABLE_2D before = table;
    TFormAuxTable2D form(nullptr, &table, &Document);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditSourceChannel"))->text(), QStringLiteral("Water Temp"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditOutputChannel"))->text(), QStringLiteral("Table Out 1"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditHysteresis"))->text(), QStringLiteral("1.5 C"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LabelHysteresisUnits"))->text(), QStringLiteral("( C )"));
    EXPECT_EQ(GetGridCell(*Grid(form), 1, 0), QStringLiteral("C"));
    EXPECT_EQ(Column(form, 1, 4), (QStringList {"10.0", "20.0", "30.0", ""}));
    EXPECT_EQ(Column(form, 2, 4), (QStringList {"1", "2", "3", ""}));
    EXPECT_TRUE(Grid(form)->isEnabled());
    Screenshot(form, QStringLiteral("table-2d.png"));
    // OK reads the texts back into raw values, so "10.0" must become 100 again and the hidden
    // fields must survive.
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(SameBytes(table, before));
}

TEST_F(Table2DEditor, LeavingTheGridSortsThePointsAndOkStoresTheCount)
{
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    Type(form, {{"300", "3"}, {"", ""}, {"100", "1"}, {"200", "2"}});
    // Leaving the grid drops the blank row, sorts by input and rewrites the texts in the channel's
    // format, so "300" in row 1 becomes "300.0" in row 3.
    form.StringGridPointsExit();
    EXPECT_EQ(Column(form, 1, 4), (QStringList {"100.0", "200.0", "300.0", ""}));
    EXPECT_EQ(Column(form, 2, 4), (QStringList {"1", "2", "3", ""}));
    // Typed out of order again, this time with no exit call, so OK has to sort and pack the points
    // itself.
    Type(form, {{"300", "3"}, {"", ""}, {"100", "1"}, {"200", "2"}});
    Button(form, "ButtonOk")->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(table.Axis.Count, 3);
    EXPECT_EQ(table.Axis.Points[0], 1000);
    // 300 degrees in tenths.
    EXPECT_EQ(table.Axis.Points[2], 3000);
    // Slots past the count must be zero, not left over from the typed rows.
    EXPECT_EQ(table.Axis.Points[3], 0);
    EXPECT_EQ(table.Values[1], 2);
    EXPECT_EQ(table.Values[3], 0);
    EXPECT_EQ(table.Extra1, 11) << "what the editor does not show is carried";
    // Copied into a temporary, because EXPECT_EQ takes its arguments by reference and would
    // otherwise bind to the record's own field.
    EXPECT_EQ(std::uint32_t {table.Extra2}, 0xAABBCCDDu);
    EXPECT_EQ(table.Output.X, 0x0102);
    EXPECT_EQ(table.Reserved[3], 0x66);
    EXPECT_EQ(table.Axis.Reserved[0], 0x77);
}

TEST_F(Table2DEditor, BadPointsAreReportedWhereTheyAre)
{
    // Each case has one kind of bad point and names the cell the cursor must land on. The limits
    // in the third message are those of a signed 16-bit value in tenths: -32768 gives -3276.8 and
    // 32767 gives 3276.7.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> rows;
        QString text;
        int column;
        // Counted in the grid as it stands after the check. The duplicates 20, 10, 20 are sorted
        // to 10, 20, 20 first, so the second 20 is reported in row 3.
        int row;
        // Shows how far the check got: duplicates are found after sorting, while a half-blank row
        // stops it earlier, with the inputs formatted but still in typed order.
        QStringList inputsAfter;
    } cases[] = {
        {"duplicate inputs", {{"20", "1"}, {"10", "2"}, {"20", "3"}},
         "The table may not contain duplicate source values.\nPlease check the table entries and change or remove one "
         "of the points.",
         1, 3, {"10.0", "20.0", "20.0"}},
        {"only an output value", {{"30", "1"}, {"", "2"}, {"10", "3"}},
         "One value of a point is blank.\nYou should enter another value in this row, or leave the entire row blank.",
         1, 2, {"30.0", "", "10.0"}},
        {"a bad entry in row 5", {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"abc", "5"}},
         "'abc' is not a valid entry for Row 5.\nPlease enter a value between -3276.8 C and 3276.7 C.", 1, 5,
         {"1.0", "2.0", "3.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AUX_TABLE_2D table = Table();
        const AUX_TABLE_2D before = table;
        TFormAuxTable2D form(nullptr, &table, &Document);
        Type(form, c.rows);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Button(form, "ButtonOk")->click();
        EXPECT_EQ(prompts.Last().Text, c.text);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change 2D Table"));
        EXPECT_EQ(Grid(form)->currentRow(), c.row);
        EXPECT_EQ(Grid(form)->currentColumn(), c.column);
        EXPECT_EQ(Column(form, 1, 3), c.inputsAfter);
        EXPECT_NE(form.result(), QDialog::Accepted);
        // A refused OK must not leave a partly stored table behind.
        EXPECT_TRUE(SameBytes(table, before));
    }
}

TEST_F(Table2DEditor, AnInputWithOtherUnitsResetsTheHysteresis)
{
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    auto* hysteresis = form.findChild<QLineEdit*>(QStringLiteral("EditHysteresis"));
    hysteresis->setText(QStringLiteral("2.5 C"));
    // Channel 7 has the same units as channel 5, so the typed hysteresis still makes sense and
    // stays.
    PickWith(Button(form, "ButtonSelectSourceChannel"), 7);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditSourceChannel"))->text(), QStringLiteral("Oil Temp"));
    EXPECT_EQ(hysteresis->text(), QStringLiteral("2.5 C")) << "same units";
    // Channel 6 has other units, in which 2.5 C would mean nothing, so the field falls back to 0.
    PickWith(Button(form, "ButtonSelectSourceChannel"), 6);
    EXPECT_EQ(hysteresis->text(), QStringLiteral("0"));
    EXPECT_EQ(form.Table().Axis.Input.X, 0x0304) << "the picker writes the identifier only";
    // The form opens a level of its own for channel changes. Nobody opened one before it here, so
    // that level is the first.
    EXPECT_EQ(Document.GetIdentLevel(), 1);
    EXPECT_TRUE(Document.GetAddedIdents(0).empty()) << "inputs are not recorded";
}

TEST_F(Table2DEditor, AnOutputChangeIsRecordedAndCancelDropsIt)
{
    AUX_TABLE_2D table = Table();
    Document.BeginIdentChanges(); // the list's level
    {
        TFormAuxTable2D form(nullptr, &table, &Document);
        PickWith(Button(form, "ButtonSelectOutputChannel"), 7001);
        EXPECT_EQ(form.Table().Output.ID, 7001);
        // The form's level lies on top of the list's. Levels are counted from 1 but looked up from
        // 0, so the form's changes are at index 1.
        ASSERT_EQ(Document.GetIdentLevel(), 2);
        EXPECT_TRUE(Document.GetRemovedIdents(1).count(7000));
        EXPECT_TRUE(Document.GetAddedIdents(1).count(7001));
        Button(form, "ButtonCancel")->click();
    }
    // Checked after the form is gone: its level must be closed and its changes not passed down to
    // the list's level.
    EXPECT_EQ(Document.GetIdentLevel(), 1);
    EXPECT_TRUE(Document.GetAddedIdents(0).empty());
    EXPECT_EQ(table.Output.ID, 7000);
}

TEST_F(Table2DEditor, LoadingAnOutputMadeElsewhereShowsItsUnitsAndLeavesTheOutputEmpty)
{
    AUX_TABLE_2D saved = Table();
    // An output the edited table does not own, unlike 7000, so the editor may take over its values
    // but not the channel.
    saved.Output.ID = 7100;
    // Raw 25 tells the units apart: one decimal for the file's output gives "2.5", while the
    // table's own output shows whole numbers.
    saved.Values[0] = 25;
    const std::string path = FileWith(saved);
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    {
        // Must exist before the click, which does not return until the file dialog has been
        // closed.
        DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, path); });
        Button(form, "ButtonLoad")->click();
    }
    EXPECT_EQ(form.Table().Output.ID, 0);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditOutputChannel"))->text(), QString());
    EXPECT_EQ(GetGridCell(*Grid(form), 2, 1), QStringLiteral("2.5")) << "in the units of Boost Target";
    EXPECT_TRUE(Grid(form)->isEnabled());
    // The table no longer writes 7000, so that channel is recorded as given up, while 7100 must
    // not be claimed.
    EXPECT_TRUE(Document.GetRemovedIdents(0).count(7000));
    EXPECT_FALSE(Document.GetAddedIdents(0).count(7100));
    EXPECT_EQ(form.Table().Extra1, 11);
    // The sample has 0x66 here; the zero shows that these bytes are not brought back from the
    // file, while Extra1 is.
    EXPECT_EQ(form.Table().Reserved[0], 0) << "the loaded record replaces the working copy";

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(form, "ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no output channel selected.\n\nYou should select an output channel to proceed."));
}

TEST_F(Table2DEditor, LoadingItsOwnOutputKeepsIt)
{
    const std::string path = FileWith(Table());
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, path); });
    Button(form, "ButtonLoad")->click();
    EXPECT_EQ(form.Table().Output.ID, 7000);
    // The file names the table's own channel, so there is no clash: the output is kept and
    // recorded as added.
    EXPECT_TRUE(Document.GetAddedIdents(0).count(7000));
}

TEST_F(Table2DEditor, AFailedLoadIsToldAndChangesNothing)
{
    std::string corrupt;
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        WriteAuxTable2D(Table(), out);
        corrupt = out.str();
        // The grid has room for 20 points, so 21 is the smallest count that cannot fit.
        corrupt[336 + 2] = 21; // a count beyond the table
    }
    const std::string corruptPath = m_files.filePath(QStringLiteral("corrupt.T21")).toStdString();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load.
    std::ofstream(corruptPath, std::ios::binary) << corrupt;
    const std::string missingPath = m_files.filePath(QStringLiteral("missing.T21")).toStdString();
    const struct {
        std::string path;
        QString text;
    } cases[] = {{corruptPath, QStringLiteral("File format not valid")},
                 {missingPath, QStringLiteral("File not found - ") + QString::fromStdString(missingPath)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AUX_TABLE_2D table = Table();
        TFormAuxTable2D form(nullptr, &table, &Document);
        // A copy by value, to compare with the working record after the failed load.
        const AUX_TABLE_2D working = form.Table();
        DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, c.path); });
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Button(form, "ButtonLoad")->click();
        EXPECT_EQ(prompts.Last().Text, c.text);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change 2D Table"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(SameBytes(form.Table(), working));
        // A load records its channel changes, as the tests above show; a failed one must not reach
        // that step.
        EXPECT_TRUE(Document.GetRemovedIdents(0).empty());
        EXPECT_TRUE(Document.GetAddedIdents(0).empty());
        EXPECT_EQ(GetGridCell(*Grid(form), 1, 1), QStringLiteral("10.0"));
    }
}

TEST_F(Table2DEditor, SaveAsWritesTheCheckedTable)
{
    const std::string path = m_files.filePath(QStringLiteral("saved.T21")).toStdString();
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    // A single row, so the saved count of 1 can only come from the grid and not from the record's
    // three points.
    Type(form, {{"5", "7"}});
    {
        DialogSteps steps([&](QDialog& dialog) { return ChooseFile(dialog, path); });
        Button(form, "ButtonSaveAs")->click();
    }
    std::ifstream in(path, std::ios::binary);
    const AUX_TABLE_2D read = ReadAuxTable2D(in);
    EXPECT_EQ(read.Axis.Count, 1);
    // The typed 5 in tenths of a degree.
    EXPECT_EQ(read.Axis.Points[0], 50);
    EXPECT_EQ(read.Values[0], 7);
    EXPECT_EQ(read.Output.ID, 7000);
    EXPECT_EQ(table.Axis.Count, 3) << "Save As does not write the caller's record";

    // An entry that fails its check opens no file dialog.
    Type(form, {{"x", "7"}});
    // No file dialog is scripted this time; the one expected question is the message about the
    // entry "x".
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Button(form, "ButtonSaveAs")->click();
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(Table2DEditor, TheGraphShowsTheCheckedEntriesOverTheEditorsChannels)
{
    AUX_TABLE_2D table = Table();
    TFormAuxTable2D form(nullptr, &table, &Document);
    Type(form, {{"5", "7"}, {"10", "9"}});
    kvrtest::ScriptedDialogs dialogs;
    // Runs in place of the graph's modal loop, while the graph is alive. Its return value is the
    // result the editor gets back.
    dialogs.ThenA<TFormView2DGraph>([&](TFormView2DGraph& graph) {
        EXPECT_EQ(graph.parentWidget(), &form);
        EXPECT_EQ(graph.Axes().X.Name, QStringLiteral("Water Temp"));
        // The axis converts raw values for display: raw 50 is 5.0 degrees.
        EXPECT_DOUBLE_EQ(graph.Axes().X.ValueOf(50), 5.0) << "the input in its display unit";
        EXPECT_EQ(graph.Axes().Y.Name, form.findChild<QLineEdit*>(QStringLiteral("EditOutputChannel"))->text());
        EXPECT_EQ(graph.Drawing().Message, QString());
        EXPECT_EQ(graph.Drawing().Curve.size(), 2u) << "the two typed points, not the record's three";
        return int(QDialog::Rejected);
    });
    Button(form, "ButtonGraph")->click();
    // Proves that the callback ran; otherwise the checks inside it would be skipped without a
    // failure.
    EXPECT_EQ(dialogs.Shown, 1);
    // Looking at the graph must not store the typed points in the caller's record.
    EXPECT_TRUE(SameBytes(table, Table()));
}

TEST_F(Table2DEditor, ARecordOfFFBytesOpensOksAndCancels)
{
    AUX_TABLE_2D table;
    // Fills every byte, so the count is nowhere near a valid one and the channels match nothing.
    // The form must cope with such a record without reading past its 20 points.
    std::memset(static_cast<void*>(&table), 0xFF, sizeof table);
    {
        TFormAuxTable2D form(nullptr, &table, &Document);
        EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditSourceChannel"))->text(), QString());
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // Refused with a single message, which leaves the form open for Cancel.
        Button(form, "ButtonOk")->click();
        Button(form, "ButtonCancel")->click();
    }
    // No level was open before the form, so none may be left behind after it.
    EXPECT_EQ(Document.GetIdentLevel(), 0);
}

} // namespace
