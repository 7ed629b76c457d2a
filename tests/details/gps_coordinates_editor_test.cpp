/*
 * Drives the GPS coordinates editor and its point dialog through their widgets, with no user
 * present. Modal dialogs go through a replaceable seam: a test queues answers, a button click
 * opens the dialog, and the next answer fills it in and returns its result. The editor works on
 * its own point list, and the venue changes only when its OK button is pressed. The current
 * notation is shared beyond a single editor and survives Cancel, so the fixture sets it to 0
 * before and after each test.
 */
#include "details/windows/gps_coordinates_editor.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "details/details_file.h"
#include "details/windows/event_details_windows.h"
#include "details/event_details.h"
#include "details/windows/gps_coordinates.h"
#include "platform/locale_separators.h"
#include "tests/details/details_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

using PointAnswer = std::function<int(TGPSCoordinatesModificationDlg&)>;

// Answers the point dialogs the editor opens, in order; a dialog beyond the
// script, or an answer left unused, fails the test.
class PointDialogs : public IDialogSeam {
public:
    // Installs itself on construction and keeps the seam it replaced. The destructor puts that one
    // back, so such objects have to end in the reverse order of their creation.
    PointDialogs() : m_previous(SetDialogSeam(this)) {}
    ~PointDialogs() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " point dialog(s) never came up";
    }
    // Returns the object itself so that answers can be chained; they are used in the order they
    // were queued.
    PointDialogs& Then(PointAnswer answer)
    {
        m_script.push_back(std::move(answer));
        return *this;
    }
    int Exec(QDialog& dialog) override
    {
        auto* point = qobject_cast<TGPSCoordinatesModificationDlg*>(&dialog);
        // This check does not stop the function, and the fatal kind cannot be used where a value
        // is returned. The test below therefore has to end the call before a null pointer or an
        // empty script is used.
        EXPECT_NE(point, nullptr);
        if (point == nullptr || m_script.empty()) {
            ADD_FAILURE() << "an unscripted dialog";
            return QDialog::Rejected;
        }
        // The answer leaves the queue before it runs, so the script already stands at the next one
        // while the dialog is being handled.
        PointAnswer answer = std::move(m_script.front());
        m_script.pop_front();
        return answer(*point);
    }
    std::vector<QString> Names;

private:
    IDialogSeam* m_previous;
    std::deque<PointAnswer> m_script;
};

// Types the texts, notes the name shown and presses OK; the dialog's result.
PointAnswer Type(const QString& latitude, const QString& longitude, std::vector<QString>* names = nullptr)
{
    // The texts are captured by value and stay valid until the dialog opens. The names pointer is
    // copied as a bare pointer, so its vector must still exist when the answer runs.
    return [=](TGPSCoordinatesModificationDlg& dialog) {
        if (names != nullptr)
            names->push_back(dialog.LabelNameHolder->text());
        dialog.EditLattitude->setText(latitude);
        dialog.EditLongitude->setText(longitude);
        dialog.ButtonOk->click();
        // If OK is refused the dialog never finishes, and its result is still the initial
        // Rejected.
        return dialog.result();
    };
}

// Reads one column from top to bottom: 0 is the name, 1 the latitude and 2 the longitude.
std::vector<QString> Column(const TFormGpsCoordinateEditor& editor, int column)
{
    std::vector<QString> texts;
    for (int i = 0; i < editor.ListViewGpsCoordinates->topLevelItemCount(); ++i)
        texts.push_back(editor.ListViewGpsCoordinates->topLevelItem(i)->text(column));
    return texts;
}

void SelectRow(TFormGpsCoordinateEditor& editor, int row)
{
    QTreeWidgetItem* item = editor.ListViewGpsCoordinates->topLevelItem(row);
    editor.ListViewGpsCoordinates->setCurrentItem(item);
    item->setSelected(true);
    // Selecting a row in code is not a mouse click, so the click handler is called here to let the
    // editor react, for instance by enabling its buttons.
    editor.ListViewGpsCoordinatesClick();
}

// Gives -1 when nothing is selected, otherwise the index of the first selected row.
int SelectedRow(const TFormGpsCoordinateEditor& editor)
{
    const auto selected = editor.ListViewGpsCoordinates->selectedItems();
    return selected.isEmpty() ? -1 : editor.ListViewGpsCoordinates->indexOfTopLevelItem(selected.front());
}

// Gives each test a venue of its own, a known notation and fixed separators. The tests fill the
// venue before they build an editor, because the editor takes its rows from it on construction.
class GpsEditor : public kvrtest::DetailsFixture {
protected:
    // A copy: the block's fields are not aligned for references.
    VENUE_GPS_POINT Slot(int slot) const { return Venue.Data->GpsPoints[slot]; }

    GpsEditor() { SetCurrentGpsNotation(0); }
    ~GpsEditor() override { SetCurrentGpsNotation(0); }

    // Takes pairs with the latitude first and swaps them into the stored order. Filling starts at
    // slot 0 and later slots are left alone; the list may hold at most six pairs, one per slot.
    void SetPoints(std::initializer_list<std::pair<std::int32_t, std::int32_t>> latLong)
    {
        int slot = 0;
        for (const auto& [latitude, longitude] : latLong)
            Venue.Data->GpsPoints[slot++] = {longitude, latitude};
    }

    // Fixes the decimal separator as a point, so texts such as -37.5000000 do not depend on the
    // locale of the machine.
    ScopedLocaleSeparators Separators{LocaleSeparators{'.', ':'}};
    CVenue Venue;
};

} // namespace

TEST_F(GpsEditor, PointsAreNamedByTheirPlaceAsTheyAreAdded)
{
    WriteDetailsText(Venue.Data->VenueName, "Sandown");
    TFormGpsCoordinateEditor editor(nullptr, 2, Venue);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("GPS Coordinates Editor"));
    EXPECT_EQ(editor.LabelVenueName->text(), QStringLiteral("Sandown"));
    EXPECT_EQ(editor.LabelVenueType->text(), QStringLiteral("Open"));
    EXPECT_FALSE(editor.ButtonRemoveAll->isEnabled());
    EXPECT_FALSE(editor.ButtonEdit->isEnabled());
    EXPECT_FALSE(editor.ButtonMoveUp3D->isEnabled());
    EXPECT_TRUE(editor.ButtonAdd->isEnabled());

    PointDialogs dialogs;
    std::vector<QString> shown;
    // The first answer also checks how the dialog looks in notation 0 before anything is typed,
    // then passes the dialog on to Type for the input.
    dialogs.Then([&](TGPSCoordinatesModificationDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GPS Coordinates"));
        EXPECT_EQ(dialog.LabelCoordinatesFormatHolder->text(), QStringLiteral("Decimal Degrees"));
        EXPECT_EQ(dialog.LabelSampleLatitudeHolder->text(), QStringLiteral("-37.3698526"));
        EXPECT_EQ(dialog.EditLattitude->text(), QStringLiteral("0.0000000"));
        EXPECT_EQ(dialog.EditLattitude->maxLength(), 12);
        dialog.show();
        // The picture is only saved for people to look at; no check reads it.
        dialog.grab().save(kvrtest::ArtefactPath("gps_point_dialog.png"));
        dialog.hide();
        return Type("-37.5", "145.5", &shown)(dialog);
    });
    dialogs.Then(Type("-37.6", "145.6", &shown));
    dialogs.Then(Type("-37.7", "145.7", &shown));
    for (int i = 0; i < 3; ++i) {
        // A new point ends up selected, and a selected row makes the next point go before it.
        // Clearing the selection makes each of the three additions an append.
        editor.ListViewGpsCoordinates->clearSelection();
        editor.ButtonAdd->click();
    }
    // The dialog shows the name for a point at the end of the list at that moment. The second
    // point is shown as the finish and becomes a split once the third follows it.
    EXPECT_EQ(shown, (std::vector<QString>{"Start ", "Finish ", "Finish "}));
    EXPECT_EQ(Column(editor, 0), (std::vector<QString>{"Start ", "Split ", "Finish "}));
    EXPECT_EQ(Column(editor, 1), (std::vector<QString>{"-37.5000000", "-37.6000000", "-37.7000000"}));
    EXPECT_EQ(SelectedRow(editor), 2) << "the new point is selected";

    // With the second row selected the new point goes before it.
    SelectRow(editor, 1);
    dialogs.Then(Type("-38", "146", &shown));
    editor.ButtonAdd->click();
    // The dialog shows the finish name here too, while the inserted row is named by its place, the
    // second, and becomes a split.
    EXPECT_EQ(shown.back(), QStringLiteral("Finish "));
    EXPECT_EQ(Column(editor, 1), (std::vector<QString>{"-37.5000000", "-38.0000000", "-37.6000000", "-37.7000000"}));
    EXPECT_EQ(Column(editor, 0), (std::vector<QString>{"Start ", "Split ", "Split ", "Finish "}));
    EXPECT_EQ(SelectedRow(editor), 1);

    editor.show();
    editor.grab().save(kvrtest::ArtefactPath("gps_coordinates_editor.png"));
    editor.hide();

    // OK writes the points, the finish in the last slot, and the notation.
    editor.ButtonOk->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Stored values are degrees times ten million, so -37.5 becomes -375000000. Even 180 degrees
    // gives 1800000000, which still fits in 32 signed bits.
    EXPECT_EQ(Slot(0).Latitude, -375000000);
    EXPECT_EQ(Slot(1).Latitude, -380000000);
    EXPECT_EQ(Slot(2).Latitude, -376000000);
    EXPECT_EQ(Slot(3).Latitude, 0);
    // Four points on an open circuit fill slots 0 to 2 and slot 5, so the last one, -37.7, is
    // found here and slot 3 stays zero.
    EXPECT_EQ(Slot(5).Latitude, -377000000);
    EXPECT_EQ(Slot(5).Longitude, 1457000000);
    EXPECT_EQ(Venue.Data->GpsNotation, 0);
}

TEST_F(GpsEditor, SixPointsFillTheList)
{
    SetPoints({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    TFormGpsCoordinateEditor editor(nullptr, 0, Venue);
    EXPECT_EQ(editor.LabelVenueType->text(), QStringLiteral("Loop"));
    EXPECT_FALSE(editor.ButtonAdd->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // A click on a disabled button does nothing, so the handler is called directly to reach the
    // message for a full list. The queued IDOK answers that message.
    editor.ButtonAddClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of GPS coordinates allowed is  6."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral(" Maximum GPS Coordinates"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK);
    EXPECT_EQ(editor.Helper().GetCount(), 6);

    // Removing all points turns both buttons around: there is nothing left to remove, and there is
    // room to add again.
    editor.ButtonRemoveAll->click();
    EXPECT_EQ(editor.ListViewGpsCoordinates->topLevelItemCount(), 0);
    EXPECT_FALSE(editor.ButtonRemoveAll->isEnabled());
    EXPECT_TRUE(editor.ButtonAdd->isEnabled());
}

TEST_F(GpsEditor, MovesCarryTheCoordinatesAndTheSelection)
{
    // One stored unit is 0.0000001 degrees, so these small values give three rows that are easy to
    // tell apart in the seven decimals shown.
    SetPoints({{-1, 1}, {-2, 2}, {-3, 3}});
    TFormGpsCoordinateEditor editor(nullptr, 2, Venue);
    ASSERT_EQ(editor.ListViewGpsCoordinates->topLevelItemCount(), 3);

    SelectRow(editor, 0);
    // The move buttons depend on a row being selected, not on its place: both are on for the first
    // row, where moving up has no effect.
    EXPECT_TRUE(editor.ButtonMoveUp3D->isEnabled());
    EXPECT_TRUE(editor.ButtonMoveDown3D->isEnabled());
    EXPECT_FALSE(editor.ButtonMoveUp3D->icon().isNull());
    editor.ButtonMoveUp3D->click();
    EXPECT_EQ(Column(editor, 1), (std::vector<QString>{"-0.0000001", "-0.0000002", "-0.0000003"}));
    EXPECT_EQ(SelectedRow(editor), 0) << "nothing moved, the selection kept";

    SelectRow(editor, 2);
    // The last row cannot move down, so the list is unchanged and the same row is still selected
    // for the move up that follows.
    editor.ButtonMoveDown3D->click();
    EXPECT_EQ(SelectedRow(editor), 2);
    editor.ButtonMoveUp3D->click();
    EXPECT_EQ(Column(editor, 1), (std::vector<QString>{"-0.0000001", "-0.0000003", "-0.0000002"}));
    // Only the coordinates changed places; the names belong to the positions and stay in order.
    EXPECT_EQ(Column(editor, 0), (std::vector<QString>{"Start ", "Split ", "Finish "}));
    EXPECT_EQ(SelectedRow(editor), 1) << "the selection follows the coordinates";

    // One point: the move buttons are on and do nothing.
    editor.ButtonRemoveAll->click();
    PointDialogs dialogs;
    dialogs.Then(Type("10", "20"));
    editor.ButtonAdd->click();
    SelectRow(editor, 0);
    EXPECT_TRUE(editor.ButtonMoveDown3D->isEnabled());
    editor.ButtonMoveDown3D->click();
    EXPECT_EQ(Column(editor, 1), std::vector<QString>{"10.0000000"});

    // Remove takes the selected row.
    editor.ButtonRemove->click();
    EXPECT_EQ(editor.Helper().GetCount(), 0);
}

TEST_F(GpsEditor, ChangingTheNotationRebuildsTheRowsUnselected)
{
    SetPoints({{-375000000, 1455000000}, {-373698526, 1450000000}});
    TFormGpsCoordinateEditor editor(nullptr, 1, Venue);
    EXPECT_EQ(editor.LabelVenueType->text(), QStringLiteral("Cross Over"));
    ASSERT_EQ(editor.ComboBoxFormat->count(), 3);
    EXPECT_EQ(editor.ComboBoxFormat->currentText(), QStringLiteral("Decimal Degrees"));
    SelectRow(editor, 1);

    // The index is set in code and the handler then called directly, so the check does not rely on
    // the combo box reporting a change the user did not make.
    editor.ComboBoxFormat->setCurrentIndex(1);
    editor.ComboBoxFormatChange();
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
    // For the second row, 0.3698526 degrees is 22.191156 minutes, and 0.191156 minutes is 11.46936
    // seconds, shown as 11.4694. The minus sign turns into S.
    EXPECT_EQ(Column(editor, 1), (std::vector<QString>{"37 30' 0.0\" S", "37 22' 11.4694\" S"}));
    EXPECT_EQ(Column(editor, 2), (std::vector<QString>{"145 30' 0.0\" E", "145 0' 0.0\" E"}));
    EXPECT_EQ(SelectedRow(editor), -1);
    EXPECT_TRUE(editor.ButtonEdit->isEnabled()) << "the buttons are not updated";
    // Without a selection Edit and Remove do nothing (no dialog comes up).
    editor.ButtonEdit->click();
    editor.ButtonRemove->click();
    EXPECT_EQ(editor.Helper().GetCount(), 2);

    // Cancel leaves the venue, and the notation chosen stays current.
    editor.ButtonRemoveAll->click();
    editor.ButtonCancel->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(Slot(0).Latitude, -375000000);
    EXPECT_EQ(Venue.Data->GpsNotation, 0);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
}

TEST_F(GpsEditor, TheStoredNotationAndCircuitTypeDecideWhatShows)
{
    SetPoints({{-375000000, 1455000000}, {-1, 1}, {-2, 2}});
    Venue.Data->GpsNotation = 2;
    {
        // Opening the editor makes the venue's stored notation current. It stays current after
        // this editor is gone, and the next one relies on that.
        TFormGpsCoordinateEditor editor(nullptr, 2, Venue);
        EXPECT_EQ(editor.ComboBoxFormat->currentText(), QStringLiteral("Degrees Decimal Minutes"));
        EXPECT_EQ(Column(editor, 1)[0], QStringLiteral("37 30' S"));
    }
    // An unknown notation selects nothing and shows the rows as before.
    Venue.Data->GpsNotation = 9;
    // Notation 9 has no entry in the combo box and does not replace the current view, so the rows
    // are still shown in notation 2, left by the editor before.
    TFormGpsCoordinateEditor editor(nullptr, 5, Venue);
    EXPECT_EQ(editor.ComboBoxFormat->currentIndex(), -1);
    EXPECT_EQ(Column(editor, 1)[0], QStringLiteral("37 30' S"));
    // Type 5 shows as Open but names and stores as a closed circuit.
    EXPECT_EQ(editor.LabelVenueType->text(), QStringLiteral("Open"));
    EXPECT_EQ(Column(editor, 0), (std::vector<QString>{"Start/Stop", "Split ", "Split "}));
    editor.ButtonOk->click();
    // An open circuit would have moved the third point to slot 5 and left this slot zero.
    EXPECT_EQ(Slot(2).Latitude, -2);
    // OK writes the unknown notation back unchanged, so opening and accepting the editor does not
    // lose it.
    EXPECT_EQ(Venue.Data->GpsNotation, 9);
}

TEST_F(GpsEditor, ThePointDialogRefusesWhatTheChecksRefuse)
{
    SetPoints({{-375000000, 1455000000}});
    TFormGpsCoordinateEditor editor(nullptr, 0, Venue);
    SelectRow(editor, 0);
    PointDialogs dialogs;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialogs.Then([&](TGPSCoordinatesModificationDlg& dialog) {
        EXPECT_EQ(dialog.LabelNameHolder->text(), QStringLiteral("Start/Stop"));
        EXPECT_EQ(dialog.EditLattitude->text(), QStringLiteral("-37.5000000"));
        // A latitude of 0: the coordinates message, and the dialog stays.
        dialog.EditLattitude->setText(QStringLiteral("0"));
        dialog.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Coordinates"));
        // Rejected is also the result of a dialog that has not finished, so the text check after
        // it shows that the input was kept.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.EditLattitude->text(), QStringLiteral("0"));
        // Typed keys the notation does not take are dropped.
        dialog.EditLattitude->clear();
        dialog.EditLattitude->setFocus();
        // Sending key events runs the field's key handling, which setText would pass by. In
        // decimal degrees the space, x, N and + are dropped, and what remains is -38.2.
        for (const char* key : {"-", "3", " ", "x", "N", "8", ".", "2", "+"}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
            QApplication::sendEvent(dialog.EditLattitude, &press);
        }
        EXPECT_EQ(dialog.EditLattitude->text(), QStringLiteral("-38.2"));
        dialog.ButtonOk->click();
        return dialog.result();
    });
    // The click returns only after the queued answer has run, so the row can be checked straight
    // away.
    editor.ButtonEdit->click();
    EXPECT_EQ(Column(editor, 1), std::vector<QString>{"-38.2000000"});
    EXPECT_EQ(SelectedRow(editor), 0);
    EXPECT_EQ(Slot(0).Latitude, -375000000) << "only OK of the editor writes the venue";

    // A cancelled point dialog adds nothing.
    dialogs.Then([](TGPSCoordinatesModificationDlg& dialog) {
        dialog.ButtonCancel->click();
        return dialog.result();
    });
    editor.ListViewGpsCoordinates->clearSelection();
    editor.ButtonAdd->click();
    EXPECT_EQ(editor.Helper().GetCount(), 1);
}

TEST_F(GpsEditor, TheLapTimeSetupOpensTheEditorThroughItsSeam)
{
    // Kept only to compare addresses: it shows that the installation below really replaced the
    // object in use.
    IEventDetails& standIn = GetEventDetails();
    InstallEventDetailsWindows();
    ASSERT_NE(&GetEventDetails(), &standIn);
    SetPoints({{-375000000, 1455000000}});
    // The dialog that comes up here is the editor itself, which PointDialogs would report as a
    // failure, so this test has its own seam. It empties the list and then presses OK or Cancel as
    // the flag says.
    struct CancelEditor : IDialogSeam {
        // The initializer installs the seam as soon as the object exists and keeps the earlier one
        // for the destructor.
        IDialogSeam* Previous = SetDialogSeam(this);
        ~CancelEditor() override { SetDialogSeam(Previous); }
        int Exec(QDialog& dialog) override
        {
            auto* editor = qobject_cast<TFormGpsCoordinateEditor*>(&dialog);
            EXPECT_NE(editor, nullptr);
            if (editor == nullptr)
                return QDialog::Rejected;
            EXPECT_EQ(editor->LabelVenueType->text(), QStringLiteral("Open"));
            editor->ButtonRemoveAll->click();
            (Ok ? editor->ButtonOk : editor->ButtonCancel)->click();
            return editor->result();
        }
        bool Ok = false;
    } answer;
    // The call reports whether the editor was accepted. With Cancel the venue keeps its point
    // although the list was emptied; with OK in the second call the empty list is written and slot
    // 0 becomes zero.
    EXPECT_FALSE(GetEventDetails().EditGpsCoordinates(nullptr, 2, Venue));
    EXPECT_EQ(Slot(0).Latitude, -375000000);
    answer.Ok = true;
    EXPECT_TRUE(GetEventDetails().EditGpsCoordinates(nullptr, 2, Venue));
    EXPECT_EQ(Slot(0).Latitude, 0);
    // Takes the installed windows out of use again, so they are not left in place for the tests
    // that follow.
    SetEventDetails(nullptr);
}
