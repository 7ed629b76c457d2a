#include "app/files/file_conversions.h"
#include "app/files/file_dialogs.h"
#include "app/files/file_manager.h"
#include "app/files/file_manager_settings.h"
#include "app/dialogs/folder_browser.h"
#include "app/controls/list_view_states.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "conversion/converter_chains.h"
#include "device/kvr/dev_wft.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "platform/registry.h"
#include "tests/app/files/file_manager_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fmtest;
using kvrtest::ScriptedPrompts;

namespace {

// Conversions that write the source's bytes behind a marker, and remember what
// they were asked.
class FakeConversions : public IFileConversions {
public:
    // Installs itself and keeps what was installed before. Used as a local variable, it covers
    // exactly the calls made during its lifetime, and nested instances unwind in the right order.
    FakeConversions() : m_previous(SetFileConversions(this)) {}
    ~FakeConversions() override { SetFileConversions(m_previous); }

    bool ConvertConfiguration(const std::string& source, const std::string& destination) override
    {
        // Notes the kind of conversion and the bare file name, for example "configuration
        // Old.kv5", so expectations do not depend on the temporary folder's path. The call is
        // noted before the writing, so a failing conversion is recorded as well.
        calls.push_back("configuration " + source.substr(FileNamePosition(source)));
        return Write(source, destination);
    }
    bool ConvertCommsSetup(const std::string& source, const std::string& destination) override
    {
        calls.push_back("comms " + source.substr(FileNamePosition(source)));
        return Write(source, destination);
    }

    // One entry for each conversion asked for, in order of the calls; an empty list shows that a
    // file was copied or refused without converting.
    std::vector<std::string> calls;
    // Set to true to make a conversion raise after it has written its output.
    bool fail = false;

private:
    // Reports a destination that cannot be opened by returning false, and the scripted failure by
    // an exception, so callers can meet both ways of failing.
    bool Write(const std::string& source, const std::string& destination)
    {
        QFile out(AnsiToUnicode(destination));
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // The bytes are written before fail is looked at. A failing conversion therefore leaves a
        // filled destination file, which the window has to clear away.
        out.write("converted:" + ReadFile(AnsiToUnicode(source)));
        if (fail)
            throw Exception("broken source");
        return true;
    }

    // Not owned; held only to be installed again by the destructor.
    IFileConversions* m_previous;
};

class FileManagerFiles : public FileKindFolders {};

// A configuration document looks for the channel dictionary, which asks for
// its file unless the filers are quiet.
struct QuietChannelFiles {
    // The first function answers yes to the question whether filers are quiet, and the second
    // takes a text and drops it. Both are global settings, so the destructor resets them for later
    // tests.
    QuietChannelFiles() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    ~QuietChannelFiles() { SetFilerQuietMode(nullptr, nullptr); }
};

} // namespace

// ---- folders and files ----------------------------------------------------------

TEST_F(FileManagerFiles, FoldersTakeTheirPathsFromTheKinds)
{
    // A shared folder is known by location 0 and the label "Read-only", a personal one by location
    // 1 and an empty label. The window's attributes column and the stored selection rely on these
    // values.
    TFormFileManager::CSharedPath shared;
    EXPECT_EQ(shared.GetLocation(), 0);
    EXPECT_EQ(shared.GetLabel(), QStringLiteral("Read-only"));
    shared.SetKind(NoFolderKind);
    EXPECT_EQ(shared.GetPath(), "");
    shared.SetKind(QuarnTrackMapsDir);
    EXPECT_EQ(shared.GetPath(), GetDefaultDirectory(QuarnTrackMapsDir) + "/");
    // NoFolderKind neither supplies a path nor clears one. A new folder therefore stays empty, as
    // above, while this one keeps the path of the kind set before.
    shared.SetKind(NoFolderKind);
    EXPECT_EQ(shared.GetPath(), GetDefaultDirectory(QuarnTrackMapsDir) + "/") << "kind 33 leaves the path alone";

    // The shared folder ignores what the registry says about its row.
    m_folders.Set(QuarnTrackMapsDir, Ansi(m_shared));
    TFormFileManager::CSharedPath installed;
    installed.SetKind(QuarnTrackMapsDir);
    EXPECT_EQ(installed.GetPath(), GetDefaultDirectory(QuarnTrackMapsDir) + "/");

    TFormFileManager::CPersonalPath personal;
    EXPECT_EQ(personal.GetLocation(), 1);
    EXPECT_EQ(personal.GetLabel(), QString());
    personal.SetKind(NoFolderKind);
    EXPECT_EQ(personal.GetPath(), "");
    // The folder lies two levels below m_root, so SetKind has to create the whole path and not
    // just its last part.
    const QString moved = m_root + "/moved/maps";
    m_folders.Set(TrackMapsDir, Ansi(moved));
    personal.SetKind(TrackMapsDir);
    EXPECT_EQ(personal.GetPath(), Ansi(moved) + "/");
    EXPECT_TRUE(QFileInfo(moved).isDir()) << "the personal folder is created";

    // A path is kept with one trailing delimiter whether or not it was given with one, so a file
    // name can be appended directly. The folder does not have to exist.
    personal.SetPath("/a/b/");
    EXPECT_EQ(personal.GetPath(), "/a/b/");
    personal.SetPath("/a/b");
    EXPECT_EQ(personal.GetPath(), "/a/b/");
}

TEST_F(FileManagerFiles, FileKnowsItsNameTitleExtensionAndFolder)
{
    TFormFileManager::CSharedPath shared;
    shared.SetPath("/opt/maps");
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 0));
    // The name has two dots to show that the last one separates the extension: the title is
    // "Spa.Short" and the extension "mp1". Path, location and label are those of the folder handed
    // in.
    TFormFileManager::CFile file(&shared, "Spa.Short.mp1", when);
    EXPECT_EQ(file.GetFileName(), "Spa.Short.mp1");
    EXPECT_EQ(file.GetTitle(), "Spa.Short");
    EXPECT_EQ(file.GetExtension(), "mp1");
    EXPECT_EQ(file.GetFolder(), "/opt/maps/");
    EXPECT_EQ(file.GetFullPath(), "/opt/maps/Spa.Short.mp1");
    EXPECT_EQ(file.GetLocation(), 0);
    EXPECT_EQ(file.GetLocationText(), QStringLiteral("Read-only"));
    // The expected text is formatted with the same locale as the window uses, so the test does not
    // depend on the machine's date format.
    EXPECT_EQ(file.GetModifiedText(), QLocale().toString(when, QLocale::ShortFormat));

    // Without a dot the whole name is the title and the extension is empty; the earlier "mp1" is
    // not carried over.
    file.SetName("Monza");
    EXPECT_EQ(file.GetTitle(), "Monza");
    EXPECT_EQ(file.GetExtension(), "");
}

TEST_F(FileManagerFiles, ListsTheExtensionsFilesOfBothFoldersOnly)
{
    // Each entry tries one listing rule: the extension matches in any letter case, and other
    // extensions, hidden files and folders with a matching name are left out. The same name in
    // both folders gives two rows.
    MakeFile(Personal("Spa.mp1"), "p");
    MakeFile(Personal("Upper.MP1"), "p");
    MakeFile(Personal("notes.txt"), "p");
    MakeFile(Personal(".hidden.mp1"), "p");
    QDir().mkpath(Personal("folder.mp1"));
    MakeFile(Shared("Spa.mp1"), "s");

    CQrnOpenDialog form(nullptr, UniqueTypeName("Track Map"), QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    QStringList rows;
    for (int i = 0; i < form.ListView->topLevelItemCount(); ++i)
        rows.append(form.ListView->topLevelItem(i)->text(0) + "|" + form.ListView->topLevelItem(i)->text(2));
    // Sorted here because two rows have the same title, and their order in the list is not what
    // this test is about.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Spa|", "Spa|Read-only", "Upper|"}));
    // The entries behind the rows must agree with the list: three of the six things created above
    // are kept.
    ASSERT_EQ(form.Files().size(), 3u);
    for (const auto& file : form.Files())
        EXPECT_EQ(file->GetLocationText(), file->GetLocation() == 0 ? "Read-only" : "");
}

TEST_F(FileManagerFiles, AFolderWithoutKindAddsNoFiles)
{
    // The working folder holds a matching file: an empty folder must not search it.
    const QString oldCurrent = QDir::currentPath();
    // To Qt an empty directory path means the working folder, so a search with an empty path would
    // find the files made here. One fits the extension, the other the older file pattern, which
    // covers both searches.
    QDir::setCurrent(m_root);
    MakeFile(m_root + "/Stray.mp1", "x");
    MakeFile(m_root + "/Quarn Q7800 Custom Set 1.CC4", "x");

    CQrnOpenDialog form(nullptr, UniqueTypeName("Communications Setup"), NoFolderKind, CommsSetupFilesDir, "mp1",
                        OldCanCommsSetupPattern);
    form.SharedFolder().SetKind(NoFolderKind);
    ASSERT_EQ(form.SharedFolder().GetPath(), "");
    // Called directly on a window that has not been shown, so an entry in Files() could only come
    // from this call.
    form.AddFolderFiles(form.SharedFolder());
    EXPECT_TRUE(form.Files().empty());
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(oldCurrent);
}

TEST_F(FileManagerFiles, TheExtraPatternListsOlderFilesToo)
{
    // "Other.CC4" has the same extension as the custom set but not the name the pattern asks for,
    // so it must stay out: the pattern looks at more than the extension.
    MakeFile(Personal("Race.CC7"), "new");
    MakeFile(Personal("Quarn Q7800 Custom Set 2.CC4"), "old");
    MakeFile(Personal("Other.CC4"), "old");
    CQrnOpenDialog form(nullptr, UniqueTypeName("Communications Setup"), QuarnCommsSetupFilesDir,
                        CommsSetupFilesDir, "CC7", OldCanCommsSetupPattern);
    ShowWith(form);
    QStringList titles = RowTitles(form);
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Quarn Q7800 Custom Set 2", "Race"}));
}

// ---- placing and converting -------------------------------------------------------

TEST_F(FileManagerFiles, PlacingAnotherFormatConvertsOnlyForConfigurationsAndCommsSetups)
{
    struct Case {
        int personal;
        int shared;
        const char* extension;
        const char* source;
        const char* converter; // "" when no conversion is offered
    };
    // The first two kinds have a conversion of their own, each reaching a different function of
    // the interface. A track map with another extension has none and must be refused.
    const Case cases[] = {
        {KvrConfigFilesDir, QuarnKvrConfigFilesDir, "kvr", "Old.kv5", "configuration Old.kv5"},
        {CommsSetupFilesDir, QuarnCommsSetupFilesDir, "CC7", "Old.CC4", "comms Old.CC4"},
        {TrackMapsDir, QuarnTrackMapsDir, "mp1", "Old.mp0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::string(" into kind ") + std::to_string(c.personal));
        QTemporaryDir source;
        MakeFile(source.filePath(c.source), "bytes");
        // The cases share one personal folder, so the previous result is removed before the next
        // one is counted.
        for (const QString& name : FolderEntries(m_personal))
            QFile::remove(Personal(name));

        CQrnOpenDialog form(nullptr, UniqueTypeName("Kind"), c.shared, c.personal, c.extension);
        // Created after the window, so this also shows that the window looks the conversions up
        // when it needs them and does not hold on to those present at its construction.
        FakeConversions conversions;
        const QString expected = QStringLiteral("Old.") + c.extension;
        // PlaceFile answers 0 when the file was placed, 1 when it could not be copied or converted
        // and 2 when the target name is already taken.
        const int result = form.PlaceFile(Ansi(source.path()) + "/", c.source, "", -1);
        if (*c.converter) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(conversions.calls, std::vector<std::string>{c.converter});
            // The listing has to contain exactly one name, so a temporary or half-written file
            // left beside the result would fail here.
            EXPECT_EQ(FolderEntries(m_personal), QStringList{expected});
            EXPECT_EQ(ReadFile(Personal(expected)), "converted:bytes");
            ASSERT_EQ(form.Files().size(), 1u);
            EXPECT_EQ(form.Files().front()->GetFileName(), Ansi(expected));
            EXPECT_EQ(form.Files().front()->GetLocation(), 1);
            EXPECT_EQ(RowTitles(form), QStringList{"Old"});
        } else {
            // The file must not be copied under its old extension either, since this window would
            // not list it there.
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(conversions.calls.empty());
            EXPECT_TRUE(FolderEntries(m_personal).isEmpty());
        }
    }
}

TEST_F(FileManagerFiles, ConversionThatFailsLeavesNothing)
{
    QTemporaryDir source;
    MakeFile(source.filePath("Old.kv5"), "bytes");
    CQrnOpenDialog form(nullptr, UniqueTypeName("Configuration"), QuarnKvrConfigFilesDir, KvrConfigFilesDir, "kvr");
    QuietChannelFiles quiet;

    // The program's own conversion: a file that is no configuration raises.
    EXPECT_THROW(GetFileConversions().ConvertConfiguration(Ansi(source.filePath("Old.kv5")), Ansi(Personal("x"))),
                 Exception);
    // The same unusable file that raised an exception above now gives 1: PlaceFile turns the
    // exception into a result and removes what was begun.
    EXPECT_EQ(form.PlaceFile(Ansi(source.path()), "Old.kv5", "", -1), 1);
    EXPECT_TRUE(FolderEntries(m_personal).isEmpty());

    FakeConversions conversions;
    conversions.fail = true; // writes part of the file, then raises
    // By the time the exception is raised, "Old.kvr" already holds the converted bytes.
    // ConvertFile must catch it, return false, delete that file and add no entry.
    EXPECT_FALSE(form.ConvertFile(Ansi(source.filePath("Old.kv5")), Ansi(Personal("Old.kvr"))));
    EXPECT_TRUE(FolderEntries(m_personal).isEmpty()) << FolderEntries(m_personal).join(",").toStdString();
    EXPECT_TRUE(form.Files().empty());
}

TEST_F(FileManagerFiles, AConfigurationUnderAnotherExtensionIsLoadedAndSavedAsTheWindowsKind)
{
    QuietChannelFiles quiet;
    QTemporaryDir source;
    const std::string sourcePath = Ansi(source.filePath("Car.kv5"));
    // Writes a new configuration under an extension that differs from the window's "K17", so
    // placing it goes through the program's own conversion and not a plain copy.
    CDeviceConfigT<Dev_WFT>().GetFiler()->Save(sourcePath);
    CQrnOpenDialog form(nullptr, UniqueTypeName("Configuration"), QuarnKvrConfigFilesDir, KvrConfigFilesDir, "K17");

    ASSERT_EQ(form.PlaceFile(Ansi(source.path()), "Car.kv5", "", -1), 0);
    EXPECT_EQ(FolderEntries(m_personal), QStringList{"Car.K17"});
    CDeviceConfigT<Dev_WFT> original;
    ASSERT_TRUE(original.GetFiler()->Load(sourcePath));
    CDeviceConfigT<Dev_WFT> placed;
    ASSERT_TRUE(placed.GetFiler()->Load(Ansi(Personal("Car.K17"))));
    // An ASSERT, because the comparison below reads the original's image over the length of the
    // placed one and would run past its end if the sizes differed.
    ASSERT_EQ(placed.GetImageSize(), original.GetImageSize());
    // The configuration's name is the destination's title.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(placed.GetImage()) + config_image::kNameOffset), "Car");
    // The comparison can cover the name bytes too, because the source and the destination have the
    // same title, "Car".
    EXPECT_TRUE(std::equal(placed.GetImage(), placed.GetImage() + placed.GetImageSize(), original.GetImage()));

    // A file of an older version is upgraded on the way; the old file stays.
    InstallConverterChains();
    CCfgConvertRunner chain;
    AddKVRConverters(chain);
    // Builds the smallest old file that is needed here: as many zero bytes as the chain gives for
    // version 160, with only the version filled in.
    QByteArray old(chain.GetImageSize(160), '\0');
    // 160 is beyond the range of a signed char, hence the cast; read back as an unsigned byte it
    // is 160 again.
    old[4] = static_cast<char>(160);
    MakeFile(source.filePath("Old.K16"), old);
    ASSERT_EQ(form.PlaceFile(Ansi(source.path()), "Old.K16", "", -1), 0);
    CDeviceConfigT<Dev_WFT> upgraded;
    ASSERT_TRUE(upgraded.GetFiler()->Load(Ansi(Personal("Old.K17"))));
    EXPECT_EQ(upgraded.GetImageVersion(), 170);
    // The upgrade must work on a copy, so the bytes of the source are compared with what was
    // written.
    EXPECT_EQ(ReadFile(source.filePath("Old.K16")), old);
    // Clears the global converter factory, which would otherwise remain set for later tests.
    SetCfgConvertVectFactory(nullptr);
}

TEST_F(FileManagerFiles, PlacingCopiesAndNeverReplaces)
{
    QTemporaryDir source;
    // A date in the past, so that a copy keeping the source's time can be told from one stamped
    // with the current time.
    const QDateTime when(QDate(2023, 1, 2), QTime(3, 4, 5));
    MakeFile(source.filePath("Spa.MP1"), "source", when);
    MakeFile(source.filePath("Monza.mp1"), "source");
    MakeFile(Personal("Monza.mp1"), "mine");

    CQrnOpenDialog form(nullptr, UniqueTypeName("Track Map"), QuarnTrackMapsDir, TrackMapsDir, "mp1");
    // Not expected to be called; it is here to show that a difference in letter case alone does
    // not count as another format.
    FakeConversions conversions;
    // Only the extension's letter case differs: a copy under the window's extension.
    EXPECT_EQ(form.PlaceFile(Ansi(source.path()), "Spa.MP1", "", -1), 0);
    EXPECT_TRUE(conversions.calls.empty());
    EXPECT_EQ(ReadFile(Personal("Spa.mp1")), "source");
    EXPECT_EQ(QFileInfo(Personal("Spa.mp1")).lastModified(), when) << "the copy keeps the source's time";
    EXPECT_TRUE(QFileInfo(Personal("Spa.mp1")).isWritable());

    // An existing target gives 2, not the general 1, which lets an import tell "already there"
    // from "could not be read". The next line shows that the user's own bytes are untouched.
    EXPECT_EQ(form.PlaceFile(Ansi(source.path()), "Monza.mp1", "", -1), 2);
    EXPECT_EQ(ReadFile(Personal("Monza.mp1")), "mine");
    EXPECT_EQ(form.PlaceFile(Ansi(source.path()), "Missing.mp1", "", -1), 1);
    EXPECT_EQ(FolderEntries(m_personal), QStringList({"Monza.mp1", "Spa.mp1"}));
    // "Monza.mp1" is in the folder too, but this window is not shown and has not read its folders,
    // so the placed file is the only entry.
    ASSERT_EQ(form.Files().size(), 1u);
    EXPECT_EQ(form.Files().front()->GetFileName(), "Spa.mp1");
}

TEST_F(FileManagerFiles, SharedFolderTestIgnoresCaseButNotSubfolders)
{
    const std::string shared = GetDefaultDirectory(QuarnTrackMapsDir);
    struct Case {
        std::string path;
        bool inShared;
        bool inEither;
    };
    // The test compares the folder part of the path with the kind's folder, ignoring case. A
    // subfolder does not count, nor does the folder's own path, whose folder part is the parent,
    // nor a bare name without a folder. None of these files is created, so the answers cannot
    // depend on their existence.
    const Case cases[] = {
        {shared + "/Spa.mp1", true, true},
        {UpperCaseString(shared) + "/x.MP1", true, true},
        {LowerCaseString(shared) + "/y", true, true},
        {shared + "/sub/Spa.mp1", false, false},
        {shared, false, false}, // the folder itself lies in its parent
        {Ansi(m_personal) + "/Spa.mp1", false, true},
        {Ansi(m_personal) + "/deeper/Spa.mp1", false, false},
        {Ansi(m_root) + "/Spa.mp1", false, false},
        {"Spa.mp1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsInSharedFolder(c.path, QuarnTrackMapsDir), c.inShared);
        EXPECT_EQ(IsInFileManagerFolders(c.path, QuarnTrackMapsDir, TrackMapsDir), c.inEither);
    }
    // NoFolderKind has no folder, so even a path that matched above must be refused.
    EXPECT_FALSE(IsInSharedFolder(shared + "/Spa.mp1", NoFolderKind));
}

// ---- window commands ------------------------------------------------------------

class FileManagerWindow : public FileKindFolders {
protected:
    FileManagerWindow() : m_type(UniqueTypeName("Track Map")), m_lowerType(m_type.toLower()) {}

    // Must stay declared before m_lowerType: members are initialised in order of declaration, and
    // the lower-case form is made from this one.
    QString m_type;
    // The type as it appears in the middle of a sentence, as in "The ... could not be renamed";
    // captions use m_type.
    QString m_lowerType;
};

TEST_F(FileManagerWindow, SharedFileIsDuplicatedIntoThePersonalFolderWithACopyNumber)
{
    // The shared title already carries a copy number, and its plain form "Spa" is taken in the
    // personal folder. Both are needed to see the number stripped for the proposal and a new one
    // added for the copy.
    MakeFile(Shared("Spa (2).mp1"), "shared");
    MakeFile(Personal("Spa.mp1"), "mine");

    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    const int row = RowOf(form, "Spa (2)", "Read-only");
    ClickRow(form, row);
    // A row of the shared folder can be copied from but not changed, so Delete and Rename are off
    // while Duplicate and Export stay on.
    EXPECT_FALSE(form.ButtonDelete->isEnabled());
    EXPECT_FALSE(form.ButtonRename->isEnabled());
    EXPECT_FALSE(form.MenuItemDelete->isEnabled());
    EXPECT_TRUE(form.ButtonDuplicate->isEnabled());
    EXPECT_TRUE(form.ButtonExport->isEnabled());

    {
        // The name window runs inside click(), so its answer is queued first. EnterName is given
        // the expected caption, the expected proposal and the name to type.
        ScriptedDialogs dialogs;
        // The copy number of the shared file's title is not proposed.
        dialogs.Then(EnterName("Duplicate " + m_type, "Spa", "Spa"));
        form.ButtonDuplicate->click();
    }
    EXPECT_EQ(ReadFile(Personal("Spa (1).mp1")), "shared") << "Spa exists: the number 1 is added";
    EXPECT_EQ(ReadFile(Personal("Spa.mp1")), "mine");
    // By name "Spa (1)" would come before "Spa (2)". The new row is put right below its original
    // instead, without sorting the list again.
    EXPECT_EQ(RowOf(form, "Spa (1)", ""), row + 1) << "the copy's row follows the original";
    EXPECT_EQ(form.ListView->currentItem(), form.ListView->topLevelItem(row + 1));
    EXPECT_EQ(SelectedTitle(form), "Spa (1)");
    EXPECT_TRUE(form.ButtonDelete->isEnabled()) << "the copy is editable";
    form.grab().save(kvrtest::ArtefactPath("file_manager_duplicated.png"));

    ClickRow(form, RowOf(form, "Spa (2)", "Read-only"));
    {
        ScriptedDialogs dialogs;
        dialogs.Then(EnterName("Duplicate " + m_type, "Spa", "Spa"));
        form.ButtonDuplicate->click();
    }
    // The shared folder has a "Spa (2)" as well, but only names in the personal folder count as
    // taken, so the number 2 is still free there.
    EXPECT_EQ(ReadFile(Personal("Spa (2).mp1")), "shared") << "Spa and Spa (1) exist: the next free number";
    EXPECT_EQ(ReadFile(Personal("Spa (1).mp1")), "shared");

    // A free name is taken as entered.
    ClickRow(form, RowOf(form, "Spa", ""));
    {
        ScriptedDialogs dialogs;
        dialogs.Then(EnterName("Duplicate " + m_type, "Spa", "Eau Rouge"));
        // Uses the menu item in place of the button, which shows that both lead to the same
        // command. The source is now the personal "Spa", hence the bytes "mine".
        form.MenuItemDuplicate->trigger();
    }
    EXPECT_EQ(ReadFile(Personal("Eau Rouge.mp1")), "mine");

    // Cancelled: nothing happens.
    const QStringList before = FolderEntries(m_personal);
    {
        ScriptedDialogs dialogs;
        dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
        form.ButtonDuplicate->click();
    }
    EXPECT_EQ(FolderEntries(m_personal), before);
}

TEST_F(FileManagerWindow, ImportPlacesTheNewFilesAndWarnsOnceAboutExistingOnes)
{
    QTemporaryDir source;
    MakeFile(source.filePath("Spa.mp1"), "new spa");
    MakeFile(source.filePath("Monza.mp1"), "new monza");
    MakeFile(Personal("Monza.mp1"), "mine");

    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    QStringList filters;
    QString title;
    {
        ScriptedDialogs dialogs;
        ScriptedPrompts prompts;
        // The filters and the title are captured through the pointers while the dialog runs, so
        // they can be compared only after the click.
        dialogs.Then(ChooseFiles(source.path(), {"Spa.mp1", "Monza.mp1"}, &filters, &title));
        prompts.Then(IDOK);
        form.ButtonImport->click();
        // The prompt comes once, after all chosen files have been tried, and not once for each
        // file that was refused.
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text,
                  "One or more files already exist in the target location and could not be imported.");
        EXPECT_EQ(prompts.Last().Caption, "Import " + m_type + "s");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(title, "Import " + m_type + "s");
    EXPECT_EQ(filters, QStringList{m_type + "s (*.mp1)"});
    EXPECT_EQ(ReadFile(Personal("Spa.mp1")), "new spa");
    // The existing file keeps its bytes, although the other file of the same import was taken.
    EXPECT_EQ(ReadFile(Personal("Monza.mp1")), "mine");
    EXPECT_EQ(SelectedTitle(form), "Spa") << "the last row is selected";
    EXPECT_EQ(form.ListView->topLevelItemCount(), 2);
    QString folder;
    // The folder the files came from is remembered for this type as the place for the next import.
    ASSERT_TRUE(form.FormState()->GetImportPath(folder));
    EXPECT_EQ(folder, QFileInfo(source.path()).absoluteFilePath());

    // Nothing new: one chosen file, then several.
    struct Case {
        QStringList names;
        QString text;
    };
    // Both files exist in the target by now, "Spa" through the import above. With nothing
    // imported, the wording depends on whether one file or several were chosen.
    const Case cases[] = {
        {{"Spa.mp1"},
         "The selected file already exists in the target location.\r\n\r\nThe file could not be imported."},
        {{"Spa.mp1", "Monza.mp1"},
         "The selected files already exist in the target location.\r\n\r\nNo files were imported."},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        ScriptedPrompts prompts;
        dialogs.Then(ChooseFiles(source.path(), c.names));
        prompts.Then(IDOK);
        form.ButtonImport->click();
        EXPECT_EQ(prompts.Last().Text, c.text);
    }
}

TEST_F(FileManagerWindow, ImportReportsFilesThatCannotBeRead)
{
    QTemporaryDir source;
    MakeFile(source.filePath("Good.mp1"), "good");
    QDir().mkpath(source.filePath("Broken.mp1")); // a folder cannot be copied

    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    {
        ScriptedDialogs dialogs;
        ScriptedPrompts prompts;
        dialogs.Then(ChooseFiles(source.path(), {"Broken.mp1"}));
        prompts.Then(IDOK);
        form.ButtonImport->click();
        // With the only chosen file failing, the text says that nothing was imported; the mixed
        // import further down gets a milder text.
        EXPECT_EQ(prompts.Last().Text, "A read/write error occurred.\r\n\r\nNo files were imported.");
    }
    EXPECT_TRUE(FolderEntries(m_personal).isEmpty());

    ScriptedDialogs dialogs;
    ScriptedPrompts prompts;
    // The unreadable file comes first, so "Good.mp1" arrives only if the import goes on after a
    // failure.
    dialogs.Then(ChooseFiles(source.path(), {"Broken.mp1", "Good.mp1"}));
    prompts.Then(IDOK);
    form.ButtonImport->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, "A read/write error occurred.\r\n\r\nOne or more files could not be imported.");
    EXPECT_EQ(FolderEntries(m_personal), QStringList{"Good.mp1"});
    EXPECT_EQ(RowTitles(form), QStringList{"Good"});
}

TEST_F(FileManagerWindow, ImportFromThePersonalFolderItselfIsRefusedUnlessItConverts)
{
    const QString type = UniqueTypeName("Communications Setup");
    // "Race.CC7" and "Lower.cc7" already have the window's format, the second in other letter
    // case, while "Old.CC4" needs converting.
    MakeFile(Personal("Race.CC7"), "current");
    MakeFile(Personal("Old.CC4"), "old");
    MakeFile(Personal("Lower.cc7"), "current");
    CQrnOpenDialog form(nullptr, type, QuarnCommsSetupFilesDir, CommsSetupFilesDir, "CC7");
    // Patterns are given in the form "*.CR7;*.CR6" and have to reach the Qt dialog separated by
    // blanks, each on its own filter line with the description in brackets.
    form.SetOldFormatFilter("Version 4", "*.CC4");
    form.SetCompatibleFormatFilter("Serial", "*.CR7;*.CR6");
    ShowWith(form);
    FakeConversions conversions;
    {
        ScriptedDialogs dialogs;
        ScriptedPrompts prompts;
        QStringList filters;
        dialogs.Then(ChooseFiles(m_personal, {"Old.CC4", "Lower.cc7"}, &filters));
        prompts.Then(IDOK);
        form.ButtonImport->click();
        EXPECT_EQ(filters, QStringList({type + "s (*.CC7)", "Old " + type + "s (Version 4) (*.CC4)",
                                        "Compatible " + type + "s (Serial) (*.CR7 *.CR6)"}));
        // One file already in the window's format is enough to refuse the whole choice: "Old.CC4"
        // could have been converted, but no conversion is started.
        EXPECT_EQ(prompts.Last().Text,
                  type + "s cannot be imported from this location.\r\n\r\nThe source and destination are the same.");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    }
    EXPECT_TRUE(conversions.calls.empty());

    ScriptedDialogs dialogs;
    // Chosen alone, the old file is accepted from the same folder, because the conversion writes
    // "Old.CC7" and so source and destination differ.
    dialogs.Then(ChooseFiles(m_personal, {"Old.CC4"}));
    form.ButtonImport->click();
    EXPECT_EQ(conversions.calls, std::vector<std::string>{"comms Old.CC4"});
    EXPECT_EQ(ReadFile(Personal("Old.CC7")), "converted:old");
    EXPECT_EQ(SelectedTitle(form), "Old");
}

TEST_F(FileManagerWindow, ExportCopiesTheFileWhereTheUserChooses)
{
    const QDateTime when(QDate(2022, 6, 7), QTime(8, 9, 10));
    MakeFile(Shared("Spa.mp1"), "shared spa", when);
    QTemporaryDir target;
    MakeFile(target.filePath("Old.mp1"), "old");

    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    ClickRow(form, RowOf(form, "Spa", "Read-only"));
    {
        ScriptedDialogs dialogs;
        // Plays the user in the file dialog. If another dialog appears, the cast gives null and
        // the answer is a refusal, so the test fails with a message and does not use a null
        // pointer.
        dialogs.Then([&](QDialog& dialog) {
            auto* save = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(save, nullptr);
            if (!save)
                return int(QDialog::Rejected);
            EXPECT_EQ(save->windowTitle(), "Export " + m_type);
            EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(save->nameFilters(), QStringList{m_type + " (*.mp1)"});
            // The suffix completes the name chosen below, so "Old" becomes "Old.mp1".
            EXPECT_EQ(save->defaultSuffix(), "mp1");
            // The option is off, which leaves the question about overwriting to the file dialog;
            // the window can then replace the file without asking again.
            EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
            save->setDirectory(target.path());
            save->selectFile("Old"); // the overwrite was confirmed in the dialog
            return int(QDialog::Accepted);
        });
        form.ButtonExport->click();
    }
    EXPECT_EQ(ReadFile(target.filePath("Old.mp1")), "shared spa");
    EXPECT_EQ(FolderEntries(target.path()), QStringList{"Old.mp1"}) << "no temporary file stays behind";
    QString folder;
    ASSERT_TRUE(form.FormState()->GetExportPath(folder));
    EXPECT_EQ(folder, QFileInfo(target.path()).absoluteFilePath());

    // The next export starts there and proposes the file's title.
    {
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog& dialog) {
            auto* save = qobject_cast<QFileDialog*>(&dialog);
            // Canonical paths are compared because a temporary folder may be reached through a
            // symbolic link, which would make equal folders differ as text.
            EXPECT_EQ(save->directory().canonicalPath(), QDir(target.path()).canonicalPath());
            // Accepted without choosing a name, so the file written below must carry the proposed
            // title, "Spa".
            return int(QDialog::Accepted);
        });
        form.MenuItemExport->trigger();
    }
    EXPECT_EQ(ReadFile(target.filePath("Spa.mp1")), "shared spa");

    // A folder that cannot be written reports the failure.
    ScriptedDialogs dialogs;
    ScriptedPrompts prompts;
    dialogs.Then([&](QDialog& dialog) {
        // The target lies in a folder that does not exist. That fails for any user, whereas taking
        // away write permission would not stop an administrator.
        qobject_cast<QFileDialog*>(&dialog)->selectFile(m_root + "/missing/Spa.mp1");
        return int(QDialog::Accepted);
    });
    prompts.Then(IDOK);
    form.ButtonExport->click();
    EXPECT_EQ(prompts.Last().Text,
              "The " + m_lowerType
                  + " could not be exported.\r\n\r\nPlease check that you have the appropriate privileges to perform this task.");
    EXPECT_EQ(prompts.Last().Caption, "Export " + m_type);
}

TEST_F(FileManagerWindow, DeleteMovesThePersonalFileToTheTrash)
{
    MakeFile(Personal("A.mp1"), "a");
    MakeFile(Personal("B.mp1"), "b");
    MakeFile(Personal("C.mp1"), "c");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    ASSERT_EQ(RowTitles(form), QStringList({"A", "B", "C"}));
    // The middle row is taken so that a row follows it, which then moves up to the removed index.
    ClickRow(form, 1);

    {
        ScriptedPrompts prompts;
        prompts.Then(IDNO);
        form.ButtonDelete->click();
        EXPECT_EQ(prompts.Last().Text, "Are you sure you want to move this file to the recycle bin ?");
        EXPECT_EQ(prompts.Last().Caption, "Delete " + m_type);
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter by reflex does not delete
        // the file.
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    }
    EXPECT_TRUE(QFileInfo::exists(Personal("B.mp1")));

    {
        ScriptedPrompts prompts;
        prompts.Then(IDYES);
        form.ButtonDelete->click();
    }
    EXPECT_FALSE(QFileInfo::exists(Personal("B.mp1")));
    // The place where the desktop trash keeps deleted files below the user's data folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    // The trash may give a file another name when one like it is already there, and earlier runs
    // may have left theirs. The check therefore accepts names that begin with B and asks for at
    // least one.
    EXPECT_TRUE(QDir(trash).entryList(QDir::Files).filter(QRegularExpression("^B.*\\.mp1$")).size() >= 1)
        << "the file is in the trash, not destroyed";
    EXPECT_EQ(RowTitles(form), QStringList({"A", "C"}));
    EXPECT_EQ(form.Files().size(), 2u);
    // B was at index 1, and C has moved up to it. Removing the last row is different: nothing
    // follows it, so further down the selection ends up empty.
    EXPECT_EQ(SelectedTitle(form), "C") << "the row now at the removed index";

    // The Delete key does the same while Delete is enabled.
    {
        ScriptedPrompts prompts;
        prompts.Then(IDYES);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // Sent straight to the list, so the window does not have to be active for the key to
        // arrive.
        QApplication::sendEvent(form.ListView, &key);
    }
    EXPECT_FALSE(QFileInfo::exists(Personal("C.mp1")));
    EXPECT_EQ(RowTitles(form), QStringList{"A"});
    EXPECT_EQ(SelectedTitle(form), "(none)") << "no row at that index any more";
    EXPECT_FALSE(form.ButtonDelete->isEnabled());

    // Without a selection the key does nothing (no prompt is scripted).
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form.ListView, &key);
    EXPECT_TRUE(QFileInfo::exists(Personal("A.mp1")));
}

TEST_F(FileManagerWindow, RenameNeverReplacesAnotherFile)
{
    MakeFile(Personal("Spa.mp1"), "spa");
    MakeFile(Personal("Monza.mp1"), "monza");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    const int row = RowOf(form, "Spa");
    ClickRow(form, row);
    {
        ScriptedDialogs dialogs;
        ScriptedPrompts prompts;
        // Types the name of a file that exists. The rename has to be refused, because a replacing
        // rename would destroy "Monza.mp1".
        dialogs.Then(EnterName("Rename " + m_type, "Spa", "Monza"));
        prompts.Then(IDOK);
        form.ButtonRename->click();
        EXPECT_EQ(prompts.Last().Text,
                  "The " + m_lowerType
                      + " could not be renamed.\r\n\r\nPlease check that you have the appropriate privileges to perform this task.");
        EXPECT_EQ(prompts.Last().Caption, "Rename " + m_type);
    }
    EXPECT_EQ(ReadFile(Personal("Spa.mp1")), "spa");
    EXPECT_EQ(ReadFile(Personal("Monza.mp1")), "monza");
    // The row must keep its old title, so the list may change only after the file itself has been
    // renamed.
    EXPECT_EQ(form.ListView->topLevelItem(row)->text(0), "Spa");

    {
        ScriptedDialogs dialogs;
        // The typed blanks are dropped before the file name is built, giving
        // "Spa-Francorchamps.mp1".
        dialogs.Then(EnterName("Rename " + m_type, "Spa", "  Spa-Francorchamps "));
        form.MenuItemRename->trigger();
    }
    EXPECT_EQ(ReadFile(Personal("Spa-Francorchamps.mp1")), "spa");
    EXPECT_FALSE(QFileInfo::exists(Personal("Spa.mp1")));
    EXPECT_EQ(form.ListView->topLevelItem(row)->text(0), "Spa-Francorchamps") << "renamed in place";
    // The entry behind the row has to follow the rename as well; with its old path the window
    // would go on to use a file that is gone.
    const TFormFileManager::CFile* renamed = nullptr;
    for (const auto& file : form.Files()) {
        if (file->GetTitle() == "Spa-Francorchamps")
            renamed = file.get();
    }
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetFullPath(), Ansi(Personal("Spa-Francorchamps.mp1")));
}

TEST_F(FileManagerWindow, SearchKeepsTitlesWhoseWordsBeginWithEverySearchWord)
{
    MakeFile(Personal("Track_Map 2.mp1"), "");
    MakeFile(Personal("Main track.mp1"), "");
    MakeFile(Personal("Paddock.mp1"), "");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);

    struct Case {
        const char* search;
        QStringList kept;
    };
    // Each search word must begin some word of the title, in any order and letter case. "tr ma"
    // finds "Track_Map 2" because the underscore separates words, while "rack" finds nothing since
    // it stands inside a word.
    const Case cases[] = {
        {"tr ma", {"Main track", "Track_Map 2"}},
        {"MA TR", {"Main track", "Track_Map 2"}},
        {"rack", {}},
        {"map", {"Track_Map 2"}},
        {"", {"Main track", "Paddock", "Track_Map 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // Changing the text filters the list at once. The cases run on one window, so the closing
        // empty search also shows that rows hidden earlier come back.
        form.EditSearchText->setText(c.search);
        QStringList titles = RowTitles(form);
        titles.sort();
        EXPECT_EQ(titles, c.kept);
        if (c.kept.isEmpty()) {
            // With no row left the name box is cleared and OK goes off, so a title that is no
            // longer listed cannot be accepted.
            EXPECT_EQ(form.EditName->text(), "");
            EXPECT_FALSE(form.ButtonOk->isEnabled());
        } else {
            EXPECT_EQ(SelectedTitle(form), RowTitles(form).front()) << "the first row is selected";
            EXPECT_EQ(form.EditName->text(), RowTitles(form).front());
        }
    }
}

TEST_F(FileManagerWindow, DownInTheSearchBoxMovesIntoTheList)
{
    MakeFile(Personal("A.mp1"), "");
    MakeFile(Personal("B.mp1"), "");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    form.activateWindow();
    // hasFocus() is true only in the active window, and activation happens later than the request,
    // so the test waits for it.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isActiveWindow(); }));
    ASSERT_EQ(SelectedTitle(form), "A");
    form.EditSearchText->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.EditSearchText->hasFocus(); }));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(form.EditSearchText, &down);
    EXPECT_TRUE(form.ListView->hasFocus());
    // One key press does two things: the focus goes to the list, and the list handles the same key
    // and moves from A to B.
    EXPECT_EQ(SelectedTitle(form), "B") << "the key reached the list";
}

TEST_F(FileManagerWindow, HeaderClicksSortAndFlipTheDirection)
{
    const QDateTime base(QDate(2024, 1, 1), QTime(12, 0));
    // Only the "b" is in lower case. A comparison that minds case would put it after "C newest",
    // so the first check shows that case is ignored.
    MakeFile(Personal("b middle.mp1"), "", base.addDays(1));
    MakeFile(Personal("A oldest.mp1"), "", base);
    MakeFile(Shared("C newest.mp1"), "", base.addDays(2));
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    EXPECT_EQ(RowTitles(form), QStringList({"A oldest", "b middle", "C newest"})) << "by name, ignoring case";

    // A click on a new column starts in descending order, and the next click on the same column
    // turns it round.
    form.ListView->header()->sectionClicked(1);
    EXPECT_EQ(RowTitles(form), QStringList({"C newest", "b middle", "A oldest"})) << "newest first";
    form.ListView->header()->sectionClicked(1);
    EXPECT_EQ(RowTitles(form), QStringList({"A oldest", "b middle", "C newest"})) << "then oldest first";
    form.ListView->header()->sectionClicked(2);
    // The other two rows both have empty attributes, so their order is not settled by this column;
    // only the place of the shared file is compared.
    EXPECT_EQ(RowTitles(form).front(), "C newest") << "descending attributes: Read-only first";
    form.ListView->header()->sectionClicked(2);
    EXPECT_EQ(RowTitles(form).back(), "C newest");
}

TEST_F(FileManagerWindow, EveryOpeningKeepsThePlaceAndSizeOfTheLast)
{
    using Make = std::function<std::unique_ptr<TFormFileManager>(const QString& type)>;
    // Each entry pairs a label for failure messages with a function that builds the window, so
    // both kinds pass through the same steps.
    const std::vector<std::pair<const char*, Make>> kinds = {
        {"open",
         [](const QString& type) {
             return std::make_unique<CQrnOpenDialog>(nullptr, type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
         }},
        {"save",
         [](const QString& type) {
             return std::make_unique<CQrnSaveDialog>(nullptr, type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
         }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        // Taken once for each kind and used for all five openings, since the remembered place
        // belongs to the type name.
        const QString type = UniqueTypeName("Track Map");
        std::vector<QRect> frames;
        for (int opening = 0; opening < 5; ++opening) {
            std::unique_ptr<TFormFileManager> form = make(type);
            ShowWith(*form);
            ASSERT_TRUE(kvrtest::WaitFor([&] { return form->isVisible(); }));
            // Only a framed window shows the frame being counted twice.
            ASSERT_NE(form->frameGeometry(), form->geometry());
            // Read before the window is closed. The frame is included, because storing the outer
            // position but restoring it as the inner one would shift the window a little at each
            // opening.
            frames.push_back(form->frameGeometry());
            form->reject();
        }
        // Every opening is compared with the first and not with the one before, so small shifts
        // that add up show as well.
        for (std::size_t opening = 1; opening < frames.size(); ++opening)
            EXPECT_EQ(frames[opening], frames.front()) << "opening " << opening + 1;
    }
}

TEST_F(FileManagerWindow, RightClickOnARowSelectsItAndOpensTheMenu)
{
    MakeFile(Personal("A.mp1"), "");
    MakeFile(Personal("B.mp1"), "");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    // Starts on the other row, so the selection of B must come from the right click.
    ClickRow(form, 0);
    const QRect second = form.ListView->visualItemRect(form.ListView->topLevelItem(1));
    // The signal carries a position in the list's viewport, and visualItemRect() gives its
    // rectangle in the same coordinates, so no conversion is needed.
    form.ListView->customContextMenuRequested(second.center());
    EXPECT_EQ(SelectedTitle(form), "B");
    EXPECT_TRUE(form.PopupMenu1->isVisible());
    EXPECT_EQ(form.PopupMenu1->defaultAction(), form.MenuItemSelect);
    EXPECT_TRUE(form.MenuItemDelete->isEnabled());
    form.PopupMenu1->grab().save(kvrtest::ArtefactPath("file_manager_popup.png"));
    form.PopupMenu1->hide();

    // Three pixels above the lower edge of the viewport, well below the two rows, so the position
    // belongs to no item.
    form.ListView->customContextMenuRequested(QPoint(5, form.ListView->viewport()->height() - 3));
    EXPECT_FALSE(form.PopupMenu1->isVisible()) << "empty space opens nothing";
    EXPECT_EQ(SelectedTitle(form), "B");
}

TEST_F(FileManagerWindow, SettingsMoveThePersonalFolderAndRefill)
{
    MakeFile(Personal("Old place.mp1"), "");
    const QString other = m_root + "/other";
    MakeFile(other + "/New place.mp1", "");
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    // The search text would hide "New place", so the refill can show that file only if the box is
    // cleared too.
    form.EditSearchText->setText("old");
    ASSERT_EQ(RowTitles(form), QStringList{"Old place"});

    {
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog& dialog) {
            auto* settings = qobject_cast<TFormFileManagerSettings*>(&dialog);
            EXPECT_NE(settings, nullptr);
            if (!settings)
                return int(QDialog::Rejected);
            EXPECT_EQ(settings->windowTitle(), m_type + " Settings");
            EXPECT_EQ(settings->EditCurrentUserPath->text(), m_personal);
            // The trailing delimiter is typed on purpose: the stored value must come out without
            // it, while the window's own path keeps one.
            settings->EditCurrentUserPath->setText(other + "/");
            settings->ButtonOk->click();
            // Passes on the window's real result, so the file manager carries on only if the
            // settings window accepted the folder.
            return settings->result();
        });
        form.ButtonSettings->click();
    }
    EXPECT_EQ(GetNamedDirectory(TrackMapsDir, false), Ansi(other)) << "stored without the trailing delimiter";
    EXPECT_EQ(form.PersonalFolder().GetPath(), Ansi(other) + "/");
    EXPECT_EQ(form.EditSearchText->text(), "");
    EXPECT_EQ(RowTitles(form), QStringList{"New place"});

    // Cancelled: nothing changes.
    {
        ScriptedDialogs dialogs;
        dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
        form.ButtonSettings->click();
    }
    EXPECT_EQ(form.PersonalFolder().GetPath(), Ansi(other) + "/");
}

TEST_F(FileManagerWindow, SettingsThatCannotBeStoredChangeNothing)
{
    CQrnOpenDialog form(nullptr, m_type, QuarnTrackMapsDir, TrackMapsDir, "mp1");
    ShowWith(form);
    // A user hive that cannot be written: a folder stands where its file would be.
    QDir().mkpath(m_root + "/blocked.db");
    // Set up after the file manager has been opened, so the blocked hive is met by the settings
    // and not by the opening.
    CScopedRegistryHives hives({m_root + "/blocked.db", m_root + "/machine.db"});
    ScriptedDialogs dialogs;
    ScriptedPrompts prompts;
    dialogs.Then([&](QDialog& dialog) {
        auto* settings = qobject_cast<TFormFileManagerSettings*>(&dialog);
        // m_root exists, so OK is available and storing the folder is the one step left that can
        // fail.
        settings->EditCurrentUserPath->setText(m_root);
        settings->ButtonOk->click();
        return settings->result();
    });
    prompts.Then(IDOK);
    form.ButtonSettings->click();
    EXPECT_EQ(prompts.Last().Text, "An unexpected error occurred.\r\n\r\nChanges have not been saved.");
    EXPECT_EQ(prompts.Last().Caption, m_type + " Settings");
    // The window must keep its old folder when the new one could not be stored; otherwise the list
    // and the registry would name different folders.
    EXPECT_EQ(form.PersonalFolder().GetPath(), Ansi(m_personal) + "/");
}

// ---- settings window ------------------------------------------------------------

class FileManagerSettings : public FileKindFolders {};

TEST_F(FileManagerSettings, ShowsBothFoldersAndItsNamedComponents)
{
    m_folders.Set(QuarnTrackMapsDir, Ansi(m_shared));
    TFormFileManagerSettings form(nullptr, "Track Map", QuarnTrackMapsDir, TrackMapsDir);
    EXPECT_EQ(form.windowTitle(), "Track Map Settings");
    // This window shows the shared folder as the registry gives it, unlike CSharedPath, which
    // ignores that value.
    EXPECT_EQ(form.EditLocalMachinePath->text(), m_shared);
    EXPECT_FALSE(form.EditLocalMachinePath->isEnabled());
    EXPECT_TRUE(form.EditLocalMachinePath->isReadOnly());
    EXPECT_EQ(form.EditCurrentUserPath->text(), m_personal);
    EXPECT_TRUE(form.ButtonOk->isEnabled());
    EXPECT_TRUE(form.ButtonDefault->isEnabled()) << "the personal folder is not the default";
    struct Named {
        const char* name;
        QString text;
    };
    const Named named[] = {{"GroupBox1", "File Locations"}, {"Label1", "Read-Only Files :"},
                           {"Label2", "Personal Files :"}, {"ButtonBrowse", "&Browse..."},
                           {"ButtonDefault", "&Default"}, {"ButtonOk", "OK"},
                           {"ButtonCancel", "Cancel"}, {"ButtonHelp", "&Help"}};
    for (const Named& n : named) {
        QWidget* widget = form.findChild<QWidget*>(n.name);
        ASSERT_NE(widget, nullptr) << n.name;
        // A group box has a "title" property and no "text", so the title is read when the text is
        // missing.
        const QString text = widget->property("text").isValid() ? widget->property("text").toString()
                                                                 : widget->property("title").toString();
        EXPECT_EQ(text, n.text) << n.name;
    }
    form.show();
    form.grab().save(kvrtest::ArtefactPath("file_manager_settings.png"));

    // Without kinds both paths stay empty, and an empty personal path is not acceptable, so OK is
    // off.
    TFormFileManagerSettings none(nullptr, "Track Map", NoFolderKind, NoFolderKind);
    EXPECT_EQ(none.EditLocalMachinePath->text(), "");
    EXPECT_EQ(none.EditCurrentUserPath->text(), "");
    EXPECT_FALSE(none.ButtonOk->isEnabled());
}

TEST_F(FileManagerSettings, TypedFolderMustExist)
{
    TFormFileManagerSettings form(nullptr, "Track Map", QuarnTrackMapsDir, TrackMapsDir);
    const QColor normal = QApplication::palette().color(QPalette::Text);
    const QString target = m_root + "/new";
    QDir().mkpath(target);
    // The path as it stands one key before the end, "ne" for "new". The folder does not exist yet,
    // so OK is off and the text turns grey until the last letter is typed.
    form.EditCurrentUserPath->setText(m_root + "/ne");
    EXPECT_FALSE(form.ButtonOk->isEnabled());
    EXPECT_EQ(form.EditCurrentUserPath->palette().color(QPalette::Text), QColor(Qt::gray));
    form.EditCurrentUserPath->setText(target);
    EXPECT_TRUE(form.ButtonOk->isEnabled());
    EXPECT_EQ(form.EditCurrentUserPath->palette().color(QPalette::Text), normal);

    // OK gives exactly one trailing delimiter, typed or not, without blanks.
    for (const QString& typed : {target, target + "/", "  " + target + "//  "}) {
        // A new window for each spelling, since OK closes the one before.
        TFormFileManagerSettings again(nullptr, "Track Map", QuarnTrackMapsDir, TrackMapsDir);
        again.EditCurrentUserPath->setText(typed);
        again.ButtonOk->click();
        EXPECT_EQ(again.result(), QDialog::Accepted);
        // All three spellings must give one result, including the one with blanks around it and
        // two delimiters at its end.
        EXPECT_EQ(again.GetUserPath(), Ansi(target) + "/") << typed.toStdString();
    }
}

TEST_F(FileManagerSettings, DefaultIsOfferedOnlyForAnotherFolder)
{
    const std::string defaultFolder = GetDefaultDirectory(TrackMapsDir);
    // Created so that the default is a folder that exists, as the edit box requires.
    QDir().mkpath(AnsiToUnicode(defaultFolder));
    TFormFileManagerSettings form(nullptr, "Track Map", QuarnTrackMapsDir, TrackMapsDir);
    ASSERT_TRUE(form.ButtonDefault->isEnabled());
    form.ButtonDefault->click();
    EXPECT_EQ(form.EditCurrentUserPath->text(), AnsiToUnicode(defaultFolder));
    EXPECT_FALSE(form.ButtonDefault->isEnabled());
    // A trailing delimiter or other letter case still names the default folder, so the button
    // stays off; only m_root is really a different place.
    for (const std::string& typed : std::vector<std::string>{defaultFolder + "/", UpperCaseString(defaultFolder), m_root.toStdString()}) {
        form.EditCurrentUserPath->setText(AnsiToUnicode(typed));
        EXPECT_EQ(form.ButtonDefault->isEnabled(), typed == m_root.toStdString()) << typed;
    }
}

TEST_F(FileManagerSettings, BrowseStartsAtTheLastExistingFolderAndTakesTheChoice)
{
    // Stands in for the folder browser: it notes the title and the starting folder, then gives the
    // answer set by the test. It is declared before the window, so it is still installed when the
    // window is destroyed.
    struct ScriptedBrowser : IFolderBrowserSeam {
        ScriptedBrowser() : previous(SetFolderBrowserSeam(this)) {}
        ~ScriptedBrowser() override { SetFolderBrowserSeam(previous); }
        bool BrowseForFolder(QWidget*, const QString& title, const QString& start, QString& folder) override
        {
            titles.append(title);
            starts.append(start);
            // An empty answer plays a cancelled browse: false is returned and the caller's folder
            // is left as it was.
            if (answer.isEmpty())
                return false;
            folder = answer;
            return true;
        }
        IFolderBrowserSeam* previous;
        QStringList titles;
        QStringList starts;
        QString answer;
    } browser;

    TFormFileManagerSettings form(nullptr, "Track Map", QuarnTrackMapsDir, TrackMapsDir);
    // The first path exists and the second does not. Browsing must start from the first, so the
    // window has to remember the last good folder while the box shows another text.
    form.EditCurrentUserPath->setText(m_shared);
    form.EditCurrentUserPath->setText(m_shared + "/nowhere");
    browser.answer = m_personal;
    form.ButtonBrowse->click();
    EXPECT_EQ(browser.titles, QStringList{"Select the location of personal files:"});
    EXPECT_EQ(browser.starts, QStringList{m_shared}) << "the last typed folder that existed";
    EXPECT_EQ(form.EditCurrentUserPath->text(), m_personal);
    EXPECT_TRUE(form.ButtonOk->isEnabled());

    browser.answer.clear();
    form.ButtonBrowse->click();
    EXPECT_EQ(form.EditCurrentUserPath->text(), m_personal) << "a cancelled browse changes nothing";
}
