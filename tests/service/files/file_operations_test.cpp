#include "service/files/directory_walk.h"
#include "service/files/file_path.h"
#include "service/files/module_paths.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

using namespace qrn;

namespace {

class FileOperationsTest : public ::testing::Test {
protected:
    CFilePath At(const std::wstring& relative) const { return CFilePath(m_root, relative); }

    void Write(const std::wstring& relative, const QByteArray& bytes = "data") const
    {
        const QString path = QString::fromStdWString(At(relative).Text());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    CFilePath m_root{m_dir.path().toStdWString()};
};

TEST_F(FileOperationsTest, CreateAndDeleteFilesAndFolders)
{
    const CFilePath deep = At(L"a/b/c");
    EXPECT_TRUE(deep.CreateDirectories());
    EXPECT_TRUE(deep.IsDirectory());
    EXPECT_TRUE(deep.CreateDirectories()); // already there

    Write(L"a/b/c/f.txt", "12345");
    const CFilePath file = At(L"a/b/c/f.txt");
    std::uint64_t size = 0;
    EXPECT_TRUE(file.GetFileSize(size));
    EXPECT_EQ(size, 5u);
    FileAttributeData data;
    EXPECT_TRUE(file.GetAttributes(data));
    EXPECT_EQ(data.size, 5u);
    EXPECT_TRUE(data.attributes & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(data.attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(At(L"x/y/z.txt").CreateParentDirectories());
    EXPECT_TRUE(At(L"x/y").IsDirectory());

    EXPECT_FALSE(deep.Delete()); // a folder is not a file
    EXPECT_FALSE(At(L"a").DeleteDirectory(false)); // not empty
    EXPECT_TRUE(At(L"a").DeleteDirectory(true));
    EXPECT_FALSE(At(L"a").Exists());
    EXPECT_FALSE(file.Delete()); // gone with it
}

TEST_F(FileOperationsTest, TheRootIsNeverDeleted)
{
    EXPECT_FALSE(CFilePath(L"/").DeleteDirectory(true));
    EXPECT_TRUE(CFilePath(L"/").Exists());
    EXPECT_FALSE(At(L"missing").DeleteDirectory(true));
}

TEST_F(FileOperationsTest, DeletingAFolderNeverEmptiesWhatALinkPointsAt)
{
    Write(L"outside/keep.txt");
    ASSERT_TRUE(At(L"victim").CreateDirectories());
    ASSERT_EQ(symlink(QFile::encodeName(QString::fromStdWString(At(L"outside").Text())).constData(),
                      QFile::encodeName(QString::fromStdWString(At(L"victim/link").Text())).constData()),
              0);
    ASSERT_EQ(symlink(QFile::encodeName(QString::fromStdWString(At(L"outside").Text())).constData(),
                      QFile::encodeName(QString::fromStdWString(At(L"folder-link").Text())).constData()),
              0);
    EXPECT_FALSE(At(L"folder-link").DeleteDirectory(true));
    EXPECT_TRUE(At(L"victim").DeleteDirectory(true));
    EXPECT_FALSE(At(L"victim").Exists());
    EXPECT_TRUE(At(L"outside/keep.txt").Exists());
}

TEST_F(FileOperationsTest, RenameTouchAndUrls)
{
    Write(L"old.txt");
    CFilePath path = At(L"old.txt");
    EXPECT_TRUE(path.Rename(At(L"new.txt")));
    EXPECT_EQ(path.Text(), At(L"new.txt").Text());
    EXPECT_FALSE(At(L"old.txt").Exists());
    EXPECT_FALSE(At(L"old.txt").Rename(At(L"other.txt")));

    FileAttributeData before;
    ASSERT_TRUE(path.GetAttributes(before));
    {
        QFile file(QString::fromStdWString(path.Text()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(path.Touch());
    FileAttributeData after;
    ASSERT_TRUE(path.GetAttributes(after));
    EXPECT_GT(after.lastWriteTime, std::int64_t(1000000000) * 1000000000);
    EXPECT_FALSE(At(L"missing").Touch());

    std::string url;
    EXPECT_TRUE(CFilePath(L"/tmp/a b/c.txt").ToFileUrl(url));
    EXPECT_EQ(url, "file:///tmp/a%20b/c.txt");
    std::wstring wide;
    EXPECT_TRUE(CFilePath(L"/x\u00E9").ToFileUrl(wide));
    EXPECT_EQ(wide, L"file:///x%C3%A9");
    EXPECT_FALSE(CFilePath(L"relative").ToFileUrl(url));
}

TEST_F(FileOperationsTest, TrashKeepsWhatItDeletes)
{
    Write(L"one.txt");
    Write(L"two.txt");
    EXPECT_TRUE(At(L"one.txt").DeleteToRecycleBin());
    EXPECT_FALSE(At(L"one.txt").Exists());
    EXPECT_FALSE(At(L"one.txt").DeleteToRecycleBin());
    EXPECT_TRUE(DeleteFilesToRecycleBin({At(L"two.txt"), At(L"absent.txt")}));
    EXPECT_FALSE(At(L"two.txt").Exists());
    const QDir trash(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files");
    EXPECT_TRUE(trash.exists("one.txt"));
    EXPECT_TRUE(trash.exists("two.txt"));
}

TEST_F(FileOperationsTest, ModuleAndTemporaryPaths)
{
    EXPECT_EQ(GetModulePath().GetFileName(true), L"test_service_files");
    EXPECT_EQ(GetModuleDirectory().Text(), GetModulePath().GetDirectory().Text());
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    EXPECT_EQ(GetCurrentDirectoryPath().Text(), CFilePath(QString::fromLocal8Bit(current).toStdWString()).Text());

    const QByteArray saved = qgetenv("TMPDIR");
    setenv("TMPDIR", QFile::encodeName(m_dir.path()).constData(), 1);
    EXPECT_EQ(GetTempDirectory().Text(), m_root.Text() + L"/");
    const CFilePath temp = MakeTempFile();
    const CFilePath own = MakeTempFile(At(L""), L"own");
    if (saved.isEmpty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved.constData(), 1);
    EXPECT_TRUE(temp.Exists());
    EXPECT_EQ(temp.GetDirectory().Text(), m_root.Text());
    EXPECT_EQ(temp.GetFileName(true).rfind(L"QRN", 0), 0u);
    EXPECT_EQ(own.GetFileName(true).rfind(L"own", 0), 0u);
    EXPECT_NE(temp.Text(), own.Text());
    EXPECT_TRUE(MakeTempFile(At(L"missing"), L"x").IsEmpty());
}

} // namespace
