#include "service/files/directory_walk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qrn;

namespace {

// A small tree:
//   a.txt b.log c.dat .hidden.txt
//   notes/inner.txt   x.txt/deep.txt   sub/d.txt sub/e.log
class DirectoryWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"a.txt", "b.log", "c.dat", ".hidden.txt", "notes/inner.txt", "x.txt/deep.txt",
                                 "sub/d.txt", "sub/e.log"}) {
            const QString path = m_dir.filePath(file);
            QDir().mkpath(QFileInfo(path).path());
            QFile(path).open(QIODevice::WriteOnly);
        }
    }

    CFilePath Root() const { return CFilePath(m_dir.path().toStdWString()); }

    // Names from the root, sorted, since the system's order is its own.
    std::vector<std::wstring> Relative(const std::vector<CFilePath>& paths) const
    {
        std::vector<std::wstring> names;
        const std::wstring prefix = Root().Text() + L"/";
        for (const CFilePath& path : paths) {
            std::wstring text = path.Text();
            if (text.rfind(prefix, 0) == 0)
                text.erase(0, prefix.size());
            names.push_back(text);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir m_dir;
};

using Names = std::vector<std::wstring>;

TEST_F(DirectoryWalkTest, SeveralPatternsFindEachKindButNeverTheDots)
{
    std::vector<CFilePath> found;
    ListDirectory(Root(), L"*.txt;*.log", found, true, 0u, 0u, false);
    EXPECT_EQ(Relative(found), (Names{L".hidden.txt", L"a.txt", L"b.log", L"x.txt"}));

    // The list is appended to, not cleared.
    ListDirectory(Root(), L"*.dat", found, false, 0u, 0u, false);
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(found.back().Text(), Root().Text() + L"/c.dat");
}

TEST_F(DirectoryWalkTest, OnePatternAlsoChoosesTheFoldersWalked)
{
    std::vector<CFilePath> found;
    ListDirectory(Root(), L"*.txt", found, false, 0u, FILE_ATTRIBUTE_DIRECTORY, true);
    // notes/ and sub/ do not match, so their files are not reached.
    EXPECT_EQ(Relative(found), (Names{L".hidden.txt", L"a.txt", L"x.txt/deep.txt"}));

    found.clear();
    ListDirectory(Root(), L"*.txt;*.log", found, false, 0u, FILE_ATTRIBUTE_DIRECTORY, true);
    EXPECT_EQ(Relative(found), (Names{L".hidden.txt", L"a.txt", L"b.log", L"notes/inner.txt", L"sub/d.txt",
                                      L"sub/e.log", L"x.txt/deep.txt"}));
}

TEST_F(DirectoryWalkTest, AttributesChooseTheEntries)
{
    std::vector<CFilePath> found;
    ListDirectory(Root(), L"*.*", found, true, false, false, false);
    EXPECT_EQ(Relative(found), (Names{L"a.txt", L"b.log", L"c.dat"}));
    found.clear();
    ListDirectory(Root(), L"*.*", found, true, true, true, false);
    EXPECT_EQ(Relative(found), (Names{L".hidden.txt", L"a.txt", L"b.log", L"c.dat", L"notes", L"sub", L"x.txt"}));
    found.clear();
    ListDirectory(Root(), L"*", found, true, FILE_ATTRIBUTE_DIRECTORY, 0u, false);
    EXPECT_EQ(Relative(found), (Names{L"notes", L"sub", L"x.txt"}));

    // A socket counts as a system entry and is left out of the simple form.
    const QByteArray socketPath = QFile::encodeName(m_dir.filePath("sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    found.clear();
    ListDirectory(Root(), L"sock", found, true, true, true, false);
    EXPECT_TRUE(found.empty());
    ListDirectory(Root(), L"sock", found, true, FILE_ATTRIBUTE_SYSTEM, 0u, false);
    EXPECT_EQ(found.size(), 1u);
    ::close(fd);
}

TEST_F(DirectoryWalkTest, FindFilesListsAFolderBeforeItsSubfolders)
{
    std::vector<CFilePath> found;
    FindFiles(Root(), L"*.txt", found, true, CFilePath(L"base"), {});
    ASSERT_EQ(found.size(), 5u);
    // The files of the top come first.
    Names top = {found[0].Text(), found[1].Text()};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (Names{L"base/.hidden.txt", L"base/a.txt"}));
    Names below = {found[2].Text(), found[3].Text(), found[4].Text()};
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (Names{L"base/notes/inner.txt", L"base/sub/d.txt", L"base/x.txt/deep.txt"}));
}

TEST_F(DirectoryWalkTest, FindFilesStopsWhenCancelled)
{
    std::vector<CFilePath> found;
    FindFiles(Root(), L"*.*", found, false, CFilePath(), [] { return true; });
    EXPECT_TRUE(found.empty());

    // Cancelled after the first entry of the top folder: no subfolder is visited.
    int asked = 0;
    FindFiles(Root(), L"*.*", found, false, CFilePath(), [&] { return ++asked > 1; });
    EXPECT_LE(found.size(), 1u);
    EXPECT_EQ(asked, 2);
}

TEST_F(DirectoryWalkTest, CopyDirectoryCopiesTheTreeAndReplacesFiles)
{
    QTemporaryDir target;
    const CFilePath destination(target.path().toStdWString());
    {
        QFile stale(target.filePath("a.txt"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale contents");
    }
    EXPECT_TRUE(CopyDirectory(destination, Root()));
    EXPECT_TRUE(QFileInfo::exists(target.filePath("sub/e.log")));
    EXPECT_TRUE(QFileInfo::exists(target.filePath("x.txt/deep.txt")));
    EXPECT_EQ(QFileInfo(target.filePath("a.txt")).size(), 0);
    EXPECT_FALSE(CopyDirectory(destination, CFilePath(Root(), L"missing")));
}

} // namespace
