// The filers that load the dictionary's layers at start-up and keep the user
// channel file: which file each layer reads, what the user is asked, what is
// stored, and how the user file is saved and backed up.
#include "channels/dictionary/channel_file_choice.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "channels/units/data_types.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "foundation/system_error_text.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"
#include "tests/channels/channel_test_support.h"
#include "tests/channels/golden_dictionary.h"
#include "tests/support/scripted_prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

using namespace chantest;

namespace {

// The quiet-mode hooks are free functions and cannot reach a fixture, so their state sits at file
// scope. All tests in the process share it, which is why the fixture's constructor resets both
// variables before it installs the hooks.
bool g_quiet = false;
QStringList g_collected;

// The filers ask again as they work rather than keeping the answer from registration:
// UserFileChoice flips g_quiet between two saves of the same filer and gets a different result.
bool TestIsQuiet()
{
    return g_quiet;
}

// Takes the text that would have been shown as a prompt. Tests compare the whole list, so an extra
// or repeated message fails them too.
void TestCollect(const QString& text)
{
    g_collected << text;
}

// Shared by the attended and the quiet test, so the same words must arrive as a prompt and as
// collected text.
const char* const kNoMaster =
    "You must select a master file for this program to operate.\n\nDo you want to select a master file ?";

// Fresh settings hives and a master, a locale and a user folder per test;
// every question goes to a script.
class Filers : public ::testing::Test {
protected:
    // The root is made canonical because the tests compare stored settings with paths as plain
    // strings. If the temporary folder were reached through a symbolic link, the same file could
    // have two spellings and the comparison would fail.
    Filers()
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()),
          m_hives({m_root + "/user.db", m_root + "/machine.db"})
    {
        // All four folders start out empty. How many files a test puts in one decides whether a
        // filer takes a file by itself or asks, so a test that adds files here is choosing that
        // path.
        for (const char* folder : {"/master", "/locale", "/user", "/elsewhere"})
            QDir().mkpath(m_root + folder);
        // The named directories are process-wide. Each test overwrites them with its own root, or
        // a filer would search the folder of an earlier test.
        SetNamedDirectory(MasterChannelFilesDir, At("/master"));
        SetNamedDirectory(LocaleChannelFilesDir, At("/locale"));
        SetNamedDirectory(UserChannelFilesDir, At("/user"));
        g_quiet = false;
        g_collected.clear();
        SetFilerQuietMode(TestIsQuiet, TestCollect);
    }
    // Removes the hooks so that later tests in the process, such as the ones without this fixture,
    // do not run in a quiet mode left over from here.
    ~Filers() override { SetFilerQuietMode(nullptr, nullptr); }

    std::string At(const std::string& relative) const { return UnicodeToAnsi(m_root) + relative; }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that cannot be opened reads as an empty string, the same as a file of zero bytes.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::in | std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Returns bare names of regular files, sorted by name, so the result can be compared with a
    // literal list in that order.
    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const QString& name : QDir(AnsiToUnicode(folder)).entryList(QDir::Files, QDir::Name))
            names.push_back(UnicodeToAnsi(name));
        return names;
    }
    // The default suits tests that need one master; a second call with another name gives the
    // folder two candidates and so forces a dialog.
    std::string WriteMaster(const std::string& name = "main.chl")
    {
        const std::string path = At("/master/" + name);
        Write(path, FullFileBytes(SampleList()));
        return path;
    }
    // A locale file that renames channel 10 and category 4.
    std::string WriteLocale(const std::string& path)
    {
        ChannelList localised = SampleList();
        localised.SetChannel(10, Entry(10, "Wassertemperatur", {{2, 1}}, "WasT"));
        localised.GetListedCategory(4).Name = "Fahrwerk";
        std::ostringstream out(std::ios::out | std::ios::binary);
        // SampleList is passed as the base the overrides are measured against. It is also what
        // WriteMaster stores, so the file fits on top of that master.
        localised.WriteOverrides(SampleList(), false, out, nullptr);
        Write(path, out.str());
        return path;
    }

    // The order of these members matters. m_root is computed from m_dir and m_hives from m_root,
    // and members are initialised in declaration order. Destruction runs backwards, so the hives
    // are gone before the temporary folder is removed.
    QTemporaryDir m_dir;
    QString m_root;
    CScopedRegistryHives m_hives;
    kvrtest::ScriptedPrompts m_prompts;
    ScriptedFileChoices m_files;
};

} // namespace

// The settings start empty, so the folder decides: one .chl file means no question. The path is
// then stored as the setting for the next start.
TEST_F(Filers, TheOneMasterFileInTheFolderIsTakenWithoutAsking)
{
    const std::string master = WriteMaster();
    CMasterChanListFiler filer;
    EXPECT_TRUE(filer.IsLoaded());
    EXPECT_EQ(filer.GetChannelList()->GetChannelName(20, "", ""), "Oil Pressure");
    EXPECT_EQ(ReadVendorSetting("Master Channel List"), master);
    EXPECT_TRUE(m_prompts.Asked().empty());
    EXPECT_TRUE(m_files.Asked().empty());
}

TEST_F(Filers, SeveralMasterFilesAreOfferedInADialog)
{
    WriteMaster("a.chl");
    const std::string chosen = WriteMaster("b.chl");
    m_files.Then(chosen);
    CMasterChanListFiler filer;
    EXPECT_TRUE(filer.IsLoaded());
    // An ASSERT rather than an EXPECT, because front() on an empty list of requests would be
    // undefined behaviour.
    ASSERT_EQ(m_files.Asked().size(), 1u);
    const OpenFileRequest& asked = m_files.Asked().front();
    EXPECT_EQ(asked.Title, "Select a master file");
    EXPECT_EQ(asked.Filter, "Master Files (*.chl)|*.chl");
    EXPECT_EQ(asked.DefaultExtension, "chl");
    EXPECT_EQ(UnicodeToAnsi(asked.InitialFolder), At("/master"));
    EXPECT_EQ(ReadVendorSetting("Master Channel List"), chosen);
}

// The two files in the master folder are a trap: if the setting were ignored, the filer would have
// to open a dialog, and the check for no questions would fail. The value exists in the machine
// hive alone, so reading it back shows that a missing user value falls through to the machine's.
TEST_F(Filers, TheSettingWinsOverTheFolderAndTheMachineValueCounts)
{
    WriteMaster("a.chl");
    WriteMaster("b.chl");
    const std::string elsewhere = At("/elsewhere/mine.chl");
    Write(elsewhere, FullFileBytes(SampleList()));
    {
        // The inner block destroys the writer before the filer is built, so nothing holds the
        // machine hive open while the settings are read.
        CMachineHiveWriter machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey("\\Software\\Quarn", true));
        machine.WriteString("Master Channel List", AnsiToUnicode(elsewhere));
    }
    CMasterChanListFiler filer;
    EXPECT_TRUE(filer.IsLoaded());
    EXPECT_TRUE(m_files.Asked().empty());
    EXPECT_EQ(ReadVendorSetting("Master Channel List"), elsewhere);
}

// The layers depend on each other in the order master, custom, locale. The folder is empty, the
// dialog is cancelled with an empty name, and the answer to the follow-up question is no. Each
// later layer then stays unloaded with an empty list and asks nothing, so one prompt is the total.
TEST_F(Filers, NoMasterChosenStopsTheWholeChain)
{
    m_files.Then("");
    m_prompts.Then(IDNO);
    CChannelListFilerChain chain;
    EXPECT_FALSE(chain.GetLocale()->IsLoaded());
    EXPECT_FALSE(chain.GetCustom()->IsLoaded());
    EXPECT_FALSE(chain.GetMaster()->IsLoaded());
    EXPECT_TRUE(chain.GetLocale()->GetChannelList()->GetChannels().empty());
    ASSERT_EQ(m_prompts.Asked().size(), 1u);
    EXPECT_EQ(m_prompts.Last().Text.toStdString(), kNoMaster);
    EXPECT_EQ(m_prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), "") << "the locale layer asked nothing";
}

// Traces the retry loop: cancelled dialog, warning answered with yes, second dialog answered with
// the real master. The garbage file is there to make two candidates; with one file the filer would
// take it and the script would go unused.
TEST_F(Filers, YesAsksForTheMasterFileAgain)
{
    const std::string master = WriteMaster("only.chl");
    Write(At("/master/second.chl"), "not a channel file");
    m_files.Then("").Then(master);
    m_prompts.Then(IDYES);
    CMasterChanListFiler filer;
    EXPECT_TRUE(filer.IsLoaded());
    EXPECT_EQ(m_files.Asked().size(), 2u);
}

TEST_F(Filers, CorruptMasterFileIsForgotten)
{
    const std::string path = At("/master/bad.chl");
    // Cutting the bytes at 300 leaves a file that starts properly and then breaks off, so the
    // failure comes from reading the contents and not from a missing or empty file.
    Write(path, FullFileBytes(SampleList()).substr(0, 300));
    m_prompts.Then(IDOK);
    CMasterChanListFiler filer;
    EXPECT_FALSE(filer.IsLoaded());
    EXPECT_TRUE(filer.GetChannelList()->GetChannels().empty());
    EXPECT_EQ(m_prompts.Last().Text.toStdString(), "The master channel file is corrupt.\nYou must obtain a new file.");
    EXPECT_EQ(m_prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // The path had been chosen from the folder, yet nothing is left in the setting, so the next
    // start does not go straight back to the broken file.
    EXPECT_EQ(ReadVendorSetting("Master Channel List"), "");
}

// A file that is there but cannot be read says why, not that it is corrupt.
TEST_F(Filers, ACustomFileThatCannotBeReadSaysWhy)
{
    // A write-only kernel setting, which not even root may read.
    const std::string writeOnly = "/proc/sys/vm/compact_memory";
    const int probe = ::open(writeOnly.c_str(), O_RDONLY);
    if (probe >= 0)
        ::close(probe);
    // If the open succeeded, the first half of the condition already decides, so it does not
    // matter that close may have changed errno. The test goes on just when the system refuses with
    // EACCES, because the expected message contains the text for that code.
    if (probe >= 0 || errno != EACCES)
        GTEST_SKIP() << writeOnly << " is readable or missing here";
    WriteMaster();
    WriteVendorSetting("Custom Channel List", writeOnly);
    m_prompts.Then(IDOK);

    CChannelListFilerChain chain;
    // A custom layer that fails does not take the master down with it: the parent was loaded first
    // and keeps its own state.
    EXPECT_TRUE(chain.GetMaster()->IsLoaded());
    EXPECT_FALSE(chain.GetCustom()->IsLoaded());
    EXPECT_EQ(m_prompts.Last().Text.toStdString(),
              "Cannot open file for read - " + writeOnly + "\n" + SystemErrorText(EACCES));
    EXPECT_EQ(m_prompts.Last().Flags, MB_OK | MB_ICONWARNING);
}

// With an empty folder an attended run would open a dialog and then ask. In quiet mode both are
// skipped, the question's text is collected once, and the filer stays unloaded instead of waiting.
TEST_F(Filers, QuietModeNeverWaitsForAMasterFile)
{
    g_quiet = true;
    CMasterChanListFiler filer;
    EXPECT_FALSE(filer.IsLoaded());
    EXPECT_TRUE(m_prompts.Asked().empty());
    EXPECT_TRUE(m_files.Asked().empty());
    ASSERT_EQ(g_collected.size(), 1);
    EXPECT_EQ(g_collected.front().toStdString(), kNoMaster);

    // Emptied because the second half checks for silence. g_quiet is still true here, so this
    // shows that quiet mode does not stop a master from loading when no choice is needed.
    g_collected.clear();
    WriteMaster();
    CMasterChanListFiler found;
    EXPECT_TRUE(found.IsLoaded()) << "one file in the folder needs nobody";
    EXPECT_TRUE(g_collected.isEmpty());
}

// The custom layer may extend the master but not change it. Channel 20 is already known, so its
// new name is ignored. Channel 40 is new and is added under category 4; its second record is
// dropped, so the first one wins. Category 60 is added as a child of category 4.
TEST_F(Filers, CustomFileOnlyAddsChannels)
{
    WriteMaster();
    // A redefined master channel, a new one in a master category, a second
    // record of the new id, and a new category.
    const std::string bytes = Header(5, AddToChannelList) + ChannelRecord(Entry(20, "Redefined")) +
                              ChannelRecord(Entry(40, "New one", {{4, 0}})) + ChannelRecord(Entry(40, "Second copy")) +
                              ChunkHeader("CATEG_D", 1, 39) + Le16(60) + Le16(0) + Le16(4) + Le16(0) + Le16(0) +
                              std::string(6, '\0') + "Custom" + '\0';
    // The category chunk built above is sized by hand. Its payload is five 16-bit values, six zero
    // bytes and "Custom" with its terminator, 10 + 6 + 7 = 23 bytes, and the length given in its
    // header is 39, which is 16 more. Changing the name changes the payload, so the length has to
    // follow.
    const std::string path = At("/elsewhere/custom.dat");
    Write(path, bytes);
    WriteVendorSetting("Custom Channel List", path);

    CChannelListFilerChain chain;
    const ChannelList& list = *chain.GetCustom()->GetChannelList();
    EXPECT_TRUE(chain.GetCustom()->IsLoaded());
    EXPECT_EQ(list.GetChannelName(20, "", ""), "Oil Pressure");
    EXPECT_EQ(list.GetChannelName(40, "", ""), "New one");
    // Channel 20 came from the master and 40 from the custom file, so the category lists members
    // from both layers. The master's own copy is checked below to be unaffected.
    EXPECT_EQ(ChannelsIn(list, 4), (std::vector<std::int16_t>{20, 40}));
    EXPECT_EQ(ChildrenOf(list, 4), std::vector<std::int16_t>{60});
    EXPECT_FALSE(chain.GetMaster()->GetChannelList()->HasChannel(40)) << "the master layer is its own copy";
    EXPECT_EQ(chain.GetLocale()->GetChannelList()->GetChannelName(40, "", ""), "New one");
}

TEST_F(Filers, CorruptCustomFileLeavesTheLocaleFileUnread)
{
    WriteMaster();
    const std::string custom = At("/elsewhere/custom.dat");
    // Seven bytes, too few to be a channel file. The locale setting below names a good file, so
    // the locale layer has everything it needs and is held back by the failed custom layer alone.
    Write(custom, "CHANLST");
    WriteVendorSetting("Custom Channel List", custom);
    WriteVendorSetting("Locale Channel List", WriteLocale(At("/locale/de.chz")));
    m_prompts.Then(IDOK);

    CChannelListFilerChain chain;
    EXPECT_TRUE(chain.GetMaster()->IsLoaded());
    EXPECT_FALSE(chain.GetCustom()->IsLoaded());
    EXPECT_FALSE(chain.GetLocale()->IsLoaded());
    EXPECT_EQ(m_prompts.Last().Text.toStdString(), "The custom channel file is corrupt.\nPlease create a new file.");
    EXPECT_EQ(m_prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // Although unloaded, the locale layer still carries the master's channels, under their
    // original names. Callers can go on using its list after a failure further up the chain.
    EXPECT_EQ(chain.GetLocale()->GetChannelList()->GetChannelName(10, "", ""), "Water Temp");
}

// Each layer works on its own copy. The locale's list shows the German names for channel 10 and
// category 4, while the custom layer it was built from still says "Water Temp".
TEST_F(Filers, LocaleFileRenamesTheDictionary)
{
    WriteMaster();
    const std::string locale = WriteLocale(At("/locale/de.chz"));
    CChannelListFilerChain chain;
    EXPECT_TRUE(chain.GetLocale()->IsLoaded());
    EXPECT_TRUE(m_files.Asked().empty()) << "the locale folder's one file is taken";
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), locale);
    const ChannelList& list = *chain.GetLocale()->GetChannelList();
    EXPECT_EQ(list.GetChannelName(10, "", ""), "Wassertemperatur");
    EXPECT_EQ(list.GetListedCategory(4).Name, "Fahrwerk");
    EXPECT_EQ(chain.GetCustom()->GetChannelList()->GetChannelName(10, "", ""), "Water Temp");
}

TEST_F(Filers, LocaleChoices)
{
    WriteMaster();
    // One row is a starting state (mode, stored setting, files in the folder, answer to the
    // dialog) and the outcome expected from it: the setting afterwards and the name channel 10
    // ends up with.
    struct Case {
        const char* what;
        bool quiet;
        const char* setting;  // null: none stored
        // The metric file has a name the filer knows: in quiet mode it is picked even when another
        // file lies beside it, where an attended run would ask.
        bool metricFile;
        int otherFiles;
        const char* dialogAnswer;  // null: no dialog expected
        std::string stored;
        const char* name10;
    };
    const std::string metric = At("/locale/All channels metric.chz");
    const Case cases[] = {
        {"none chosen before", false, "<<none>>", true, 0, nullptr, "<<none>>", "Water Temp"},
        {"quiet without the metric file", true, nullptr, false, 0, nullptr, "<<none>>", "Water Temp"},
        {"quiet with the metric file", true, nullptr, true, 1, nullptr, metric, "Wassertemperatur"},
        {"no file in the folder", false, nullptr, false, 0, nullptr, "<<none>>", "Water Temp"},
        {"several files: cancelled", false, nullptr, true, 1, "", "<<none>>", "Water Temp"},
        {"several files: one chosen", false, nullptr, true, 1, "metric", metric, "Wassertemperatur"},
        {"setting names a missing file", false, "/gone.chz", false, 0, nullptr, "<<none>>", "Water Temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so files from the case before would change how many
        // candidates the filer sees. The folder is recreated at once because it has to exist for
        // the next files.
        QDir(AnsiToUnicode(At("/locale"))).removeRecursively();
        QDir().mkpath(AnsiToUnicode(At("/locale")));
        if (c.metricFile)
            WriteLocale(metric);
        for (int i = 0; i < c.otherFiles; ++i)
            WriteLocale(At("/locale/other" + std::to_string(i) + ".chz"));
        // An empty string stands for no stored choice. Writing it also clears what the previous
        // case left in the setting.
        WriteVendorSetting("Locale Channel List", c.setting != nullptr ? c.setting : "");
        g_quiet = c.quiet;
        // The table cannot hold the temporary path in a literal, so "metric" stands in for it. An
        // empty answer is passed on as it is and means that the dialog was cancelled.
        if (c.dialogAnswer != nullptr)
            m_files.Then(std::string(c.dialogAnswer) == "metric" ? metric : c.dialogAnswer);
        // The list of requests grows over all cases, so each case compares against its size before
        // the chain was built.
        const std::size_t asked = m_files.Asked().size();

        CChannelListFilerChain chain;
        // Holds for every row, those without a locale file included: doing without localisation is
        // a valid outcome, not a failed load.
        EXPECT_TRUE(chain.GetLocale()->IsLoaded());
        EXPECT_EQ(m_files.Asked().size(), asked + (c.dialogAnswer != nullptr ? 1 : 0));
        EXPECT_EQ(ReadVendorSetting("Locale Channel List"), c.stored);
        EXPECT_EQ(chain.GetLocale()->GetChannelList()->GetChannelName(10, "", ""), c.name10);
    }
    EXPECT_TRUE(m_prompts.Asked().empty());
}

TEST_F(Filers, CorruptLocaleFile)
{
    WriteMaster();
    const std::string path = At("/locale/bad.chz");
    // WriteLocale is called in the condition for its effect of creating the file; the path it
    // returns is not empty, so the second branch runs. The good bytes are read and cut to 260
    // before Write opens the same path and truncates it.
    Write(path, WriteLocale(path).empty() ? "" : Read(path).substr(0, 260));
    m_prompts.Then(IDOK);
    CChannelListFilerChain chain;
    EXPECT_FALSE(chain.GetLocale()->IsLoaded());
    EXPECT_EQ(m_prompts.Last().Text.toStdString(), "The localised channel file is corrupt.");
    EXPECT_EQ(m_prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);

    // In quiet mode the same is only collected.
    g_quiet = true;
    CChannelListFilerChain quiet;
    EXPECT_FALSE(quiet.GetLocale()->IsLoaded());
    EXPECT_EQ(g_collected, QStringList{"The localised channel file is corrupt."});
}

// A plain filer starts as a copy of its parent's list and reads no file, so IsLoaded is false. Its
// edits stay local: channel 10 becomes "Mine" here and remains "Water Temp" in the master. Id 99
// is refused because the dictionary does not have it.
TEST_F(Filers, PlainFilerCopiesItsParent)
{
    WriteMaster();
    CMasterChanListFiler master;
    CChannelListFiler document(&master);
    EXPECT_FALSE(document.IsLoaded());
    EXPECT_EQ(document.GetParent(), &master);
    document.AddChannel(10, Entry(10, "Mine", {{2, 1}}));
    EXPECT_EQ(master.GetChannelList()->GetChannelName(10, "", ""), "Water Temp");
    EXPECT_THROW(document.AddChannel(99, Entry(99, "x")), EChannelNotFound);

    // A null list changes nothing, which the surviving name "Mine" shows. A real list replaces the
    // whole contents instead of merging: afterwards channel 5 is there and channel 10 is gone.
    document.SetChannelList(nullptr);
    EXPECT_EQ(document.GetChannelList()->GetChannelName(10, "", ""), "Mine");
    ChannelList other;
    other.AddChannel(Entry(5, "Five"));
    document.SetChannelList(&other);
    EXPECT_TRUE(document.GetChannelList()->HasChannel(5));
    EXPECT_FALSE(document.GetChannelList()->HasChannel(10));
    document.ResetToParent();
    EXPECT_EQ(document.GetChannelList()->GetChannelName(10, "", ""), "Water Temp");

    // Without a parent there is nothing to copy back, so a reset leaves an empty list.
    CChannelListFiler orphan(nullptr);
    orphan.SetChannelList(&other);
    orphan.ResetToParent();
    EXPECT_TRUE(orphan.GetChannelList()->GetChannels().empty());

    // The filter lets through ids that the given list lacks, which is how new channels are told
    // from known ones. With no list, id 10 counts as new.
    const CCustomChanIdFilter newOnly(master.GetChannelList());
    EXPECT_FALSE(newOnly.Accept(10));
    EXPECT_TRUE(newOnly.Accept(99));
    EXPECT_TRUE(CCustomChanIdFilter(nullptr).Accept(10));
}

namespace {

// A configuration's copy of the dictionary with channel 10 renamed and
// channel 11 unchanged.
ChannelList ConfigurationChannels(const ChannelList& dictionary, const std::string& name10 = "Engine Water")
{
    ChannelList configuration = dictionary;
    configuration.SetChannel(10, Entry(10, name10, {{2, 1}}, "WaterT"));
    return configuration;
}

} // namespace

// Three channels cover the ways through the save. 10 is changed and used, so it is written. 11 is
// used but equal to the dictionary, and 20 is changed but not in the filter, so both are left out.
// The file is 256 bytes plus one record of 144.
TEST_F(Filers, FirstSaveCreatesTheUserFile)
{
    WriteMaster();
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    ChannelList configuration = ConfigurationChannels(*filer.GetChannelList());
    configuration.SetChannel(20, Entry(20, "Filtered out", {{3, 1}, {4, 1}}, "OilP"));
    ChanIdFilterIncludeSet used({10, 11});
    filer.SaveUserChannels(configuration, &used);

    const std::string userFile = At("/user/user.chn");
    EXPECT_EQ(ReadVendorSetting("User Channel List"), userFile);
    EXPECT_EQ(FilesIn(At("/user")), std::vector<std::string>{"user.chn"}) << "no backup of a file that was not there";
    // The user file holds differences, not a full dictionary, so it is read on top of a copy of
    // the filer's list. That is also why channel 20 comes back with its dictionary name.
    ChannelList read = *filer.GetChannelList();
    ReadBytes(read, Read(userFile));
    EXPECT_EQ(read.GetChannelName(10, "", ""), "Engine Water");
    EXPECT_EQ(read.GetChannelName(20, "", ""), "Oil Pressure");
    EXPECT_EQ(Read(userFile).size(), 256u + 144u) << "only the changed, used channel is written";
    EXPECT_TRUE(m_prompts.Asked().empty());
}

// The first save has nothing to back up. Saves 2 to 11 each turn the previous file into a backup,
// 000 to 009, which fills the ten places. Save 12 removes 000 and adds 010, so numbers keep rising
// and are not reused.
TEST_F(Filers, SavesMergeIntoTheUserFileAndKeepTenBackups)
{
    WriteMaster();
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    const std::string userFile = At("/user/user.chn");
    std::vector<std::string> contents;
    for (int save = 1; save <= 12; ++save) {
        // Records the file just before each save that will back it up. Save 2 stores contents[0],
        // which becomes backup 000, so index and backup number agree: contents[1] is backup 001
        // and the last entry is 010.
        if (save > 1)
            contents.push_back(Read(userFile));
        ChannelList configuration = *filer.GetChannelList();
        configuration.SetChannel(11, Entry(11, "Oil " + std::to_string(save), {{2, 2}}, "OilT"));
        // Later configurations use only channel 11.
        ChanIdFilterIncludeSet used({11});
        if (save == 1)
            configuration.SetChannel(10, Entry(10, "Set once", {{2, 1}}, "WaterT"));
        // The first save has no filter, so the change to channel 10 goes into the file. Later
        // configurations start from the dictionary and are filtered to channel 11; "Set once" can
        // survive because the save merges with the existing file.
        filer.SaveUserChannels(configuration, save == 1 ? nullptr : &used);

        ChannelList read = *filer.GetChannelList();
        ReadBytes(read, Read(userFile));
        EXPECT_EQ(read.GetChannelName(11, "", ""), "Oil " + std::to_string(save));
        EXPECT_EQ(read.GetChannelName(10, "", ""), "Set once") << "earlier saves stay merged";
        if (save == 11) {
            std::vector<std::string> expected{"user.chn"};
            // Inserting before the last element keeps "user.chn" at the end, matching the sorted
            // listing: the space in "user backup" sorts before the dot in "user.chn".
            for (int n = 0; n < 10; ++n)
                expected.insert(expected.end() - 1, "user backup - 00" + std::to_string(n) + ".bak");
            EXPECT_EQ(FilesIn(At("/user")), expected);
        }
    }
    // The twelfth save dropped the oldest backup and added 010.
    std::vector<std::string> expected;
    // Backup numbers have three digits, so one zero fewer is needed from 10 on.
    for (int n = 1; n <= 10; ++n)
        expected.push_back("user backup - " + std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".bak");
    expected.push_back("user.chn");
    EXPECT_EQ(FilesIn(At("/user")), expected);
    EXPECT_EQ(Read(At("/user/user backup - 010.bak")), contents.back());
    EXPECT_EQ(Read(At("/user/user backup - 001.bak")), contents[1]);
}

// Ten backups already exist and the save needs an eleventh place. 005 is made an hour older than
// the base time, so removing by name (000) and removing by age (005) give different results. The
// new backup still gets the next number, 010, and not the gap.
TEST_F(Filers, TheOldestBackupByTimeMakesRoom)
{
    WriteMaster();
    const std::string userFile = At("/user/user.chn");
    Write(userFile, Read(At("/master/main.chl")).substr(0, 0));
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int n = 0; n < 10; ++n) {
        const std::string name = At("/user/user backup - 00" + std::to_string(n) + ".bak");
        Write(name, "backup " + std::to_string(n));
        // Write has closed its stream by now, so no late flush can overwrite the modification
        // time. setFileTime needs an open file, hence the QFile.
        QFile file(AnsiToUnicode(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 005 is the oldest; the others follow in name order.
        ASSERT_TRUE(file.setFileTime(base.addSecs(n == 5 ? -3600 : n), QFileDevice::FileModificationTime));
    }
    CChannelListFilerChain chain;
    // Queued after the chain is built, since the user file is read at save time. After the message
    // the save goes on: the empty file is moved to a backup and a new one is written.
    m_prompts.Then(IDOK);  // the empty user file is corrupt
    chain.GetLocale()->SaveUserChannels(ConfigurationChannels(*chain.GetLocale()->GetChannelList()), nullptr);
    EXPECT_EQ(m_prompts.Last().Text.toStdString(), "The user channel file is corrupt.\n");

    const std::vector<std::string> files = FilesIn(At("/user"));
    EXPECT_EQ(files.size(), 11u);
    EXPECT_FALSE(QFileInfo::exists(AnsiToUnicode(At("/user/user backup - 005.bak"))));
    EXPECT_EQ(Read(At("/user/user backup - 010.bak")), "") << "the old user file became the newest backup";
    EXPECT_EQ(Read(At("/user/user backup - 004.bak")), "backup 4");
}

namespace {

// Files may grow to no more than the limit while it lives, as on a full disk.
class FileSizeLimit {
public:
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. The signal is
    // ignored before the limit is lowered, so the write fails with an error instead. The soft
    // limit alone is changed: an unprivileged process could not raise a lowered hard limit again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse: the limit is lifted first, so there is no moment with the low limit and
    // the old signal handling together.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

} // namespace

TEST_F(Filers, AFailedSaveLeavesTheOldFileWhole)
{
    // Room for the settings store to go on working, but not for the new file.
    qint64 largest = 0;
    for (const QFileInfo& file : QDir(m_root).entryInfoList(QDir::Files))
        largest = std::max(largest, file.size());
    // The limit applies to the whole process, so the settings files in the root need room as well.
    // They get the size of the largest one plus 256 KiB.
    const rlim_t limit = static_cast<rlim_t>(largest) + 256 * 1024;
    // Enough records of 144 bytes to exceed the limit. If the largest file were empty, the limit
    // would be 262144 bytes, giving 1820 + 100 = 1920 channels and 276480 bytes. The ids start at
    // 1000 and are cast to 16 bits, so a much larger limit would run out of ids.
    const int channels = static_cast<int>(limit / 144) + 100;

    ChannelList master = SampleList();
    for (int i = 0; i < channels; ++i)
        master.AddChannel(Entry(static_cast<std::int16_t>(1000 + i), "Channel " + std::to_string(i)));
    Write(At("/master/main.chl"), FullFileBytes(master));
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    const std::string userFile = At("/user/user.chn");
    // The first save changes channel 10 alone, so the old file is 400 bytes although the master is
    // large. It is written before the limit is in force.
    filer.SaveUserChannels(ConfigurationChannels(*filer.GetChannelList(), "Previous"), nullptr);
    const std::string old = Read(userFile);
    ASSERT_EQ(old.size(), 256u + 144u);

    // Now every added channel gets a new name as well, so each one becomes a record and the file
    // outgrows the limit while being written.
    ChannelList configuration = ConfigurationChannels(*filer.GetChannelList(), "New");
    for (int i = 0; i < channels; ++i)
        configuration.SetChannel(static_cast<std::int16_t>(1000 + i),
                                 Entry(static_cast<std::int16_t>(1000 + i), "Renamed " + std::to_string(i)));
    {
        // The limit ends with this block, so the checks that follow run under normal conditions.
        FileSizeLimit full(limit);
        EXPECT_THROW(filer.SaveUserChannels(configuration, nullptr), EFileWrite);
    }
    EXPECT_EQ(Read(userFile), old);
    EXPECT_EQ(FilesIn(At("/user")), std::vector<std::string>{"user.chn"})
        << "no backup spent and nothing left behind";
}

// Without a filter, channel 500 reaches the save and the dictionary has no entry to compare it
// with. Channel 10 is renamed too, so there is a genuine change to write; the unchanged file shows
// that the save is all or nothing and spends no backup.
TEST_F(Filers, SourceChannelsTheDictionaryLacksWriteNothing)
{
    WriteMaster();
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    filer.SaveUserChannels(ConfigurationChannels(*filer.GetChannelList()), nullptr);
    const std::string before = Read(At("/user/user.chn"));
    ChannelList foreign = ConfigurationChannels(*filer.GetChannelList(), "Changed again");
    foreign.AddChannel(Entry(500, "Not in the dictionary"));
    EXPECT_THROW(filer.SaveUserChannels(foreign, nullptr), EChannelNotFound);
    EXPECT_EQ(Read(At("/user/user.chn")), before);
    EXPECT_EQ(FilesIn(At("/user")), std::vector<std::string>{"user.chn"});
}

TEST_F(Filers, SavedUserFilesMatchTheirGoldenFiles)
{
    Write(At("/master/main.chl"), FullFileBytes(GoldenBase()));
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    const ChannelList& dictionary = *filer.GetChannelList();
    const ChannelList configuration = GoldenEdited(dictionary);
    // Only the channels the dictionary lists can be saved.
    std::set<std::int16_t> listed;
    std::set<std::int16_t> everyThird;
    for (const auto& [id, channel] : dictionary.GetChannels()) {
        listed.insert(id);
        if (id % 3 == 0)
            everyThird.insert(id);
    }
    ChanIdFilterIncludeSet all(listed);
    filer.SaveUserChannels(configuration, &all);
    ExpectGolden(Read(At("/user/user.chn")), "user.chn");

    // A second configuration merges over the first save.
    ChannelList second = dictionary;
    for (std::int16_t id : everyThird) {
        CHANNEL_LIST_ENTRY entry;
        // Fills entry from the dictionary's copy, so that the fields not touched below keep their
        // values when the channel is put back.
        second.TryGetChannel(id, entry);
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Second " + std::to_string(id));
        entry.Units = static_cast<std::int16_t>(id % 3);
        second.SetChannel(id, entry);
    }
    ChanIdFilterIncludeSet thirds(everyThird);
    filer.SaveUserChannels(second, &thirds);
    ExpectGolden(Read(At("/user/user.chn")), "user_second.chn");
}

// With two .chn files the choice is ambiguous. In quiet mode that is an exception and not a silent
// pick, because saving would alter a file nobody chose; both the files and the setting stay as
// they were. The same filer then succeeds once a user can answer.
TEST_F(Filers, UserFileChoice)
{
    WriteMaster();
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    Write(At("/user/a.chn"), "");
    Write(At("/user/b.chn"), "");

    // Unattended, nobody can pick one of the two: the save fails at once.
    g_quiet = true;
    EXPECT_THROW(filer.SaveUserChannels(ConfigurationChannels(*filer.GetChannelList()), nullptr),
                 EUnattendedFileChoice);
    EXPECT_EQ(Read(At("/user/a.chn")), "");
    EXPECT_EQ(ReadVendorSetting("User Channel List"), "");

    g_quiet = false;
    m_files.Then(At("/user/b.chn"));
    m_prompts.Then(IDOK);  // b.chn is empty, so corrupt
    filer.SaveUserChannels(ConfigurationChannels(*filer.GetChannelList()), nullptr);
    ASSERT_EQ(m_files.Asked().size(), 1u);
    EXPECT_EQ(m_files.Asked().front().Title, "Select a user file");
    EXPECT_EQ(m_files.Asked().front().Filter, "User Files (*.chn)|*.chn");
    EXPECT_EQ(ReadVendorSetting("User Channel List"), At("/user/b.chn"));
    // The chosen file was empty and now holds one changed channel, 256 + 144 bytes. Its former
    // contents went to backup 000.
    EXPECT_EQ(Read(At("/user/b.chn")).size(), 256u + 144u);
    EXPECT_EQ(Read(At("/user/user backup - 000.bak")), "");

    // Once stored, the setting is used without asking.
    filer.SaveUserChannels(ConfigurationChannels(*filer.GetChannelList(), "Third"), nullptr);
    EXPECT_EQ(m_files.Asked().size(), 1u);
}

TEST_F(Filers, StoredLocaleChoice)
{
    CLocaleChanListFiler::StoreLocaleFileName("");
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), "<<none>>");
    CLocaleChanListFiler::StoreLocaleFileName(At("/locale/x.chz"));
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), At("/locale/x.chz"));
    const std::string only = WriteLocale(At("/locale/x.chz"));
    EXPECT_EQ(CLocaleChanListFiler::SelectLocaleFile(), only);
}

// The process's own chain on a machine where nothing was set up: the master
// list shipped in the program's data folder is found and read without a question.
TEST(ProcessChannelListFilers, FreshMachineLoadsTheShippedMasterList)
{
    // GetChannelListFiler builds the chain once and keeps it, so a repeated run in the same
    // process would get the old chain and find its own fresh settings untouched.
    static bool built = false;
    if (built)
        GTEST_SKIP() << "the process builds its chain once";
    built = true;
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    CScopedRegistryHives hives({root + "/user.db", root + "/machine.db"});
    kvrtest::ScriptedPrompts prompts;
    ScriptedFileChoices files;

    CLocaleChanListFiler* filer = GetChannelListFiler();
    ASSERT_TRUE(filer->IsLoaded());
    EXPECT_EQ(GetChannelListFiler(), filer) << "built once";
    // With no filer set, the current one is the process's own. The two checks after this walk the
    // parents: locale to custom to master.
    EXPECT_EQ(CurrentChannelListFiler(), filer);
    EXPECT_EQ(GetMasterChanListFiler(), filer->GetParent()->GetParent());
    EXPECT_EQ(GetCustomMasterChanListFiler(), filer->GetParent());
    const std::string shipped = ProgramDataFolder() + "Master channels.chl";
    EXPECT_EQ(ReadVendorSetting("Master Channel List"), shipped);
    EXPECT_EQ(ReadVendorSetting("Locale Channel List"), "<<none>>");

    // Every channel the program names as a constant is there, with units
    // the unit tables know.
    const ChannelList& list = *GetMasterChannelList();
    std::vector<std::int16_t> named = {15,   16,   28,   110,  125,  270,  1450, 1452, 2076, 2077,
                                       7012, 7065, 7428, 7430, 8112, 8113, 9126, 9127, 1,    18,
                                       120,  121,  124,  4605, 6004, 6015, 7231, 7431, 7751, 9090};
    for (std::int16_t id = 7674; id <= 7699; ++id)
        named.push_back(id);
    for (std::int16_t id : named) {
        EXPECT_TRUE(list.HasChannel(id)) << id;
        // Asking for the units of a channel that is missing would add a second failure for the
        // same cause.
        if (list.HasChannel(id)) {
            EXPECT_NO_THROW(list.GetDisplayUnits(id)) << id;
        }
    }
    EXPECT_EQ(list.GetChannelName(110, "", ""), "Beacon");
    EXPECT_FALSE(ChannelsIn(list, 87).empty());

    // A raw step wider than one shown unit rounds what the user types away:
    // a whole-percent channel stepping by 100 % keeps 50 % as 0 %. Counters
    // of long times are the exception: they trade resolution for range.
    std::vector<std::int16_t> all;
    // The lambda captures nothing and receives the vector through the user pointer, so the cast
    // must match the type of the address passed below. Returning true continues the walk.
    list.ForEachChannel(
        [](void* user, std::int16_t id, void*) {
            static_cast<std::vector<std::int16_t>*>(user)->push_back(id);
            return true;
        },
        &all, nullptr);
    // Keeps the next loop from passing on a nearly empty list.
    ASSERT_GT(all.size(), 100u);
    for (std::int16_t id : all) {
        const DisplayUnits units = list.GetDisplayUnits(id);
        if (units.GetDataType() == dtTime)
            continue;
        std::string step = units.GetResolutionText();
        // The resolution text is a number followed by a unit, so "0.1 V" gives "0.1". Without a
        // space, find returns npos and the whole text is kept.
        step = step.substr(0, step.find(' '));
        EXPECT_LE(std::stod(step), 1.0) << list.GetChannelName(id, "", "") << " (" << id << ") steps by "
                                        << units.GetResolutionText();
    }
    // The other direction: typed text has to reach the raw value intact. Channel 33 steps by 0.1,
    // so "12.5" becomes 125; channel 2078 steps by 1, so "50" stays 50.
    const struct {
        std::int16_t id;
        const char* typed;
        std::int16_t raw;
    } typed[] = {{2078, "50", 50}, {8123, "75", 75}, {33, "12.5", 125}, {800, "45.5", 455}};
    for (const auto& t : typed)
        EXPECT_EQ(list.GetDisplayUnits(t.id).TextToRaw16(t.typed), t.raw) << list.GetChannelName(t.id, "", "");

    // Spare user-defined channels for what a configuration brings of its own
    // (a CAN database import renames them), listed apart: unitless ones
    // enough for the largest template (256 channels), and some of each of
    // the common quantities; none of the other channels is user-defined.
    CategoryBasics userCategory;
    ASSERT_TRUE(list.TryGetCategory(400, userCategory));
    EXPECT_EQ(userCategory.Name, "User Channels");
    EXPECT_LT(userCategory.ParentId, 0);
    const std::vector<std::int16_t> spares = ChannelsIn(list, 400);
    EXPECT_EQ(spares.size(), 544u);
    std::map<std::int32_t, int> byType;
    for (const std::int16_t id : spares) {
        CHANNEL_LIST_ENTRY spare;
        ASSERT_TRUE(list.TryGetChannel(id, spare));
        EXPECT_NE(spare.UserDefined, 0) << id;
        // The second category slot is empty, so a spare is not also listed among the ordinary
        // channels.
        EXPECT_EQ(spare.CategoryIds[1], 0) << id;
        EXPECT_NO_THROW(list.GetDisplayUnits(id)) << id;
        std::int16_t named = 0;
        // Looking a spare up by name must lead back to its own id. If two shared a name, the
        // lookup could return one of them at most, and the other would fail here.
        EXPECT_TRUE(list.FindChannelByName(FixedFieldText(spare.Name, CHANNEL_LIST_ENTRY::kNameSize), named));
        EXPECT_EQ(named, id) << "a name of its own";
        ++byType[spare.DataType];
    }
    EXPECT_EQ(byType[dtUnitless], 256);
    for (const std::int32_t type : {dtTemperature, dtPressure, dtRotationalSpeed, dtVoltage, dtAcceleration})
        EXPECT_GE(byType[type], 16) << DisplayUnits::GetDataTypeName(type);
    // Ids 9401 to 9656 are 256 channels, the same as the number of unitless spares.
    EXPECT_EQ(list.GetChannelName(9401, "", ""), "User Channel 1");
    EXPECT_EQ(list.GetChannelName(9656, "", ""), "User Channel 256");
    std::size_t userDefined = 0;
    for (const auto& [id, channel] : list.GetChannels())
        userDefined += channel.UserDefined != 0 ? 1 : 0;
    // Each spare was checked above to be user-defined, so equal counts mean that no channel
    // outside category 400 is.
    EXPECT_EQ(userDefined, spares.size());

    // GetMasterChannelList follows whichever filer is current, so replacing it redirects every
    // caller of that function.
    CChannelListFiler simulated(filer);
    SetChannelListFiler(&simulated);
    EXPECT_EQ(CurrentChannelListFiler(), &simulated);
    EXPECT_EQ(GetMasterChannelList(), simulated.GetChannelList());
    // The process keeps a pointer to a local object, so it has to be cleared before the test
    // returns. Null brings back the process's own filer.
    SetChannelListFiler(nullptr);
    EXPECT_EQ(CurrentChannelListFiler(), filer);
}
