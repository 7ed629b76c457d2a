/*
 * Drives the default calibration window through its real controls, with the storage behind it
 * replaced by plain fields. A subclass answers the window's questions about pin, units, limits and
 * table from values a test sets, and keeps what the window stores in the same fields or in logs of
 * calls and numbers. A test sets those values first, shows the form, then types or clicks and
 * compares grid text, prompts, dialog result and stored data. Message boxes are answered by
 * scripted prompts, so an answer has to be queued before the click that raises the box.
 */
#include "calibration/editors/form_calib_default.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "foundation/grid_helpers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// The window over a pin the test describes, recording every store call.
class CRecordingCalibForm : public TFormCalibDefault {
public:
    CRecordingCalibForm() : TFormCalibDefault(nullptr) {}

    std::vector<std::uint16_t> Methods {1, 2};
    // Equal to the second entry of Methods, so by default the stored method is found in the list.
    std::uint16_t StoredMethod = 2;
    bool Digital = false;
    double Pullup = 2200;
    int TimeoutOverride = 0;
    bool IgnOn = false;
    bool IgnMethod = false;
    int BaseTiming = 0;
    // Together with High this is the range the input check compares with: by default an input of 7
    // raises a question and 2 does not.
    double Low = 0.0;
    double High = 5.0;
    bool ZeroOutside = false;
    bool ReferenceSet = true;
    bool ReadOk = true;
    double ReadResult = 2.5;
    // Room for 21 points, the number GetMaxRows reports. Access goes through at(), which throws on
    // a row past the end instead of writing beyond the array.
    std::array<std::array<double, 2>, 21> Table {};
    // Only the first Rows entries of Table count as stored. Points and SetRowCount both change it.
    int Rows = 0;
    std::string Name;

    std::vector<std::string> Calls;
    // The last number passed to a setter, by name. Reading a key that was never stored creates it
    // with the value 0.
    std::map<std::string, int> Ints;
    int Reads = 0;

    // Input volts with two decimals, output raw integers.
    DisplayUnits Input {22, 0, 0, 2};
    DisplayUnits Output {22, 0, 0, -1};

    using TFormCalibDefault::CurrentMethod;

protected:
    std::string GetCalibrationTitle() override { return "Oil Press"; }
    void FillMethodList(QComboBox* combo) override
    {
        for (std::uint16_t m : Methods)
            combo->addItem(QString("Method %1").arg(m), m);
    }
    bool FillReferencePinList(QComboBox*) override { return false; }
    std::uint16_t GetMeasurementMethod() override { return StoredMethod; }
    std::string GetCalibrationName() override { return Name; }
    int GetMaxNameLength() override { return 256; }
    bool IsDigitalInput() override { return Digital; }
    bool IsAnalogInput() override { return !Digital; }
    bool IsLambdaInput() override { return false; }
    bool IsAnalogTempInput() override { return false; }
    double GetPullup() override { return Pullup; }
    bool MethodUsesPullup(std::uint16_t) override { return true; }
    DisplayUnits GetPullupUnits() override { return DisplayUnits(22, 0, 0, -1); }
    bool HasSampleCount() override { return true; }
    int GetSampleCount() override { return 3; }
    bool IsSampleCountLocked() override { return false; }
    bool MethodUsesSamples(std::uint16_t) override { return true; }
    DisplayUnits GetTimeoutUnits() override { return DisplayUnits(22, 0, 0, -1); }
    int GetDefaultTimeout() override { return 2000; }
    int GetTimeoutOverride() override { return TimeoutOverride; }
    bool MethodUsesTimeout(std::uint16_t) override { return true; }
    bool IsIgnTimingOn() override { return IgnOn; }
    bool IsIgnTimingMethod() override { return IgnMethod; }
    int GetDefaultBaseTiming() override { return 60; }
    // Reads the edit box and not the BaseTiming field, so it judges what is typed at the moment of
    // the call. Empty or non-numeric text leaves ok false; 0 and 100 both pass, 101 does not.
    bool IsBaseTimingValid() override
    {
        bool ok = false;
        const int value = EditBaseTiming->text().toInt(&ok);
        return ok && value >= 0 && value <= 100;
    }
    int GetBaseTiming() override { return BaseTiming; }
    // No rounding to device steps, so a typed 2 stays exactly 2 and the stored doubles can be
    // compared directly.
    double SnapInputValue(double value) override { return value; }
    int GetMaxRows() override { return 21; }
    double GetInputMax() override { return 1000.0; }
    double GetInputMin() override { return -1000.0; }
    double GetRangeHigh(std::uint16_t) override { return High; }
    double GetRangeLow(std::uint16_t) override { return Low; }
    bool AllowsZeroOutsideRange(std::uint16_t) override { return ZeroOutside; }
    double GetResolution() override { return 0.001; }
    std::string GetResolutionText() override { return "resolution"; }
    bool IsThermocouplePinType() override { return false; }
    bool IsReferencePinSet(QComboBox*) override { return ReferenceSet; }
    // Accepts any value, so the timeout gives the window no reason to question an input.
    bool IsValueWithinTimeout(std::uint16_t, int, double) override { return true; }
    double GetTimeoutForValue(std::uint16_t, double) override { return 0; }
    DisplayUnits GetColumnUnits(int column, std::uint16_t) override { return column == 0 ? Input : Output; }
    std::uint16_t GetColumnCount() override { return 2; }
    std::uint16_t GetRowCount() override { return static_cast<std::uint16_t>(Rows); }
    // Column 0 is the input and column 1 the output. Rows count from 0 without the grid's heading,
    // so grid row 2 is row 1 here.
    double GetCellValue(int column, int row) override { return Table.at(row).at(column); }
    void SetCellValue(int column, int row, double value) override { Table.at(row).at(column) = value; }
    DisplayUnits GetInputUnits(std::uint16_t) override { return Input; }
    DisplayUnits GetOutputUnits() override { return Output; }
    void BeginStore() override { Calls.push_back("BeginStore"); }
    void EndStore() override { Calls.push_back("EndStore"); }
    void ApplyMeasurementMethod(std::uint16_t method) override { Ints["Method"] = method; }
    void SetSampleCount(int count) override { Ints["Samples"] = count; }
    void SetTimeoutOverride(int raw) override { Ints["Timeout"] = raw; }
    void SetCalibrationName(const std::string& name) override { Name = name; }
    void SetRowCount(int count) override
    {
        Rows = count;
        Calls.push_back("SetRowCount");
    }
    void SetReferencePin(QComboBox*) override { Calls.push_back("SetReferencePin"); }
    void SetIgnTiming(bool on) override { Ints["IgnTiming"] = on ? 1 : 0; }
    void SetBaseTiming(int raw) override { Ints["BaseTiming"] = raw; }
    // Counts the attempt before anything else, so Reads tells whether the window got as far as
    // asking the device. The value is written even when the result is false.
    bool ReadDeviceValue(std::uint16_t, double& value) override
    {
        ++Reads;
        value = ReadResult;
        return ReadOk;
    }
    bool LoadTableFile() override { return false; }
    bool SaveTableFile() override
    {
        Calls.push_back("SaveTableFile");
        return true;
    }
    bool EditPullup() override { return false; }
};

class CalibDefaultTest : public ::testing::Test {
protected:
    // Kept apart from construction because the form is a fixture member and already exists when a
    // test body starts. Settings made before this call still reach the controls.
    void Show() { form.show(); }
    // SetCell and Cells take the column first, while setCurrentCell takes the row first. Row 0
    // holds the headings, so points start at row 1.
    TClipStringGrid& Grid() { return *form.findChild<TClipStringGrid*>("StringGridTable"); }
    template <class T>
    T* Find(const char* name)
    {
        // Both the type and the object name have to match a control of the form, otherwise the
        // result is null. Click and Grid use the result without testing it.
        return form.findChild<T*>(name);
    }
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    void SetRow(int row, const QString& input, const QString& output)
    {
        Grid().SetCell(0, row, input);
        Grid().SetCell(1, row, output);
    }
    // Appends after the rows already present and advances Rows, as if the points had been stored
    // earlier. It has to run before Show for the grid to open with them.
    void Points(std::initializer_list<std::array<double, 2>> points)
    {
        for (const auto& point : points)
            form.Table.at(static_cast<std::size_t>(form.Rows++)) = point;
    }

    CRecordingCalibForm form;
};

TEST_F(CalibDefaultTest, MethodListDecidesTheComboAndCurrentMethod)
{
    {
        // A single method leaves nothing to choose, so the box stays visible but disabled. With an
        // empty list the box and its label are hidden and the current method is 0.
        CRecordingCalibForm one;
        one.Methods = {2};
        one.show();
        EXPECT_FALSE(one.findChild<QComboBox*>("ComboBoxMethod")->isEnabled());
        EXPECT_TRUE(one.findChild<QComboBox*>("ComboBoxMethod")->isVisible());
        EXPECT_EQ(one.CurrentMethod, 2);
    }
    CRecordingCalibForm none;
    none.Methods = {};
    none.show();
    EXPECT_FALSE(none.findChild<QComboBox*>("ComboBoxMethod")->isVisible());
    EXPECT_FALSE(none.findChild<QLabel*>("LabelMeasurementMethod")->isVisible());
    EXPECT_EQ(none.CurrentMethod, 0);
    // A stored method the list does not hold gives way to the first.
    form.StoredMethod = 9;
    Show();
    EXPECT_EQ(form.CurrentMethod, 1);
    EXPECT_EQ(form.windowTitle(), "Oil Press Calibration");
    EXPECT_EQ(Grid().Cells(0, 0), "Count");
    EXPECT_EQ(Grid().Cells(1, 0), "Output");
}

TEST_F(CalibDefaultTest, StoredPullupOfZeroShowsAsOneThousand)
{
    // Only the displayed text is replaced by 1000. The pin is analog unless a test sets Digital,
    // which is why the analog group shows and the digital one does not.
    form.Pullup = 0;
    Show();
    EXPECT_EQ(Find<QLineEdit>("EditPullup")->text(), "1000");
    EXPECT_TRUE(Find<QWidget>("GroupBoxAnalog")->isVisible());
    EXPECT_FALSE(Find<QWidget>("GroupBoxDigital")->isVisible());
    QImage image = form.grab().toImage();
    image.save(kvrtest::ArtefactPath("calib_default_analog.png"));
}

TEST_F(CalibDefaultTest, TimeoutOverrideStoredAsZeroWhenDefaultOrNegative)
{
    form.Digital = true;
    form.TimeoutOverride = 1500;
    Points({{1, 10}, {2, 20}});
    Show();
    ASSERT_TRUE(Find<QCheckBox>("CheckBoxTimeout")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("EditTimeout")->text(), "1500");
    struct Case {
        const char* typed;
        int stored;
    };
    // 2000 is what GetDefaultTimeout returns, so typing it means no override and 0 is stored. 1200
    // differs from the default and is stored as it is.
    for (const Case& c : {Case {"2000", 0}, Case {"1200", 1200}}) {
        Find<QLineEdit>("EditTimeout")->setText(c.typed);
        kvrtest::ScriptedPrompts prompts;
        Click("ButtonSave");
        EXPECT_EQ(form.Ints["Timeout"], c.stored) << c.typed;
    }
    // Unticking puts the default text back and locks the field. The next save then stores 0 over
    // the 1200 left by the loop.
    Click("CheckBoxTimeout");
    EXPECT_EQ(Find<QLineEdit>("EditTimeout")->text(), "2000");
    EXPECT_FALSE(Find<QLineEdit>("EditTimeout")->isEnabled());
    Click("ButtonSave");
    EXPECT_EQ(form.Ints["Timeout"], 0) << "no override without the box";
    QImage image = form.grab().toImage();
    image.save(kvrtest::ArtefactPath("calib_default_digital.png"));
}

TEST_F(CalibDefaultTest, BaseTimingBuildsTheTableAndIsStoredClamped)
{
    form.Digital = true;
    form.IgnMethod = true;
    form.IgnOn = true;
    form.BaseTiming = 10;
    Points({{1, 1}, {2, 2}, {3, 3}});
    Show();
    // The rows are generated from base timing 10: input 0.00 gives 10 and input 100.00 gives 100.
    // The three stored points are not shown, hence the empty third row.
    EXPECT_EQ(Grid().Cells(0, 1), "0.00");
    EXPECT_EQ(Grid().Cells(1, 1), "10");
    EXPECT_EQ(Grid().Cells(0, 2), "100.00");
    EXPECT_EQ(Grid().Cells(1, 2), "100");
    EXPECT_TRUE(Grid().Cells(0, 3).isEmpty());
    EXPECT_FALSE(Find<QWidget>("ButtonLoad")->isEnabled());

    Find<QLineEdit>("EditBaseTiming")->setText("101");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click("ButtonOk");
    EXPECT_EQ(prompts.Last().Text, "The value 101 is an invalid value for Base Timing.\n"
                                   "Base Timing should be between 0 and 100 ");
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Grid().Cells(1, 1), "10") << "a timing out of range leaves the table";

    // The button is disabled while the table is generated; its handler is not.
    EXPECT_FALSE(Find<QWidget>("ButtonSave")->isEnabled());
    // Clicking a disabled button does nothing in Qt, so the handler is called directly. The field
    // still holds 101: OK refused it, but this path stores it limited to 100.
    form.ButtonSaveTableClick();
    EXPECT_EQ(form.Ints["BaseTiming"], 100);
    EXPECT_EQ(form.Ints["IgnTiming"], 1);
    EXPECT_EQ(form.Rows, 3) << "the table is not stored from the grid";

    // Zero is within the range, so OK accepts it, and it also switches the timing off: IgnTiming
    // goes from 1 to 0.
    Find<QLineEdit>("EditBaseTiming")->setText("0");
    Click("ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Ints["IgnTiming"], 0);
    EXPECT_EQ(form.Ints["BaseTiming"], 0);
}

TEST_F(CalibDefaultTest, RowsWithABlankCellAreDropped)
{
    Show();
    // Rows 2 and 4 stay blank and are skipped. The inputs 1, 3, 2 are stored as 1, 2, 3, and the
    // output 15 moves along with its input 2.
    SetRow(1, "1", "10");
    SetRow(3, "3", "30");
    SetRow(5, "2", "15");
    kvrtest::ScriptedPrompts prompts;
    Click("ButtonOk");
    ASSERT_EQ(form.result(), QDialog::Accepted) << (prompts.Asked().empty() ? "" : prompts.Last().Text.toStdString());
    EXPECT_EQ(form.Rows, 3);
    EXPECT_EQ(form.Table[0][0], 1);
    EXPECT_EQ(form.Table[1][0], 2) << "sorted before it is stored";
    EXPECT_EQ(form.Table[1][1], 15);
    EXPECT_EQ(form.Table[2][0], 3);
    // The store is bracketed: the other logged calls, such as SetRowCount, have to fall between
    // these two.
    EXPECT_EQ(form.Calls.front(), "BeginStore");
    EXPECT_EQ(form.Calls.back(), "EndStore");
}

TEST_F(CalibDefaultTest, InputsOutsideTheRangeAreQuestioned)
{
    // The 7 is the second point, so the window must select grid row 2, one below its index plus
    // the heading, and column 0 for the input.
    Points({{1, 10}, {7, 20}});
    Show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    Click("ButtonOk");
    EXPECT_EQ(prompts.Last().Text, "The value 7.00 is outside the input range for this pin.\n"
                                   "The input range of the pin is 0.00 to 5.00.\n\nDo you want to continue ?");
    EXPECT_EQ(prompts.Last().Caption, "Oil Press Calibration");
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Grid().currentRow(), 2);
    EXPECT_EQ(Grid().currentColumn(), 0);
    EXPECT_NE(GetGridInplaceEditor(Grid()), nullptr) << "the cell is put into editing";
    // Refusing once is not remembered: the next OK asks about the same value again, and this
    // answer lets it through.
    prompts.Then(IDOK);
    Click("ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(CalibDefaultTest, ZeroOutsideTheRangePassesWhenAllowed)
{
    // With a range of 1 to 5 the input 0 lies outside, yet the flag lets a zero through. No answer
    // is queued, as no question may come up.
    form.Low = 1.0;
    form.ZeroOutside = true;
    Points({{0, 10}, {2, 20}});
    Show();
    kvrtest::ScriptedPrompts prompts;
    Click("ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(CalibDefaultTest, NameIsTrimmedAndChecked)
{
    Points({{1, 10}, {2, 20}});
    Show();
    // The slash makes the name invalid, while a space, a dot and a hyphen inside a name are
    // accepted. Outer spaces are cut off before the name is stored.
    Find<QLineEdit>("EditName")->setText("a/b");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click("ButtonOk");
    EXPECT_EQ(prompts.Last().Text, "'a/b' is not a valid entry for calibration name.");
    EXPECT_NE(form.result(), QDialog::Accepted);
    Find<QLineEdit>("EditName")->setText("  Oil 2.5-bar ");
    Click("ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Name, "Oil 2.5-bar");
}

TEST_F(CalibDefaultTest, ReadValueNeedsARowAndAParsedGrid)
{
    Show();
    // Row 0 is the heading and does not count as a selected row.
    Grid().setCurrentCell(0, 0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click("ButtonReadValue");
    EXPECT_EQ(prompts.Last().Text, "You should select a row first");
    EXPECT_EQ(form.Reads, 0);

    Grid().setCurrentCell(1, 1);
    // The bad cell is in row 2 while row 1 is selected: the whole grid has to parse before a read,
    // not just the row that receives the value.
    SetRow(2, "abc", "5");
    prompts.Then(IDOK);
    Click("ButtonReadValue");
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_TRUE(prompts.Last().Text.startsWith("'abc' is not a valid entry for Row 2.")) << prompts.Last().Text.toStdString();
    EXPECT_EQ(form.Reads, 0) << "nothing is read while a cell does not parse";

    // A blank row is no parse error, so the read now goes ahead. The 2.5 lands in the input column
    // of the selected row, shown with two decimals.
    SetRow(2, "", "");
    Grid().setCurrentCell(1, 0);
    Click("ButtonReadValue");
    EXPECT_EQ(form.Reads, 1);
    EXPECT_EQ(Grid().Cells(0, 1), "2.50");
}

TEST_F(CalibDefaultTest, MissingReferencePinIsAskedAbout)
{
    form.ReferenceSet = false;
    Points({{1, 10}, {2, 20}});
    Show();
    kvrtest::ScriptedPrompts prompts;
    // No keeps the window open and Yes stores without a reference pin, so the question can be
    // overruled.
    prompts.Then(IDNO);
    Click("ButtonOk");
    EXPECT_EQ(prompts.Last().Caption, "Reference Pin Not Set");
    EXPECT_EQ(prompts.Last().Text, "You must select a reference pin for the\nphase difference measurement method to "
                                   "work.\n\nDo you want to continue?");
    EXPECT_NE(form.result(), QDialog::Accepted);
    prompts.Then(IDYES);
    Click("ButtonOk");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(CalibDefaultTest, LeavingTheGridForCancelOrTheMethodDoesNotParse)
{
    Show();
    form.activateWindow();
    // Controls receive focus events only in an active window, and activation can arrive late.
    // Without the wait, setFocus below might not count as leaving the grid.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &form; }));
    for (const char* target : {"ButtonCancel", "ComboBoxMethod"}) {
        Grid().setFocus();
        SetRow(1, "abc", "1");
        kvrtest::ScriptedPrompts prompts;
        Find<QWidget>(target)->setFocus();
        EXPECT_TRUE(prompts.Asked().empty()) << target;
    }
    // Leaving it for any other control does.
    Grid().setFocus();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Find<QWidget>("EditName")->setFocus();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    // Removes the text that does not parse, so none is left in the grid when the fixture destroys
    // the form.
    SetRow(1, "", "");
}

TEST_F(CalibDefaultTest, SaveAsCommitsEvenWhenCancelled)
{
    Points({{1, 10}, {2, 20}});
    Show();
    SetRow(3, "3", "30");
    Find<QLineEdit>("EditName")->setText("Saved");
    kvrtest::ScriptedPrompts prompts;
    // Saving first stores the name and the table and then writes the file, which is why
    // SaveTableFile is the last call. Cancel afterwards sets the dialog result but undoes nothing.
    Click("ButtonSave");
    Click("ButtonCancel");
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.Rows, 3);
    EXPECT_EQ(form.Name, "Saved");
    EXPECT_EQ(form.Calls.back(), "SaveTableFile");
}

} // namespace
