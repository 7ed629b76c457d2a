#include "config/config_file_save.h"

#include "config/config_backups.h"
#include "config/dbc_side_file.h"
#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"
#include "foundation/file_utils.h"
#include "foundation/stream_io.h"
#include "platform/paths.h"
#include "tests/config/config_test_files.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>

using configtest::CTestFolder;

namespace {

// The real file system, with the n-th changing operation (create, write,
// sync, close, rename, remove, read-only change, folder sync) failing. A
// failing write puts half its bytes on disk first, as a full disk would.
class CFailingLayer : public CConfigFileLayer {
public:
    // With refuseRenameInto, renames into that folder also fail (another
    // file system), without counting as the chosen failure.
    explicit CFailingLayer(int failAt, std::string refuseRenameInto = "")
        : m_failAt(failAt), m_refuseRenameInto(std::move(refuseRenameInto))
    {
    }

    bool Triggered() const { return m_triggered; }
    int Operations() const { return m_count; }
    int Writes() const { return m_writes; }

    bool Exists(const std::string& path) override { return Real().Exists(path); }

    std::unique_ptr<IConfigWriteFile> Create(const std::string& path) override
    {
        if (Fail())
            return nullptr;
        std::unique_ptr<IConfigWriteFile> file = Real().Create(path);
        return file ? std::make_unique<CFile>(*this, std::move(file)) : nullptr;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (!m_refuseRenameInto.empty() && to.rfind(m_refuseRenameInto, 0) == 0)
            return false;
        return !Fail() && Real().Rename(from, to);
    }
    bool Remove(const std::string& path) override { return !Fail() && Real().Remove(path); }
    bool SetReadOnly(const std::string& path, bool readOnly) override
    {
        return !Fail() && Real().SetReadOnly(path, readOnly);
    }
    bool SyncFolder(const std::string& folder) override { return !Fail() && Real().SyncFolder(folder); }

private:
    class CFile : public IConfigWriteFile {
    public:
        CFile(CFailingLayer& layer, std::unique_ptr<IConfigWriteFile> real)
            : m_layer(layer), m_real(std::move(real))
        {
        }
        bool Write(const void* data, std::size_t count) override
        {
            ++m_layer.m_writes;
            if (m_layer.Fail()) {
                m_real->Write(data, count / 2);
                return false;
            }
            return m_real->Write(data, count);
        }
        bool Sync() override { return !m_layer.Fail() && m_real->Sync(); }
        bool Close() override { return !m_layer.Fail() && m_real->Close(); }

    private:
        CFailingLayer& m_layer;
        std::unique_ptr<IConfigWriteFile> m_real;
    };

    static CConfigFileLayer& Real() { return SystemConfigFileLayer(); }

    bool Fail()
    {
        if (++m_count != m_failAt)
            return false;
        m_triggered = true;
        return true;
    }

    int m_failAt;
    std::string m_refuseRenameInto;
    int m_count = 0;
    int m_writes = 0;
    bool m_triggered = false;
};

// Content of a few hundred kilobytes written in pieces of every size, so a
// save makes several writes.
std::string Content(char seed, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

ConfigContentWriter WriterOf(const std::string& bytes)
{
    return [bytes](std::ostream& out) {
        std::size_t at = 0, piece = 1;
        while (at < bytes.size()) {
            const std::size_t count = std::min(piece, bytes.size() - at);
            WriteStreamBlock(out, bytes.data() + at, count);
            at += count;
            piece = piece * 3 + 1;
        }
    };
}

TEST(ConfigSave, WritesANewFileAndKeepsTheOldOneAsReadOnlyBackup)
{
    CTestFolder folder;
    const std::string target = folder.File("Race 1.K17");
    const std::string backups = folder.File("backups");
    auto namer = [&] { return BuildConfigBackupName(target, backups, "K17"); };

    const std::string first = Content('a', 300000);
    EXPECT_EQ(SaveConfigFileAtomically(target, WriterOf(first), namer), "");
    EXPECT_EQ(folder.Read("Race 1.K17"), first);

    const std::string second = Content('b', 200000);
    EXPECT_EQ(SaveConfigFileAtomically(target, WriterOf(second), namer), backups + "/Race 1 - 000.K17");
    const std::string third = Content('c', 1000);
    EXPECT_EQ(SaveConfigFileAtomically(target, WriterOf(third), namer), backups + "/Race 1 - 001.K17");

    EXPECT_EQ(folder.Read("Race 1.K17"), third);
    EXPECT_FALSE(folder.IsReadOnly("Race 1.K17"));
    EXPECT_EQ(folder.Read("backups/Race 1 - 000.K17"), first);
    EXPECT_EQ(folder.Read("backups/Race 1 - 001.K17"), second);
    EXPECT_TRUE(folder.IsReadOnly("backups/Race 1 - 000.K17"));
    EXPECT_TRUE(folder.IsReadOnly("backups/Race 1 - 001.K17"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race 1.K17", "backups"}));
}

TEST(ConfigSave, WithoutABackupNameTheOldFileIsReplaced)
{
    CTestFolder folder;
    folder.Put("Race.K17", "old");
    EXPECT_EQ(SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("new"), nullptr), "");
    EXPECT_EQ(SaveConfigFileAtomically(folder.File("Race.K17"), WriterOf("newer"), [] { return std::string(); }),
              "");
    EXPECT_EQ(folder.Read("Race.K17"), "newer");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race.K17"}));
}

// Every operation of the save fails in turn. A failed save leaves the old
// file whole under its name and nothing else; a save that survives its
// failure has the new file in place and the old one, when it could be
// kept, as its read-only backup. The backup is moved or, when the backup
// folder cannot be renamed into, copied.
void FailEveryStepInTurn(bool backupByCopy)
{
    const std::string oldBytes = Content('o', 150000);
    const std::string newBytes = Content('n', 400000);
    bool sawAllSteps = false;
    int failedSaves = 0;
    for (int n = 1; n < 300 && !sawAllSteps; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        CTestFolder folder;
        folder.Put("Race 1.K17", oldBytes);
        const std::string target = folder.File("Race 1.K17");
        const std::string backup = folder.File("backups/Race 1 - 000.K17");
        ASSERT_EQ(MakeDirectory(folder.File("backups")), 0);
        CFailingLayer layer(n, backupByCopy ? folder.File("backups/") : "");
        auto namer = [&] { return backup; };

        bool failed = false;
        try {
            SaveConfigFileAtomically(target, WriterOf(newBytes), namer, layer);
        } catch (const EFileWrite& e) {
            failed = true;
            EXPECT_EQ(e.Message(), QString("File write error"));
        } catch (const EFileCantWrite& e) {
            failed = true;
            EXPECT_EQ(e.Message(), QString::fromStdString("Cannot open file for write - " + target));
        }
        sawAllSteps = !layer.Triggered();
        EXPECT_FALSE(folder.Exists("Race 1.K17.~saving"));
        if (failed) {
            ++failedSaves;
            EXPECT_EQ(folder.Read("Race 1.K17"), oldBytes);
            EXPECT_FALSE(folder.Exists("backups/Race 1 - 000.K17"));
        } else {
            EXPECT_EQ(folder.Read("Race 1.K17"), newBytes);
            if (folder.Exists("backups/Race 1 - 000.K17")) {
                EXPECT_EQ(folder.Read("backups/Race 1 - 000.K17"), oldBytes);
            }
        }
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Race 1.K17", "backups"}));
        if (sawAllSteps) {
            EXPECT_FALSE(failed);
            EXPECT_TRUE(folder.IsReadOnly("backups/Race 1 - 000.K17"));
            EXPECT_GE(layer.Writes(), 5) << "the content should take several writes";
        }
    }
    EXPECT_TRUE(sawAllSteps);
    EXPECT_GE(failedSaves, 5);
}

TEST(ConfigSave, AFailureAtAnyStepLeavesThePreviousFileWhole)
{
    FailEveryStepInTurn(false);
}

TEST(ConfigSave, AFailureAtAnyStepLeavesThePreviousFileWholeWhenTheBackupIsACopy)
{
    FailEveryStepInTurn(true);
}

TEST(ConfigSave, AFailedFirstSaveLeavesNoFile)
{
    for (int n = 1; n <= 4; ++n) {
        CTestFolder folder;
        CFailingLayer layer(n);
        EXPECT_THROW(SaveConfigFileAtomically(folder.File("New.K17"), WriterOf(Content('x', 100)), nullptr, layer),
                     Exception);
        EXPECT_TRUE(folder.Names().empty()) << n;
    }
}

TEST(ConfigSave, TheWritersExceptionPassesAndTheOldFileStays)
{
    CTestFolder folder;
    folder.Put("Race.K17", "old");
    auto writer = [](std::ostream& out) {
        WriteStreamBlock(out, "partial", 7);
        throw EFileFormat("inner");
    };
    try {
        SaveConfigFileAtomically(folder.File("Race.K17"), writer, [&] { return folder.File("b.K17"); });
        FAIL() << "no exception";
    } catch (const EFileFormat& e) {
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
        SaveConfigFileAtomically(target, WriterOf("x"), nullptr);
        FAIL() << "no exception";
    } catch (const EFileCantWrite& e) {
        EXPECT_EQ(e.Message(), QString::fromStdString("Cannot open file for write - " + target));
    }
}

TEST(ConfigSave, TheSaveWorkflowBacksUpIntoTheSaveFolderAndPrunes)
{
    CTestFolder folder;
    const std::string target = folder.File("Race 1.K17");
    const std::string saveFolder = GetNamedDirectory(KvrConfigSaveBackupsDir, true);
    // 100 read-only backups of another file, older than anything saved now.
    for (int i = 0; i < kConfigBackupLimit; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Old - %03d.K17", i);
        folder.Put(name, "old backup", QDateTime::fromSecsSinceEpoch(1600000000 + i));
        ASSERT_TRUE(SystemConfigFileLayer().Rename(folder.File(name), saveFolder + "/" + name));
        ASSERT_TRUE(SystemConfigFileLayer().SetReadOnly(saveFolder + "/" + name, true));
    }

    EXPECT_EQ(SaveConfigFileWithBackup(target, "K", "K17", WriterOf("one")), "");
    EXPECT_EQ(SaveConfigFileWithBackup(target, "K", "K17", WriterOf("two")), saveFolder + "/Race 1 - 000.K17");

    SortedFileMap files;
    FindFilesSorted(files, saveFolder + "/*.K17", PlainFilesMask);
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
    auto pause = [&](int ms) { pauses.push_back(ms); };

    int failuresLeft = 3;
    WriteDbcSideFile("/cfg/Race 1.K17", [&](const std::string& name) {
        tried.push_back(name);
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
    EXPECT_EQ(pauses, std::vector<int>(6, 333));
}

TEST(ConfigDbcSideFile, ThePauseKeepsHandlingEvents)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    PauseHandlingEvents(20);
    EXPECT_TRUE(fired);
}

} // namespace
