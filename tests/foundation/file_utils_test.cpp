/*
 * Checks the path helpers with tables of inputs and expected strings, then directory creation,
 * file searches and numbered names against real files. Tests that touch the disk use
 * FileUtilsTest, whose temporary folder is new for each test. Paths start as QString and pass
 * through Ansi where a function takes byte strings; the expected strings take the same route, so
 * both sides of a comparison are converted alike.
 */
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/system_error_text.h"
#include "platform/ansi_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

std::string Ansi(const QString& path)
{
    return UnicodeToAnsi(path);
}

// Creates an empty file, closed again when the QFile goes out of scope. ASSERT_TRUE returns from
// this helper alone, so after a failure the calling test still runs on.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Keeps the iteration order, so comparing the list checks the sorting as well as which files were
// found.
std::vector<std::string> Keys(const SortedFileMap& files)
{
    std::vector<std::string> keys;
    for (const auto& entry : files)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

TEST(PathNames, AppendPathName)
{
    struct Case { std::string folder, name, joined; };
    // One delimiter is added unless the folder already ends in one. An empty folder does not, so
    // the result starts at the root.
    const Case cases[] = {
        {"/data", "a.txt", "/data/a.txt"},
        {"/data/", "a.txt", "/data/a.txt"},
        {"", "a.txt", "/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"rel", "a.txt", "rel/a.txt"},
        {"C:", "a.txt", "C:/a.txt"}, // no drive letters: a colon is part of a name
        {"/data", "", "/data/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppendPathName(c.folder, c.name), c.joined) << c.folder;
}

TEST(PathNames, IncludeTrailingBackslash)
{
    struct Case { std::string path, result; };
    // An empty path stays empty here, where AppendPathName would put a delimiter; otherwise it
    // would turn into the root folder.
    const Case cases[] = {
        {"", ""},
        {"/", "/"},
        {"/x", "/x/"},
        {"/x/", "/x/"},
        {"C:", "C:/"},
        {"rel", "rel/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncludeTrailingBackslash(c.path), c.result) << c.path;
}

TEST(PathNames, ExtractFileTitle)
{
    struct Case { std::string path, title; };
    const Case cases[] = {
        {"/x/report.final.txt", "report.final"},
        {"/x/noext", "noext"},
        {"/x.d/noext", "noext"},   // a dot in the folder is not an extension
        {"/x/Save Backups", "Save Backups"},
        {"/x/trailing.", "trailing"},
        {"name.cfg", "name"},
        {"/x/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileTitle(c.path), c.title) << c.path;
}

TEST(PathNames, ApplicationDirectoryEndsWithDelimiter)
{
    const std::string folder = GetApplicationDirectory();
    EXPECT_EQ(folder, Ansi(QCoreApplication::applicationDirPath() + "/"));
    EXPECT_EQ(AppendPathName(folder, "x"), Ansi(QCoreApplication::applicationDirPath() + "/x"));
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Path(const QString& rel) const { return m_dir.filePath(rel); }
    std::string APath(const QString& rel) const { return Ansi(Path(rel)); }

    QTemporaryDir m_dir;
};

TEST_F(FileUtilsTest, CreateDirectoryPathMakesEveryMissingLevel)
{
    const std::string target = APath("a/b/c/");
    CreateDirectoryPath(target);
    for (const char* level : {"a", "a/b", "a/b/c"})
        EXPECT_TRUE(QFileInfo(Path(level)).isDir()) << level;

    // Everything there already: nothing to do, nothing raised.
    EXPECT_NO_THROW(CreateDirectoryPath(target));
    EXPECT_NO_THROW(CreateDirectoryPath(APath("a/b/c")));
}

TEST_F(FileUtilsTest, CreateDirectoryPathTrimsAndToleratesDoubleDelimiters)
{
    CreateDirectoryPath("  " + APath("t1//t2") + " \t");
    EXPECT_TRUE(QFileInfo(Path("t1/t2")).isDir());
    // A blank left on the end would have become part of the last folder's name.
    EXPECT_FALSE(QFileInfo(Path("t1/t2 ")).exists());
}

TEST_F(FileUtilsTest, CreateDirectoryPathFollowsLinks)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_TRUE(QFile::link(Path("real"), Path("via")));
    CreateDirectoryPath(APath("via/inner"));
    EXPECT_TRUE(QFileInfo(Path("real/inner")).isDir());
}

TEST_F(FileUtilsTest, CreateDirectoryPathFailsAtAFileInTheWay)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("ok"));
    Touch(Path("ok/file"));
    // The error must name the level that failed, ok/file, and not the longer path that was asked
    // for.
    const std::string prefix = APath("ok/file");
    try {
        CreateDirectoryPath(APath("ok/file/deeper/still"));
        FAIL() << "no error raised";
    } catch (const ESystemError& e) {
        EXPECT_EQ(e.ErrorCode, EEXIST);
        EXPECT_EQ(e.Message(), AnsiToUnicode("Error creating directory " + prefix + "\n" + SystemErrorText(EEXIST)));
    }
    EXPECT_FALSE(QFileInfo(Path("ok/file/deeper")).exists());
}

TEST_F(FileUtilsTest, CreateDirectoryPathKeepsLevelsMadeBeforeAFailure)
{
    // A name of 300 bytes is over the usual limit of 255, so the last level fails after new1 and
    // new2 were made. Nothing is rolled back, and the message holds the whole path because the
    // failing level is the last one.
    const std::string tooLong = APath("new1/new2/") + std::string(300, 'n');
    try {
        CreateDirectoryPath(tooLong);
        FAIL() << "no error raised";
    } catch (const ESystemError& e) {
        EXPECT_EQ(e.ErrorCode, ENAMETOOLONG);
        EXPECT_EQ(e.Message(), AnsiToUnicode("Error creating directory " + tooLong + "\n" + SystemErrorText(ENAMETOOLONG)));
    }
    EXPECT_TRUE(QFileInfo(Path("new1/new2")).isDir());
}

TEST_F(FileUtilsTest, CreateDirectoryPathDoesNotCutLongPaths)
{
    QString rel;
    // Levels 0 to 9 add 29 characters each, 10 and 11 add 30, which makes 350. Each name stays far
    // below the limit for one name, so it is the total length that is tried.
    for (int i = 0; i < 12; ++i)
        rel += QStringLiteral("level-%1-%2/").arg(i).arg(QString(20, QChar('x')));
    ASSERT_GT(Path(rel).size(), 300);
    CreateDirectoryPath(APath(rel));
    EXPECT_TRUE(QFileInfo(Path(rel)).isDir());
}

TEST_F(FileUtilsTest, FindFilesSortedOrdersByBytes)
{
    for (const char* name : {"a.txt", "B.txt", "ab", "ab.txt", "\xC3\xA9.txt", "Z"})
        Touch(Path(QString::fromUtf8(name)));
    SortedFileMap files;
    // The search must drop entries already in the map.
    files.emplace("stale", FileSearchRecord {});
    FindFilesSorted(files, APath("*"), AnyFileMask);
    // Upper case comes before lower case (B is 0x42, a is 0x61), and a.txt before ab because the
    // dot is 0x2E. The accented letter is two bytes in UTF-8 but the single byte 0xE9 in the key,
    // and it sorts last because std::string compares bytes as unsigned.
    EXPECT_EQ(Keys(files), (std::vector<std::string> {"B.txt", "Z", "a.txt", "ab", "ab.txt", "\xE9.txt"}));
    EXPECT_EQ(files.at("ab.txt").Name, QStringLiteral("ab.txt"));

    FindFilesSorted(files, APath("*.txt"), PlainFilesMask);
    EXPECT_EQ(Keys(files), (std::vector<std::string> {"B.txt", "a.txt", "ab.txt", "\xE9.txt"}));

    // A missing folder is an empty result, not an error, and the previous matches are gone.
    FindFilesSorted(files, APath("missing/*"), AnyFileMask);
    EXPECT_TRUE(files.empty());
}

TEST_F(FileUtilsTest, FindFilesSortedMaskKeepsOutHiddenAndFolders)
{
    Touch(Path("shown.cfg"));
    Touch(Path(".hidden.cfg"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.cfg"));
    SortedFileMap files;
    FindFilesSorted(files, APath("*.cfg"), PlainFilesMask);
    EXPECT_EQ(Keys(files), (std::vector<std::string> {"shown.cfg"}));
    FindFilesSorted(files, APath("*.cfg"), AnyFileMask);
    EXPECT_EQ(Keys(files), (std::vector<std::string> {".hidden.cfg", "folder.cfg", "shown.cfg"}));
}

TEST_F(FileUtilsTest, NextNumberedFileNameIsOneAboveTheHighest)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("logs"));
    const std::string prefix = APath("logs/img");

    // With no file to go by, numbering starts at 0, padded to the width.
    EXPECT_EQ(NextNumberedFileName(prefix, 3, ".bak"), prefix + "000.bak");

    for (const char* name : {"img000.bak", "img007.bak", "imgabc.bak", "img12.bak", "img0099.bak", "other005.bak"})
        Touch(Path(QString("logs/") + name));
    // Here only numbers of exactly three digits count: 12 and 0099 would otherwise lead to 013 or
    // 100. The highest that counts is 007.
    EXPECT_EQ(NextNumberedFileName(prefix, 3, ".bak"), prefix + "008.bak");

    Touch(Path("logs/img999.bak"));
    // The width is a minimum for the new name: 999 + 1 takes four digits.
    EXPECT_EQ(NextNumberedFileName(prefix, 3, ".bak"), prefix + "1000.bak");
}

TEST_F(FileUtilsTest, NextNumberedFileNameCases)
{
    struct Case { std::vector<const char*> existing; std::string prefix; int width; std::string suffix; std::string next; };
    // In the second row the prefix itself ends in digits, and only the 42 after it is counted up.
    // The last row goes past the largest signed 32-bit value, so the sum needs a wider type.
    const Case cases[] = {
        {{"user backup - 004.bak", "user backup - 002.bak"}, "user backup - ", 3, ".bak", "user backup - 005.bak"},
        {{"2024-0042.ld"}, "2024-00", 2, ".ld", "2024-0043.ld"},
        {{"x-1.log"}, "x", 2, ".log", "x00.log"},             // "-1" is below every number
        {{"n9.txt"}, "n", 1, ".txt", "n10.txt"},
        {{".hidden5"}, ".hidden", 1, "", ".hidden6"},          // the any-file search sees hidden files
        {{"n2147483647"}, "n", 10, "", "n2147483648"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const char* name : c.existing)
            Touch(dir.filePath(name));
        const std::string prefix = AppendPathName(Ansi(dir.path()), c.prefix);
        EXPECT_EQ(NextNumberedFileName(prefix, c.width, c.suffix), AppendPathName(Ansi(dir.path()), c.next)) << c.next;
    }
}

TEST_F(FileUtilsTest, NextNumberedFileNameWithFolderPrefix)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("imgs"));
    Touch(Path("imgs/04.dat"));
    const std::string prefix = APath("imgs") + "/";
    EXPECT_EQ(NextNumberedFileName(prefix, 2, ".dat"), prefix + "05.dat");
}

TEST_F(FileUtilsTest, FindFilesInDirectoryListsPlainFilesOnly)
{
    Touch(Path("one.cal"));
    Touch(Path("two.cal"));
    Touch(Path(".secret.cal"));
    Touch(Path("note.txt"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub.cal"));

    QStringList list = {"kept"};
    // Matches are appended, so the entry already in the list stays first. The hidden file and the
    // folder fit the pattern but are left out.
    EXPECT_TRUE(FindFilesInDirectory(m_dir.path(), "*.cal", &list));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.first(), "kept");
    QStringList added = list.mid(1);
    added.sort();
    EXPECT_EQ(added, (QStringList {"one.cal", "two.cal"}));

    QStringList none;
    EXPECT_TRUE(FindFilesInDirectory(m_dir.path(), "*.xyz", &none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(FindFilesInDirectory(Path("missing"), "*", &none));
    EXPECT_TRUE(none.isEmpty());

    // Unusable arguments, an empty folder name or no list, give false; finding nothing, even in a
    // missing folder, is still a success.
    EXPECT_FALSE(FindFilesInDirectory("", "*", &none));
    EXPECT_FALSE(FindFilesInDirectory(m_dir.path(), "*", nullptr));
    EXPECT_TRUE(none.isEmpty());
}
