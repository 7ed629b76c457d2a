/*
 * Checks the process-wide vehicle, venue and event collections against files on disk, along with
 * the lookups, recent-driver list and combo box helpers that go with them. A collection reads its
 * folder when Instance() first creates it, so tests write their files before that call and use
 * DropInstance() to act out a new start of the program. Changes are made either on the shared
 * collection or on a copy, which reaches files and registry through CommitCopy. Dialogs and
 * prompts are answered by scripted helpers that must be in place before the call that opens them.
 */
#include "details/details_collection.h"

#include "details/details_combos.h"
#include "foundation/registry_keys.h"
#include "tests/details/details_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Takes what follows the last slash. With no slash the search returns npos, and npos + 1 wraps to
// 0, so the whole name comes back.
std::string Name(const CDetailsFile& record)
{
    const std::string& path = record.GetFileName();
    return path.substr(path.find_last_of('/') + 1);
}

// An ASSERT here leaves only this helper: the failure is recorded, but the calling test runs on.
// The file is closed, and so flushed, when QFile goes out of scope.
void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A saved venue of this name in the folder.
void SaveVenue(const std::string& path, const char* name, std::int32_t longitude = 0, std::int32_t latitude = 0)
{
    CVenue venue;
    WriteDetailsText(venue.Data->VenueName, name);
    venue.Data->GpsPoints[0] = {longitude, latitude};
    venue.SetFileName(path);
    ASSERT_TRUE(venue.Save());
}

// Reads the registry directly instead of asking a collection. A missing value gives "<absent>",
// which keeps it apart from one that is stored but empty.
std::string StoredCurrent(const char* kind)
{
    TRegistry reg;
    OpenVendorUserKey(reg);
    const QString name = QStringLiteral("Current ") + kind;
    return reg.ValueExists(name) ? reg.ReadString(name).toStdString() : std::string("<absent>");
}

// Process-wide collections read afresh in every test.
class DetailsCollection : public kvrtest::DetailsFixture {
protected:
    // Dropping before the test hides records left by earlier tests in the process. The drop
    // afterwards happens before the base fixture is torn down, because a derived destructor runs
    // first.
    DetailsCollection() { DropAll(); }
    ~DetailsCollection() override { DropAll(); }
    static void DropAll()
    {
        CVehicleVect::DropInstance();
        CVenueVect::DropInstance();
        CEventVect::DropInstance();
    }
};

// Answers the details dialogs through a function for the time of one test.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<int(QDialog&)> answer) : m_previous(SetDetailsDialogRunner(&Run))
    {
        Current() = std::move(answer);
    }
    // The runner goes back first, so Run is not left installed with an empty function. Clearing
    // the function also drops lambdas that hold references to the test's locals.
    ~DialogAnswer()
    {
        SetDetailsDialogRunner(m_previous);
        Current() = nullptr;
    }

private:
    // Run is static and has no object to work on, so the answer lives in a static shared by all
    // instances. Instances must therefore not overlap: the end of an inner one would empty the
    // function an outer one still needs.
    static std::function<int(QDialog&)>& Current()
    {
        static std::function<int(QDialog&)> answer;
        return answer;
    }
    static int Run(QDialog& dialog) { return Current()(dialog); }
    DetailsDialogRunner m_previous;
};

// Picks the files in the import dialog and accepts it.
int PickFiles(QDialog& dialog, const QString& folder, const QStringList& names)
{
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    EXPECT_NE(files, nullptr);
    if (files == nullptr)
        return QDialog::Rejected;
    files->setDirectory(folder);
    QString typed;
    for (const QString& name : names)
        typed += QStringLiteral("\"") + name + QStringLiteral("\" ");
    // Several names are typed in quotes, as in "A.VN1" "B.VN1", and a single name goes in bare.
    // The edit is found by the object name it has in Qt's own dialog, so this does not work with a
    // native one.
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names.size() == 1 ? names.front() : typed);
    return QDialog::Accepted;
}

} // namespace

TEST_F(DetailsCollection, LoadingAFolderTakesOnlyWholeFilesOfTheKind)
{
    SaveVenue(PathIn(VenueFilesDir, "Good.VN1"), "Good");
    // Three entries that must be passed over: a venue file of the wrong size, a full-size file
    // with the vehicle extension, and a folder whose name looks like a venue file.
    WriteBytes(PathIn(VenueFilesDir, "Short.VN1"), QByteArray(100, 'x'));
    WriteBytes(PathIn(VenueFilesDir, "Other.VH1"), QByteArray(kDetailsBlockBytes, '\0'));
    QDir().mkpath(QString::fromStdString(PathIn(VenueFilesDir, "Folder.VN1")));

    CVenueVect& venues = CVenueVect::Instance();
    ASSERT_EQ(venues.Records.size(), 1u);
    EXPECT_EQ(venues.Records[0]->GetDisplayName(), "Good");
    EXPECT_EQ(venues.Folder, Folder(VenueFilesDir) + "/");
    EXPECT_EQ(GetCurrentVenue(), nullptr);
    EXPECT_TRUE(CVehicleVect::Instance().Records.empty());
}

TEST_F(DetailsCollection, FilesAreNamedAfterTheRecordsAndNumberedPastTakenNames)
{
    CVenueVect& venues = CVenueVect::Instance();
    // Add takes ownership of the bare pointer, so the test deletes nothing.
    for (int i = 0; i < 3; ++i)
        venues.Add(new CVenue);
    auto* marked = new CVenue;
    // The colon and the slash are dropped from the file name, giving "Brands IndyGP", and the
    // space stays. A slash left in would be read as a folder separator.
    WriteDetailsText(marked->Data->VenueName, "Brands: Indy/GP");
    venues.Add(marked);
    venues.SaveAll();
    ASSERT_EQ(venues.Records.size(), 4u);
    EXPECT_EQ(Name(*venues.Records[0]), "Untitled.VN1");
    EXPECT_EQ(Name(*venues.Records[1]), "Untitled1.VN1");
    EXPECT_EQ(Name(*venues.Records[2]), "Untitled2.VN1");
    EXPECT_EQ(Name(*venues.Records[3]), "Brands IndyGP.VN1");
    EXPECT_EQ(venues.Records[3]->GetFileName(), PathIn(VenueFilesDir, "Brands IndyGP.VN1"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(venues.Records[2]->GetFileName())));

    // A name in other letter case is taken too.
    auto* shouting = new CVenue;
    WriteDetailsText(shouting->Data->VenueName, "UNTITLED");
    venues.Add(shouting);
    // Untitled, Untitled1 and Untitled2 are taken when case is ignored, so the first free number
    // is 3. The new name keeps the record's own capitals.
    venues.MakeUniqueFileName(shouting);
    EXPECT_EQ(Name(*shouting), "UNTITLED3.VN1");

    CVehicleVect& vehicles = CVehicleVect::Instance();
    auto* vehicle = new CVehicle;
    vehicles.Add(vehicle);
    vehicles.MakeUniqueFileName(vehicle);
    EXPECT_EQ(Name(*vehicle), "Vehicle.VH1");

    CEventVect& events = CEventVect::Instance();
    events.Add(new CEvent);
    events.Add(new CEvent);
    events.SaveAll();
    EXPECT_EQ(Name(*events.Records[0]), "Event.EV1");
    EXPECT_EQ(Name(*events.Records[1]), "Event1.EV1");
}

TEST_F(DetailsCollection, ImportsAddNewDataOnceWithoutTheImportedName)
{
    const std::string shipped = PathIn(DetailsEditorFilesDir, "Shipped.VN1");
    SaveVenue(shipped, "Shipped");
    // Same contents under a different file name, to show that duplicates are recognised by their
    // data and not by their path.
    SaveVenue(PathIn(DetailsEditorFilesDir, "Same data.VN1"), "Shipped");
    WriteBytes(PathIn(DetailsEditorFilesDir, "Broken.VN1"), QByteArray(4095, '\0'));

    CVenueVect& venues = CVenueVect::Instance();
    EXPECT_TRUE(venues.ImportFile(shipped));
    EXPECT_TRUE(venues.Records.back()->HasNoFileName()) << "never saved over the imported file";
    EXPECT_FALSE(venues.ImportFile(shipped));
    EXPECT_FALSE(venues.ImportFile(PathIn(DetailsEditorFilesDir, "Same data.VN1")));
    EXPECT_FALSE(venues.ImportFile(PathIn(DetailsEditorFilesDir, "Broken.VN1")));
    EXPECT_EQ(venues.Records.size(), 1u);
    EXPECT_EQ(venues.Current, nullptr);

    // A folder import takes the rest of the shipped folder.
    SaveVenue(PathIn(DetailsEditorFilesDir, "Another.VN1"), "Another");
    // The folder now holds four files, but only Another.VN1 adds something: two match the record
    // already imported and Broken.VN1 does not load. One new record is enough for true.
    EXPECT_TRUE(venues.ImportFolder(""));
    EXPECT_EQ(venues.Records.size(), 2u);
    EXPECT_FALSE(venues.ImportFolder("")) << "nothing new the second time";
}

TEST_F(DetailsCollection, TheImportDialogPicksFilesButNotFromTheKindsOwnFolder)
{
    SaveVenue(PathIn(DetailsEditorFilesDir, "A.VN1"), "A");
    SaveVenue(PathIn(DetailsEditorFilesDir, "B.VN1"), "B");
    SaveVenue(PathIn(VenueFilesDir, "Own.VN1"), "Own");
    CVenueVect& venues = CVenueVect::Instance();
    ASSERT_EQ(venues.Records.size(), 1u);

    {
        // The block ends the first DialogAnswer before the second is created. The file picked lies
        // in the venues' own folder, so ImportFiles shows a message, returns false and adds
        // nothing.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        DialogAnswer answer([&](QDialog& dialog) {
            return PickFiles(dialog, QString::fromStdString(Folder(VenueFilesDir)), {"Own.VN1"});
        });
        EXPECT_FALSE(venues.ImportFiles(nullptr));
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Venue files cannot be imported from this location."));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Import Venue File"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    }
    EXPECT_EQ(venues.Records.size(), 1u);

    DialogAnswer answer([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Import Venue File"));
        EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("Venue Files (*.VN1)")});
        EXPECT_EQ(files->directory().absolutePath(), QString::fromStdString(Folder(DetailsEditorFilesDir)));
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
        return PickFiles(dialog, QString::fromStdString(Folder(DetailsEditorFilesDir)), {"A.VN1", "B.VN1"});
    });
    EXPECT_TRUE(venues.ImportFiles(nullptr));
    ASSERT_EQ(venues.Records.size(), 3u);
    EXPECT_EQ(venues.Records[1]->GetDisplayName(), "A");
    EXPECT_EQ(venues.Records[2]->GetDisplayName(), "B");
}

TEST_F(DetailsCollection, TheCurrentRecordIsRememberedByItsFile)
{
    SaveVenue(PathIn(VenueFilesDir, "Kept.VN1"), "Kept");
    CVenueVect& venues = CVenueVect::Instance();
    ASSERT_EQ(venues.Records.size(), 1u);
    venues.SetCurrent(venues.Records[0].get());
    EXPECT_EQ(StoredCurrent("Venue"), PathIn(VenueFilesDir, "Kept.VN1"));
    venues.SetCurrent(nullptr);
    EXPECT_EQ(venues.Current, nullptr);
    EXPECT_EQ(StoredCurrent("Venue"), PathIn(VenueFilesDir, "Kept.VN1")) << "null writes nothing";

    // The next start finds it, also under another letter case.
    CVenueVect::DropInstance();
    // The reference taken at the top belongs to the dropped collection, so the test now goes
    // through GetCurrentVenue(), which reads the folder again and matches the stored path to a
    // loaded record.
    ASSERT_NE(GetCurrentVenue(), nullptr);
    EXPECT_EQ(GetCurrentVenue()->GetDisplayName(), "Kept");
    WriteVendorString("Current Venue", PathIn(VenueFilesDir, "KEPT.vn1"));
    CVenueVect::DropInstance();
    ASSERT_NE(GetCurrentVenue(), nullptr);

    // A working copy never writes the value.
    CVenueVect copy(CVenueVect::Instance());
    EXPECT_FALSE(copy.Persistent);
    EXPECT_EQ(copy.Current, copy.Records[0].get());
    auto* other = new CVenue;
    copy.Add(other);
    copy.SetCurrent(other);
    EXPECT_EQ(StoredCurrent("Venue"), PathIn(VenueFilesDir, "KEPT.vn1"));
}

TEST_F(DetailsCollection, CommittingACopyDeletesRemovedFilesAndSavesAddedRecords)
{
    SaveVenue(PathIn(VenueFilesDir, "First.VN1"), "First");
    SaveVenue(PathIn(VenueFilesDir, "Second.VN1"), "Second");
    CVenueVect& venues = CVenueVect::Instance();
    ASSERT_EQ(venues.Records.size(), 2u);
    // The order in which the folder is read is not assumed, so the record is picked by its display
    // name.
    CVenue* second = venues.Records[0]->GetDisplayName() == "Second" ? venues.Records[0].get() : venues.Records[1].get();
    venues.SetCurrent(second);

    {
        // The current venue removed in the copy.
        CVenueVect copy(venues);
        copy.Remove(copy.Current);
        EXPECT_EQ(copy.Current, nullptr);
        // Until this call the removal exists only in the copy. The commit takes the record out of
        // the collection, clears Current and moves the file to the trash.
        venues.CommitCopy(copy);
    }
    EXPECT_EQ(venues.Current, nullptr);
    ASSERT_EQ(venues.Records.size(), 1u);
    EXPECT_EQ(venues.Records[0]->GetDisplayName(), "First");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PathIn(VenueFilesDir, "Second.VN1"))));
    // The path follows the freedesktop layout, where trashed files lie in Trash/files under the
    // user's data folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    EXPECT_TRUE(QFile::exists(trash + "/Second.VN1"));

    {
        // One edited, one added, nothing made current.
        CVenueVect copy(venues);
        copy.Records[0]->Data->BestLapSeconds = 75;
        auto* added = new CVenue;
        WriteDetailsText(added->Data->VenueName, "Added");
        copy.Add(added);
        venues.CommitCopy(copy);
        // CopySource links a record in the copy to its counterpart in the collection, and for an
        // added record the commit fills it in. This is checked inside the block because the added
        // record ends with the copy.
        EXPECT_EQ(added->CopySource, venues.Records.back().get());
    }
    ASSERT_EQ(venues.Records.size(), 2u);
    EXPECT_EQ(venues.Records[0]->Data->BestLapSeconds, 75);
    EXPECT_EQ(venues.Records[1]->GetFileName(), PathIn(VenueFilesDir, "Added.VN1"));
    CVenue reread;
    ASSERT_TRUE(reread.Load(PathIn(VenueFilesDir, "First.VN1")));
    EXPECT_EQ(reread.Data->BestLapSeconds, 75);

    {
        // The copy's current record becomes the stored one.
        CVenueVect copy(venues);
        // This alone writes nothing to the registry. The commit finds the collection's own record
        // for it, makes that current and stores its path.
        copy.SetCurrent(copy.Records[1].get());
        venues.CommitCopy(copy);
    }
    EXPECT_EQ(venues.Current, venues.Records[1].get());
    EXPECT_EQ(StoredCurrent("Venue"), PathIn(VenueFilesDir, "Added.VN1"));
}

TEST_F(DetailsCollection, LookupsBySerialAndGpsPointNeedNonZeroKeys)
{
    CVehicleVect& vehicles = CVehicleVect::Instance();
    // Its serial numbers are left at zero, so a search for 0 would return this vehicle if zero
    // were not refused.
    auto* unfitted = new CVehicle;
    auto* fitted = new CVehicle;
    fitted->Data->DashSerialNumber = 1234;
    fitted->Data->ECUSerialNumber = 99;
    vehicles.Add(unfitted);
    vehicles.Add(fitted);
    EXPECT_EQ(vehicles.FindByDashSerial(0), nullptr);
    EXPECT_EQ(vehicles.FindByDashSerial(1234), fitted);
    EXPECT_EQ(vehicles.FindByDashSerial(4321), nullptr);
    EXPECT_EQ(vehicles.FindByEcuSerial(0), nullptr);
    EXPECT_EQ(vehicles.FindByEcuSerial(99), fitted);

    CVenueVect& venues = CVenueVect::Instance();
    auto* equator = new CVenue;
    // Both points have one coordinate of 0. Searching for exactly these values still finds
    // nothing, because longitude and latitude must both be non-zero.
    equator->Data->GpsPoints[0] = {1515000000, 0};
    equator->Data->GpsPoints[1] = {0, -375000000};
    auto* track = new CVenue;
    track->Data->GpsPoints[5] = {1450000000, -375000000};
    venues.Add(equator);
    venues.Add(track);
    EXPECT_EQ(FindVenueByGpsPoint(1515000000, 0), nullptr);
    EXPECT_EQ(FindVenueByGpsPoint(0, -375000000), nullptr);
    EXPECT_EQ(FindVenueByGpsPoint(0, 0), nullptr);
    EXPECT_EQ(FindVenueByGpsPoint(1450000000, -375000000), track);
}

TEST_F(DetailsCollection, TheEventIsOutOfDateOnlyOnALaterDayThanItsSave)
{
    EXPECT_FALSE(IsEventOutOfDate()) << "no current event";
    CEventVect& events = CEventVect::Instance();
    auto* event = new CEvent;
    events.Add(event);
    events.MakeUniqueFileName(event);
    events.SetCurrent(event);
    EXPECT_FALSE(IsEventOutOfDate()) << "no save recorded";
    ASSERT_TRUE(event->Save());
    EXPECT_FALSE(IsEventOutOfDate()) << "saved today";
    // Only the pinned day moves on. The recorded day of the save stays, so today is now one day
    // later.
    Pinned.Today = Pinned.Today.addDays(1);
    EXPECT_TRUE(IsEventOutOfDate());

    // A value of another type is swallowed.
    TRegistry reg;
    OpenVendorUserKey(reg);
    // Text is put where the recorded save is expected. The failed read counts as no save recorded,
    // so the answer is false.
    reg.WriteString(QString::fromLatin1(kLastEventChangeValue), QStringLiteral("yesterday"));
    EXPECT_FALSE(IsEventOutOfDate());
}

TEST_F(DetailsCollection, RecentDriversKeepFiveNamesMostRecentFirst)
{
    VEHICLE_DETAILS block{};
    const char* names[] = {"Ann", "Bob", "Cy", "Di", "Ed"};
    for (int i = 0; i < 5; ++i)
        WriteDetailsText(block.RecentDrivers[i], names[i]);
    const auto list = [&block] {
        std::vector<std::string> out;
        for (const auto& entry : block.RecentDrivers)
            out.push_back(ReadDetailsText(entry));
        return out;
    };

    // Bob in slot 1 is matched without regard to case and removed, and "BOB" goes to the front in
    // its new spelling. Ann moves down one and the later names stay put.
    AddRecentDriver("BOB", block);
    EXPECT_EQ(list(), (std::vector<std::string>{"BOB", "Ann", "Cy", "Di", "Ed"}));
    AddRecentDriver("Fay", block);
    EXPECT_EQ(list(), (std::vector<std::string>{"Fay", "BOB", "Ann", "Cy", "Di"}));
    AddRecentDriver("", block);
    EXPECT_EQ(list(), (std::vector<std::string>{"Fay", "BOB", "Ann", "Cy", "Di"}));
    AddRecentDriver(" Gus ", block);
    EXPECT_EQ(list()[0], " Gus ") << "stored as given";
    AddRecentDriver(std::string(80, 'x'), block);
    EXPECT_EQ(list()[0], std::string(63, 'x'));
}

TEST_F(DetailsCollection, TheDriverComboShowsTheCurrentDriverSelected)
{
    QComboBox combo;
    combo.setEditable(true);
    VEHICLE_DETAILS block{};
    WriteDetailsText(block.RecentDrivers[0], "Ann");
    // Slot 1 stays empty and is skipped, so two names are listed. "bob" selects the entry "Bob",
    // as case does not matter.
    WriteDetailsText(block.RecentDrivers[2], "Bob");
    WriteDetailsText(block.Driver, "bob");
    FillDriverCombo(combo, block);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(combo.lineEdit()->maxLength(), 63);

    WriteDetailsText(block.Driver, "Cy");
    FillDriverCombo(combo, block);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Cy"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(ReadDetailsText(block.RecentDrivers[0]), "Ann") << "the caller's block is not changed";

    WriteDetailsText(block.Driver, "");
    FillDriverCombo(combo, block);
    EXPECT_EQ(combo.currentIndex(), -1);

    // Stored back: the typed driver and the listed names, trimmed.
    combo.clear();
    combo.addItem(QStringLiteral(" Zed "));
    combo.setEditText(QStringLiteral("  Yan "));
    // The one listed name overwrites slot 0 and leaves the other slots alone. The driver comes
    // from the edit text, not from the list. Unlike AddRecentDriver, this trims.
    StoreDriverCombo(combo, block);
    EXPECT_EQ(ReadDetailsText(block.Driver), "Yan");
    EXPECT_EQ(ReadDetailsText(block.RecentDrivers[0]), "Zed");
    EXPECT_EQ(ReadDetailsText(block.RecentDrivers[2]), "Bob") << "later entries keep theirs";
}

TEST_F(DetailsCollection, RecordCombosListDisplayNamesAndStandForTheirRecords)
{
    CVenueVect venues(CVenueVect::Instance());
    QComboBox combo;
    FillComboWithVenues(combo, &venues);
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(GetComboVenue(combo), nullptr);

    auto* a = new CVenue;
    auto* b = new CVenue;
    // The record holds \xe9, the single-byte code for an e with an acute accent, and the combo
    // must show it decoded. The escape ends there because z is not a hex digit.
    WriteDetailsText(b->Data->VenueName, "B\xe9zier");
    venues.Add(a);
    venues.Add(b);
    FillComboWithVenues(combo, &venues);
    EXPECT_TRUE(combo.isEnabled());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QString::fromUtf8("B\u00e9zier"));
    EXPECT_EQ(GetComboVenue(combo), nullptr) << "nothing selected";
    EXPECT_TRUE(SelectComboVenue(combo, b));
    EXPECT_EQ(GetComboVenue(combo), b);
    CVenue stranger;
    // A failed selection returns false and leaves the earlier choice, b, in place.
    EXPECT_FALSE(SelectComboVenue(combo, &stranger));
    EXPECT_FALSE(SelectComboVenue(combo, nullptr));
    EXPECT_EQ(GetComboVenue(combo), b);

    CVehicleVect& vehicles = CVehicleVect::Instance();
    auto* car = new CVehicle;
    WriteDetailsText(car->Data->VIN, "CAR");
    vehicles.Add(car);
    QComboBox cars;
    FillComboWithVehicles(cars);
    EXPECT_TRUE(SelectComboVehicle(cars, car));
    EXPECT_EQ(GetComboVehicle(cars), car);
    EXPECT_EQ(cars.currentText(), QStringLiteral("CAR"));
}
