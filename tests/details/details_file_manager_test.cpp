/*
 * Drives the vehicle and venue manager window together with the setup dialogs and the editor it
 * opens. The manager edits a copy of the process-wide collection: changes show in its list at
 * once, ButtonOkClick commits them to records and files, and reject drops them. A third
 * constructor argument, a serial number, makes it the vehicle manager; without it the window
 * manages venues. Dialogs opened along the way go through the dialog seam to ScriptedDialogs,
 * which must exist and hold its answers before the action that needs them.
 */
#include "details/windows/details_file_manager.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/controls/list_view_states.h"
#include "details/windows/detail_edit.h"
#include "details/windows/form_details.h"
#include "details/windows/details_import_dialogs.h"
#include "tests/details/details_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

// Runs each dialog the manager opens through the next scripted answer.
class ScriptedDialogs : public IDialogSeam {
public:
    ScriptedDialogs() : m_previous(SetDialogSeam(this)) {}
    // The previous seam is put back before anything else, so that no dialog can reach this object
    // once it is gone.
    ~ScriptedDialogs() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_answers.empty()) << "a scripted dialog never came up";
    }
    ScriptedDialogs& Then(std::function<int(QDialog&)> answer)
    {
        m_answers.push_back(std::move(answer));
        return *this;
    }
    // Titles are recorded even for dialogs without an answer. Such a dialog fails the test but is
    // not shown, so the run does not hang waiting for a user.
    int Exec(QDialog& dialog) override
    {
        Shown.push_back(dialog.windowTitle());
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return 2;
        }
        // The answer leaves the queue before it runs, so a dialog opened from inside it gets the
        // next answer instead of the same one again.
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer(dialog);
    }
    std::vector<QString> Shown;

private:
    std::deque<std::function<int(QDialog&)>> m_answers;
    IDialogSeam* m_previous;
};

// An editor answer that sets the record's ID and presses OK.
std::function<int(QDialog&)> EditorOk(const QString& name, bool venue)
{
    // The name is captured by value because the lambda runs later, when the caller's string may be
    // gone. The cast to a reference throws if some other dialog comes up.
    return [name, venue](QDialog& dialog) {
        auto& editor = dynamic_cast<TFormDetailEdit&>(dialog);
        (venue ? editor.EditVenueName : editor.EditVIN)->setText(name);
        editor.ButtonOkClick();
        return dialog.result();
    };
}

QStringList Column(const TListView& list, int column)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(column);
    return texts;
}

class DetailsFileManager : public kvrtest::DetailsFixture {
protected:
    DetailsFileManager() { DropAll(); }
    ~DetailsFileManager() override { DropAll(); }
    static void DropAll()
    {
        CVenueVect::DropInstance();
        CVehicleVect::DropInstance();
    }

    // SaveAll gives the record its file, so the venue is on disk before a manager opens. The
    // collection owns the returned pointer, which is valid until the record is removed or DropAll
    // runs.
    CVenue* AddVenue(const std::string& name, std::uint32_t length = 0)
    {
        auto* venue = new CVenue;
        WriteDetailsText(venue->Data->VenueName, name);
        venue->Data->VenueLength = length;
        CVenueVect::Instance().Add(venue);
        CVenueVect::Instance().SaveAll();
        return venue;
    }
    CVehicle* AddVehicle(const std::string& vin, std::uint32_t serial, const std::string& description = "")
    {
        auto* vehicle = new CVehicle;
        WriteDetailsText(vehicle->Data->VIN, vin);
        WriteDetailsText(vehicle->Data->Description, description);
        vehicle->Data->DashSerialNumber = serial;
        CVehicleVect::Instance().Add(vehicle);
        CVehicleVect::Instance().SaveAll();
        return vehicle;
    }
    // A shipped venue file in the details editor folder or its subfolder.
    void ShipVenue(const QString& subfolder, const std::string& name)
    {
        const QString folder = QDir(QString::fromStdString(Folder(DetailsEditorFilesDir))).filePath(subfolder);
        QDir().mkpath(folder);
        // A separate venue writes the file, so the process-wide collection does not learn of it,
        // and a test has to import it.
        CVenue venue;
        WriteDetailsText(venue.Data->VenueName, name);
        venue.SetFileName(QDir(folder).filePath(QString::fromStdString(name) + ".VN1").toStdString());
        ASSERT_TRUE(venue.Save());
    }
};

// On an empty vehicle collection show() opens the setup dialog and then the editor, so both
// answers are queued before the manager is built.
TEST_F(DetailsFileManager, EmptyVehicleManagerSetsUpAVehicleThatIsStoredOnlyAtOk)
{
    ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog& dialog) {
            auto& setup = dynamic_cast<TFormImportVehicles&>(dialog);
            EXPECT_TRUE(setup.Options[0]->isChecked());
            EXPECT_EQ(setup.Options[0]->text(), "Add a vehicle");
            dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("import_vehicles.png")));
            setup.ButtonOkClick();
            EXPECT_EQ(setup.Choice, 0);
            return setup.result();
        })
        .Then([](QDialog& dialog) {
            auto& editor = dynamic_cast<TFormDetailEdit&>(dialog);
            // The serial number handed to the manager's constructor arrives in the editor for the
            // new vehicle.
            EXPECT_EQ(editor.EditDashSerialNumber->text(), "31337");
            editor.EditVIN->setText(QStringLiteral("FIRST"));
            editor.ButtonOkClick();
            return dialog.result();
        });
    TFormDetailsFileManager manager(nullptr, nullptr, 31337);
    EXPECT_EQ(manager.windowTitle(), "Vehicle Manager");
    manager.show();
    // Both dialogs have already run by the time show() returns. The first has the same title as
    // the manager.
    EXPECT_EQ(dialogs.Shown, (std::vector<QString>{"Vehicle Manager", "Vehicle Editor"}));
    ASSERT_EQ(manager.ListView->topLevelItemCount(), 1);
    EXPECT_EQ(manager.ListView->topLevelItem(0)->text(0), "FIRST");
    EXPECT_EQ(manager.ListView->topLevelItem(0)->text(4), "31337");
    EXPECT_TRUE(CVehicleVect::Instance().Records.empty()) << "stored before OK";
    EXPECT_TRUE(QDir(QString::fromStdString(Folder(VehicleFilesDir))).isEmpty());
    manager.grab().save(kvrtest::ArtefactPath(QStringLiteral("vehicle_manager.png")));
    manager.ButtonOkClick();
    ASSERT_EQ(CVehicleVect::Instance().Records.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(CVehicleVect::Instance().Records[0]->GetFileName())));
}

TEST_F(DetailsFileManager, CancelDiscardsEveryChange)
{
    // The records, the file list and the stored path taken here are compared after the cancel to
    // prove that nothing changed.
    CVenue* kept = AddVenue("Kept");
    CVenue* edited = AddVenue("Edited");
    CVenueVect::Instance().SetCurrent(edited);
    const std::string current = ReadVendorString("Current Venue");
    ASSERT_FALSE(current.empty());
    const QStringList filesBefore = QDir(QString::fromStdString(Folder(VenueFilesDir))).entryList(QDir::Files);
    {
        ScriptedDialogs dialogs;
        dialogs.Then(EditorOk(QStringLiteral("Added"), true)).Then(EditorOk(QStringLiteral("Renamed"), true));
        TFormDetailsFileManager manager(nullptr, edited);
        manager.show();
        manager.New();
        manager.EditSelected(); // the added row is selected
        ListViewSelectIndex(manager.ListView, 0);
        manager.DeleteSelected();
        manager.reject();
    }
    ASSERT_EQ(CVenueVect::Instance().Records.size(), 2u);
    EXPECT_EQ(ReadDetailsText(kept->Data->VenueName), "Kept");
    EXPECT_EQ(ReadDetailsText(edited->Data->VenueName), "Edited");
    EXPECT_EQ(QDir(QString::fromStdString(Folder(VenueFilesDir))).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(ReadVendorString("Current Venue"), current);
    EXPECT_EQ(CVenueVect::Instance().GetCurrent(), edited);
}

TEST_F(DetailsFileManager, VenueSetupImportsTheChosenRegion)
{
    // Two regions are shipped so that an import ignoring the choice would bring in Sepang as well.
    ShipVenue(QStringLiteral("Europe and UK"), "Zandvoort");
    ShipVenue(QStringLiteral("Asia"), "Sepang");
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& setup = dynamic_cast<TFormImportVenues&>(dialog);
        EXPECT_EQ(setup.ComboBoxRegion->currentText(), "Australia");
        EXPECT_TRUE(setup.ComboBoxRegion->isEnabled());
        // The region matters only for the first option. The radio buttons exclude each other, so
        // checking a later one unchecks it and disables the box; checking the first again enables
        // it.
        for (std::size_t i = 1; i < setup.Options.size(); ++i) {
            setup.Options[i]->setChecked(true);
            EXPECT_FALSE(setup.ComboBoxRegion->isEnabled()) << i;
        }
        setup.Options[0]->setChecked(true);
        EXPECT_TRUE(setup.ComboBoxRegion->isEnabled());
        setup.ComboBoxRegion->setCurrentText(QStringLiteral("Europe and UK"));
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("import_venues.png")));
        setup.ButtonOkClick();
        EXPECT_EQ(setup.Region, "Europe and UK");
        return setup.result();
    });
    TFormDetailsFileManager manager(nullptr, nullptr);
    manager.show();
    EXPECT_EQ(Column(*manager.ListView, 0), QStringList{"Zandvoort"});
    EXPECT_EQ(ListViewSelectedIndex(manager.ListView), 0);
    EXPECT_TRUE(CVenueVect::Instance().Records.empty());
    manager.grab().save(kvrtest::ArtefactPath(QStringLiteral("venue_manager.png")));
}

// With no venue data installed for the region, the user is told so.
TEST_F(DetailsFileManager, VenueSetupWithoutDataSaysSo)
{
    // Data is shipped for Asia only, while the region box is left at its default, Australia, so
    // the import finds nothing.
    ShipVenue(QStringLiteral("Asia"), "Sepang");
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& setup = dynamic_cast<TFormImportVenues&>(dialog);
        setup.Options[0]->setChecked(true);
        setup.ButtonOkClick();
        return setup.result();
    });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    TFormDetailsFileManager manager(nullptr, nullptr);
    manager.show();
    EXPECT_EQ(manager.ListView->topLevelItemCount(), 0);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("No venue data is installed for Australia.")))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Venue Manager"));
    EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
}

TEST_F(DetailsFileManager, RemovalMovesTheSelectionAndTheButtonsFollow)
{
    AddVehicle("A", 1);
    AddVehicle("B", 2);
    AddVehicle("C", 3);
    TFormDetailsFileManager manager(nullptr, nullptr, 0);
    manager.show();
    ListViewSelectIndex(manager.ListView, 1);
    // B, at index 1, is removed; C moves up to index 1 and is selected.
    manager.DeleteSelected();
    EXPECT_EQ(Column(*manager.ListView, 0), (QStringList{"A", "C"}));
    EXPECT_EQ(ListViewSelectedIndex(manager.ListView), 1);
    // The Delete key removes too.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // C is now last, so removing it leaves no row at index 1. The selection becomes -1 instead of
    // falling back to A, and both buttons go off with it.
    QApplication::sendEvent(manager.ListView, &del);
    EXPECT_EQ(Column(*manager.ListView, 0), QStringList{"A"});
    EXPECT_EQ(ListViewSelectedIndex(manager.ListView), -1);
    EXPECT_FALSE(manager.ButtonEdit->isEnabled());
    EXPECT_FALSE(manager.ButtonDelete->isEnabled());
    // Without a selection Edit and Remove do nothing.
    manager.EditSelected();
    manager.DeleteSelected();
    EXPECT_EQ(manager.ListView->topLevelItemCount(), 1);
    // A right click on empty space shows nothing.
    manager.ListViewContextPopup(QPoint(5, manager.ListView->viewport()->height() - 2));
    EXPECT_FALSE(manager.PopupMenu1->isVisible());
    // The click on a row also selects it, so the menu has a record to act on: the selection was -1
    // before.
    manager.ListViewContextPopup(manager.ListView->visualItemRect(manager.ListView->topLevelItem(0)).center());
    EXPECT_TRUE(manager.PopupMenu1->isVisible());
    EXPECT_EQ(ListViewSelectedIndex(manager.ListView), 0);
    manager.PopupMenu1->hide();
    manager.reject();
}

TEST_F(DetailsFileManager, HeadersSortDescendingFirstAndByTheirKind)
{
    AddVehicle("b", 9, "");
    AddVehicle("C", 10, "Red");
    AddVehicle("a", 0, "Blue");
    {
        TFormDetailsFileManager manager(nullptr, nullptr, 0);
        manager.show();
        // Names sort without regard to case; by character code "C" would come before "a".
        EXPECT_EQ(Column(*manager.ListView, 0), (QStringList{"a", "b", "C"}));
        EXPECT_EQ(Column(*manager.ListView, 1), (QStringList{"Blue", "(Not Set)", "Red"}));
        EXPECT_EQ(Column(*manager.ListView, 5), (QStringList{"0", "0", "0"}));
        // Serial numbers sort as numbers: 10, 9, 0. As text, descending order would be 9, 10, 0.
        manager.ListViewColumnClick(4);
        EXPECT_EQ(Column(*manager.ListView, 4), (QStringList{"10", "9", "0"}));
        // A second click on the same header turns the order round, while the first click on
        // another header, as below, starts descending.
        manager.ListViewColumnClick(4);
        EXPECT_EQ(Column(*manager.ListView, 4), (QStringList{"0", "9", "10"}));
        manager.ListViewColumnClick(0);
        EXPECT_EQ(Column(*manager.ListView, 0), (QStringList{"C", "b", "a"}));
        manager.ListView->setColumnWidth(2, 211);
        // The list's sort and column widths are kept even though the manager is cancelled;
        // cancelling discards changes to the records, not to the view.
        manager.reject();
    }
    // The sort and the widths come back.
    TFormDetailsFileManager again(nullptr, nullptr, 0);
    again.show();
    EXPECT_EQ(Column(*again.ListView, 0), (QStringList{"C", "b", "a"}));
    EXPECT_EQ(again.ListView->columnWidth(2), 211);
    again.reject();

    // Venue lengths sort as text.
    AddVenue("One", 900);
    AddVenue("Two", 1000);
    AddVenue("None", 0);
    TFormDetailsFileManager venues(nullptr, nullptr);
    venues.show();
    venues.ListViewColumnClick(1);
    venues.ListViewColumnClick(1);
    const QStringList lengths = Column(*venues.ListView, 1);
    ASSERT_EQ(lengths.size(), 3);
    QStringList sorted = lengths;
    // The shown lengths are sorted here as text and compared, so the test does not depend on how a
    // length is written. In text order "1000" comes before "900".
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(lengths, sorted);
    EXPECT_TRUE(lengths.contains(QStringLiteral("(Not Set)")));
    venues.reject();
}

TEST_F(DetailsFileManager, ASavedSortColumnOutsideTheListSortsByTheFirst)
{
    AddVenue("b");
    AddVenue("a");
    CListViewFormState* state = CListViewFormStates::Instance().GetState(QStringLiteral("Venues"));
    // The venue list has no column 5, so the sort falls back to column 0. The stored direction is
    // kept: descending puts "b" before "a".
    state->SetSort(5, true);
    TFormDetailsFileManager manager(nullptr, nullptr);
    manager.show();
    EXPECT_EQ(Column(*manager.ListView, 0), (QStringList{"b", "a"}));
    manager.reject();
}

TEST_F(DetailsFileManager, OkCommitsTheSelectionAndTrashesRemovedFiles)
{
    CVenue* removed = AddVenue("Gone");
    CVenue* chosen = AddVenue("Chosen");
    // The path is copied now because the record is gone once OK commits its removal.
    const std::string removedFile = removed->GetFileName();
    TFormDetailsFileManager manager(nullptr, removed);
    manager.show();
    const int row = ListViewSelectedIndex(manager.ListView);
    ASSERT_GE(row, 0);
    EXPECT_EQ(manager.ListView->topLevelItem(row)->text(0), "Gone");
    manager.DeleteSelected();
    ASSERT_EQ(manager.ListView->topLevelItemCount(), 1);
    ListViewSelectIndex(manager.ListView, 0);
    EXPECT_EQ(manager.ListView->topLevelItem(0)->text(0), "Chosen");
    manager.ButtonOkClick();
    // GetSelectedVenue answers with the collection's own record, the pointer AddVenue returned,
    // not with the manager's copy of it.
    EXPECT_EQ(manager.GetSelectedVenue(), chosen);
    ASSERT_EQ(CVenueVect::Instance().Records.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(removedFile)));
}

TEST_F(DetailsFileManager, TheDetailsWindowTakesTheManagersVenue)
{
    AddVenue("First");
    CVenue* second = AddVenue("Second");
    ScriptedDialogs dialogs;
    // The answer takes the place of the dialog's event loop, so it shows the manager itself. It
    // picks the row by its text, as the order is not assumed.
    dialogs.Then([second](QDialog& dialog) {
        auto& manager = dynamic_cast<TFormDetailsFileManager&>(dialog);
        manager.show();
        for (int i = 0; i < manager.ListView->topLevelItemCount(); ++i) {
            if (manager.ListView->topLevelItem(i)->text(0) == "Second")
                ListViewSelectIndex(manager.ListView, i);
        }
        manager.ButtonOkClick();
        EXPECT_EQ(manager.GetSelectedVenue(), second);
        return manager.result();
    });
    TFormDetails details(nullptr, true, 2);
    // The click runs the whole scripted manager session before it returns; afterwards the venue
    // box shows what the manager had selected.
    details.ButtonManageVenuesClick();
    EXPECT_EQ(details.ComboBoxVenues->currentText(), "Second");
}

} // namespace
