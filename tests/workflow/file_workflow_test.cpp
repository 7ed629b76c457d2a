/*
 * Drives the main form's helper through new, open, save, save as, setup windows and send, and
 * checks what reaches the user and the disk. Shell plays the dialogs: a test queues the answers
 * first, then calls the helper, then reads the recorded setups and errors. View records the
 * caption and the refreshes. Results on disk are mostly checked by loading the file into a
 * separate KvrDocument, so the helper's own state cannot hide a bad write. The marker byte tells
 * one configuration from another.
 */
#include "tests/workflow/workflow_test_support.h"

#include "config/checks/details_records.h"
#include "config/document/config_image.h"
#include "config/telemetry/telemetry_services.h"
#include "details/details_collection.h"
#include "details/details_services.h"
#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/paths.h"

#include <QDialog>

#include <cstring>

namespace {

using namespace workflowtest;

using FileWorkflow = WorkflowFixture;

// Reads the name from offset 20 of the image up to its terminating zero, so the image must hold
// one.
std::string ConfigName(CDeviceConfig* document)
{
    return std::string(reinterpret_cast<const char*>(document->GetImage() + 20));
}

// The message the filer raises for the file, "" when it loads.
QString FilerError(const std::string& fileName)
{
    KvrDocument document;
    try {
        // Tests take the expected message from the filer itself, so they check that the helper
        // passes it on unchanged without fixing its wording here.
        document.GetFiler()->Load(fileName);
    } catch (const Exception& error) {
        return error.Message();
    }
    return QString();
}

TEST_F(FileWorkflow, NewBlankThenSaveAsWritesAVersionedKvrFile)
{
    // Nothing is loaded, so New asks nothing before its window.
    kvrtest::ScriptedPrompts prompts;
    NewBlank();
    EXPECT_EQ(Shell.TemplatePatterns.at(0), In(Templates, "*.K17"));
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Untitled"));
    EXPECT_FALSE(Helper->IsModified());
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
    EXPECT_GT(View.StateRefreshes, 0);

    const std::string fileName = In(Personal, "Race Setup.K17");
    // The answer has to be queued before SaveAs, which takes it when it shows the dialog.
    Shell.SaveAnswers.push_back(fileName);
    ASSERT_TRUE(Helper->SaveAs());

    const ConfigFileDialogSetup& setup = Shell.SaveSetups.at(0);
    EXPECT_EQ(setup.Extension, "K17");
    EXPECT_EQ(setup.TypeTitle, QString::fromStdString(CDeviceConfigFiler::GetTitle()));
    EXPECT_EQ(setup.SharedFolder, QuarnKvrConfigFilesDir);
    EXPECT_EQ(setup.PersonalFolder, KvrConfigFilesDir);
    EXPECT_FALSE(setup.OldFormatPattern.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fileName)));
    EXPECT_EQ(Helper->GetCurrentFileName(), fileName);
    EXPECT_FALSE(Helper->IsModified());
    // A file in the personal folder appears without its path and extension.
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Race Setup"));
    EXPECT_TRUE(Shell.Errors.empty());

    KvrDocument reread;
    ASSERT_TRUE(reread.GetFiler()->Load(fileName));
    // Saving also writes the file's base name into the image, which was a nameless blank until
    // then.
    EXPECT_EQ(ConfigName(&reread), "Race Setup");
}

// Save As under a new name puts the old one in the recent files at once:
// the menu is rebuilt from it then, not at the next start.
TEST_F(FileWorkflow, SaveAsPutsThePreviousNameInTheRecentFilesAtOnce)
{
    NewBlank();
    const std::string first = In(Personal, "First.K17");
    const std::string second = In(Personal, "Second.K17");
    Shell.SaveAnswers.push_back(first);
    ASSERT_TRUE(Helper->SaveAs());
    EXPECT_TRUE(Helper->GetHistory()->GetNames().empty()) << "the current file is not a recent one";
    // The count is taken after the first save, so only a rebuild caused by the second one can
    // satisfy the check further down.
    const int rebuilds = View.HistoryRebuilds;
    Shell.SaveAnswers.push_back(second);
    ASSERT_TRUE(Helper->SaveAs());
    EXPECT_EQ(Helper->GetHistory()->GetNames(), std::vector<std::string>{first});
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{first});
    EXPECT_GT(View.HistoryRebuilds, rebuilds);
    // The file in use at the end is the first recent file at the next start.
    Helper.reset();
    // Destroying the helper stores the current file in front of the older entries, hence second
    // before first.
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{second, first}));
}

TEST_F(FileWorkflow, OpenMakesTheFileCurrentAndKeepsThePreviousInTheHistory)
{
    const std::string first = In(Personal, "First.K17");
    const std::string second = In(Elsewhere, "Second.K17");
    WriteConfigFile(first, 11);
    WriteConfigFile(second, 22);

    ASSERT_TRUE(Helper->OpenConfigFile(first));
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 11);
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - First"));
    // The first open replaces no named file, so there is nothing to remember yet.
    EXPECT_TRUE(StoredHistory().empty());

    // Not modified: Open asks nothing before its dialog.
    kvrtest::ScriptedPrompts prompts;
    Shell.OpenAnswers.push_back(second);
    Helper->OpenConfigurationDialog();
    EXPECT_EQ(Shell.OpenSetups.at(0).Extension, "K17");
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 22);
    EXPECT_EQ(Helper->GetCurrentFileName(), second);
    EXPECT_FALSE(Helper->IsModified());
    // A file outside the configuration folders shows its whole path.
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - ") + QString::fromStdString(second));
    EXPECT_EQ(Helper->GetHistory()->GetNames(), std::vector<std::string>{first});
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{first});
    EXPECT_GT(View.HistoryRebuilds, 0);

    // The history lists the files used before, never the current one.
    Helper->OpenHistoryItem(0);
    EXPECT_EQ(Helper->GetCurrentFileName(), first);
    EXPECT_EQ(Marker(Helper->GetDeviceConfig()), 11);
    // Opening the entry swaps the two: first leaves the list as it becomes current, and second
    // takes its place.
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{second});
    // The menu shows only the base name even for a file outside the configuration folders, where
    // the caption gives the whole path.
    EXPECT_EQ(Helper->HistoryDisplayName(second), QStringLiteral("Second"));
}

TEST_F(FileWorkflow, AFileThatFailsToLoadLeavesTheCurrentConfigurationAsItWas)
{
    const std::string good = In(Personal, "Good.K17");
    WriteConfigFile(good, 33);
    // The good file is opened with unsaved changes, so the test also shows that a failed open does
    // not lose them or clear the modified state.
    OpenModified(good);
    CDeviceConfig* current = Helper->GetDeviceConfig();
    const std::uint8_t marker = Marker(current);

    const std::string truncated = In(Personal, "Truncated.K17");
    {
        QFile file(QString::fromStdString(truncated));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, '\x01'));
    }
    const std::string missing = In(Personal, "Missing.K17");

    // One file exists but cannot be parsed, the other does not exist; both failures must end in
    // the same way.
    for (const std::string& bad : {truncated, missing}) {
        SCOPED_TRACE(bad);
        const QString expected = FilerError(bad);
        // If the filer accepted the file, the expected text would be empty and the comparison
        // below would prove nothing.
        ASSERT_FALSE(expected.isEmpty());
        Shell.Errors.clear();

        EXPECT_FALSE(Helper->OpenConfigFile(bad));
        ASSERT_EQ(Shell.Errors.size(), 1u);
        EXPECT_EQ(Shell.Errors[0].Text, expected);
        EXPECT_EQ(Shell.Errors[0].Caption, QStringLiteral("Error Opening File"));
        // The mask leaves only the icon bits, so the choice of buttons is not tested here.
        EXPECT_EQ(Shell.Errors[0].Flags & MB_ICONMASK, MB_ICONERROR);
        // The same pointer means that the document was never swapped out, not merely that an equal
        // one was put in its place.
        EXPECT_EQ(Helper->GetDeviceConfig(), current);
        EXPECT_EQ(Marker(current), marker);
        EXPECT_EQ(Helper->GetCurrentFileName(), good);
        EXPECT_TRUE(Helper->IsModified());
        EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Good"));
    }
}

TEST_F(FileWorkflow, NewFromATemplateIsUnnamedModifiedAndNeverSent)
{
    const std::string templateFile = In(Templates, "Sprint.K17");
    {
        KvrDocument document;
        document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            image[kMarkerOffset] = 44;
            // Offsets 2280 and 2283 are the first and last bytes of the four-byte serial number.
            // With both set, clearing only one half would be noticed below.
            image[2280] = 0x12;
            image[2283] = 0x34;
            document.GetFiler()->Save(templateFile);
        });
    }
    Shell.NewAnswers.push_back(templateFile);
    Helper->NewConfiguration();

    CDeviceConfig* document = Helper->GetDeviceConfig();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Marker(document), 44);
    EXPECT_EQ(ConfigName(document), "");
    for (int offset = 2280; offset < 2284; ++offset)
        EXPECT_EQ(document->GetImage()[offset], 0) << offset;
    // Clearing the name and serial number changes the image, so the stored checksum has to be
    // brought up to date with it.
    EXPECT_EQ(document->GetImageCrc(), document->ComputeImageCrc());
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Untitled"));
}

// A template of a blank logger (as the program ships one) gives an untouched
// configuration: no unsaved mark, and Open asks nothing about it.
TEST_F(FileWorkflow, NewFromABlankTemplateIsUnnamedButNotModified)
{
    const std::string templateFile = In(Templates, "Blank Configuration.K17");
    {
        KvrDocument document;
        // The name and serial the template may carry go as for any template.
        document.WriteImage().Edit([](std::span<std::uint8_t> image) {
            // Six bytes are the five letters and the terminating zero that ends the name.
            std::memcpy(image.data() + 20, "Blank", 6);
            image[2283] = 0x34;
        });
        document.GetFiler()->Save(templateFile);
    }
    Shell.NewAnswers.push_back(templateFile);
    Helper->NewConfiguration();
    ASSERT_NE(Helper->GetDeviceConfig(), nullptr);
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
    EXPECT_FALSE(Helper->IsModified());
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Untitled"));

    kvrtest::ScriptedPrompts prompts;
    Shell.OpenAnswers.push_back(std::nullopt);
    Helper->OpenConfigurationDialog();
    EXPECT_TRUE(prompts.Asked().empty()) << "Open asked to save an untouched blank configuration";

    // Changed, it is the user's and asks.
    Helper->GetDeviceConfig()->WriteImage().Edit([&](std::span<std::uint8_t> image) { ++image.data()[kMarkerOffset]; });
    Helper->SetModified(true);
    // The cancel ends the second call at the question, so no further answer for the open dialog is
    // queued.
    prompts.Then(IDCANCEL);
    Helper->OpenConfigurationDialog();
    // The same script object covers both calls, and the first one asked nothing, so the single
    // question belongs to the changed configuration.
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(FileWorkflow, ATemplateThatCannotBeReadKeepsTheCurrentConfiguration)
{
    const std::string good = In(Personal, "Kept.K17");
    WriteConfigFile(good, 55);
    ASSERT_TRUE(Helper->OpenConfigFile(good));
    CDeviceConfig* current = Helper->GetDeviceConfig();

    const std::string broken = In(Templates, "Broken.K17");
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a configuration");
    }
    Shell.NewAnswers.push_back(broken);
    Helper->NewConfiguration();

    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Text, FilerError(broken));
    // The template has to be read successfully before the current document is given up, so the old
    // pointer must still be there.
    EXPECT_EQ(Helper->GetDeviceConfig(), current);
    EXPECT_EQ(Helper->GetCurrentFileName(), good);
    EXPECT_FALSE(Helper->IsModified());
}

TEST_F(FileWorkflow, CancelledDialogsChangeNothing)
{
    Shell.NewAnswers.push_back(std::nullopt);
    Helper->NewConfiguration();
    EXPECT_EQ(Helper->GetDeviceConfig(), nullptr);

    Shell.OpenAnswers.push_back(std::nullopt);
    Helper->OpenConfigurationDialog();
    EXPECT_EQ(Helper->GetDeviceConfig(), nullptr);

    // Without a configuration there is nothing to save.
    EXPECT_FALSE(Helper->Save());
    EXPECT_FALSE(Helper->SaveAs());

    NewBlank();
    Shell.SaveAnswers.push_back(std::nullopt);
    // An unnamed configuration has no file to write to, so Save goes through the Save As dialog,
    // and cancelling that makes Save answer false.
    EXPECT_FALSE(Helper->Save());
    EXPECT_TRUE(Helper->HasUnnamedConfiguration());
}

TEST_F(FileWorkflow, SavingOverAFileKeepsTheOldOneAsAReadOnlyBackup)
{
    const std::string fileName = In(Personal, "Endurance.K17");
    WriteConfigFile(fileName, 66);
    // OpenModified also raises the marker by one, from 66 to 67. That is how the checks at the end
    // tell the backup, 66, from the newly saved file, 67.
    OpenModified(fileName);

    ASSERT_TRUE(Helper->Save());
    EXPECT_FALSE(Helper->IsModified());
    const QStringList backups = QDir(Backups.path()).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1) << backups.join(", ").toStdString();
    const QFileInfo backup(QDir(Backups.path()).filePath(backups[0]));
    // Only the start of the name is compared; what follows the dash is left open.
    EXPECT_TRUE(backup.fileName().startsWith(QStringLiteral("Endurance - "))) << backup.fileName().toStdString();
    const std::vector<FileSearchRecord> found = FindFiles(Backups.path(), backup.fileName(), AnyFileMask);
    ASSERT_EQ(found.size(), 1u);
    // The read-only attribute is tested as a bit because others may be set beside it.
    EXPECT_NE(found[0].Attributes & FileAttrReadOnly, 0);

    KvrDocument old, saved;
    ASSERT_TRUE(old.GetFiler()->Load(backup.filePath().toStdString()));
    ASSERT_TRUE(saved.GetFiler()->Load(fileName));
    EXPECT_EQ(Marker(&old), 66);
    EXPECT_EQ(Marker(&saved), 67);
}

TEST_F(FileWorkflow, ABackupThatCannotBeMadeIsReportedAndTheSaveGoesOn)
{
    const std::string fileName = In(Personal, "Endurance.K17");
    WriteConfigFile(fileName, 66);
    OpenModified(fileName);
    // A folder where no one, root included, can create a file.
    Folders.Set(KvrConfigSaveBackupsDir, "/proc");

    // The save must succeed although the backup failed; the failure is reported as a warning, not
    // as an error.
    ASSERT_TRUE(Helper->Save());
    ASSERT_EQ(Shell.Errors.size(), 1u);
    // The text is compared only up to the dash, since the rest of the backup's name is not fixed
    // by this test.
    EXPECT_TRUE(Shell.Errors[0].Text.startsWith(QStringLiteral("No backup copy of the previous file could be made.\r\n"
                                                               "Cannot open file for write - /proc/Endurance - ")))
        << Shell.Errors[0].Text.toStdString();
    EXPECT_EQ(Shell.Errors[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    KvrDocument saved;
    ASSERT_TRUE(saved.GetFiler()->Load(fileName));
    EXPECT_EQ(Marker(&saved), 67);
}

TEST_F(FileWorkflow, WithTheChannelOptionASaveAlsoWritesTheUserChannelFile)
{
    // The option is set before the save, which is the step that writes the channel file.
    Shell.MergeChannels = true;
    NewBlank();
    Shell.SaveAnswers.push_back(In(Personal, "Merged.K17"));
    ASSERT_TRUE(Helper->SaveAs());
    EXPECT_TRUE(Shell.Errors.empty());
    EXPECT_TRUE(QFileInfo::exists(QDir(UserChannels.path()).filePath(QStringLiteral("user.chn"))));
}

TEST_F(FileWorkflow, TheSharedFolderIsNeverSavedInPlace)
{
    const std::string shared = In(Shared, "Factory.K17");
    WriteConfigFile(shared, 77);
    // The bytes are read before the helper touches the file, to be compared once all three save
    // attempts are over. The lambda's scope closes the file again.
    const QByteArray before = [&] {
        QFile file(QString::fromStdString(shared));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    OpenModified(shared);

    // In quiet mode no question can be put, so Save gives up and leaves only the short message,
    // without the advice to choose a new file.
    Shell.Quiet = true;
    EXPECT_FALSE(Helper->Save());
    ASSERT_EQ(Shell.QuietMessages.size(), 1u);
    EXPECT_EQ(Shell.QuietMessages[0], QStringLiteral("The currently loaded configuration is read-only."));

    Shell.Quiet = false;
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        EXPECT_FALSE(Helper->Save());
        const PromptRequest asked = prompts.Last();
        EXPECT_EQ(asked.Text, QStringLiteral("The currently loaded configuration is read-only.\r\n"
                                             "You must save the changes to a new file."));
        EXPECT_EQ(asked.Flags, MB_OKCANCEL | MB_ICONWARNING);
        // The OK button carries the text "&Save", yet its answer is still IDOK, as the next block
        // uses it.
        EXPECT_EQ(asked.ButtonTexts[0], QStringLiteral("&Save"));
        EXPECT_EQ(asked.Caption, View.Caption);
    }
    {
        // OK leads to Save As, into the personal folder.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        const std::string copy = In(Personal, "Factory.K17");
        Shell.SaveAnswers.push_back(copy);
        EXPECT_TRUE(Helper->Save());
        // The dialog proposes the shared file's base name, so the user's copy keeps the name
        // Factory in another folder.
        EXPECT_EQ(Shell.SaveSetups.back().InitialSelection, QStringLiteral("Factory"));
        EXPECT_EQ(Helper->GetCurrentFileName(), copy);
    }
    QFile file(QString::fromStdString(shared));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(FileWorkflow, SetupWindowsMarkModifiedOnlyWhenTheyChangedTheConfiguration)
{
    QDialog form;
    // Without a configuration the window is shown only when forced.
    Helper->RunSetupForm(&form, false);
    EXPECT_EQ(Shell.FormsShown, 0);
    Helper->RunSetupForm(&form, true);
    EXPECT_EQ(Shell.FormsShown, 1);

    const std::string fileName = In(Personal, "Setup.K17");
    WriteConfigFile(fileName, 1);
    ASSERT_TRUE(Helper->OpenConfigFile(fileName));

    // Edit runs while the window is open, and Modified is the state expected once it has closed.
    struct Case {
        const char* What;
        std::function<void(CDeviceConfig&)> Edit;
        bool Modified;
    };
    // The second case writes twice but ends with the original byte, so the helper has to judge by
    // content and not by the fact of a write. XOR with a nonzero value changes the byte whatever
    // it held, so the third case always differs.
    const Case cases[] = {
        {"looked only", [](CDeviceConfig&) {}, false},
        {"changed and changed back", [](CDeviceConfig& d) {
             d.WriteImage().Edit([](std::span<std::uint8_t> image) { ++image[5000]; });
             d.WriteImage().Edit([](std::span<std::uint8_t> image) { --image[5000]; });
         }, false},
        {"changed the image", [](CDeviceConfig& d) {
             d.WriteImage().Edit([](std::span<std::uint8_t> image) { image[5000] ^= 0x5A; });
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each pass reloads the file to start unmodified; otherwise an earlier edit could pass for
        // this one's.
        ASSERT_TRUE(Helper->OpenConfigFile(fileName));
        ASSERT_FALSE(Helper->IsModified());
        const int refreshes = View.ChannelCheckRefreshes;
        Shell.OnExec = [&](QDialog&) { c.Edit(*Helper->GetDeviceConfig()); };
        Helper->RunSetupForm(&form, false);
        EXPECT_EQ(Helper->IsModified(), c.Modified);
        // The channel check is refreshed exactly once for each window, even if nothing was changed
        // in it.
        EXPECT_EQ(View.ChannelCheckRefreshes, refreshes + 1);
    }
    // Once modified, a window that changes nothing keeps it so.
    Shell.OnExec = nullptr;
    Helper->RunSetupForm(&form, false);
    EXPECT_TRUE(Helper->IsModified());
}

TEST_F(FileWorkflow, OpeningAConfigurationMakesTheVehicleOfItsLoggerCurrent)
{
    QTemporaryDir vehicles;
    // The folder is redirected and the old collection dropped before Instance is called, so the
    // test works on a fresh collection with its own vehicle files.
    Folders.Set(VehicleFilesDir, vehicles.path().toStdString());
    CVehicleVect::DropInstance();
    // Setting null is a way to fetch the services installed so far; they are kept for the end of
    // the test, while InstallDetailsServices puts its own in place.
    IDetailsRecords* records = SetDetailsRecords(nullptr);
    ITelemetryEventDetails* telemetry = SetTelemetryEventDetails(nullptr);
    InstallDetailsServices();
    auto* other = new CVehicle;
    auto* fitted = new CVehicle;
    // The two words written into the image below form this number: 0x0001 as the high half and
    // 0x4321 as the low half give 0x00014321.
    fitted->Data->DashSerialNumber = 0x00014321;
    CVehicleVect::Instance().Add(other);
    CVehicleVect::Instance().Add(fitted);
    CVehicleVect::Instance().MakeUniqueFileName(fitted);
    // The other vehicle is made current first, so finding the fitted one current later can only
    // come from opening the file.
    CVehicleVect::Instance().SetCurrent(other);

    // The logger's serial number: its high word at 2,280, its low word at 2,282.
    const std::string fileName = In(Personal, "Fitted.K17");
    {
        KvrDocument document;
        document.WriteImage().SetWord(2280, 0x0001);
        document.WriteImage().SetWord(2282, 0x4321);
        document.GetFiler()->Save(fileName);
    }
    ASSERT_TRUE(Helper->OpenConfigFile(fileName));
    EXPECT_EQ(GetCurrentVehicle(), fitted);

    // A configuration of a logger no vehicle carries leaves the current one.
    CVehicleVect::Instance().SetCurrent(other);
    WriteConfigFile(In(Personal, "Unfitted.K17"), 5);
    ASSERT_TRUE(Helper->OpenConfigFile(In(Personal, "Unfitted.K17")));
    EXPECT_EQ(GetCurrentVehicle(), other);

    SetDetailsRecords(records);
    SetTelemetryEventDetails(telemetry);
    // The collection is dropped while its temporary folder still exists, and the next test starts
    // without these vehicles.
    CVehicleVect::DropInstance();
}

TEST_F(FileWorkflow, SendWithoutAConfigurationDoesNothing)
{
    // No answers are scripted, since sending without a configuration should return false before it
    // asks or reports anything.
    kvrtest::ScriptedPrompts none;
    EXPECT_FALSE(Helper->SendConfiguration());
    EXPECT_TRUE(Shell.Errors.empty());
}

} // namespace
