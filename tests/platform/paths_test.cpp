#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Ansi(const QString& path)
{
    return UnicodeToAnsi(path);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

std::set<QString> Names(const std::vector<FileSearchRecord>& records)
{
    std::set<QString> names;
    for (const auto& r : records)
        names.insert(r.Name);
    return names;
}

const FileSearchRecord* Find(const std::vector<FileSearchRecord>& records, const QString& name)
{
    const auto it = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.Name == name; });
    return it == records.end() ? nullptr : &*it;
}

} // namespace

TEST(PathText, DelimiterHelpers)
{
    struct Case { std::string path; std::size_t namePos; bool endsWithDelimiter; bool absolute; };
    const Case cases[] = {
        {"", 0, false, false},
        {"name.txt", 0, false, false},
        {"/", 1, true, true},
        {"/data/a.txt", 6, false, true},
        {"/data/", 6, true, true},
        {"rel/dir/x", 8, false, false},
        {"C:\\x\\y", 0, false, false}, // backslashes are ordinary characters here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePosition(c.path), c.namePos) << c.path;
        EXPECT_EQ(EndsWithPathDelimiter(c.path), c.endsWithDelimiter) << c.path;
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    }
}

TEST(PathText, EightBitPathsBecomeFileSystemNamesAndBack)
{
    const std::string path = "/tmp/M\xFCller \x80";
    EXPECT_EQ(NativePath(path), QByteArray("/tmp/M\xC3\xBCller \xE2\x82\xAC"));
    EXPECT_EQ(PathFromNative(NativePath(path)), path);
}

// Names the file-name encoding cannot decode come back byte for byte, and
// never as the name of another file.
TEST(PathText, NamesTheEncodingCannotDecodeComeBackByteForByte)
{
    const QByteArray cases[] = {
        QByteArray("/tmp/\xFF\xFE.K17"),        // not UTF-8 at all
        QByteArray("/tmp/M\xFCller.K17"),        // a name from a Latin-1 system
        QByteArray("/tmp/\x80x\xBF"),           // continuation bytes alone
        QByteArray("/tmp/\xC0\xAF\xE0\x80\xAF"), // overlong forms
        QByteArray("/tmp/\xED\xA0\x80"),       // a surrogate
        QByteArray("/tmp/\xE2\x82"),            // a sequence cut short
        QByteArray("/tmp/\xF4\x90\x80\x80"),  // beyond the last code point
        QByteArray("/tmp/\xC2\x81 \xC3\xBC"), // the mark's own character, then a plain one
        QByteArray("/tmp/\xD0\x8C\xE4\xB8\xAD.K17"), // characters outside the code page
        QByteArray("car.K\xCF\xC8\xFF\xD0\x8C\xFF\xD0\x8D"), // both, mixed
    };
    std::set<std::string> paths;
    for (const QByteArray& native : cases) {
        const std::string path = PathFromNative(native);
        EXPECT_EQ(NativePath(path), native) << native.toHex().toStdString();
        // The argument list carries paths as QStrings of the code page.
        EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(path)), path);
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), std::size(cases));
    // "\xFF\xFE" as bytes and as the characters they are in the code page
    // are two names.
    EXPECT_NE(PathFromNative(QByteArray("\xFF\xFE")), PathFromNative(QByteArray("\xC3\xBF\xC3\xBE")));
    EXPECT_EQ(PathFromNative(QByteArray("\xC3\xBF\xC3\xBE")), "\xFF\xFE");
}

TEST(FilePattern, Wildcards)
{
    struct Case { const char* name; const char* pattern; bool matches; };
    const Case cases[] = {
        {"img007.bak", "img???.bak", true},
        {"img07.bak", "img???.bak", false},
        {"img0007.bak", "img???.bak", false},
        {"a.txt", "*.txt", true},
        {".txt", "*.txt", true},
        {"a.TXT", "*.txt", false}, // file names are case-sensitive
        {"a.txt.old", "*.txt", false},
        {"abc", "a*c", true},
        {"ac", "a*?c", false},
        {"aXYc", "a*?c", true},
        {"abcbc", "*bc", true},
        {"a[1].txt", "a[1].txt", true}, // only * and ? are special
        {"a1.txt", "a[1].txt", false},
        {"noext", "*.*", true},
        {"logimage", "logimage.*", true},
        {"logimage.003", "logimage.*", true},
        {"xlogimage.003", "logimage.*", false},
        {"anything", "*", true},
        {"", "*", true},
        {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilePattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
    // "?" stands for one character, also outside the 16-bit range.
    EXPECT_TRUE(MatchesFilePattern(QString::fromUtf8("\xF0\x9F\x98\x80.txt"), QStringLiteral("?.txt")));
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteFile(Path("plain.txt"), "12345");
        WriteFile(Path(".hidden"), "h");
        WriteFile(Path("ro.txt"), "r");
        ASSERT_EQ(chmod(QFile::encodeName(Path("ro.txt")).constData(), 0444), 0);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
        ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0644), 0);
        ASSERT_TRUE(QFile::link(Path("plain.txt"), Path("link")));
        ASSERT_TRUE(QFile::link(Path("missing"), Path("dangling")));
        ASSERT_TRUE(QFile::link(Path("sub"), Path("dirlink")));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(FindFilesTest, MaskDecidesWhichKindsAreFound)
{
    const std::set<QString> plain = {"plain.txt", "ro.txt", "link"};
    auto with = [&](std::set<QString> extra) {
        extra.insert(plain.begin(), plain.end());
        return extra;
    };
    struct Case { int mask; std::set<QString> names; };
    const Case cases[] = {
        {PlainFilesMask, plain},
        {0, plain},
        {PlainFilesMask | FileAttrHidden, with({".hidden"})},
        {PlainFilesMask | FileAttrDirectory, with({"sub", "dirlink"})},
        {PlainFilesMask | FileAttrSystem, with({"fifo", "dangling"})},
        {AnyFileMask, with({".hidden", "sub", "dirlink", "fifo", "dangling"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(FindFiles(m_dir.path(), "*", c.mask)), c.names) << "mask " << c.mask;
}

TEST_F(FindFilesTest, RecordsCarryAttributesSizeAndTime)
{
    const auto records = FindFiles(m_dir.path(), "*", AnyFileMask);
    struct Case { const char* name; int attributes; };
    const Case cases[] = {
        {"plain.txt", 0},
        {"ro.txt", FileAttrReadOnly},
        {".hidden", FileAttrHidden},
        {"sub", FileAttrDirectory},
        {"dirlink", FileAttrDirectory},
        {"fifo", FileAttrSystem},
        {"dangling", FileAttrSystem},
        {"link", 0},
    };
    for (const auto& c : cases) {
        const FileSearchRecord* r = Find(records, c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->Attributes, c.attributes) << c.name;
    }
    const FileSearchRecord* plain = Find(records, "plain.txt");
    EXPECT_EQ(plain->Size, 5);
    EXPECT_EQ(Find(records, "link")->Size, 5);
    EXPECT_EQ(plain->LastWriteTime.toSecsSinceEpoch(), QFileInfo(Path("plain.txt")).lastModified().toSecsSinceEpoch());
}

TEST_F(FindFilesTest, DotEntriesAreNeverFound)
{
    const auto names = Names(FindFiles(m_dir.path(), "*", AnyFileMask));
    EXPECT_EQ(names.count("."), 0u);
    EXPECT_EQ(names.count(".."), 0u);
}

TEST_F(FindFilesTest, PatternPathSplitsIntoFolderAndNames)
{
    EXPECT_EQ(Names(FindFiles(Ansi(Path("*.txt")), PlainFilesMask)), (std::set<QString>{"plain.txt", "ro.txt"}));
    EXPECT_EQ(Names(FindFiles(Ansi(Path("p????.txt")), AnyFileMask)), (std::set<QString>{"plain.txt"}));
    EXPECT_TRUE(FindFiles(Ansi(Path("none-*")), AnyFileMask).empty());
    EXPECT_TRUE(FindFiles(Ansi(Path("no-such-folder/*")), AnyFileMask).empty());
}

TEST_F(FindFilesTest, NamesOutsideTheCodePageStillFound)
{
    WriteFile(Path(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e.cfg")), "x");
    const auto records = FindFiles(Ansi(Path("*.cfg")), PlainFilesMask);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(UnicodeToAnsi(records[0].Name), "Gr\xFC\xDF" "e.cfg");
}

TEST(FileSystem, DirectoriesAreMadeAndRecognised)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = Ansi(dir.filePath("new"));
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_EQ(MakeDirectory(folder), 0);
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(MakeDirectory(folder), EEXIST);
    EXPECT_EQ(MakeDirectory(Ansi(dir.filePath("a/b"))), ENOENT);

    WriteFile(dir.filePath("file"), "x");
    ASSERT_TRUE(QFile::link(dir.filePath("new"), dir.filePath("link")));
    EXPECT_FALSE(DirectoryExists(Ansi(dir.filePath("file"))));
    EXPECT_TRUE(DirectoryExists(Ansi(dir.filePath("link"))));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(FileSystem, ApplicationFileNameIsThisProgram)
{
    EXPECT_EQ(ApplicationFileName(), Ansi(QCoreApplication::applicationFilePath()));
}

class MountTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        for (const char* folder : {"stick", "stick2", "my stick", "over", "fixed", "sys/block/sdz/sdz1", "sys/block/sdy/sdy2", "sys/block/sdx"})
            ASSERT_TRUE(QDir(m_root).mkpath(folder));
        WriteFile(m_root + "/sys/block/sdz/removable", "1\n");
        WriteFile(m_root + "/sys/block/sdy/removable", "0\n");
        WriteFile(m_root + "/sys/block/sdx/removable", "1\n");
        ASSERT_TRUE(QFile::link(m_root + "/stick", m_root + "/fixed/to-stick"));

        const QByteArray r = QFile::encodeName(m_root);
        WriteFile(m_root + "/mounts",
                  "/dev/sdy2 / ext4 rw,relatime 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "/dev/sdz1 " + r + "/stick vfat rw 0 0\n"
                  "/dev/sdy2 " + r + "/stick2 ext4 rw 0 0\n"
                  "/dev/sdx " + r + "/my\\040stick vfat rw 0 0\n"
                  "tmpfs " + r + "/over tmpfs rw 0 0\n"
                  "/dev/sdz1 " + r + "/over vfat rw 0 0\n"
                  "/dev/sdy2 " + r + "/fixed ext4 rw 0 0\n"
                  "garbage\n");
        m_table = MountTable::Load(m_root + "/mounts", m_root + "/sys/block");
    }

    std::string At(const QString& rel) const { return Ansi(m_root + rel); }

    QTemporaryDir m_dir;
    QString m_root;
    MountTable m_table;
};

TEST_F(MountTableTest, DriveIsTheMountHoldingThePath)
{
    struct Case { std::string path; std::string drive; };
    const Case cases[] = {
        {"relative/folder", ""},
        {"", ""},
        {"/", "/"},
        {"/usr/share", "/"},
        {At("/stick"), At("/stick")},
        {At("/stick/"), At("/stick")},
        {At("/stick/Work/not/made/yet"), At("/stick")},
        {At("/stick2/Work"), At("/stick2")},          // not under "stick"
        {At("/stickier"), "/"},
        {At("/my stick/Work"), At("/my stick")},      // escaped blank in the mount list
        {At("/fixed/to-stick/Work"), At("/stick")},   // a link into the stick
        {At("/fixed/../stick/x"), At("/stick")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_table.DriveOf(c.path), c.drive) << c.path;
}

TEST_F(MountTableTest, RemovableComesFromTheBlockDevice)
{
    struct Case { std::string drive; bool removable; };
    const Case cases[] = {
        {At("/stick"), true},      // partition of a removable disk
        {At("/stick/"), true},
        {At("/my stick"), true},   // whole removable disk
        {At("/stick2"), false},
        {"/", false},
        {"/proc", false},          // not a block device
        {At("/over"), true},       // the later mount covers the earlier
        {At("/nowhere"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_table.IsRemovable(c.drive), c.removable) << c.drive;
}

TEST_F(MountTableTest, MissingSourcesGiveRootAndNothingRemovable)
{
    const MountTable empty = MountTable::Load(m_root + "/no-mounts", m_root + "/no-sys");
    EXPECT_EQ(empty.DriveOf(At("/stick/x")), "/");
    EXPECT_FALSE(empty.IsRemovable(At("/stick")));
}

TEST(SystemMounts, DriveOfARealFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string canonical = Ansi(QFileInfo(dir.path()).canonicalFilePath());
    const std::string drive = ExtractDrive(canonical);
    ASSERT_FALSE(drive.empty());
    EXPECT_EQ(canonical.compare(0, drive.size(), drive), 0) << drive;
    EXPECT_EQ(ExtractDrive("relative"), "");
    EXPECT_FALSE(IsRemovableDrive("/no/such/mount/point"));
}
