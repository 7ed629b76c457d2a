/*
 * Drives the vehicle and venue editor without a user by setting its fields, clicking its buttons
 * and checking the outcome. Message boxes and nested dialogs go through replaceable seams, which
 * the helper classes here take over for their own lifetime. Many tests load the record's file
 * again to tell what was written to disk from what changed only in memory. A dialog result of 0
 * means the editor is still open, 2 means it was cancelled, and QDialog::Accepted means OK went
 * through.
 */
#include "details/windows/detail_edit.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/units/display_units.h"
#include "details/ratio_text.h"
#include "details/event_details.h"
#include "details/windows/detail_edit_comments.h"
#include "details/windows/event_details_windows.h"
#include "details/windows/gps_coordinates_editor.h"
#include "foundation/grid_helpers.h"
#include "platform/locale_separators.h"
#include "tests/details/details_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Answers every message box with the given answer and keeps what was asked.
class CRecordedPrompts : public IPromptSeam {
public:
    // Registers itself and remembers the seam it replaces. Objects in nested scopes have to end in
    // reverse order, which block scope guarantees, or an outer seam would not come back.
    explicit CRecordedPrompts(int answer = IDOK) : m_answer(answer), m_previous(SetPromptSeam(this)) {}
    ~CRecordedPrompts() override { SetPromptSeam(m_previous); }
    int Ask(const PromptRequest& request) override
    {
        Asked.push_back(request);
        return m_answer;
    }
    // Returns an empty string when nothing was asked, so it can also be used in the failure text
    // of a check that expects no message.
    QString LastText() const { return Asked.empty() ? QString() : Asked.back().Text; }
    std::vector<PromptRequest> Asked;

private:
    int m_answer;
    IPromptSeam* m_previous;
};

// Runs the dialogs the editor opens through a function.
class DialogAnswer : public IDialogSeam {
public:
    // m_answer is declared before m_previous, so the function is in place before the seam is
    // registered.
    explicit DialogAnswer(std::function<int(QDialog&)> answer) : m_answer(std::move(answer)), m_previous(SetDialogSeam(this)) {}
    ~DialogAnswer() override { SetDialogSeam(m_previous); }
    // The dialog is not run in an event loop. The function works on its controls directly, and its
    // return value is what the opener receives as the dialog's result.
    int Exec(QDialog& dialog) override { return m_answer(dialog); }

private:
    std::function<int(QDialog&)> m_answer;
    IDialogSeam* m_previous;
};

void Shoot(QWidget& window, const char* name)
{
    // Shows the window only for the grab, so that it is laid out when the picture is taken, and
    // hides it again.
    window.show();
    window.grab().save(kvrtest::ArtefactPath(name));
    window.hide();
}

// Gives each test fresh vehicle and venue collections and fixed separators, so that neither
// records of an earlier test nor the machine's locale affect the result.
class DetailEdit : public kvrtest::DetailsFixture {
protected:
    DetailEdit()
    {
        CVenueVect::DropInstance();
        CVehicleVect::DropInstance();
    }
    ~DetailEdit() override
    {
        // This runs before the base fixture is torn down, so the collections go while the base's
        // set-up still exists.
        CVenueVect::DropInstance();
        CVehicleVect::DropInstance();
    }
    // A vehicle of the application's collection, with a file.
    CVehicle* NewVehicle(const char* vin, std::uint32_t dash = 0)
    {
        // The collection keeps this raw pointer. Tests may use it for as long as the collection
        // lives but must not delete it.
        auto* vehicle = new CVehicle;
        WriteDetailsText(vehicle->Data->VIN, vin);
        vehicle->Data->DashSerialNumber = dash;
        CVehicleVect::Instance().Add(vehicle);
        // The file name has to be set before Save, because the record is written under it and
        // Saved reads it back from there.
        CVehicleVect::Instance().MakeUniqueFileName(vehicle);
        EXPECT_TRUE(vehicle->Save());
        return vehicle;
    }
    static std::unique_ptr<CVehicle> Saved(const CVehicle& vehicle)
    {
        // Loads into a new object, so the checks see what is in the file and not the record the
        // editor changed in memory.
        auto saved = std::make_unique<CVehicle>();
        EXPECT_TRUE(saved->Load(vehicle.GetFileName()));
        return saved;
    }

    // Members are constructed before the constructor body and destroyed after the destructor body,
    // so '.' and ':' apply throughout each test.
    ScopedLocaleSeparators Separators{LocaleSeparators{'.', ':'}};
};

} // namespace

TEST_F(DetailEdit, RatiosReadAsTheDetailsStoreThem)
{
    struct Case {
        const char* Text;
        bool Passes;
        // With Second at 0, First is the ratio in thousandths; otherwise the two are the sides of
        // First : Second.
        std::uint16_t First, Second;
        const char* Shown;
        // A null pointer stands for the shared out-of-range text above.
        const char* Message;
    };
    const QString outOfRange = QStringLiteral("The ratio entered is out of range.\nPlease enter a ratio between 1:1000 and 65:1");
    // Part of a thousandth is rounded up: 3.7275 gives 3728, and 0.0014, which is 1.4 thousandths,
    // gives 2. Exact values must not creep up, so 2.007 stays 2007. Empty text passes as 0 and 0,
    // but blanks alone are refused. In a pair, a side that cannot be read is named by itself in
    // the message.
    const Case cases[] = {
        {"3.7275", true, 3728, 0, "3.728", ""},
        {"3.7", true, 3700, 0, "3.700", ""},
        {"65.535", true, 65535, 0, "65.535", ""},
        {"0.0014", true, 2, 0, "0.002", ""},
        {"2.007", true, 2007, 0, "2.007", ""},
        {"3.7275e0", true, 3728, 0, "3.728", ""},
        {"", true, 0, 0, "", ""},
        {"12:40", true, 12, 40, "12 : 40", ""},
        {" 1 : 1000 ", true, 1, 1000, "1 : 1000", ""},
        {"65:1", true, 65, 1, "65 : 1", ""},
        {"0.0005", false, 0, 0, "", "'0.0005' is not a valid entry for ratio.\nPlease enter a value between 0.001 and 65.535."},
        {"1,5", false, 0, 0, "", "'1,5' is not a valid entry for ratio.\nPlease enter a value between 0.001 and 65.535."},
        {"   ", false, 0, 0, "", "'   ' is not a valid entry for ratio.\nPlease enter a value between 0.001 and 65.535."},
        {"1:1001", false, 0, 0, "", nullptr},
        {"66:1", false, 0, 0, "", nullptr},
        {"0:5", false, 0, 0, "", "'0' is not a valid entry for ratio."},
        {"5:x", false, 0, 0, "", "'x' is not a valid entry for ratio."},
        {"5:70000", false, 0, 0, "", "'70000' is not a valid entry for ratio."},
    };
    QWidget form;
    form.setWindowTitle(QStringLiteral("Vehicle Editor"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        CRecordedPrompts prompts;
        // 99 is not an expected result in the table, so an output that TextToRatio leaves
        // unwritten fails the comparison.
        std::uint16_t first = 99;
        std::uint16_t second = 99;
        EXPECT_EQ(TextToRatio(QString::fromLatin1(c.Text), first, second, &form), c.Passes);
        if (c.Passes) {
            EXPECT_TRUE(prompts.Asked.empty());
            EXPECT_EQ(first, c.First);
            EXPECT_EQ(second, c.Second);
            EXPECT_EQ(RatioToText(first, second), QString::fromLatin1(c.Shown));
        } else {
            ASSERT_EQ(prompts.Asked.size(), 1u);
            EXPECT_EQ(prompts.LastText(), c.Message ? QString::fromLatin1(c.Message) : outOfRange);
            // The caption comes from the window passed in, so one function can serve several
            // forms.
            EXPECT_EQ(prompts.Asked.back().Caption, QStringLiteral("Vehicle Editor"));
            EXPECT_EQ(prompts.Asked.back().Flags, MB_OK | MB_ICONINFORMATION);
        }
    }
    // Every three-decimal text keeps its own thousandths, with either separator.
    for (char separator : {'.', ','}) {
        ScopedLocaleSeparators separators(LocaleSeparators{separator, ':'});
        // The counter is wider than the 16-bit value on purpose: a 16-bit counter would wrap from
        // 65535 to 0 and the loop would not end.
        for (std::uint32_t thousandths = 1; thousandths <= 65535; ++thousandths) {
            const QString text = RatioToText(std::uint16_t(thousandths), 0);
            std::uint16_t first = 0;
            std::uint16_t second = 9;
            // The checks in this loop are ASSERTs, so a systematic error stops at the first value
            // instead of reporting tens of thousands.
            ASSERT_TRUE(TextToRatio(text, first, second, &form)) << text.toStdString();
            ASSERT_EQ(first, thousandths) << text.toStdString();
            ASSERT_EQ(second, 0);
        }
    }
}

TEST_F(DetailEdit, TheGearGridIsFilledFromTheFirstGearWithoutGaps)
{
    CVehicle* vehicle = NewVehicle("CAR", 77);
    TFormDetailEdit editor(nullptr, vehicle);
    QTableWidget& grid = *editor.StringGridGearRatios;
    EXPECT_EQ(grid.rowCount(), 2);
    // One column of captions and ten gears. The grid helpers take the column first and then the
    // row, while Qt's setCurrentCell further down takes the row first.
    EXPECT_EQ(grid.columnCount(), 11);
    EXPECT_EQ(GetGridCell(grid, 0, 0), QStringLiteral("Gear"));
    EXPECT_EQ(GetGridCell(grid, 0, 1), QStringLiteral("Ratio"));
    EXPECT_EQ(GetGridCell(grid, 10, 0), QStringLiteral("10"));

    SetGridCell(grid, 1, 1, QStringLiteral("3.5"));
    SetGridCell(grid, 2, 1, QStringLiteral("12:40"));
    // Gear 4 is filled and gear 3 is not, which makes the gap that OK has to refuse. Blank cells
    // after the last filled gear are allowed, as the end of this test shows.
    SetGridCell(grid, 4, 1, QStringLiteral("1.1"));
    {
        CRecordedPrompts prompts;
        editor.ButtonOk->click();
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Gear Ratio 3 may not be blank."));
        EXPECT_EQ(editor.result(), 0) << "stays open";
        // The editor moves to the offending cell and opens it, so the user can type the missing
        // ratio at once.
        EXPECT_EQ(grid.currentColumn(), 3);
        EXPECT_NE(GetGridInplaceEditor(grid), nullptr) << "cell 3 is open for editing";
    }
    // The readable cells were rewritten in their display form although OK was refused.
    EXPECT_EQ(GetGridCell(grid, 1, 1), QStringLiteral("3.500"));
    EXPECT_EQ(GetGridCell(grid, 2, 1), QStringLiteral("12 : 40"));

    // Moving off an unreadable cell is refused.
    SelectGridCell(grid, 2, 1);
    SetGridCell(grid, 2, 1, QStringLiteral("abc"));
    {
        CRecordedPrompts prompts;
        // Exactly one message is expected, so putting the selection back on column 2 must not
        // trigger the check a second time.
        grid.setCurrentCell(1, 6);
        ASSERT_EQ(prompts.Asked.size(), 1u);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("'abc' is not a valid entry for ratio.\nPlease enter a value between 0.001 and 65.535."));
        EXPECT_EQ(grid.currentColumn(), 2);
    }

    // Enter in the open cell checks every cell and stays.
    SetGridCell(grid, 2, 1, QStringLiteral("4"));
    // Clearing gear 4 and filling gear 3 below leaves gears 1 to 3 without a gap.
    SetGridCell(grid, 4, 1, QString());
    SelectGridCell(grid, 3, 1);
    // The cell has to be opened first, because the line edit fetched next exists only while a cell
    // is being edited.
    StartGridCellEdit(grid);
    QLineEdit* cell = GetGridInplaceEditor(grid);
    ASSERT_NE(cell, nullptr);
    cell->setText(QStringLiteral("2.5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the cells can be checked right away.
    QApplication::sendEvent(cell, &enter);
    EXPECT_EQ(GetGridCell(grid, 3, 1), QStringLiteral("2.500"));
    // Gear 2 was not the open cell, yet its "4" is reformatted as well: Enter checks the whole
    // row.
    EXPECT_EQ(GetGridCell(grid, 2, 1), QStringLiteral("4.000"));
    EXPECT_EQ(grid.currentColumn(), 3);

    // Gears 1 to 3 with the rest blank are stored.
    CRecordedPrompts prompts;
    editor.ButtonOk->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const auto saved = Saved(*vehicle);
    // Gear 1 is stored at index 0, in thousandths, so 3.500 becomes 3500. A blank gear is stored
    // as 0.
    EXPECT_EQ(saved->Data->GearRatioFirst[0], 3500);
    EXPECT_EQ(saved->Data->GearRatioFirst[1], 4000);
    EXPECT_EQ(saved->Data->GearRatioFirst[2], 2500);
    EXPECT_EQ(saved->Data->GearRatioFirst[3], 0);
}

TEST_F(DetailEdit, VenueFieldsAreCheckedWhenLeftAndStoredAtOk)
{
    auto* venue = new CVenue;
    CVenueVect::Instance().Add(venue);
    CVenueVect::Instance().MakeUniqueFileName(venue);
    venue->Data->VenueLengthUnits = 3;
    // The length is kept in hundredths of a metre, so 310000 is 3.1 km.
    venue->Data->VenueLength = 310000;
    TFormDetailEdit editor(nullptr, venue);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Venue Editor"));
    EXPECT_EQ(editor.HelpContext, 1136);
    // The form has a page for each kind of record, and the one that does not belong to a venue is
    // hidden.
    EXPECT_FALSE(editor.PageControl1->isTabVisible(1));
    EXPECT_EQ(editor.EditVenueLength->text(),
              QString::fromStdString(DisplayUnits(3, 3, -2, -1).RawU32ToText(310000, false)));
    EXPECT_EQ(editor.ComboBoxVenueLengthUnits->currentText(), QStringLiteral("kilometre (km)"));
    Shoot(editor, "venue_editor.png");

    struct Case {
        TStdEdit* Edit;
        const char* Text;
        bool Passes;
        const char* Shown;
    };
    // Best lap is cut, not rounded, to hundredths, so 83.456 reads 83.45. It is typed in seconds
    // only, so 1:23.4 is refused, and the whole seconds must not exceed 65535. Laps per tank is
    // stored in signed 16-bit hundredths, which makes 327.67 the largest value.
    const Case cases[] = {
        {editor.EditBestLap, "83.4", true, "83.40"},
        {editor.EditBestLap, "83.456", true, "83.45"},
        {editor.EditBestLap, "1:23.4", false, ""},
        {editor.EditBestLap, "65536", false, ""},
        {editor.EditLapsPerTank, "327.67", true, "327.67"},
        {editor.EditLapsPerTank, "327.68", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        CRecordedPrompts prompts;
        c.Edit->setText(QString::fromLatin1(c.Text));
        if (c.Edit == editor.EditBestLap)
            editor.EditBestLapExit();
        else
            editor.EditLapsPerTankExit();
        // A message appears exactly when the value is refused, so a passing value also has to be
        // silent.
        EXPECT_EQ(prompts.Asked.empty(), c.Passes);
        if (c.Passes) {
            EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.Shown));
        } else if (c.Edit == editor.EditBestLap) {
            EXPECT_EQ(prompts.LastText(), QStringLiteral("'%1' is not a valid entry for best lap time.\nEnter a time "
                                                         "between 0.00 seconds and 65535.00 seconds")
                                              .arg(QString::fromLatin1(c.Text)));
        }
    }

    // A field is checked as it loses the focus, and only with text.
    {
        CRecordedPrompts prompts;
        // The event is sent straight to the edit, so the test does not depend on which window
        // really has the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        editor.EditVenueLength->setText(QStringLiteral("abc"));
        QApplication::sendEvent(editor.EditVenueLength, &out);
        ASSERT_EQ(prompts.Asked.size(), 1u);
        EXPECT_EQ(prompts.Asked[0].Caption, QStringLiteral("Venue Editor"));
        EXPECT_TRUE(prompts.Asked[0].Text.startsWith(QStringLiteral("'abc' is not a valid entry for venue length.")));
        editor.EditVenueLength->setText(QString());
        QApplication::sendEvent(editor.EditVenueLength, &out);
        // The count is still 1, so leaving the emptied field asked nothing.
        EXPECT_EQ(prompts.Asked.size(), 1u);
    }

    editor.EditVenueName->setText(QString::fromLatin1(std::string(70, 'N').c_str()));
    // An empty best lap is allowed at OK and is stored as zero seconds and zero hundredths.
    editor.EditBestLap->clear();
    editor.EditLapsPerTank->setText(QStringLiteral("12.5"));
    editor.EditVenueLength->setText(QStringLiteral("3.1"));
    editor.ComboBoxVenueType->setCurrentIndex(2);
    CRecordedPrompts prompts;
    editor.ButtonOk->click();
    ASSERT_TRUE(prompts.Asked.empty()) << prompts.LastText().toStdString();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    CVenue saved;
    ASSERT_TRUE(saved.Load(venue->GetFileName()));
    // The 70 characters typed are cut to 63 when stored, without a message.
    EXPECT_EQ(saved.GetDisplayName(), std::string(63, 'N'));
    EXPECT_EQ(saved.Data->BestLapSeconds, 0);
    EXPECT_EQ(saved.Data->BestLapHundredths, 0);
    EXPECT_EQ(saved.Data->LapsPerTank, 1250);
    EXPECT_EQ(saved.Data->VenueType, 2);
    // The unary plus makes a temporary copy, so the macro's reference parameter does not bind to
    // the record's field itself. Typing 3.1 with kilometres selected gives the original 310000
    // again.
    EXPECT_EQ(+saved.Data->VenueLength, 310000u);
}

TEST_F(DetailEdit, BestLapStoresSecondsAndHundredths)
{
    CVenue venue;
    // Passing a collection of its own makes the editor change only the record in memory; with none
    // passed, OK also writes the file.
    CVenueVect own(CVenueVect::Instance());
    TFormDetailEdit editor(nullptr, &venue, &own);
    editor.EditBestLap->setText(QStringLiteral("83.4"));
    editor.ButtonOk->click();
    // The fraction is stored as hundredths, so 83.4 gives 83 and 40, not 83 and 4.
    EXPECT_EQ(venue.Data->BestLapSeconds, 83);
    EXPECT_EQ(venue.Data->BestLapHundredths, 40);
    EXPECT_TRUE(venue.HasNoFileName()) << "on a caller's own collection nothing is written";

    // A blanks-only name is stored empty; an empty one is refused at OK.
    TFormDetailEdit blank(nullptr, &venue, &own);
    // Blanks count as a name for the check at OK and are trimmed only when stored. This is why the
    // result is an empty name although an empty field is refused below.
    blank.EditVenueName->setText(QStringLiteral("   "));
    blank.ButtonOk->click();
    EXPECT_EQ(venue.GetDisplayName(), "");
    TFormDetailEdit unnamed(nullptr, &venue, &own);
    unnamed.EditVenueName->clear();
    CRecordedPrompts prompts;
    unnamed.ButtonOk->click();
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Please enter a venue name to proceed."));
    EXPECT_EQ(unnamed.PageControl1->currentWidget(), unnamed.TabSheetVenue);
    EXPECT_EQ(unnamed.result(), 0);
}

TEST_F(DetailEdit, VehicleQuantitiesKeepTheirUnitsAndRanges)
{
    CVehicle* vehicle = NewVehicle("CAR", 5);
    vehicle->Data->WeightUnits = 77; // no such unit
    vehicle->Data->Weight = 650;
    TFormDetailEdit editor(nullptr, vehicle);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Vehicle Editor"));
    EXPECT_EQ(editor.HelpContext, 1137);
    // A unit code that is not in the list does not leave the combo empty; the editor shows newton.
    EXPECT_EQ(editor.ComboBoxWeightUnits->currentText(), QStringLiteral("newton (N)"));
    EXPECT_EQ(editor.EditNumber->text(), QStringLiteral("00"));
    Shoot(editor, "vehicle_editor.png");

    struct Case {
        TStdEdit* Edit;
        const char* Unit;
        const char* Text;
        bool Passes;
    };
    // Tank size is kept in tenths and weight in whole kilograms, both up to 32767, so 3276.7
    // litres is the last value that passes, as is 32767 kg. Zero is allowed, negative values are
    // not.
    const Case cases[] = {
        {editor.EditTankSize, "litre (l)", "3276.7", true},
        {editor.EditTankSize, "litre (l)", "3276.8", false},
        {editor.EditTankSize, "litre (l)", "0", true},
        {editor.EditWeight, "kilogram (kg)", "32767", true},
        {editor.EditWeight, "kilogram (kg)", "32768", false},
        {editor.EditWeight, "kilogram (kg)", "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        QComboBox* units = c.Edit == editor.EditTankSize ? editor.ComboBoxTankSizeUnits : editor.ComboBoxWeightUnits;
        // The unit is chosen before the text is set, because a change of unit converts whatever
        // the edit holds.
        units->setCurrentIndex(units->findText(QString::fromLatin1(c.Unit)));
        c.Edit->setText(QString::fromLatin1(c.Text));
        CRecordedPrompts prompts;
        if (c.Edit == editor.EditTankSize)
            editor.EditTankSizeExit();
        else
            editor.EditWeightExit();
        EXPECT_EQ(prompts.Asked.empty(), c.Passes) << prompts.LastText().toStdString();
    }

    // Kilograms to pounds rewrites the value; back goes through whole kilograms.
    editor.EditWeight->setText(QStringLiteral("100"));
    editor.ComboBoxWeightUnits->setCurrentIndex(editor.ComboBoxWeightUnits->findText(QStringLiteral("pound (lb)")));
    const QString pounds = editor.EditWeight->text();
    EXPECT_EQ(pounds, QString::fromStdString(DisplayUnits(6, 5, 0, -1).RawU32ToText(100, false)));
    // A loose second check against the known factor, in case DisplayUnits and the editor share the
    // same mistake. The tolerance of 1 leaves room for the decimals that the display drops.
    EXPECT_NEAR(pounds.toDouble(), 220.46, 1.0);
    editor.ComboBoxWeightUnits->setCurrentIndex(editor.ComboBoxWeightUnits->findText(QStringLiteral("kilogram (kg)")));
    EXPECT_EQ(editor.EditWeight->text(), QStringLiteral("100"));

    editor.ComboBoxVehicleType->setEditText(QStringLiteral("  bike "));
    editor.ComboBoxVehicleTypeExit();
    // The typed text is trimmed and matched without regard to case, and the spelling of the list
    // entry replaces it.
    EXPECT_EQ(editor.ComboBoxVehicleType->currentText(), QStringLiteral("Bike"));
    editor.ComboBoxVehicleType->setEditText(QStringLiteral(" Kart "));
    editor.ComboBoxVehicleTypeExit();
    EXPECT_EQ(editor.ComboBoxVehicleType->currentText(), QStringLiteral("Kart"));

    editor.EditTankSize->setText(QStringLiteral("45.5"));
    // Litres have been selected since the table above, so the index does not change and 45.5 is
    // not converted.
    editor.ComboBoxTankSizeUnits->setCurrentIndex(editor.ComboBoxTankSizeUnits->findText(QStringLiteral("litre (l)")));
    CRecordedPrompts prompts;
    editor.ButtonOk->click();
    ASSERT_EQ(editor.result(), QDialog::Accepted) << prompts.LastText().toStdString();
    const auto saved = Saved(*vehicle);
    EXPECT_EQ(saved->Data->Weight, 100);
    // The unknown code 77 is gone: OK stores the unit that is selected, here kilograms.
    EXPECT_EQ(saved->Data->WeightUnits, 2);
    EXPECT_EQ(saved->Data->TankSize, 455);
    EXPECT_EQ(saved->Data->TankSizeUnits, 2);
    EXPECT_EQ(ReadDetailsText(saved->Data->Number), "00");
    EXPECT_EQ(ReadDetailsText(saved->Data->VehicleType), "Kart");
}

TEST_F(DetailEdit, TheLoggersSerialGoesToAVehicleWithoutOne)
{
    CVehicle* vehicle = NewVehicle("CAR");
    {
        // The last argument is the serial number of the connected logger. The vehicle has none
        // yet, so the editor fills it in and locks the field.
        TFormDetailEdit editor(nullptr, vehicle, nullptr, 4321);
        EXPECT_EQ(editor.EditDashSerialNumber->text(), QStringLiteral("4321"));
        EXPECT_FALSE(editor.EditDashSerialNumber->isEnabled());
        editor.ButtonCancel->click();
        // 2 rather than Qt's usual 0 for a rejected dialog, which keeps a cancelled editor apart
        // from one that is still open.
        EXPECT_EQ(editor.result(), 2);
    }
    EXPECT_EQ(vehicle->Data->DashSerialNumber, 4321u) << "kept in memory";
    EXPECT_EQ(Saved(*vehicle)->Data->DashSerialNumber, 0u);
    {
        // The vehicle now carries 4321 in memory from the cancelled run. The number matches the
        // logger, so the field is locked again, and this time OK writes it.
        TFormDetailEdit editor(nullptr, vehicle, nullptr, 4321);
        EXPECT_FALSE(editor.EditDashSerialNumber->isEnabled());
        editor.ButtonOk->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Saved(*vehicle)->Data->DashSerialNumber, 4321u);
    // Another logger's number leaves the edit open to change.
    TFormDetailEdit other(nullptr, vehicle, nullptr, 99);
    EXPECT_TRUE(other.EditDashSerialNumber->isEnabled());
    EXPECT_EQ(other.EditDashSerialNumber->text(), QStringLiteral("4321"));
}

TEST_F(DetailEdit, TakingAnotherVehiclesSerialAsksAndSavesBoth)
{
    CVehicle* a = NewVehicle("AAA", 1);
    CVehicle* b = NewVehicle("BBB", 2);
    b->Data->ECUSerialNumber = 9;
    // Saves again because the ECU number was set after NewVehicle had written the file; without
    // this the 0 expected at the end would prove nothing.
    ASSERT_TRUE(b->Save());
    {
        TFormDetailEdit editor(nullptr, a);
        editor.EditDashSerialNumber->setText(QStringLiteral("2"));
        CRecordedPrompts prompts(IDNO);
        editor.ButtonOk->click();
        // After No the editor stops at the first question and leaves both vehicles alone.
        ASSERT_EQ(prompts.Asked.size(), 1u);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Continuing will move the dash serial number from vehicle \"BBB\" "
                                                     "to this vehicle.\n\nDo you want to proceed ?"));
        EXPECT_EQ(prompts.Asked[0].Flags, MB_YESNO | MB_ICONWARNING);
        EXPECT_EQ(editor.result(), 0);
        EXPECT_EQ(b->Data->DashSerialNumber, 2u) << "No changes nothing";
    }
    TFormDetailEdit editor(nullptr, a);
    editor.EditDashSerialNumber->setText(QStringLiteral("2"));
    editor.EditECUSerialNumber->setText(QStringLiteral("9"));
    CRecordedPrompts prompts(IDYES);
    editor.ButtonOk->click();
    // Each serial number is asked about separately, the dash first and the ECU second.
    ASSERT_EQ(prompts.Asked.size(), 2u);
    EXPECT_TRUE(prompts.Asked[1].Text.startsWith(QStringLiteral("Continuing will move the ECU serial number from vehicle \"BBB\"")));
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(Saved(*a)->Data->DashSerialNumber, 2u);
    EXPECT_EQ(Saved(*a)->Data->ECUSerialNumber, 9u);
    // A serial number belongs to one vehicle only, so the former owner is cleared and its file is
    // written as well, not just the edited one.
    EXPECT_EQ(Saved(*b)->Data->DashSerialNumber, 0u);
    EXPECT_EQ(Saved(*b)->Data->ECUSerialNumber, 0u);
}

TEST_F(DetailEdit, AnEmptyDashSerialAsksAndAnEmptyEcuSerialDoesNot)
{
    CVehicle* vehicle = NewVehicle("CAR");
    TFormDetailEdit editor(nullptr, vehicle);
    // A stored serial number of 0 is shown as an empty field, which is the starting point for the
    // questions below.
    ASSERT_TRUE(editor.EditDashSerialNumber->text().isEmpty());
    ASSERT_TRUE(editor.EditECUSerialNumber->text().isEmpty());
    {
        CRecordedPrompts prompts(IDNO);
        editor.ButtonOk->click();
        ASSERT_EQ(prompts.Asked.size(), 1u);
        EXPECT_TRUE(prompts.LastText().startsWith(QStringLiteral("A dash serial number has not been entered.")));
        EXPECT_EQ(editor.result(), 0);
    }
    editor.EditVIN->clear();
    {
        CRecordedPrompts prompts;
        editor.ButtonOk->click();
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Please enter a vehicle ID to proceed."));
        EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabSheetVehicle);
    }
    editor.EditVIN->setText(QStringLiteral("CAR"));
    CRecordedPrompts prompts(IDYES);
    editor.ButtonOk->click();
    // Both serial fields are still empty here, so a single question shows that the missing ECU
    // number is accepted silently.
    EXPECT_EQ(prompts.Asked.size(), 1u) << "only the dash serial asks";
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(DetailEdit, ConfirmedCommentsStayWhenTheEditorIsCancelled)
{
    CVehicle* vehicle = NewVehicle("CAR", 3);
    WriteDetailsText(vehicle->Data->VehicleComments, "old");
    TFormDetailEdit editor(nullptr, vehicle);
    DialogAnswer answer([](QDialog& dialog) {
        auto* comments = qobject_cast<TFormDetailEditComments*>(&dialog);
        EXPECT_NE(comments, nullptr);
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in a lambda that
        // returns an int, so the null case is handled by hand and counts as a cancel.
        if (comments == nullptr)
            return 2;
        EXPECT_EQ(comments->windowTitle(), QStringLiteral("Edit Vehicle comments"));
        EXPECT_EQ(comments->StdMemo1->toPlainText(), QStringLiteral("old"));
        EXPECT_EQ(comments->MaxLength(), 2047);
        comments->StdMemo1->setPlainText(QStringLiteral("new comments"));
        Shoot(*comments, "vehicle_comments.png");
        // Clicking the button sets the dialog's result, which is then returned as if the dialog
        // had been run.
        comments->ButtonOK->click();
        return comments->result();
    });
    editor.ButtonVehicleComments->click();
    editor.ButtonCancel->click();
    // The comments dialog writes to the record at its own OK, so cancelling the editor afterwards
    // does not take the text back.
    EXPECT_EQ(ReadDetailsText(vehicle->Data->VehicleComments), "new comments");

    // Escape in the memo cancels; the memo takes no more than its limit.
    TFormDetailEditComments comments(nullptr);
    comments.SetMaxLength(5);
    // The limit also applies to text set by the program, not only to typing: five of the eight
    // characters remain.
    comments.StdMemo1->setPlainText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(comments.StdMemo1->toPlainText(), QStringLiteral("abcde"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(comments.StdMemo1, &escape);
    EXPECT_EQ(comments.result(), 2);
}

TEST_F(DetailEdit, ASecondEditorAnywhereIsRefused)
{
    SingleInstanceCheck other;
    other.SetName(QString::fromLatin1(TFormDetailEdit::kInstanceName));
    // Takes the instance name first, so the editor below finds it in use as it would with a second
    // copy running.
    ASSERT_TRUE(other.Check(false, false));
    CVehicle* vehicle = NewVehicle("CAR", 3);
    TFormDetailEdit editor(nullptr, vehicle);
    CRecordedPrompts prompts;
    // The check is made in exec and not in the constructor. It returns 2 without entering the
    // event loop; otherwise the test would hang here.
    EXPECT_EQ(editor.exec(), 2);
    ASSERT_EQ(prompts.Asked.size(), 1u);
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Details Editor is already running.\n\nYou should close the other "
                                                 "copy of Details Editor and try again."));
    // Frees the name again, so that later editors can be opened.
    other.Close();
}

TEST_F(DetailEdit, TheGpsButtonEditsThePointsOfTheTypeChosenNow)
{
    CVenue venue;
    venue.Data->GpsPoints[0] = {1450000000, -375000000};
    CVenueVect own(CVenueVect::Instance());
    TFormDetailEdit editor(nullptr, &venue, &own);
    // Changes only the combo box; the record still has type 0. This shows which of the two the
    // coordinates dialog is given.
    editor.ComboBoxVenueType->setCurrentIndex(2);
    QString shownType;
    DialogAnswer answer([&](QDialog& dialog) {
        auto* gps = qobject_cast<TFormGpsCoordinateEditor*>(&dialog);
        EXPECT_NE(gps, nullptr);
        if (gps == nullptr)
            return 2;
        shownType = gps->LabelVenueType->text();
        gps->ButtonRemoveAll->click();
        gps->ButtonOk->click();
        return gps->result();
    });
    editor.ButtonGpsCoordinates->click();
    EXPECT_EQ(shownType, QStringLiteral("Open"));
    EXPECT_EQ(venue.Data->VenueType, 0) << "the type itself is stored only at OK";
    editor.ButtonCancel->click();
    // Copies the point out first, so the macro compares a plain local value and not a field inside
    // the record.
    const VENUE_GPS_POINT first = venue.Data->GpsPoints[0];
    EXPECT_EQ(first.Latitude, 0) << "the points stay in memory";
}

TEST_F(DetailEdit, TheCalculationsWindowsOpenTheEditorsThroughTheirSeam)
{
    // Replaces the event details provider with the one that opens the real editors. That is shared
    // state, so the end of the test removes it again.
    InstallEventDetailsWindows();
    CVehicle* vehicle = NewVehicle("CAR", 3);
    QString title;
    DialogAnswer answer([&](QDialog& dialog) {
        auto* editor = qobject_cast<TFormDetailEdit*>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return 2;
        title = editor->windowTitle();
        // The same function answers both calls below. For a venue the tank size edit is on the
        // hidden page, so setting it does no harm.
        editor->EditTankSize->setText(QStringLiteral("60"));
        editor->ButtonOk->click();
        return editor->result();
    });
    EXPECT_TRUE(GetEventDetails().EditVehicle(nullptr, *vehicle));
    EXPECT_EQ(title, QStringLiteral("Vehicle Editor"));
    // 60 is stored as 600 because the tank size is kept in tenths.
    EXPECT_EQ(Saved(*vehicle)->Data->TankSize, 600);
    CVenueVect::Instance().Add(new CVenue);
    // The new venue has no file name yet, but it is in the application's collection, and OK has to
    // succeed for it too.
    EXPECT_TRUE(GetEventDetails().EditVenue(nullptr, *CVenueVect::Instance().Records.back()));
    EXPECT_EQ(title, QStringLiteral("Venue Editor"));
    SetEventDetails(nullptr);
}
