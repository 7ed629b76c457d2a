/*
 * Tests how a configuration file is saved, backed up and cleaned up after, and how its .dbc
 * companion is written. Save tests lay out a fresh CTestFolder, run SaveConfigFileAtomically or
 * KeepConfigBackup in it, then compare the bytes, modes and names left behind. Faults enter
 * through a layer object: CFailingLayer makes operation n fail or ends the process there, and
 * CLinkPlantingLayer puts links in the way. The step-by-step tests raise n until a run ends
 * without meeting its fault. A backup has to be taken before the save, which replaces the bytes it
 * would copy.
 */
#include "config/config_file_save.h"

#include "config/config_backups.h"
#include "config/dbc_side_file.h"
#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"
#include "foundation/file_utils.h"
#include "foundation/stream_io.h"
#include "platform/paths.h"
#include "tests/config/config_test_files.h"
#include "tests/config/failing_config_layer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using configtest::CFailingLayer;
using configtest::CTestFolder;

namespace {

// Content of a few hundred kilobytes written in pieces of every size, so a
// save makes several writes.
std::string Content(char seed, std::size_t size)
{
    std::string bytes(size, '\0');
    // The i / 251 term shifts the pattern slowly, so a block written at the wrong offset shows.
    // Two contents with different seeds differ at every position, so a mix of old and new bytes
    // equals neither.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

ConfigContentWriter WriterOf(const std::string& bytes)
{
    // Captures the bytes by value, because callers pass temporaries such as WriterOf("new") and
    // the writer runs later.
    return [bytes](std::ostream& out) {
        std::size_t at = 0, piece = 1;
        while (at < bytes.size()) {
            const std::size_t count = std::min(piece, bytes.size() - at);
            WriteStreamBlock(out, bytes.data() + at, count);
            at += count;
            // Pieces grow as 1, 4, 13, 40, 121 and so on. For 400000 bytes, twelve pieces cover
            // 398574 and std::min cuts the thirteenth to the last 1426.
            piece = piece * 3 + 1;
        }
    };
}

// Returns the permission bits, or -1 when stat fails, a value that equals no real mode. It follows
// links.
int ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(NativePath(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(ConfigSave, ReplacesTheOldFileAndKeepsNumberedReadOnlyBackups)
{
    CTestFolder folder;
    const std::string target = folder.File("Race 1.K17");
    const std::string backups = folder.File("backups");
    const std::string first = Content('a', 300000);
    SaveConfigFileAtomically(target, WriterOf(first));
    EXPECT_EQ(folder.Read("Race 1.K17"), first);

    const std::string second = Content('b', 200000);
    const std::string backup0 = BuildConfigBackupName(target, backups, "K17");
    EXPECT_EQ(backup0, backups + "/Race 1 - 000.K17");
    // The numbering looks at what the folder already holds: only once 000 exists does the next
    // BuildConfigBackupName call return 001.
    KeepConfigBackup(target, backup0);
    SaveConfigFileAtomically(target, WriterOf(second));
    const std::string backup1 = BuildConfigBackupName(target, backups, "K17");
    EXPECT_EQ(backup1, backups + "/Race 1 - 001.K17");
    KeepConfigBackup(target, backup1);
    // Much shorter than the 200000 bytes it replaces, so any tail left from the old content would
    // show in the comparison.
    const std::string third = Content('c', 1000);
    SaveConfigFileAtomically(target, WriterOf(third));

    EXPECT_EQ(folder.Read("Race 1.K17"), third);
    // The backups become read-only but the saved file must stay writable.
    EXPECT_FALSE(folder.IsReadOnly("Race 1.K17"));
    EXPECT_EQ(folder.Read("backups/Race 1 - 000.K17"), first);
    EXPECT_EQ(folder.Read("backups/Race 1 - 001.K17"), second);
    EXPECT_TRUE(folder.IsReadOnly("backups/Race 1 - 000.K17"));
    EXPECT_TRUE(folder.IsReadOnly("backups/Race 1 - 001.K17"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race 1.K17", "backups"}));
}

TEST(ConfigSave, TheSavedFileKeepsThePermissionBitsOfTheOneItReplaces)
{
    // 0444 covers a target that is itself read-only: the save still replaces it, and the new file
    // is read-only again.
    for (const int mode : {0600, 0640, 0444, 0664}) {
        SCOPED_TRACE(mode);
        CTestFolder folder;
        folder.Put("Race.K17", "old");
        ASSERT_EQ(::chmod(NativePath(folder.File("Race.K17")).constData(), static_cast<mode_t>(mode)), 0);
        SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("new"));
        EXPECT_EQ(folder.Read("Race.K17"), "new");
        EXPECT_EQ(ModeOf(folder.File("Race.K17")), mode);
        // The backup of a private file is private too, and read-only.
        KeepConfigBackup(folder.File("Race.K17"), folder.File("Race backup.K17"));
        // Masking with 0555 drops the write bits and adds none: 0640 gives 0440, and 0600 gives
        // 0400, still closed to group and others.
        EXPECT_EQ(ModeOf(folder.File("Race backup.K17")), mode & 0555);
    }

    // A new file gets what any new file of the process gets.
    CTestFolder folder;
    // umask can only be read by setting it, so the next line puts the old value back at once. With
    // a mask of 022 the expected mode is 0666 & ~022, which is 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    SaveConfigFileAtomically(folder.File("New.K17"), WriterOf("new"));
    EXPECT_EQ(ModeOf(folder.File("New.K17")), static_cast<int>(0666 & ~mask));
}

// Plants a link to a victim file at every name the save creates, just
// before it creates it, as another user racing the save would.
class CLinkPlantingLayer : public CFailingLayer {
public:
    CLinkPlantingLayer(std::string victim, int plants) : CFailingLayer(0), m_victim(std::move(victim)), m_plants(plants)
    {
    }
    // The paths that got a link, in order. Its size also tells Create how many links have been
    // planted so far.
    std::vector<std::string> Planted;

    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override
    {
        // The link has to be in place before the base class creates the file, or there would be
        // nothing to collide with. After m_plants links, calls pass through undisturbed.
        if (static_cast<int>(Planted.size()) < m_plants) {
            EXPECT_EQ(::symlink(NativePath(m_victim).constData(), NativePath(path).constData()), 0);
            Planted.push_back(path);
        }
        return CFailingLayer::Create(path, permissions);
    }

private:
    std::string m_victim;
    int m_plants;
};

TEST(ConfigSave, ALinkAtTheTemporaryNameIsNeverFollowed)
{
    CTestFolder folder;
    folder.Put("victim", "precious");
    folder.Put("Race.K17", "old");
    // The fixed name earlier saves wrote under, as a dangling link and as
    // a link to a file.
    ASSERT_EQ(::symlink(NativePath(folder.File("nowhere")).constData(),
                        NativePath(ConfigSaveTempName(folder.File("Race.K17"))).constData()),
              0);
    SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("new"));
    EXPECT_EQ(folder.Read("Race.K17"), "new");
    // Writing through the dangling link would have created its target, so the absence of this file
    // shows the link was not followed.
    EXPECT_FALSE(folder.Exists("nowhere"));

    // A link put at each name the save picks: it tries fresh names.
    CLinkPlantingLayer layer(folder.File("victim"), 3);
    SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("newer"), layer);
    // Exactly three plants means three names were refused and a fourth, free one was used.
    ASSERT_EQ(layer.Planted.size(), 3u);
    EXPECT_EQ(folder.Read("Race.K17"), "newer");
    EXPECT_EQ(folder.Read("victim"), "precious");
    for (const std::string& planted : layer.Planted) {
        struct stat st;
        // lstat looks at the link itself, where stat would report on the victim. The planted links
        // must still be links, neither replaced nor turned into files.
        ASSERT_EQ(::lstat(NativePath(planted).constData(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }

    // Taken at every try, the save gives up with the old file in place.
    CLinkPlantingLayer always(folder.File("victim"), 1000);
    // 1000 is meant to outlast the save's own limit on tries, so each name it picks is taken and
    // it has to throw.
    EXPECT_THROW(SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("lost"), always), EFileCantWrite);
    EXPECT_EQ(folder.Read("Race.K17"), "newer");
    EXPECT_EQ(folder.Read("victim"), "precious");

    // The backup is never written through a link either.
    ASSERT_EQ(::symlink(NativePath(folder.File("victim")).constData(), NativePath(folder.File("b.K17")).constData()),
              0);
    EXPECT_THROW(KeepConfigBackup(folder.File("Race.K17"), folder.File("b.K17")), EFileCantWrite);
    EXPECT_EQ(folder.Read("victim"), "precious");
}

// Every operation of the save fails in turn. A failed save leaves the old
// file whole under its name and nothing else; a save that survives its
// failure has the new file in place.
TEST(ConfigSave, AFailureAtAnyStepLeavesThePreviousFileWhole)
{
    const std::string oldBytes = Content('o', 150000);
    const std::string newBytes = Content('n', 400000);
    bool sawAllSteps = false;
    int failedSaves = 0;
    // The bound of 300 only stops a runaway loop; the normal end is a run in which the fault was
    // not reached. Each round starts with a new folder, so no round sees what another left.
    for (int n = 1; n < 300 && !sawAllSteps; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        CTestFolder folder;
        folder.Put("Race 1.K17", oldBytes);
        const std::string target = folder.File("Race 1.K17");
        CFailingLayer layer(n);

        bool failed = false;
        // Only these two exception types are accepted, with their exact texts. Another type
        // escapes the try block and fails the test.
        try {
            SaveConfigFileAtomically(target, WriterOf(newBytes), layer);
        } catch (const EFileWrite& e) {
            failed = true;
            EXPECT_EQ(e.Message(), QString("File write error"));
        } catch (const EFileCantWrite& e) {
            failed = true;
            EXPECT_EQ(e.Message(), QString::fromStdString("Cannot open file for write - " + target));
        }
        // An untriggered fault means the save took fewer than n operations, so each one has had
        // its turn at failing.
        sawAllSteps = !layer.Triggered();
        if (failed)
            ++failedSaves;
        // A fault may strike a step the save can do without, so the expected bytes depend on
        // whether it threw, not on whether the fault fired.
        EXPECT_EQ(folder.Read("Race 1.K17"), failed ? oldBytes : newBytes);
        // The single name also proves that no temporary file stays behind, whether the save failed
        // or not.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race 1.K17"}));
        if (sawAllSteps) {
            EXPECT_FALSE(failed);
            EXPECT_GE(layer.Writes(), 5) << "the content should take several writes";
        }
    }
    EXPECT_TRUE(sawAllSteps);
    // Guards against a save that swallows its errors: at least five of the injected faults have to
    // surface as exceptions.
    EXPECT_GE(failedSaves, 5);
}

// The same for the backup copy: a failed one raises and leaves nothing at
// the backup name, and never the file itself changed.
TEST(ConfigSave, AFailureAtAnyStepOfTheBackupLeavesNoBackup)
{
    const std::string oldBytes = Content('o', 300000);
    bool sawAllSteps = false;
    int failures = 0;
    for (int n = 1; n < 100 && !sawAllSteps; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        CTestFolder folder;
        folder.Put("Race 1.K17", oldBytes);
        const std::string backup = folder.File("Race 1 - 000.K17");
        CFailingLayer layer(n);
        bool failed = false;
        try {
            KeepConfigBackup(folder.File("Race 1.K17"), backup, layer);
        } catch (const EFileWrite& e) {
            failed = true;
            // Here the write error names the backup file, while the write error of a save carries
            // no path.
            EXPECT_EQ(e.Message(), QString::fromStdString("File write error - " + backup));
        } catch (const EFileCantWrite& e) {
            failed = true;
            EXPECT_EQ(e.Message(), QString::fromStdString("Cannot open file for write - " + backup));
        }
        sawAllSteps = !layer.Triggered();
        EXPECT_EQ(folder.Read("Race 1.K17"), oldBytes);
        if (failed) {
            ++failures;
            // A partial copy would show here under the backup name or under a temporary one.
            EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race 1.K17"}));
        } else {
            EXPECT_EQ(folder.Read("Race 1 - 000.K17"), oldBytes);
            EXPECT_TRUE(folder.IsReadOnly("Race 1 - 000.K17"));
        }
    }
    EXPECT_TRUE(sawAllSteps);
    EXPECT_GE(failures, 4);
}

TEST(ConfigSave, ABackupOfAFileThatCannotBeReadSaysWhy)
{
    CTestFolder folder;
    // A folder under the source name gives a read failure that does not depend on the rights of
    // the user running the test.
    ASSERT_EQ(MakeDirectory(folder.File("Race.K17")), 0);
    try {
        KeepConfigBackup(folder.File("Race.K17"), folder.File("b.K17"));
        FAIL() << "no exception";
    } catch (const EFileCantRead& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Cannot open file for read - " + folder.File("Race.K17") + "\nIt is a folder, not a file.");
    }
    // The source failed, so nothing may have been created at the backup name.
    EXPECT_FALSE(folder.Exists("b.K17"));
}

// The process dies at each operation in turn of a save with its backup, as
// the main window makes it: whatever moment it dies at, the name holds the
// old or the new file, byte for byte, the backup name holds nothing or the
// whole old file, and the old one is in the backup or still under the name.
// What the dead save left half-made looks like neither, and the next run's
// save of the file removes it.
TEST(ConfigSave, DyingAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    const std::string oldBytes = Content('o', 150000);
    const std::string newBytes = Content('n', 400000);
    bool finished = false;
    bool sawOld = false, sawNew = false, sawLeftovers = false;
    for (int n = 1; n < 300 && !finished; ++n) {
        SCOPED_TRACE("dying at operation " + std::to_string(n));
        CTestFolder folder;
        folder.Put("Race 1.K17", oldBytes);
        const std::string target = folder.File("Race 1.K17");
        const std::string backup = folder.File("Race 1 - 000.K17");

        // The save runs in a child process so that it can really end mid-operation, while the
        // parent stays alive to examine the folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // One layer serves both calls, so n counts on from the backup's operations into those
            // of the save.
            CFailingLayer layer(n, CFailingLayer::Fault::Die);
            try {
                KeepConfigBackup(target, backup, layer);
                SaveConfigFileAtomically(target, WriterOf(newBytes), layer);
            } catch (...) {
                // _exit skips destructors. A normal return would let the child's copy of
                // CTestFolder delete the folder the parent is about to examine, and would carry on
                // running tests in the child.
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == CFailingLayer::kDied) << code;
        // Exit code 0 means the child got through both calls without reaching operation n, so
        // there are no more steps to die at.
        finished = code == 0;

        const std::string now = folder.Read("Race 1.K17");
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "the name holds " << now.size() << " other bytes";
        // These flags gather over all rounds. The checks at the end need both outcomes, or the
        // loop would not have covered deaths on both sides of the replacement.
        sawOld = sawOld || now == oldBytes;
        sawNew = sawNew || now == newBytes;
        if (folder.Exists("Race 1 - 000.K17")) {
            EXPECT_EQ(folder.Read("Race 1 - 000.K17"), oldBytes) << "a backup that is not whole";
            // The backup must already be read-only when it first appears under its name, since the
            // process may die right after that.
            EXPECT_TRUE(folder.IsReadOnly("Race 1 - 000.K17"));
        }
        // The backup is made first, so new bytes under the name imply that the old ones are
        // already in the backup.
        if (now == newBytes) {
            EXPECT_EQ(folder.Read("Race 1 - 000.K17"), oldBytes);
        }

        // Leftovers carry temporary names only; from an earlier run, the
        // next save and backup remove them.
        std::vector<std::string> leftovers;
        for (const std::string& name : folder.Names())
            if (name != "Race 1.K17" && name != "Race 1 - 000.K17")
                leftovers.push_back(name);
        for (const std::string& name : leftovers) {
            EXPECT_TRUE(name.rfind("Race 1.K17.~saving-", 0) == 0 || name.rfind(".~copying-", 0) == 0) << name;
            // Cleaning up spares files younger than the running program, and these were made
            // moments ago. Moving them back an hour makes them look like those of an earlier run.
            folder.Backdate(name, 3600);
        }
        sawLeftovers = sawLeftovers || !leftovers.empty();
        // Uses number 001 because 000 may already exist, depending on where the child died.
        KeepConfigBackup(target, folder.File("Race 1 - 001.K17"));
        SaveConfigFileAtomically(target, WriterOf(newBytes));
        for (const std::string& name : folder.Names())
            EXPECT_TRUE(name == "Race 1.K17" || name == "Race 1 - 000.K17" || name == "Race 1 - 001.K17") << name;
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    EXPECT_TRUE(sawLeftovers);
}

// Temporary files of the save's own pattern are removed only when they are
// older than the running program: a save under way in it is never touched,
// nor a name that merely looks alike.
TEST(ConfigSave, OnlyStaleTemporaryFilesOfTheSavesPatternAreRemoved)
{
    CTestFolder folder;
    folder.Put("Race.K17", "old");
    // Only the first name should go. "fresh123" has letters that are not hexadecimal digits,
    // "12345678x" has nine characters, "Other.K17" belongs to another file, and "89abcdef" fits
    // the pattern but is not backdated below.
    for (const char* name : {"Race.K17.~saving-0123abcd", "Race.K17.~saving-fresh123", "Race.K17.~saving-12345678x",
                             "Other.K17.~saving-0123abcd", "Race.K17.~saving-89abcdef"})
        folder.Put(name, "left");
    for (const char* name : {"Race.K17.~saving-0123abcd", "Race.K17.~saving-fresh123", "Race.K17.~saving-12345678x",
                             "Other.K17.~saving-0123abcd"})
        folder.Backdate(name, 3600);
    SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("new"));
    // Names() sorts by byte, so the digits 1 and 8 come before the letter f.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Other.K17.~saving-0123abcd", "Race.K17",
                                                        "Race.K17.~saving-12345678x", "Race.K17.~saving-89abcdef",
                                                        "Race.K17.~saving-fresh123"}));
}

TEST(ConfigSave, AFailedFirstSaveLeavesNoFile)
{
    // Each of the first four operations is made to fail. With no old file to fall back on, the
    // folder must end up empty.
    for (int n = 1; n <= 4; ++n) {
        CTestFolder folder;
        CFailingLayer layer(n);
        EXPECT_THROW(SaveConfigFileAtomically(folder.File("New.K17"), WriterOf(Content('x', 100)), layer), Exception);
        EXPECT_TRUE(folder.Names().empty()) << n;
    }
}

TEST(ConfigSave, TheWritersExceptionPassesAndTheOldFileStays)
{
    CTestFolder folder;
    folder.Put("Race.K17", "old");
    auto writer = [](std::ostream& out) {
        // Some bytes go out before the throw, so the save has a part-written temporary file to
        // remove.
        WriteStreamBlock(out, "partial", 7);
        throw EFileFormat("inner");
    };
    try {
        SaveConfigFileAtomically(folder.File("Race.K17"), writer);
        FAIL() << "no exception";
    } catch (const EFileFormat& e) {
        // The exception arrives with its own type and text, not turned into a write error.
        EXPECT_EQ(e.Message(), QString("File format not valid - inner"));
    }
    EXPECT_EQ(folder.Read("Race.K17"), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race.K17"}));
}

TEST(ConfigSave, AFolderThatCannotBeWrittenGivesTheCannotOpenText)
{
    CTestFolder folder;
    const std::string target = folder.File("missing/Race.K17");
    try {
        SaveConfigFileAtomically(target, WriterOf("x"));
        FAIL() << "no exception";
    } catch (const EFileCantWrite& e) {
        // The text names the target the user chose, not the temporary file that could not be
        // created.
        EXPECT_EQ(e.Message(), QString::fromStdString("Cannot open file for write - " + target));
    }
}

TEST(ConfigSave, SaveBackupsGoToTheSaveFolderAndArePruned)
{
    CTestFolder folder;
    const std::string target = folder.File("Race 1.K17");
    const std::string saveFolder = GetNamedDirectory(KvrConfigSaveBackupsDir, true);
    // 100 read-only backups of another file, older than anything saved now.
    for (int i = 0; i < kConfigBackupLimit; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Old - %03d.K17", i);
        // The stamps lie one second apart, which makes "Old - 000.K17" the oldest and so the first
        // to be pruned.
        folder.Put(name, "old backup", QDateTime::fromSecsSinceEpoch(1600000000 + i));
        ASSERT_TRUE(SystemConfigFileLayer().Rename(folder.File(name), saveFolder + "/" + name));
        // Set after the move, so that pruning has to deal with read-only files, as real backups
        // are.
        ASSERT_TRUE(SystemConfigFileLayer().SetReadOnly(saveFolder + "/" + name, true));
    }

    SaveConfigFileAtomically(target, WriterOf("one"));
    const std::string backup = GetConfigSaveBackupName(target, "K17");
    // Numbers are counted per title: the folder is full of "Old" backups, yet "Race 1" starts at
    // 000.
    EXPECT_EQ(backup, saveFolder + "/Race 1 - 000.K17");
    KeepConfigBackup(target, backup);
    PruneConfigSaveBackups("K");
    SaveConfigFileAtomically(target, WriterOf("two"));

    SortedFileMap files;
    FindFilesSorted(files, saveFolder + "/*.K17", PlainFilesMask);
    // The limit's worth of old backups plus the new one is one too many, so pruning removes
    // exactly one, "Old - 000.K17".
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kConfigBackupLimit));
    EXPECT_EQ(files.count("Old - 000.K17"), 0u);
    EXPECT_EQ(files.count("Old - 001.K17"), 1u);
    ASSERT_EQ(files.count("Race 1 - 000.K17"), 1u);
    EXPECT_TRUE(files.at("Race 1 - 000.K17").Attributes & FileAttrReadOnly);
    EXPECT_EQ(folder.Read("Race 1.K17"), "two");
}

} // namespace

namespace {

TEST(ConfigDbcSideFile, RetriesSevenTimesWithPausesThenGivesTheDbcName)
{
    std::vector<std::string> tried;
    std::vector<int> pauses;
    // Records the pause instead of waiting, so the test takes no real time.
    auto pause = [&](int ms) { pauses.push_back(ms); };

    int failuresLeft = 3;
    WriteDbcSideFile("/cfg/Race 1.K17", [&](const std::string& name) {
        tried.push_back(name);
        // With 3 failures left the callback returns false for 3, 2 and 1 and true at 0, which
        // makes four tries with three pauses between them.
        return failuresLeft-- <= 0;
    }, pause);
    EXPECT_EQ(tried, std::vector<std::string>(4, "/cfg/Race 1.dbc"));
    EXPECT_EQ(pauses, std::vector<int>(3, kDbcRetryPauseMs));

    tried.clear();
    pauses.clear();
    try {
        WriteDbcSideFile("/cfg/Race 1.K17", [&](const std::string& name) {
            tried.push_back(name);
            return false;
        }, pause);
        FAIL() << "no exception";
    } catch (const EFileCantWrite& e) {
        EXPECT_EQ(e.Message(), QString("Cannot open file for write - /cfg/Race 1.dbc"));
    }
    EXPECT_EQ(tried.size(), 7u);
    // Seven tries have six pauses, as none follows the last. The literal 333 pins the value that
    // the first half only compares with its constant.
    EXPECT_EQ(pauses, std::vector<int>(6, 333));
}

TEST(ConfigDbcSideFile, ThePauseKeepsHandlingEvents)
{
    bool fired = false;
    // A zero timer fires only when events are processed, so a plain sleep would leave the flag
    // false.
    QTimer::singleShot(0, [&] { fired = true; });
    PauseHandlingEvents(20);
    EXPECT_TRUE(fired);
}

} // namespace
