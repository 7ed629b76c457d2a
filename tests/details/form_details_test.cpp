/*
 * Drives the details window directly, by setting its controls and calling its click and change
 * handlers, and then checks the controls, the records and the saved files. The window comes in two
 * modes: one shows a chosen set of parts for the current records, the other confirms the details
 * of a log with given records and a dash serial number. Dialogs opened on the way go through a
 * replaceable seam, so a test answers them with a function. Dropping a collection and asking again
 * makes it load from disk, which is how the tests tell stored data from data in memory.
 */
#include "details/windows/form_details.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "details/details_combos.h"
#include "details/event_details.h"
#include "details/gps_data_types.h"
#include "details/logged_data_filer.h"
#include "details/windows/detail_edit.h"
#include "details/windows/event_details_windows.h"
#include "tests/details/details_test_support.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Runs the dialogs the window opens through a function.
class DialogAnswer : public IDialogSeam {
public:
    // The answer is stored before the seam is switched, since members are initialised in their
    // order of declaration. Objects of this class must end in the reverse order of their making,
    // as each puts back the seam it found.
    explicit DialogAnswer(std::function<int(QDialog&)> answer)
        : m_answer(std::move(answer)), m_previous(SetDialogSeam(this))
    {
    }
    ~DialogAnswer() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        ++Count;
        // The dialog does not run its own loop here. The function acts on it as a user would, and
        // the number it returns is what the opening code gets as the dialog's result.
        return m_answer(dialog);
    }
    int Count = 0;

private:
    std::function<int(QDialog&)> m_answer;
    IDialogSeam* m_previous;
};

void Shoot(QWidget& window, const char* name)
{
    // The window is shown for the picture alone and hidden again, so it does not take the
    // activation from a window tested later.
    window.show();
    window.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name)));
    window.hide();
}

template <class T>
T* Find(QWidget& window, const char* name)
{
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class DetailsForm : public kvrtest::DetailsFixture {
protected:
    // The base class has set up this test's folders by now, so a collection made after the drop
    // reads from them and not from an earlier test's.
    DetailsForm() { DropAll(); }
    ~DetailsForm() override { DropAll(); }

    static void DropAll()
    {
        CEventVect::DropInstance();
        CVenueVect::DropInstance();
        CVehicleVect::DropInstance();
    }

    CVenue* AddVenue(const std::string& name, const std::string& folder)
    {
        auto* venue = new CVenue;
        WriteDetailsText(venue->Data->VenueName, name);
        WriteDetailsText(venue->Data->LoggingDirectory, folder);
        CVenueVect::Instance().Add(venue);
        // Saving puts the new record on disk, so it is still found after the collection is
        // dropped. The collection owns the record, and the returned pointer ends with it.
        CVenueVect::Instance().SaveAll();
        return venue;
    }
    CVehicle* AddVehicle(const std::string& vin, std::uint32_t serial)
    {
        auto* vehicle = new CVehicle;
        WriteDetailsText(vehicle->Data->VIN, vin);
        vehicle->Data->DashSerialNumber = serial;
        CVehicleVect::Instance().Add(vehicle);
        // Unlike AddEvent, this does not make the new record the current one; a test that needs
        // that calls SetCurrent itself.
        CVehicleVect::Instance().SaveAll();
        return vehicle;
    }
    CEvent* AddEvent(const std::string& name)
    {
        auto* event = new CEvent;
        WriteDetailsText(event->Data->EventName, name);
        CEventVect::Instance().Add(event);
        CEventVect::Instance().SaveAll();
        CEventVect::Instance().SetCurrent(event);
        return event;
    }
};

TEST_F(DetailsForm, LayoutsFollowTheShownPartsAndTheWording)
{
    CVehicle* vehicle = AddVehicle("CAR-1", 1234);

    // The number is a set of parts: 7 shows all three, 6 venue and vehicle, 2 the venue alone,
    // which leaves 1 for the event and 4 for the vehicle.
    TFormDetails editor(nullptr, false, 7);
    EXPECT_EQ(editor.windowTitle(), "Details Editor");
    EXPECT_TRUE(editor.LabelConfirm->isHidden());
    EXPECT_EQ(editor.height(), 413);
    // Outside log mode the vehicle group is 51 high and hides the vehicle's fields and its edit
    // button; in log mode it is 135.
    EXPECT_EQ(editor.GroupBoxVehicle->height(), 51);
    EXPECT_TRUE(editor.ButtonEditVehicle->isHidden());
    EXPECT_TRUE(editor.LabelVehicleID->isHidden());
    Shoot(editor, "details_form_editor.png");

    TFormDetails venueAndVehicle(nullptr, true, 6);
    EXPECT_EQ(venueAndVehicle.windowTitle(), "Confirm Details");
    EXPECT_TRUE(venueAndVehicle.GroupBoxEvent->isHidden());
    // With the event group hidden, the venue group moves up into its place at 29, and the vehicle
    // group follows 8 below the venue's 108.
    EXPECT_EQ(venueAndVehicle.GroupBoxVenue->y(), 29);
    EXPECT_EQ(venueAndVehicle.GroupBoxVehicle->y(), 29 + 108 + 8);
    // The height follows from the parts: 29 above, 108 for the venue, 8 between, 51 for the
    // vehicle and 39 below make 235.
    EXPECT_EQ(venueAndVehicle.height(), 235);
    Shoot(venueAndVehicle, "details_form_confirm_6.png");

    TFormDetails venueOnly(nullptr, true, 2);
    EXPECT_TRUE(venueOnly.GroupBoxEvent->isHidden());
    EXPECT_TRUE(venueOnly.GroupBoxVehicle->isHidden());
    EXPECT_FALSE(venueOnly.GroupBoxVenue->isHidden());
    EXPECT_EQ(venueOnly.GroupBoxVenue->y(), 29);
    // The same sum without the vehicle group and the gap before it: 176.
    EXPECT_EQ(venueOnly.height(), 29 + 108 + 39);
    Shoot(venueOnly, "details_form_confirm_2.png");

    // This constructor gives log mode: event, venue, vehicle, dash serial number and a file name,
    // where an empty name lets the window propose one.
    TFormDetails log(nullptr, nullptr, nullptr, vehicle, 1234, "");
    EXPECT_EQ(log.LabelConfirm->text(), "Please confirm the following details are correct for the logged data");
    EXPECT_EQ(log.GroupBoxVehicle->height(), 135);
    EXPECT_EQ(log.height(), 517);
    EXPECT_EQ(log.GroupBoxVehicle->title(), "Vehicle");
    EXPECT_EQ(log.GroupBoxEvent->title(), "Event");
    EXPECT_FALSE(log.LabelVehicleID->isHidden());
    EXPECT_FALSE(log.ComboBoxDriver->isHidden());
    EXPECT_TRUE(log.LabelWarning->isHidden());
    EXPECT_EQ(log.ButtonEditVehicle->text(), "Edit...");
    EXPECT_EQ(log.ButtonEditVehicle->x(), 295);
    // The manage button is placed from the edit button's actual width and not at a fixed position,
    // with 5 between them.
    EXPECT_EQ(log.ButtonManageVehicles->x(), 295 + log.ButtonEditVehicle->width() + 5);
    EXPECT_TRUE(log.ButtonCancel->isHidden());
    // Log mode offers no cancel, and OK takes over the hidden button's place.
    EXPECT_EQ(log.ButtonOk->geometry(), log.ButtonCancel->geometry());
    EXPECT_EQ(log.LabelVehicleID->text(), "CAR-1");
    EXPECT_EQ(log.LabelDashSerial->text(), "1234");
    EXPECT_EQ(log.LabelVehicleDescription->text(), "(Not Set)");
    Shoot(log, "details_form_log.png");
}

TEST_F(DetailsForm, CreateMakesTheMissingVehicleAndGrowsTheGroup)
{
    // 4000000000 is above 2147483647, the largest signed 32-bit number, so a signed conversion
    // anywhere on the way would show a negative serial.
    TFormDetails log(nullptr, nullptr, nullptr, nullptr, 4000000000u, "");
    EXPECT_EQ(log.GroupBoxVehicle->height(), 80);
    // The group shrinks from 135 to 80 without a vehicle, and the window loses the same 55, down
    // to 462.
    EXPECT_EQ(log.height(), 517 - 55);
    EXPECT_FALSE(log.LabelWarning->isHidden());
    EXPECT_EQ(log.LabelWarning->text(), "A vehicle with a dash serial number of 4000000000 could not be found.");
    EXPECT_EQ(log.ButtonEditVehicle->text(), "Create...");
    EXPECT_TRUE(log.LabelVehicleID->isHidden());
    Shoot(log, "details_form_log_no_vehicle.png");

    // Cancel in the editor makes nothing.
    {
        // 2 is not QDialog::Accepted, which is 1, so the window has to take it as a cancel. The
        // enclosing block restores the earlier seam before the next answer is installed.
        DialogAnswer cancel([](QDialog&) { return 2; });
        log.ButtonEditVehicleClick();
        EXPECT_EQ(cancel.Count, 1);
    }
    EXPECT_TRUE(CVehicleVect::Instance().Records.empty());

    // The cast to a reference throws if the window opens another kind of dialog. The serial must
    // already be filled in, and only the VIN is typed before the editor's own OK handler runs.
    DialogAnswer ok([](QDialog& dialog) {
        auto& editor = dynamic_cast<TFormDetailEdit&>(dialog);
        EXPECT_EQ(editor.EditDashSerialNumber->text(), "4000000000");
        editor.EditVIN->setText(QStringLiteral("NEW-1"));
        editor.ButtonOkClick();
        return dialog.result();
    });
    log.ButtonEditVehicleClick();
    // One accepted edit adds one vehicle, and the checks below want it saved to a file at once,
    // before the details window itself is closed.
    ASSERT_EQ(CVehicleVect::Instance().Records.size(), 1u);
    CVehicle* created = CVehicleVect::Instance().Records[0].get();
    EXPECT_EQ(created->Data->DashSerialNumber, 4000000000u);
    EXPECT_FALSE(created->HasNoFileName());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(created->GetFileName())));
    // The window that was already open grows back from 80 to 135 and from 462 to 517, just as if
    // it had been opened with a vehicle.
    EXPECT_EQ(log.GroupBoxVehicle->height(), 135);
    EXPECT_EQ(log.height(), 517);
    EXPECT_EQ(log.LabelVehicleID->text(), "NEW-1");
    EXPECT_EQ(log.ButtonEditVehicle->text(), "Edit...");
}

TEST_F(DetailsForm, LogFileNameFollowsTheVenueUnlessOneWasGiven)
{
    const std::string first = Folder(LoggedDataFilesDir) + "/first";
    const std::string second = Folder(LoggedDataFilesDir) + "/second";
    CVenue* a = AddVenue("Alpha", first);
    CVenue* b = AddVenue("Beta", second);

    TFormDetails proposed(nullptr, nullptr, a, nullptr, 77, "");
    CEvent* event = nullptr;
    CVenue* venue = nullptr;
    CVehicle* vehicle = nullptr;
    std::string name;
    proposed.GetDetails(event, venue, vehicle, name);
    // The venue's folder is stored without a closing slash, and the slash is added before the file
    // name is made from it.
    EXPECT_EQ(name, MakeLoggedDataFileName(77, first + "/"));
    EXPECT_EQ(proposed.LogFileOutputTitle->text(), "Log Filename :");
    // The tooltip holds the full path, so the tests read it there.
    EXPECT_EQ(proposed.LabelVenueOutput->toolTip().toStdString(), name);
    ASSERT_TRUE(SelectComboVenue(*proposed.ComboBoxVenues, b));
    // The test calls the change handler itself after selecting; the name is expected to follow the
    // venue once that has run.
    proposed.ComboBoxVenuesChange();
    proposed.GetDetails(event, venue, vehicle, name);
    EXPECT_EQ(venue, b);
    EXPECT_EQ(name, MakeLoggedDataFileName(77, second + "/"));

    // A partial log is shown under the name its file is kept under, as the
    // venue moves it; the name handed back is the one the file is asked for.
    TFormDetails partial(nullptr, nullptr, a, nullptr, 77, "", true);
    ASSERT_TRUE(SelectComboVenue(*partial.ComboBoxVenues, b));
    partial.ComboBoxVenuesChange();
    partial.GetDetails(event, venue, vehicle, name);
    EXPECT_EQ(name, MakeLoggedDataFileName(77, second + "/"));
    ASSERT_TRUE(name.ends_with(".ld"));
    // Taking the 3 characters of ".ld" off the end and adding "-partial.ld" turns a name such as
    // x.ld into x-partial.ld.
    EXPECT_EQ(partial.LabelVenueOutput->toolTip().toStdString(), name.substr(0, name.size() - 3) + "-partial.ld");

    TFormDetails given(nullptr, nullptr, a, nullptr, 77, "/data/kept.ld");
    SelectComboVenue(*given.ComboBoxVenues, b);
    given.ComboBoxVenuesChange();
    given.GetDetails(event, venue, vehicle, name);
    // A name given at construction wins over the venue: choosing Beta leaves it untouched.
    EXPECT_EQ(name, "/data/kept.ld");

    // Outside log mode the venue's folder is shown, without its delimiter.
    CVenueVect::Instance().SetCurrent(a);
    // This constructor gets no venue, so the window shows the collection's current one, which was
    // set just before.
    TFormDetails editor(nullptr, false, 2);
    EXPECT_EQ(editor.LogFileOutputTitle->text(), "Logging Directory :");
    EXPECT_EQ(editor.LabelVenueOutput->toolTip().toStdString(), first);
}

TEST_F(DetailsForm, OkWithoutAnEventCreatesSavesAndMakesItCurrent)
{
    ASSERT_EQ(GetCurrentEvent(), nullptr);
    TFormDetails window(nullptr, true, 7);
    window.EditEventName->setText(QStringLiteral("  Spring Cup  "));
    // 70 characters go in and 63 come back below, since the 64-byte field keeps its last byte for
    // the NUL.
    window.EditSession->setText(QString(70, QLatin1Char('s')));
    window.EditShortComment->setText(QStringLiteral(" dry "));
    // The long comment keeps its outer blanks, while the single-line fields beside it are stored
    // trimmed.
    window.MemoEventComments->setPlainText(QStringLiteral("  wet later  "));
    window.ButtonOkClick();
    EXPECT_EQ(window.result(), QDialog::Accepted);

    CEvent* event = nullptr;
    CVenue* venue = nullptr;
    CVehicle* vehicle = nullptr;
    std::string name;
    window.GetDetails(event, venue, vehicle, name);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetCurrentEvent(), event);
    EXPECT_FALSE(event->HasNoFileName());

    // What was stored is what a fresh load reads.
    const std::string file = event->GetFileName();
    // This destroys the record that event points to, which is why its file name was copied first.
    CEventVect::DropInstance();
    // Asking for the current event loads the collection again, so the choice of current event has
    // to outlast the collection as well.
    CEvent* loaded = GetCurrentEvent();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFileName(), file);
    EXPECT_EQ(ReadDetailsText(loaded->Data->EventName), "Spring Cup");
    EXPECT_EQ(ReadDetailsText(loaded->Data->Session), std::string(63, 's'));
    EXPECT_EQ(ReadDetailsText(loaded->Data->ShortComment), "dry");
    EXPECT_EQ(ReadDetailsText(loaded->Data->LongComment), "  wet later  ");
}

TEST_F(DetailsForm, ClearAllThenCancelKeepsTheStoredEvent)
{
    CEvent* event = AddEvent("Kept");
    TFormDetails window(nullptr, true, 7);
    EXPECT_EQ(window.EditEventName->text(), "Kept");
    // Clearing empties the edit controls and leaves the record alone; the record changes when OK
    // is pressed.
    window.ButtonClearEventClick();
    EXPECT_TRUE(window.EditEventName->text().isEmpty());
    window.reject();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(ReadDetailsText(event->Data->EventName), "Kept");
    // The record in memory was checked above. Loading it again shows that the cancelled window did
    // not change the file either.
    CEventVect::DropInstance();
    ASSERT_NE(GetCurrentEvent(), nullptr);
    EXPECT_EQ(ReadDetailsText(GetCurrentEvent()->Data->EventName), "Kept");
}

TEST_F(DetailsForm, VenueListAndCoordinates)
{
    {
        // With no venue to choose from, the list and its edit button are disabled. The block
        // closes this window before venues are added.
        TFormDetails none(nullptr, true, 6);
        EXPECT_FALSE(none.ComboBoxVenues->isEnabled());
        EXPECT_FALSE(none.ButtonEditVenue->isEnabled());
        EXPECT_EQ(none.LabelVenueSummary->text(), "(Not Set)");
    }
    CVenue* venue = AddVenue("Zolder", "");
    // Assen is added second but listed first, so the current venue, Zolder, has to be selected by
    // its record and not by its place in the collection.
    AddVenue("Assen", "");
    venue->Data->GpsPoints[0].Latitude = 50990000;
    venue->Data->GpsPoints[0].Longitude = 5250000;
    // For each notation the expected text is built with the shared formatting functions, so this
    // tests which values are used and their order, latitude first, rather than the format itself.
    for (std::int16_t notation : {std::int16_t(0), std::int16_t(1), std::int16_t(2)}) {
        SCOPED_TRACE(notation);
        venue->Data->GpsNotation = notation;
        CVenueVect::Instance().SetCurrent(venue);
        // A new window is made in each round, so that it is built from the notation just set.
        TFormDetails window(nullptr, true, 2);
        EXPECT_TRUE(window.ComboBoxVenues->isEnabled());
        EXPECT_EQ(window.ComboBoxVenues->itemText(0), "Assen");
        EXPECT_EQ(window.ComboBoxVenues->currentText(), "Zolder");
        EXPECT_EQ(window.LabelVenueSummary->text().toStdString(),
                  LatitudeText(notation, 50990000) + " " + LongitudeText(notation, 5250000));
    }
    // A point with one value 0 is no point.
    venue->Data->GpsPoints[0].Longitude = 0;
    TFormDetails window(nullptr, true, 2);
    EXPECT_EQ(window.LabelVenueSummary->text(), "(Not Set)");
    // Without its own folder the logged-data folder is shown.
    EXPECT_EQ(window.LabelVenueOutput->toolTip().toStdString(), Folder(LoggedDataFilesDir));
}

TEST_F(DetailsForm, OkStoresTheDriverOnTopAndLeavesTheCurrentVehicle)
{
    CVehicle* current = AddVehicle("CUR", 1);
    CVehicle* logged = AddVehicle("LOG", 99);
    WriteDetailsText(logged->Data->RecentDrivers[0], "Ann");
    WriteDetailsText(logged->Data->RecentDrivers[1], "Bob");
    WriteDetailsText(logged->Data->Driver, "Ann");
    CVehicleVect::Instance().SetCurrent(current);

    TFormDetails window(nullptr, nullptr, nullptr, logged, 99, "");
    EXPECT_EQ(window.ComboBoxDriver->currentText(), "Ann");
    // Bob is already second in the list of recent drivers. Choosing him must move him to the top,
    // from Ann, Bob to Bob, Ann, and not enter him twice.
    window.ComboBoxDriver->setEditText(QStringLiteral("Bob"));
    window.ButtonOkClick();
    EXPECT_EQ(ReadDetailsText(logged->Data->Driver), "Bob");
    EXPECT_EQ(ReadDetailsText(logged->Data->RecentDrivers[0]), "Bob");
    EXPECT_EQ(ReadDetailsText(logged->Data->RecentDrivers[1]), "Ann");
    // Confirming a log writes to the logged vehicle but does not make it the current one.
    EXPECT_EQ(GetCurrentVehicle(), current);
    // The pointers current and logged end here, so both vehicles are looked up afresh, one as the
    // current vehicle and the other by its serial.
    CVehicleVect::DropInstance();
    EXPECT_EQ(ReadDetailsText(GetCurrentVehicle()->Data->VIN), "CUR");
    CVehicle* reloaded = CVehicleVect::Instance().FindByDashSerial(99);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(ReadDetailsText(reloaded->Data->Driver), "Bob");
}

TEST_F(DetailsForm, InstalledWindowsServeTheEventDetails)
{
    // The implementation in place is remembered, so that the last line can put it back for the
    // tests that follow.
    IEventDetails* standInDetails = &GetEventDetails();
    InstallEventDetailsWindows();

    // The confirmation the callers use: their texts, and OK or not.
    AddEvent("Cup");
    // The two answers are OK, which is 1, and 2, which stands for any result that is not OK.
    for (const int answer : {int(QDialog::Accepted), 2}) {
        SCOPED_TRACE(answer);
        // The function checks the caller's three texts on the window, then ends it through its own
        // handlers, so the result is one that the window set.
        DialogAnswer run([answer](QDialog& dialog) {
            auto& form = dynamic_cast<TFormDetails&>(dialog);
            EXPECT_EQ(form.windowTitle(), "Get Logged Data");
            EXPECT_EQ(form.LabelConfirm->text(), "Please confirm the following details for the pending unload");
            EXPECT_EQ(form.ButtonOk->text(), "Unload Now");
            if (answer == QDialog::Accepted)
                form.ButtonOkClick();
            else
                form.reject();
            return form.result();
        });
        IEventDetails::ConfirmTexts texts{QStringLiteral("Get Logged Data"),
                                          QStringLiteral("Please confirm the following details for the pending unload"),
                                          QStringLiteral("Unload Now")};
        // The dialog's number becomes a plain yes or no: true for Accepted alone.
        EXPECT_EQ(GetEventDetails().ConfirmDetails(nullptr, 7, texts), answer == QDialog::Accepted);
        EXPECT_EQ(run.Count, 1);
    }

    // The log confirmation hands back what was chosen.
    CVehicle* vehicle = AddVehicle("V", 5);
    {
        DialogAnswer run([](QDialog& dialog) {
            auto& form = dynamic_cast<TFormDetails&>(dialog);
            EXPECT_EQ(form.windowTitle(), "Get Logged Data");
            EXPECT_EQ(form.LabelVehicleID->text(), "V");
            form.ButtonOkClick();
            return form.result();
        });
        IEventDetails::LogDetails chosen;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(vehicle->Data.get());
        // The structure carries data both ways. The vehicle goes in as a copy of its bytes, so the
        // window has to find the stored record by content and not by address.
        chosen.Vehicle = std::vector<std::uint8_t>(bytes, bytes + kDetailsBlockBytes);
        EXPECT_TRUE(GetEventDetails().ConfirmLogDetails(nullptr, QStringLiteral("Get Logged Data"), 5, chosen));
        // The window showed the stored vehicle of that block; OK made an event.
        ASSERT_TRUE(chosen.Vehicle.has_value());
        EXPECT_EQ(ReadDetailsText(reinterpret_cast<const VEHICLE_DETAILS*>(chosen.Vehicle->data())->VIN), "V");
        ASSERT_TRUE(chosen.Event.has_value());
        // No venue exists in this test, so its part comes back without a value, and the file name
        // below is made with an empty folder.
        EXPECT_FALSE(chosen.Venue.has_value());
        EXPECT_EQ(chosen.LogFileName, MakeLoggedDataFileName(5, ""));
    }

    SetEventDetails(standInDetails);
}

// Confirm Details asked while a window in front of its owner keeps the
// activation (a send's progress window) comes at once, over that window:
// the owner never gets the activation back meanwhile, so nothing is waited
// for. Asked just as the window in front went, it comes once the owner is
// active again.
TEST_F(DetailsForm, ConfirmDetailsWaitsForItsOwnerOnlyWhileNoWindowOfTheProgramIsActive)
{
    IEventDetails* standInDetails = &GetEventDetails();
    InstallEventDetailsWindows();
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.resize(300, 200);
    owner.show();
    for (const bool frontStaysUp : {true, false}) {
        SCOPED_TRACE(frontStaysUp ? "the window in front stays up" : "the window in front went");
        QDialog front(&owner);
        front.setWindowTitle(QStringLiteral("Sending"));
        front.show();
        front.activateWindow();
        // The window system grants the activation some time after the request, so the test waits
        // for it before going on.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &front; }));
        // Hiding the window in front only starts the activation on its way back to the owner,
        // which is the state that the second round needs.
        if (!frontStaysUp)
            front.hide();
        // Runs at the event loop's next turn: before the box only when the
        // box waited on the loop.
        bool turned = false;
        QTimer::singleShot(0, &owner, [&] { turned = true; });
        bool waited = false;
        QWidget* activeAtTheBox = nullptr;
        // Both facts are recorded at the moment the box opens, because after the call returns the
        // activation may have moved on. Rejecting then lets the call return false.
        DialogAnswer run([&](QDialog& dialog) {
            waited = turned;
            activeAtTheBox = QApplication::activeWindow();
            dialog.reject();
            return dialog.result();
        });
        EXPECT_FALSE(GetEventDetails().ConfirmDetails(&owner, kDetailsVenue | kDetailsVehicle, {}));
        EXPECT_EQ(run.Count, 1);
        if (frontStaysUp) {
            // With the window in front still active, the box must open before the event loop turns
            // at all, so the timer cannot have fired yet.
            EXPECT_FALSE(waited) << "the box waited for an activation that another window of the program kept";
            EXPECT_EQ(activeAtTheBox, &front);
        } else {
            EXPECT_EQ(activeAtTheBox, &owner) << "the box came before its owner was active again";
        }
        // The timer's function refers to turned, a variable of this round, so it has to fire
        // before the round ends.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return turned; }));
    }
    SetEventDetails(standInDetails);
}

} // namespace
